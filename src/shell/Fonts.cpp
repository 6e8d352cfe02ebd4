/*
 * Chooses the program's font families and loads missing ones from fixed file paths. RegisterFonts
 * has to run before anything asks for UiFontFamily, because that choice is made once, at its first
 * call, and then kept.
 */
#include "shell/Fonts.h"

#include "shell/Log.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

const QString kIpaexGothic = QStringLiteral("IPAexGothic");
const QString kNotoCjk = QStringLiteral("Noto Sans CJK JP");
const QString kMotoya = QStringLiteral("MotoyaLMaru");

// Where Debian's packages put the files, for a font database that does not list them.
const char* const kFontFiles[] = {
    "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
    "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf",
};

bool HasFamily(const QString& family) { return QFontDatabase::families().contains(family, Qt::CaseInsensitive); }

}  // namespace

QString UiFontFamily()
{
    // IPAexGothic is also the answer when neither family is installed.
    static const QString family = HasFamily(kIpaexGothic) || !HasFamily(kNotoCjk) ? kIpaexGothic : kNotoCjk;
    return family;
}

QString KokubanFontFamily() { return kMotoya; }

// Depends on the order of kFontFiles: the Gothic file must stay first. The path is returned
// whether or not the file exists.
QString PdfFontFilePath() { return QString::fromLatin1(kFontFiles[0]); }

void RegisterFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Tests HasFamily directly, since calling UiFontFamily here would fix the choice before the
    // files are loaded.
    if (!HasFamily(kIpaexGothic) || !HasFamily(kMotoya)) {
        for (const char* path : kFontFiles) {
            if (QFile::exists(QString::fromLatin1(path)) && QFontDatabase::addApplicationFont(QString::fromLatin1(path)) < 0)
                WriteLog(QStringLiteral("RegisterFonts"), QStringLiteral("can not load %1").arg(QString::fromLatin1(path)));
        }
    }
    for (const QString& family : {UiFontFamily(), KokubanFontFamily()})
        if (!HasFamily(family))
            WriteLog(QStringLiteral("RegisterFonts"), QStringLiteral("font %1 is not installed").arg(family));
    QGuiApplication::setFont(UiFont(16));
}

QFont UiFont(int pixelSize, bool bold)
{
    QFont font(UiFontFamily());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Adding 36, half of 72, rounds to the nearest pixel: 11 points give 1092 / 72 = 15.
int PointSizeToPixels(int points) { return (points * 96 + 36) / 72; }

QFont KokubanFont(int pixelSize)
{
    QFont font(KokubanFontFamily());
    font.setPixelSize(pixelSize);
    return font;
}
