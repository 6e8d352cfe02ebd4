/*
 * Checks the decoding of Windows text files and the lookup in ini text. A byte order mark selects
 * UTF-8 or UTF-16, and its absence means code page 932; the lookup works on decoded text and
 * answers with an empty string when the section, key or file is not there.
 */
#include "album/WindowsTextFile.h"

#include "shell/Compat.h"

#include <gtest/gtest.h>

TEST(WindowsTextFileTest, DecodesByByteOrderMarkElseCodePage932)
{
    const QString text = QStringLiteral("工事名=現場Ａ");
    EXPECT_EQ(DecodeWindowsText(EncodeCp932(text)), text);
    EXPECT_EQ(DecodeWindowsText("\xEF\xBB\xBF" + text.toUtf8()), text);
    // utf16() gives host byte order, two bytes per unit, so the data agrees with the FF FE mark on
    // a little-endian host.
    QByteArray le("\xFF\xFE");
    le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(DecodeWindowsText(le), text);
    EXPECT_EQ(DecodeWindowsText(QByteArray()), QString());
}

TEST(WindowsTextFileTest, IniRules)
{
    const QString ini = QStringLiteral(
        "; comment\r\n"
        "key=outside\r\n"
        "[ Common ]\r\n"
        "  RootDir =  D:\\写真　\r\n"
        "quoted=\"  a b  \"\r\n"
        "single='x'\r\n"
        "half=\"open\r\n"
        "rootdir=second\r\n"
        "empty=\r\n"
        "[common]\r\n"
        "late=1\r\n");
    struct Case {
        const char* Section;
        const char* Key;
        const char* Expected;
    };
    // Section and key ignore case, and blanks inside the section brackets do not count. The first
    // of two equal keys wins. A pair of quotes around a value is removed and keeps the blanks
    // inside it, while a lone quote stays.
    const Case cases[] = {
        {"common", "ROOTDIR", "D:\\写真　"},  // U+3000 at the end is part of the value
        {"COMMON", "quoted", "  a b  "},
        {"common", "single", "x"},
        {"common", "half", "\"open"},
        {"common", "empty", ""},
        {"common", "late", ""},  // only the first section of a name counts
        {"common", "key", ""},
        {"other", "RootDir", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniText(ini, QString::fromUtf8(c.Section), QString::fromUtf8(c.Key)), QString::fromUtf8(c.Expected))
            << c.Section << "/" << c.Key;
    // A lone surrogate (a damaged UTF-16 file) spoils no other line; CR alone ends a line.
    const QString damaged = QStringLiteral("[s]\rk=v\r\nbad=") + QChar(0xDE69) + QStringLiteral("\n");
    EXPECT_EQ(ReadIniText(damaged, QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(ReadIniText(damaged, QStringLiteral("s"), QStringLiteral("bad")), QString(QChar(0xDE69)));
    EXPECT_EQ(ReadIniFileString(QStringLiteral("/nonexistent/Profile.dat"), QStringLiteral("common"), QStringLiteral("x")),
              QString());
}
