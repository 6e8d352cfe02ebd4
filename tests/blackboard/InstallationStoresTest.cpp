/*
 * Checks the per-user registry values that hold an installation's memo, group name and order, and
 * the order of each group. Value names and texts are stored enciphered, orders as plain integers.
 * Memos, group names and group orders have one key per app, while both apps share the key for
 * installation orders. A value that is absent or cannot be used reads as an empty text or -1.
 * Deleting an installation also removes it from the source file, so that test writes one first;
 * TTestDataRoot must come first in each test, since some of them check that no key exists yet.
 */
#include "blackboard/InstallationStores.h"

#include "blackboard/InstallationSource.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Ends in a backslash, so a key name can be appended directly.
const QString Base = QStringLiteral("\\Software\\Merdane\\TovelinConnect_iOS\\");

// Whether the key holds a value named by the enciphered plain name.
bool Stored(const QString& key, const QString& plainName)
{
    // A key that cannot be opened counts as not stored. Looking a value up by its enciphered name
    // works only because EncryptStoreText gives the same text for the same name each time.
    TRegistry reg(THive::CurrentUser);
    return reg.OpenKeyReadOnly(Base + key) && reg.ValueExists(TInstallationStores::EncryptStoreText(plainName));
}

TEST(InstallationStores, ValuesRoundTripUnderTheirKeys)
{
    TTestDataRoot root;
    // Mixes full-width digits, a CR LF, a kanji variant, an emoji that takes two UTF-16 units and
    // an accented letter: the memo must come back unit for unit.
    const QString memo = QStringLiteral("２階 事務所用\r\n担当: 髙橋 😀 \u00e9");
    // All the writes come before the first read, so a value that lands under another's key shows
    // up as a wrong or missing one.
    TInstallationStores::WriteSerialIdComment(tatNormal, "SN-1", memo);
    TInstallationStores::WriteSerialIdGroupName(tatNormal, "SN-1", QStringLiteral("第一工区"));
    TInstallationStores::WriteSerialIdIndex(tatNormal, "SN-1", 4);
    TInstallationStores::WriteGroupIndex(tatNormal, QStringLiteral("第一工区"), 2);
    TInstallationStores::WriteSerialIdComment(tatDekigata, "SN-1", "as-built");
    TInstallationStores::WriteSerialIdGroupName(tatDekigata, "SN-1", QString());
    TInstallationStores::WriteGroupIndex(tatDekigata, "G", 7);

    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, "SN-1"), memo);
    EXPECT_EQ(TInstallationStores::ReadSerialIdGroupName(tatNormal, "SN-1"), QStringLiteral("第一工区"));
    EXPECT_EQ(TInstallationStores::ReadGroupIndex(tatNormal, QStringLiteral("第一工区")), 2);
    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatDekigata, "SN-1"), "as-built");
    EXPECT_EQ(TInstallationStores::ReadGroupIndex(tatDekigata, "G"), 7);
    // "G" has an order under the other app only, so here it reads as -1.
    EXPECT_EQ(TInstallationStores::ReadGroupIndex(tatNormal, "G"), -1);
    // One order key for both apps.
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatDekigata, "SN-1"), 4);
    // Written through one app and read through the other: 9 replaces the 4 stored above.
    TInstallationStores::WriteSerialIdIndex(tatDekigata, "SN-1", 9);
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNormal, "SN-1"), 9);

    // The key paths, and the stored forms of names and texts.
    for (const auto& [key, name] : {std::pair{"comment", "SN-1"}, {"group3", "SN-1"}, {"index3", "SN-1"},
                                    {"GroupIndex", "第一工区"}, {"DekigataComment", "SN-1"},
                                    {"DekigataGroup3", "SN-1"}, {"DekigataGroupIndex", "G"}})
        EXPECT_TRUE(Stored(QString::fromUtf8(key), QString::fromUtf8(name))) << key;
    // An empty group name is still stored, as the enciphered empty text, and not by leaving the
    // value out.
    TRegistry reg(THive::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(Base + "DekigataGroup3"));
    EXPECT_EQ(reg.ReadString(TInstallationStores::EncryptStoreText("SN-1")), TInstallationStores::EncryptStoreText(QString()));
}

// Stored names are Base64 cipher texts: one that differs from another only in case
// names another installation or group, whose memo, group and order stay its own.
TEST(InstallationStores, StoredNamesDifferingOnlyInCaseStayApart)
{
    TTestDataRoot root;
    TInstallationStores::WriteSerialIdComment(tatNormal, "SN-1", "mine");
    TInstallationStores::WriteSerialIdIndex(tatNormal, "SN-1", 3);
    TInstallationStores::WriteGroupIndex(tatNormal, "G", 5);
    // Digits and signs have no case and stay as they are, so "aB3=" becomes "Ab3=": still Base64
    // characters, but other data, because Base64 tells case apart.
    auto swapCase = [](const QString& name) {
        QString other;
        for (QChar c : name)
            other += c.isUpper() ? c.toLower() : c.toUpper();
        return other;
    };
    const QString twin = swapCase(TInstallationStores::EncryptStoreText("SN-1"));
    const QString groupTwin = swapCase(TInstallationStores::EncryptStoreText("G"));
    {
        // Another installation's and another group's values, as the stores would write them.
        TRegistry reg(THive::CurrentUser);
        // Registry value names are normally matched without regard to case. Without exact names
        // these writes would land on SN-1's and G's own values instead of adding new ones.
        reg.SetExactValueNames(true);
        // False means the key must exist already; the store writes above have made it.
        ASSERT_TRUE(reg.OpenKey(Base + "comment", false));
        reg.WriteString(twin, TInstallationStores::EncryptStoreText("theirs"));
        ASSERT_TRUE(reg.OpenKey(Base + "index3", false));
        reg.WriteInteger(twin, 8);
        ASSERT_TRUE(reg.OpenKey(Base + "GroupIndex", false));
        reg.WriteInteger(groupTwin, 9);
    }
    // Each key now holds two names that differ only in case, and the stores must pick their own.
    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, "SN-1"), "mine");
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNormal, "SN-1"), 3);
    EXPECT_EQ(TInstallationStores::ReadGroupIndex(tatNormal, "G"), 5);
    // Changing and deleting must also match case, or they would hit the other installation's
    // value.
    TInstallationStores::WriteSerialIdComment(tatNormal, "SN-1", "mine, changed");
    EXPECT_TRUE(TInstallationStores::DeleteGroupIndex(tatNormal, "G"));
    // No source file was written in this test, so the true comes from the registry values alone.
    EXPECT_TRUE(TInstallationStores::DeleteSerialId(tatNormal, "SN-1"));

    TRegistry reg(THive::CurrentUser);
    reg.SetExactValueNames(true);
    ASSERT_TRUE(reg.OpenKeyReadOnly(Base + "comment"));
    // In each key the twin is what is left: SN-1's and G's own values are gone, and the twin still
    // holds what was written for it.
    EXPECT_EQ(reg.GetValueNames(), QStringList{twin});
    EXPECT_EQ(TInstallationStores::DecryptStoreText(reg.ReadString(twin)), QStringLiteral("theirs"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(Base + "index3"));
    EXPECT_EQ(reg.GetValueNames(), QStringList{twin});
    ASSERT_TRUE(reg.OpenKeyReadOnly(Base + "GroupIndex"));
    EXPECT_EQ(reg.GetValueNames(), QStringList{groupTwin});
    EXPECT_EQ(reg.ReadInteger(groupTwin), 9);
}

TEST(InstallationStores, IdsDifferingOutsideALegacyCodePageStayApart)
{
    TTestDataRoot root;
    // Code page 932 has none of these characters: there they would all become "?".
    const QString ids[] = {QStringLiteral("タブレット😀"), QStringLiteral("タブレット😁"), QStringLiteral("タブレット?"),
                           QStringLiteral("caf\u00e9"), QStringLiteral("caf\u00e8")};
    int n = 0;
    // Everything is written before anything is read: if two ids shared a name, the later memo and
    // order would replace the earlier ones.
    for (const QString& id : ids) {
        TInstallationStores::WriteSerialIdComment(tatNormal, id, id + " memo");
        TInstallationStores::WriteSerialIdIndex(tatNormal, id, ++n);
        TInstallationStores::WriteGroupIndex(tatNormal, id, n);
    }
    // Restarted so that the reads expect 1 to 5 in the same order as the writes.
    n = 0;
    for (const QString& id : ids) {
        EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, id), id + " memo");
        EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNormal, id), ++n);
    }
    // Starts with an old entry to show that the list is replaced and not appended to. The names
    // come back in the order of the array, which is both the order of writing and that of the
    // group orders 1 to 5.
    QStringList names{"left over"};
    EXPECT_EQ(TInstallationStores::ListupGroupNames(tatNormal, names), 5);
    EXPECT_EQ(names, QStringList(std::begin(ids), std::end(ids)));
}

TEST(InstallationStores, MissingAndUnusableValuesReadAsNone)
{
    TTestDataRoot root;
    // The old entry must also go when there are no groups at all.
    QStringList names{"left over"};
    EXPECT_EQ(TInstallationStores::ListupGroupNames(tatNormal, names), 0);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, "never"), QString());
    EXPECT_EQ(TInstallationStores::ReadSerialIdGroupName(tatDekigata, "never"), QString());
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNormal, "never"), -1);
    EXPECT_EQ(TInstallationStores::ReadGroupIndex(tatDekigata, "never"), -1);
    EXPECT_FALSE(TInstallationStores::DeleteGroupIndex(tatNormal, "never"));
    // Neither the failed delete nor the reads before it may create the key as a side effect.
    EXPECT_FALSE(TRegistry(THive::CurrentUser).KeyExists(Base + "GroupIndex"));

    // tatNone: writes do nothing, reads are empty.
    TInstallationStores::WriteSerialIdComment(tatNone, "SN", "memo");
    TInstallationStores::WriteSerialIdIndex(tatNone, "SN", 1);
    TInstallationStores::WriteGroupIndex(tatNone, "G", 1);
    // Must stand before the first write for a real app, because it checks that nothing below the
    // base key, nor the key itself, has been made so far.
    EXPECT_FALSE(TRegistry(THive::CurrentUser).KeyExists(Base));
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNone, "SN"), -1);
    EXPECT_EQ(TInstallationStores::ListupGroupNames(tatNone, names), 0);

    // Values the stores cannot have written.
    TInstallationStores::WriteGroupIndex(tatNormal, "G", 3);
    {
        TRegistry reg(THive::CurrentUser);
        // True creates the key when it is absent, as it can be here: so far only a group order has
        // been written.
        ASSERT_TRUE(reg.OpenKey(Base + "comment", true));
        // Four kinds of unusable value: a text that is no cipher text, an integer where a text
        // belongs, a text where an order belongs, and a group whose name is not enciphered.
        reg.WriteString(TInstallationStores::EncryptStoreText("SN-plain"), "not enciphered");
        reg.WriteInteger(TInstallationStores::EncryptStoreText("SN-int"), 5);
        ASSERT_TRUE(reg.OpenKey(Base + "index3", true));
        reg.WriteString(TInstallationStores::EncryptStoreText("SN-text"), "5");
        ASSERT_TRUE(reg.OpenKey(Base + "GroupIndex", true));
        reg.WriteInteger("plain group", 1);
    }
    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, "SN-plain"), QString());
    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, "SN-int"), QString());
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNormal, "SN-text"), -1);
    // Only "G" counts; the value named "plain group" cannot be deciphered and is skipped rather
    // than listed as it stands.
    EXPECT_EQ(TInstallationStores::ListupGroupNames(tatNormal, names), 1);
    EXPECT_EQ(names, QStringList{"G"});
    // Nothing, as opposed to an empty text, lets a caller tell a failed decipherment from a stored
    // empty text.
    EXPECT_EQ(TInstallationStores::DecryptStoreText("not enciphered"), std::nullopt);

    EXPECT_TRUE(TInstallationStores::DeleteGroupIndex(tatNormal, "G"));
    // True is given only when there was a value to delete, so the second call gives false.
    EXPECT_FALSE(TInstallationStores::DeleteGroupIndex(tatNormal, "G"));
    EXPECT_EQ(TInstallationStores::ReadGroupIndex(tatNormal, "G"), -1);
}

TEST(InstallationStores, DeletingAnInstallationForgetsItEverywhereButKeepsGroupOrders)
{
    TTestDataRoot root;
    ASSERT_TRUE(ForceAppDataDir());
    SaveFileBytes(TInstallationSource::FilePath(), R"({
        "blackboard": {"installations": [{"serialId": "SN-1", "appId": "a1"}, {"serialId": "SN-2", "appId": "a2"}]},
        "asbuilt": {"installations": [{"serialId": "SN-1", "appId": "d1"}]}})");
    // Two installations in the same group, so that a delete that takes too much shows in SN-2's
    // values.
    for (const QString& id : {QStringLiteral("SN-1"), QStringLiteral("SN-2")}) {
        TInstallationStores::WriteSerialIdComment(tatNormal, id, "memo " + id);
        TInstallationStores::WriteSerialIdGroupName(tatNormal, id, "G");
        TInstallationStores::WriteSerialIdIndex(tatNormal, id, 1);
    }
    TInstallationStores::WriteSerialIdComment(tatDekigata, "SN-1", "as-built memo");
    // 0 is a valid order and must not be confused with -1, which means none.
    TInstallationStores::WriteGroupIndex(tatNormal, "G", 0);

    // The source takes the stores' lock as well: this must not deadlock.
    EXPECT_TRUE(TInstallationStores::DeleteSerialId(tatNormal, "SN-1"));

    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, "SN-1"), QString());
    EXPECT_EQ(TInstallationStores::ReadSerialIdGroupName(tatNormal, "SN-1"), QString());
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNormal, "SN-1"), -1);
    // There is one order per serial id for both apps, so deleting the installation under one app
    // removes its order for the other as well, although the other app's memo stays.
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatDekigata, "SN-1"), -1) << "shared order key";
    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatDekigata, "SN-1"), "as-built memo");
    EXPECT_EQ(TInstallationStores::ReadSerialIdComment(tatNormal, "SN-2"), "memo SN-2");
    // Group orders are stored by group name and do not go with a member of the group.
    EXPECT_EQ(TInstallationStores::ReadGroupIndex(tatNormal, "G"), 0);

    // The source file has changed too: SN-1 is gone from this app's section, and the other app's
    // section keeps its entry.
    const TInstallationList normal = TInstallationSource::ListInstallations(tatNormal);
    ASSERT_EQ(normal.Installations.size(), 1);
    EXPECT_EQ(normal.Installations[0]->SerialId(), "SN-2");
    EXPECT_EQ(TInstallationSource::ListInstallations(tatDekigata).Installations.size(), 1);

    // Nothing left to delete: neither in the source nor in the stores.
    EXPECT_FALSE(TInstallationStores::DeleteSerialId(tatNormal, "SN-1"));
    EXPECT_FALSE(TInstallationStores::DeleteSerialId(tatNone, "SN-2"));
    // Shows that the call for no app left SN-2's values alone.
    EXPECT_EQ(TInstallationStores::ReadSerialIdIndex(tatNormal, "SN-2"), 1);
}

}  // namespace
