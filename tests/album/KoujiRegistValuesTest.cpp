/*
 * Writes per-construction values through the Write functions, reads them back through their Read
 * counterparts, and opens the same keys with TRegistry to check what is really stored. A value is
 * found by the construction name and a number, joined as "name(number)" below a key for its
 * setting. Missing or unusable values answer 0, false or an empty text. Several tests compare
 * complete lists of value names, so they depend on starting from an empty store.
 */
#include "album/KoujiRegistValues.h"

#include "platform/Registry.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Spelled out here so that the tests pin the stored layout: a changed key path would lose the
// settings already saved.
const QString Base = QStringLiteral("\\Software\\Merdane\\TovelinConnect2020_iOS\\");

}  // namespace

TEST(KoujiRegistValuesTest, RoundTripPerConstructionAndNumber)
{
    TTestDataRoot root;
    const QString name = QStringLiteral("現場A");
    // 1234 does not fit in one byte, so this setting cannot be stored like the colors, which are
    // expected below as a single byte.
    WriteRegistKokubanTypes(name, 9, 1234);
    WriteRegistKokubanTypes(name, 76, 77);
    WriteRegistKokubanColors(name, 9, 3);
    WriteAlbumRegistKind(name, 9, 2);
    WriteAlbumRegistType2(name, 9, 255);
    WriteRegistKoujiName(name, 9, QStringLiteral("工事　名"));
    WriteRegistBksName(name, 9, QStringLiteral("本棚"));
    WriteAlertShown(name, 691, true);

    EXPECT_EQ(ReadRegistKokubanTypes(name, 9), 1234);
    EXPECT_EQ(ReadRegistKokubanTypes(name, 76), 77);
    EXPECT_EQ(ReadRegistKokubanColors(name, 9), 3);
    EXPECT_EQ(ReadAlbumRegistKind(name, 9), 2);
    EXPECT_EQ(ReadAlbumRegistType2(name, 9), 255);
    EXPECT_EQ(ReadRegistKoujiName(name, 9), QStringLiteral("工事　名"));
    EXPECT_EQ(ReadRegistBksName(name, 9), QStringLiteral("本棚"));
    EXPECT_TRUE(ReadAlertShown(name, 691));
    EXPECT_FALSE(ReadAlertShown(name, 861));
    // Missing values answer the defaults.
    EXPECT_EQ(ReadRegistKokubanTypes(name, 10), 0);
    EXPECT_EQ(ReadRegistKokubanColors(QStringLiteral("現場B"), 9), 0);
    EXPECT_EQ(ReadRegistBksName(name, 76), QString());

    // Stored as the settings store keeps them, under the value name "現場A(9)".
    TRegistry registry(THive::CurrentUser);
    ASSERT_TRUE(registry.OpenKeyReadOnly(Base + QStringLiteral("RegistKokuban\\Colors")));
    EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("現場A(9)")), QByteArray(1, '\x03'));
    ASSERT_TRUE(registry.OpenKeyReadOnly(Base + QStringLiteral("AlertShown")));
    // The full list is compared: reading 861 above must not have created a value, and 691 keeps
    // its own number in the name.
    EXPECT_EQ(registry.GetValueNames(), QStringList({"現場A(691)"}));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("現場A(691)")), 1);
}

// Guards against building the value name with chained QString::arg calls. With "%1(%2)", the name
// 勾配%1区間 would bring in a second %1, and the 9 would land inside the name instead of the
// parentheses.
TEST(KoujiRegistValuesTest, PercentSignsInNamesStayAsTheyAre)
{
    TTestDataRoot root;
    WriteRegistKokubanTypes(QStringLiteral("勾配%1区間"), 9, 5);
    WriteRegistKokubanTypes(QStringLiteral("勾配%2区間"), 9, 6);
    EXPECT_EQ(ReadRegistKokubanTypes(QStringLiteral("勾配%1区間"), 9), 5);
    EXPECT_EQ(ReadRegistKokubanTypes(QStringLiteral("勾配%2区間"), 9), 6);
    TRegistry registry(THive::CurrentUser);
    ASSERT_TRUE(registry.OpenKeyReadOnly(Base + QStringLiteral("RegistKokuban\\Types")));
    QStringList names = registry.GetValueNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"勾配%1区間(9)", "勾配%2区間(9)"}));
}

// The numbers 9, 76 and 0 share one flag, stored under number 0, while 861 does not see it.
TEST(KoujiRegistValuesTest, AlertShownSharedByNonCalsConstructions)
{
    TTestDataRoot root;
    WriteAlertShown(QStringLiteral("現場A"), 9, true);
    EXPECT_TRUE(ReadAlertShown(QStringLiteral("現場A"), 76));
    EXPECT_TRUE(ReadAlertShown(QStringLiteral("現場A"), 0));
    EXPECT_FALSE(ReadAlertShown(QStringLiteral("現場A"), 861));
    TRegistry registry(THive::CurrentUser);
    ASSERT_TRUE(registry.OpenKeyReadOnly(Base + QStringLiteral("AlertShown")));
    EXPECT_EQ(registry.GetValueNames(), QStringList({"現場A(0)"}));
}

TEST(KoujiRegistValuesTest, LineBreaksInNames)
{
    TTestDataRoot root;
    {
        // Values an older release wrote with the line break in the value name.
        TRegistry registry(THive::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(Base + QStringLiteral("RegistKokuban\\Types"), true));
        registry.WriteInteger(QStringLiteral("現場\r\nA(9)"), 42);
        ASSERT_TRUE(registry.OpenKey(Base + QStringLiteral("RegistKoujiName"), true));
        registry.WriteString(QStringLiteral("現場\r\nA(9)"), QStringLiteral("x"));
    }
    // The old value is found whether the name is asked for with another line break or with none.
    // The construction name has no such fallback: it reads as empty even when asked for with the
    // very break it was stored under.
    EXPECT_EQ(ReadRegistKokubanTypes(QStringLiteral("現場\nA"), 9), 42);
    EXPECT_EQ(ReadRegistKokubanTypes(QStringLiteral("現場A"), 9), 42);
    EXPECT_EQ(ReadRegistKoujiName(QStringLiteral("現場\r\nA"), 9), QString());

    // A name of line breaks only: nothing written, every reader at its default.
    const QString breaks = QStringLiteral("\r\n\n");
    WriteRegistKokubanTypes(breaks, 9, 5);
    WriteRegistBksName(breaks, 9, QStringLiteral("b"));
    WriteAlertShown(breaks, 9, true);
    EXPECT_EQ(ReadRegistKokubanTypes(breaks, 9), 0);
    EXPECT_EQ(ReadRegistBksName(breaks, 9), QString());
    EXPECT_FALSE(ReadAlertShown(breaks, 9));
    TRegistry registry(THive::CurrentUser);
    ASSERT_TRUE(registry.OpenKeyReadOnly(Base + QStringLiteral("RegistKokuban\\Types")));
    // The one value is the old one written above, so the write under the empty name added nothing.
    // For RegistBksName not even the key was created.
    EXPECT_EQ(registry.GetValueNames().size(), 1);
    EXPECT_FALSE(registry.KeyExists(Base + QStringLiteral("RegistBksName")));

    // Carriage returns and line feeds go wherever they stand, but the full-width space at the end
    // belongs to the name and stays.
    EXPECT_EQ(NormalizeKoujiName(QStringLiteral("\r現場\nA\r\n　")), QStringLiteral("現場A　"));
}

// The text "3" is not converted to the number 3, and binary data of zero length has no byte to
// read; both answer the default 0.
TEST(KoujiRegistValuesTest, ValueOfAnotherTypeReadsAsDefault)
{
    TTestDataRoot root;
    {
        TRegistry registry(THive::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(Base + QStringLiteral("AlbumRegistKind"), true));
        registry.WriteString(QStringLiteral("現場A(9)"), QStringLiteral("3"));
        registry.WriteBinaryData(QStringLiteral("現場B(9)"), QByteArray());
    }
    EXPECT_EQ(ReadAlbumRegistKind(QStringLiteral("現場A"), 9), 0);
    EXPECT_EQ(ReadAlbumRegistKind(QStringLiteral("現場B"), 9), 0);
}
