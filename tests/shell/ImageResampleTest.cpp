/*
 * Checks image scaling and colour adjustment. Scaling is tested in layers: first the fitted size,
 * then the integer weights that say which source pixels feed a destination pixel, then whole
 * images run through both passes. The image tests rely on properties that hold for any filter,
 * such as a uniform image keeping its colour, or on small cases worked out by hand. Random content
 * comes from fixed seeds, so a failure can be repeated.
 */
#include "shell/ImageResample.h"

#include <QImage>
#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QImage RandomImage(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
    return image;
}

QImage Resampled(const QImage& src, int w, int h, int filter)
{
    // The destination sets the target size and starts with undefined pixels, so the comparisons in
    // the tests also show that every pixel gets written.
    QImage dst(w, h, QImage::Format_RGB32);
    ResampleBitmap(src, dst, filter);
    return dst;
}

QImage Transposed(const QImage& image)
{
    QImage t(image.height(), image.width(), image.format());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            t.setPixel(y, x, image.pixel(x, y));
    return t;
}

// The last entry is a bare number instead of a named filter; it has to meet the same conditions as
// the others.
constexpr int AllFilters[] = {rfBox, rfTriangle, rfSinc, rfBell, rfBSpline, rfLanczos3, 9};

}  // namespace

TEST(ImageResample, FitSizeKeepAspect)
{
    // The smaller of the two ratios wins: 1000 x 750 in 200 x 200 gives 0.2 and so 200 x 150. A
    // box side of 0 leaves that side free, so 0 x 100 scales 400 x 200 by 0.5. A side never falls
    // below 1: 1 x 1000 would be 0.2 wide and becomes 1 x 200.
    struct {
        int boxW, boxH, srcW, srcH, w, h;
    } cases[] = {
        {200, 200, 1000, 750, 200, 150},
        {200, 200, 750, 1000, 150, 200},
        {0, 100, 400, 200, 200, 100},
        {200, 200, 1, 1000, 1, 200},
        {200, 0, 400, 100, 200, 50},    // free height
        {100, 50, 200, 100, 100, 50},   // equal ratios
        {500, 500, 4032, 3024, 500, 375},
        {0, 0, 400, 300, 1, 1},         // nothing fits: 1 x 1
        {200, 200, 0, 100, 1, 1},       // empty source
        {200, 200, 100, 0, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitSizeKeepAspect(c.boxW, c.boxH, c.srcW, c.srcH), QSize(c.w, c.h))
            << c.boxW << "x" << c.boxH << " " << c.srcW << "x" << c.srcH;
}

TEST(ImageResample, WeightsSumToOneInFixedPointAndStayInsideTheSource)
{
    const int lengths[] = {1, 2, 3, 5, 8, 13, 100, 127, 500, 1024, 4032};
    for (int filter : AllFilters)
        for (int s : lengths)
            for (int d : lengths) {
                const auto list = ResampleContributors(s, d, filter);
                // One entry per destination pixel, holding the first source index and the weights
                // of the consecutive pixels from there on.
                ASSERT_EQ(list.size(), std::size_t(d));
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const TResampleContributors& c = list[i];
                    ASSERT_FALSE(c.Weights.empty());
                    ASSERT_GE(c.First, 0);
                    // The range must end within the source, because the weights are applied to
                    // neighbouring pixels starting at First.
                    ASSERT_LE(c.First + int(c.Weights.size()), s);
                    int sum = 0;
                    for (int w : c.Weights)
                        sum += w;
                    // The sum has to be exact, not merely close: a few units short in every pixel
                    // would darken an even area, and a few too many would brighten it.
                    ASSERT_EQ(sum, ResampleWeightOne) << "filter " << filter << " " << s << "->" << d << " #" << i;
                }
            }
    EXPECT_TRUE(ResampleContributors(0, 10, rfSinc).empty());
    EXPECT_TRUE(ResampleContributors(10, 0, rfSinc).empty());
}

TEST(ImageResample, TriangleEnlargementInterpolatesLinearly)
{
    // Centres of 4 destination pixels over 2 source pixels lie at -0.25, 0.25, 0.75 and
    // 1.25: the outer ones are clamped to the edge pixels, the inner ones mix 3:1.
    const auto list = ResampleContributors(2, 4, rfTriangle);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Weights, std::vector<int>({ResampleWeightOne}));
    EXPECT_EQ(list[1].First, 0);
    // The whole is 16384, so 12288 and 4096 are three quarters and one quarter.
    EXPECT_EQ(list[1].Weights, std::vector<int>({12288, 4096}));
    EXPECT_EQ(list[2].Weights, std::vector<int>({4096, 12288}));
    EXPECT_EQ(list[3].First, 1);

    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(0, 100, 200));
    src.setPixel(1, 0, qRgb(200, 100, 0));
    const QImage dst = Resampled(src, 4, 1, rfTriangle);
    EXPECT_EQ(dst.pixel(0, 0), qRgb(0, 100, 200));
    // Red is 0 * 3/4 + 200 * 1/4 = 50, and blue is 200 * 3/4 + 0 * 1/4 = 150.
    EXPECT_EQ(dst.pixel(1, 0), qRgb(50, 100, 150));
    EXPECT_EQ(dst.pixel(2, 0), qRgb(150, 100, 50));
    EXPECT_EQ(dst.pixel(3, 0), qRgb(200, 100, 0));
}

TEST(ImageResample, SameSizeCopiesTheImage)
{
    const QImage src = RandomImage(37, 23, 1);
    // At equal size the pixel centres coincide. These kernels are 1 at distance 0 and 0 at the
    // other whole distances, so each pixel receives only itself. Bell and B-spline also weigh the
    // neighbours and would soften the image, which is why they are not in this list.
    for (int filter : {rfTriangle, rfSinc, rfLanczos3})
        EXPECT_EQ(Resampled(src, 37, 23, filter), src) << "filter " << filter;
}

TEST(ImageResample, UniformImagesKeepTheirColour)
{
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(12, 200, 255), qRgb(255, 1, 128)};
    // The sizes mix enlarging and reducing: 40 x 30 to 3 x 200 shrinks the width while stretching
    // the height.
    const QSize sizes[] = {{1, 1}, {3, 200}, {64, 48}, {500, 7}};
    for (QRgb colour : colours) {
        QImage src(40, 30, QImage::Format_ARGB32);
        src.fill(colour);
        for (int filter : AllFilters)
            for (QSize size : sizes) {
                const QImage dst = Resampled(src, size.width(), size.height(), filter);
                QImage expected(size, QImage::Format_RGB32);
                expected.fill(colour);
                EXPECT_EQ(dst, expected) << "filter " << filter << " " << size.width() << "x" << size.height();
            }
    }
}

TEST(ImageResample, HardEdgeThroughSincAndLanczosIsClampedNotWrapped)
{
    // Left half black, right half white; the kernels' negative lobes over- and
    // undershoot, which must end at 255 and 0 instead of wrapping round.
    QImage src(16, 16, QImage::Format_RGB32);
    src.fill(Qt::black);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            src.setPixel(x, y, qRgb(255, 255, 255));
    for (int filter : {rfSinc, rfLanczos3})
        for (QSize size : {QSize(61, 9), QSize(5, 40), QSize(16, 16), QSize(9, 3)}) {
            const QImage dst = Resampled(src, size.width(), size.height(), filter);
            bool saw0 = false, saw255 = false;
            for (int y = 0; y < dst.height(); ++y)
                for (int x = 0; x < dst.width(); ++x) {
                    // The centre of the destination pixel in source coordinates, with the edge at
                    // 8. For a width of 61, pixel 30 lies at 30.5 * 16 / 61 = 8, right on the
                    // edge.
                    const double centre = (x + 0.5) * 16 / dst.width();  // in source pixels
                    const int v = qRed(dst.pixel(x, y));
                    ASSERT_EQ(dst.pixel(x, y), qRgb(v, v, v));
                    // Pixels within one source pixel of the edge may take any grey; beyond that, a
                    // wrapped value would land on the wrong side of the middle.
                    if (centre < 7) {
                        ASSERT_LT(v, 128) << "filter " << filter << " x " << x;
                    } else if (centre > 9) {
                        ASSERT_GT(v, 127) << "filter " << filter << " x " << x;
                    }
                    saw0 |= v == 0;
                    saw255 |= v == 255;
                }
            // Pure black and pure white must both occur, otherwise the image has lost its full
            // range.
            EXPECT_TRUE(saw0 && saw255);
        }
}

TEST(ImageResample, VerticalPassMatchesTheHorizontalOne)
{
    // Resampling the transposed image gives the transposed result, up to the rounding
    // of the intermediate rows; a fault in the ring of rows shows as large differences.
    // Smooth content, so that no intermediate value is clamped.
    QImage src(29, 211, QImage::Format_RGB32);
    // The values stay between 38 and 218, which leaves room on both sides for overshoot.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(int(128 + 90 * std::sin(x * 0.3 + y * 0.05)), int(128 + 90 * std::sin(x * 0.17 - y * 0.07)),
                                    int(128 + 90 * std::cos(y * 0.11))));
    for (int filter : AllFilters)
        for (QSize size : {QSize(13, 40), QSize(50, 500), QSize(29, 1)}) {
            const QImage a = Resampled(src, size.width(), size.height(), filter);
            // Width and height are swapped for the inner call and the result is turned back, so
            // the filter that ran down the columns in a now runs along the rows.
            const QImage b = Transposed(Resampled(Transposed(src), size.height(), size.width(), filter));
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    ASSERT_LE(std::abs(qRed(p) - qRed(q)), 2) << "filter " << filter << " at " << x << "," << y;
                    ASSERT_LE(std::abs(qGreen(p) - qGreen(q)), 2) << "filter " << filter << " at " << x << "," << y;
                    ASSERT_LE(std::abs(qBlue(p) - qBlue(q)), 2) << "filter " << filter << " at " << x << "," << y;
                }
        }
}

TEST(ImageResample, IntoItself)
{
    // The destination may be the source itself, also when its format changes.
    const QImage original = RandomImage(9, 7, 8);
    QImage image = original.convertToFormat(QImage::Format_ARGB32);
    ResampleBitmap(image, image, rfTriangle);
    // QImage equality includes the format, so the image has to come back as RGB32 and not as the
    // ARGB32 it went in with.
    EXPECT_EQ(image, original);
}

TEST(ImageResample, EmptyImagesAndProgress)
{
    QImage empty;
    // A destination without pixels is left null; there is no size to scale to.
    ResampleBitmap(RandomImage(4, 4, 3), empty, rfSinc);
    EXPECT_TRUE(empty.isNull());

    QImage dst(5, 4, QImage::Format_RGB32);
    // Red makes it visible that an empty source clears the destination to black instead of leaving
    // it as it was.
    dst.fill(Qt::red);
    ResampleBitmap(QImage(), dst, rfSinc);
    QImage black(5, 4, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(dst, black);

    std::vector<int> ticks;
    // 300 rows are more than there are whole percentages, so several rows share one value.
    // Together the checks below demand strictly rising values: sorted, and with no two equal
    // neighbours.
    QImage tall(3, 300, QImage::Format_RGB32);
    ResampleBitmap(RandomImage(10, 10, 4), tall, rfBSpline, [&](int p) { ticks.push_back(p); });
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_EQ(ticks.front(), 0);
    EXPECT_EQ(ticks.back(), 100);
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    EXPECT_EQ(std::adjacent_find(ticks.begin(), ticks.end()), ticks.end());
}

TEST(ImageResample, AdjustBitmapColorsSpotValues)
{
    struct {
        // The fields follow the argument order of AdjustBitmapColors, where blue stands last,
        // apart from red and green.
        int red, green, gamma, contrast, brightness, blue;
        int in, outR, outG, outB;
    } cases[] = {
        {-70, -70, 100, 0, 0, -70, 200, 60, 60, 60},    // overlay backdrop
        {-70, -70, 100, 0, 0, -70, 255, 77, 77, 77},
        {-40, -40, 100, -30, 0, -40, 255, 130, 130, 130},  // dimmed catalogue entry
        {-40, -40, 100, -30, 0, -40, 0, 23, 23, 23},
        {0, 0, 100, 0, 50, 0, 0, 127, 127, 127},          // brightness
        {0, 0, 100, 0, 50, 0, 200, 255, 255, 255},
        {0, 0, 50, 0, 0, 0, 128, 64, 64, 64},             // gamma 50 squares
        {0, 0, 0, 0, 0, 0, 255, 0, 0, 0},                 // gamma 0 and below: black
        {0, 0, -20, 0, 0, 0, 255, 0, 0, 0},
        {100, 0, 100, 0, 0, -100, 100, 200, 100, 0},      // channel gains
    };
    for (const auto& c : cases) {
        QImage image(2, 1, QImage::Format_RGB32);
        image.fill(qRgb(c.in, c.in, c.in));
        AdjustBitmapColors(image, c.red, c.green, c.gamma, c.contrast, c.brightness, c.blue);
        // The second pixel is read, so an adjustment that stopped after the first one would be
        // noticed.
        EXPECT_EQ(image.pixel(1, 0), qRgb(c.outR, c.outG, c.outB))
            << c.red << "," << c.green << "," << c.gamma << "," << c.contrast << "," << c.brightness << ","
            << c.blue << " on " << c.in;
    }
}

TEST(ImageResample, AdjustBitmapColorsNeutralLeavesTheImageAlone)
{
    QImage image = RandomImage(16, 9, 5).convertToFormat(QImage::Format_ARGB32);
    // A half-transparent pixel would lose its alpha in a round trip through RGB32, so it shows
    // that neutral settings skip the conversion.
    image.setPixel(3, 3, qRgba(10, 20, 30, 40));
    const QImage before = image;
    // Neutral means 100 for gamma and 0 for everything else; a gamma of 0 would turn the image
    // black.
    AdjustBitmapColors(image, 0, 0, 100, 0, 0, 0);
    EXPECT_EQ(image, before);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
}
