/*
 * Checks how a foreground picture is laid over a background and written out. The tests that
 * compose first write the same small foreground into a temporary folder of their own, then pass
 * its path with a background path and a colour number. The background file is used when it exists;
 * otherwise the colour number picks a built-in picture. Results are judged by single pixels, by
 * the first bytes of the written file, or by the exception raised.
 */
#include "shell/KokubanCompose.h"

#include "shell/ArtResources.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A 40 x 30 foreground: transparent, with an opaque red square at (10, 10)-(19, 19) and
// half-transparent white at (30, 10)-(34, 14).
QString WriteForeground(const QTemporaryDir& dir)
{
    QImage fg(40, 30, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it is cleared before the two shapes are drawn.
    fg.fill(Qt::transparent);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            fg.setPixel(x, y, qRgba(255, 0, 0, 255));
    for (int y = 10; y < 15; ++y)
        for (int x = 30; x < 35; ++x)
            fg.setPixel(x, y, qRgba(255, 255, 255, 128));
    const QString path = dir.filePath(QStringLiteral("fg.png"));
    // An ASSERT macro returns without a value and would not compile in a function returning
    // QString, so a failed save is only recorded here.
    EXPECT_TRUE(fg.save(path));
    return path;
}

// A file that cannot be opened gives an empty array, which starts with none of the expected heads,
// so a missing output fails the check.
QByteArray FileHead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
}

// Compares the three colour channels one by one and ignores alpha; the text names the case when a
// check fails.
void ExpectNear(QRgb actual, QRgb expected, int tolerance, const char* where)
{
    EXPECT_LE(std::abs(qRed(actual) - qRed(expected)), tolerance) << where;
    EXPECT_LE(std::abs(qGreen(actual) - qGreen(expected)), tolerance) << where;
    EXPECT_LE(std::abs(qBlue(actual) - qBlue(expected)), tolerance) << where;
}

}  // namespace

TEST(KokubanCompose, ColourTableNamesBuiltInBackgrounds)
{
    // Numbers outside 0 to 3, here 4 and -1, fall back to the name for 0.
    const struct {
        int colour;
        const char* name;
    } cases[] = {{0, "KOKUBAN_BACK_G"}, {1, "KOKUBAN_BACK_W"}, {2, "KOKUBAN_BACK_B"},
                 {3, "KOKUBAN_BACK_Y"}, {4, "KOKUBAN_BACK_G"}, {-1, "KOKUBAN_BACK_G"}};
    for (const auto& c : cases) {
        EXPECT_EQ(KokubanBackResourceName(c.colour), QLatin1String(c.name)) << c.colour;
        EXPECT_TRUE(HasArtResource(KokubanBackResourceName(c.colour))) << c.name;
    }
}

TEST(KokubanCompose, ForegroundOverBackgroundFileOrBuiltIn)
{
    QTemporaryDir dir;
    const QString fg = WriteForeground(dir);
    // A single flat colour stays the same however the 10 x 10 picture is stretched to 40 x 30, so
    // the corner pixels can be compared exactly.
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    const QString bg = dir.filePath(QStringLiteral("bg.png"));
    ASSERT_TRUE(blue.save(bg));

    const QImage withFile = ComposeKokubanPng(fg, bg, 0);
    EXPECT_EQ(withFile.size(), QSize(40, 30));
    // RGB888 has no alpha channel: the result is already flattened onto the background.
    EXPECT_EQ(withFile.format(), QImage::Format_RGB888);
    EXPECT_EQ(withFile.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(withFile.pixel(39, 29), qRgb(0, 0, 255));
    EXPECT_EQ(withFile.pixel(15, 15), qRgb(255, 0, 0));
    // Alpha 128 of 255 gives red and green 255 * 128 / 255 = 128, while blue is 255 in both layers
    // and stays 255. The tolerance of 2 allows for rounding.
    ExpectNear(withFile.pixel(32, 12), qRgb(128, 128, 255), 2, "half-transparent white over blue");

    // A background path that is missing or empty gives the colour's built-in
    // background, stretched: its middle lands in the middle.
    for (const QString& missing : {dir.filePath(QStringLiteral("none.png")), QString()})
        for (int colour : {0, 1, 2, 3}) {
            const QImage builtIn = LoadPngResource(KokubanBackResourceName(colour));
            const QRgb middle = builtIn.pixel(builtIn.width() / 2, builtIn.height() / 2);
            const QImage composed = ComposeKokubanPng(fg, missing, colour);
            // (5, 25) lies outside both foreground shapes, so the background shows through.
            // Comparing it with the middle pixel holds only while the built-in picture has nearly
            // the same colour at both places.
            ExpectNear(composed.pixel(5, 25), middle, 1, "built-in background");
            EXPECT_EQ(composed.pixel(15, 15), qRgb(255, 0, 0));
        }
}

TEST(KokubanCompose, FileFormatFollowsTheExtension)
{
    QTemporaryDir dir;
    const QString fg = WriteForeground(dir);
    // The extension counts in either case; an unknown one or none at all gives JPEG.
    const struct {
        const char* name;
        QByteArray head;
    } cases[] = {
        {"a.bmp", "BM"}, {"b.BMP", "BM"}, {"c.png", "\x89PNG"}, {"d.PNG", "\x89PNG"},
        {"e.jpg", "\xFF\xD8\xFF"}, {"f.dat", "\xFF\xD8\xFF"}, {"g", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(QLatin1String(c.name));
        ComposeKokubanImageFile(fg, QString(), out, 2);
        EXPECT_TRUE(FileHead(out).startsWith(c.head)) << c.name;
        const QImage back(out);
        // Stops here when the file could not be read, because pixel() on a null image has no valid
        // position.
        ASSERT_EQ(back.size(), QSize(40, 30)) << c.name;
        // JPEG is lossy, so the red may drift by a few steps.
        ExpectNear(back.pixel(15, 15), qRgb(255, 0, 0), 8, c.name);
    }
}

TEST(KokubanCompose, UnreadableInputAndUnwritableOutputRaise)
{
    QTemporaryDir dir;
    const QString fg = WriteForeground(dir);
    const QString notImage = dir.filePath(QStringLiteral("text.png"));
    {
        // The inner block closes the file, which flushes the text to disk before it is read as a
        // picture.
        QFile f(notImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image");
    }
    EXPECT_THROW(ComposeKokubanPng(dir.filePath(QStringLiteral("none.png")), QString(), 0), EKokubanComposeError);
    EXPECT_THROW(ComposeKokubanPng(notImage, QString(), 0), EKokubanComposeError);
    // A background that exists but is no picture raises, unlike a missing one, which falls back to
    // the built-in picture.
    EXPECT_THROW(ComposeKokubanPng(fg, notImage, 0), EKokubanComposeError);
    EXPECT_THROW(ComposeKokubanImageFile(fg, QString(), dir.filePath(QStringLiteral("no/such/folder/x.jpg")), 0),
                 EKokubanComposeError);
}
