/*
 * Loads the built-in images and fonts and checks sizes, colours, centring and the conversion from
 * PNG to BMP. The drawing tests paint into small in-memory images and read single pixels back, so
 * they need no window. Unknown image names must raise EResNotFound, both when loading and when
 * drawing.
 */
#include "shell/ArtResources.h"
#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"

#include <QBuffer>
#include <QFontInfo>
#include <gtest/gtest.h>

TEST(ArtResources, EveryNameTheOverlaysDrawHasItsSize)
{
    const struct {
        const char* name;
        QSize size;
    } cases[] = {
        {"DIALOG_BACK", {512, 212}}, {"LOADING", {512, 212}},  {"BTN_YES", {144, 44}},
        {"BTN_NO", {144, 44}},       {"BTN_CONNECT", {144, 44}}, {"BTN_CLOSE", {144, 44}},
        {"INFO_BTN_CLOSE", {41, 41}}, {"KOKUBAN_BACK", {560, 540}}, {"LIMITOVER_BACK", {560, 310}},
        {"KOKUBAN_BACK_G", {400, 300}}, {"KOKUBAN_BACK_W", {400, 300}}, {"KOKUBAN_BACK_B", {400, 300}},
        {"KOKUBAN_BACK_Y", {400, 300}},
    };
    for (const auto& c : cases) {
        const QImage image = LoadPngResource(QString::fromLatin1(c.name));
        EXPECT_EQ(image.size(), c.size) << c.name;
    }
    EXPECT_TRUE(ArtResourceNames().contains(QStringLiteral("KOKUBAN_CHECK")));
}

TEST(ArtResources, UnknownNameRaises)
{
    EXPECT_FALSE(HasArtResource(QStringLiteral("NO_SUCH_IMAGE")));
    EXPECT_THROW(LoadPngResource(QStringLiteral("NO_SUCH_IMAGE")), EResNotFound);
    QImage target(10, 10, QImage::Format_RGB32);
    QPainter painter(&target);
    // BTN_YES itself exists, but a name is not a file path, so putting a folder in front of it
    // must not find the image.
    EXPECT_THROW(DrawPngResourceCentered(painter, target.rect(), QStringLiteral("../art/BTN_YES")), EResNotFound);
}

TEST(ArtResources, CentredDrawingUsesExclusiveEdges)
{
    // A 144 x 44 button centred in a 146 x 46 box lands at (1, 1): the pixel at (0, 0)
    // keeps the box colour and the button's middle is painted.
    QImage target(146, 46, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&target);
        DrawYesButton(painter, target.rect());
    }
    EXPECT_EQ(target.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(target.pixel(10, 23), QColor(255, 204, 0).rgb());
}

TEST(ArtResources, BlackboardColoursDiffer)
{
    // The built-in backgrounds are told apart by their middle colour.
    const QRgb g = LoadPngResource(QStringLiteral("KOKUBAN_BACK_G")).pixel(200, 150);
    const QRgb w = LoadPngResource(QStringLiteral("KOKUBAN_BACK_W")).pixel(200, 150);
    const QRgb b = LoadPngResource(QStringLiteral("KOKUBAN_BACK_B")).pixel(200, 150);
    const QRgb y = LoadPngResource(QStringLiteral("KOKUBAN_BACK_Y")).pixel(200, 150);
    EXPECT_GT(qGreen(g), qRed(g));
    // Grey values run from 0 to 255, so these limits demand nearly white and nearly black while
    // leaving room for slight changes in the artwork.
    EXPECT_GT(qGray(w), 230);
    EXPECT_LT(qGray(b), 40);
    EXPECT_GT(qRed(y), qBlue(y) + 100);
}

TEST(ArtResources, PngToBmp)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    QByteArray bmp;
    ASSERT_TRUE(PngStreamToBmpStream(png, bmp));
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(bmp, "BMP").pixel(2, 1), QColor(10, 20, 30).rgb());
    // Data that cannot be decoded gives false instead of an exception.
    EXPECT_FALSE(PngStreamToBmpStream("not an image", bmp));
}

TEST(Fonts, FamiliesAreInstalledAndSizedInPixels)
{
    // Without registration Qt could silently substitute another family, which QFontInfo would
    // reveal because it reports the font really used.
    RegisterFonts();
    EXPECT_EQ(QFontInfo(UiFont(21)).family(), UiFontFamily());
    EXPECT_EQ(QFontInfo(KokubanFont(30)).family(), KokubanFontFamily());
    EXPECT_EQ(UiFont(21).pixelSize(), 21);
    EXPECT_TRUE(UiFont(24, true).bold());
}
