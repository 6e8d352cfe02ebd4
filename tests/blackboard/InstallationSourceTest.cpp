/*
 * Checks how the installations of each app are read from Installations.json in the app data folder
 * and how that file is written back. Tests put literal JSON there, list or forget installations,
 * and then compare either the parsed JSON, where layout may change, or the raw bytes, where
 * nothing may change. Listing is not purely a read: the first listing of a section whose
 * "carriedOver" is true reports it and writes false back. A TTestDataRoot comes first in each
 * test, so that no file from an earlier test is found.
 */
#include "blackboard/InstallationSource.h"

#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The three entries differ on purpose: the first has unsorted types with 12 twice, the second has
// no types, and the third has no pairing key and its members in another order. SN-001 stands in
// two sections with different app ids, so a read from the wrong section shows. "note" and "drone"
// are there to survive a rewrite.
const QByteArray SampleFile = R"({
  "blackboard": {
    "carriedOver": true,
    "note": "kept by the program",
    "installations": [
      {"appId": "app-1", "pairingKey": "pk-1", "serialId": "SN-001", "priorityBlackboardTypes": [12, 3, 12, 7]},
      {"appId": "app-2", "pairingKey": "pk-2", "serialId": "現場タブレット2"},
      {"serialId": "SN-003", "appId": "app-3", "priorityBlackboardTypes": []}
    ]
  },
  "asbuilt": {"installations": [{"appId": "d-1", "pairingKey": "dk-1", "serialId": "SN-001"}]},
  "drone": {"installations": [{"serialId": "X"}]}
})";

// The folder is made first because a new data root need not have it. A failed ASSERT leaves only
// this helper, not the calling test, which then goes on and fails at its own checks.
void WriteSource(const QByteArray& bytes)
{
    ASSERT_TRUE(ForceAppDataDir());
    SaveFileBytes(TInstallationSource::FilePath(), bytes);
}

QByteArray SourceBytes()
{
    return LoadFileBytes(TInstallationSource::FilePath());
}

// Keeps the order of the list, so comparing the result checks the order of the entries as well as
// their ids.
QStringList SerialIds(const TInstallationList& list)
{
    QStringList ids;
    for (const TPairingInfoPtr& info : list.Installations)
        ids.append(info->SerialId());
    return ids;
}

TEST(InstallationSource, ListsTheInstallationsOfEachApp)
{
    TTestDataRoot root;
    WriteSource(SampleFile);
    EXPECT_EQ(TInstallationSource::FilePath(), QDir(GetAppDataDir()).filePath("Installations.json"));

    const TInstallationList normal = TInstallationSource::ListInstallations(tatNormal);
    EXPECT_EQ(normal.ResultCode, 0);
    // An ASSERT, because the lines below index into the list and would run past its end if entries
    // were missing.
    ASSERT_EQ(SerialIds(normal), QStringList({"SN-001", "現場タブレット2", "SN-003"}));
    const TPairingInfo& first = *normal.Installations[0];
    EXPECT_EQ(first.AppId(), "app-1");
    EXPECT_EQ(first.PairingKey(), "pk-1");
    // The file has [12, 3, 12, 7]; the list is sorted and the repeated 12 appears once.
    EXPECT_EQ(first.PriorityKokubanTypes(), QList<int>({3, 7, 12}));
    EXPECT_EQ(normal.Installations[2]->AppId(), "app-3");
    EXPECT_TRUE(normal.Installations[2]->PriorityKokubanTypes().isEmpty());

    // The serial id is the same as in the other section, so the app id "d-1" is what proves that
    // "asbuilt" was read. This section has no "carriedOver" member, which counts as false.
    const TInstallationList dekigata = TInstallationSource::ListInstallations(tatDekigata);
    EXPECT_EQ(dekigata.ResultCode, 0);
    EXPECT_EQ(SerialIds(dekigata), QStringList{"SN-001"});
    EXPECT_EQ(dekigata.Installations[0]->AppId(), "d-1");
    EXPECT_FALSE(dekigata.CarriedOver);

    // Asking for no app is not an error: the code is 0 and the list is empty.
    const TInstallationList none = TInstallationSource::ListInstallations(tatNone);
    EXPECT_EQ(none.ResultCode, 0);
    EXPECT_TRUE(none.Installations.isEmpty());
}

TEST(InstallationSource, CarriedOverIsReportedOnceAndNothingElseChanges)
{
    TTestDataRoot root;
    WriteSource(SampleFile);
    EXPECT_TRUE(TInstallationSource::ListInstallations(tatNormal).CarriedOver);
    // The first listing has already written false to the file, so the second finds the flag
    // cleared, while the three installations are still listed.
    const TInstallationList again = TInstallationSource::ListInstallations(tatNormal);
    EXPECT_FALSE(again.CarriedOver);
    EXPECT_EQ(again.Installations.size(), 3);

    // Expected is the sample with just the flag changed. Comparing parsed objects leaves white
    // space out of it but still catches a lost "note" or a lost section.
    std::optional<TJson> expected = ParseJsonObject(SampleFile);
    (*expected)["blackboard"]["carriedOver"] = false;
    EXPECT_EQ(ParseJsonObject(SourceBytes()), expected);
}

TEST(InstallationSource, UnusableFilesGiveAResultCodeAndStayAsTheyAre)
{
    struct Case {
        const char* label;
        std::optional<QByteArray> content;  // nothing: no file
        int code;
    };
    // The damage goes from the whole file, through the section, down to the installations member.
    // The last case is intact: a file without a "blackboard" section means no installations, with
    // code 0, and not a malformed file.
    const Case cases[] = {
        {"missing", std::nullopt, TInstallationSource::ResultFileMissing},
        {"empty", QByteArray(), TInstallationSource::ResultFileMalformed},
        {"not JSON", "blackboard: SN-001", TInstallationSource::ResultFileMalformed},
        {"cut short", SampleFile.left(120), TInstallationSource::ResultFileMalformed},
        {"array", "[]", TInstallationSource::ResultFileMalformed},
        {"section no object", R"({"blackboard": [1]})", TInstallationSource::ResultFileMalformed},
        {"installations no array", R"({"blackboard": {"installations": {"serialId": "A"}}})",
         TInstallationSource::ResultFileMalformed},
        {"no section for the app", R"({"asbuilt": {"installations": []}, "drone": {}})", 0},
    };
    for (const Case& c : cases) {
        // A new root for each case keeps one case's file from being read by the next.
        TTestDataRoot root;
        if (c.content)
            WriteSource(*c.content);
        const TInstallationList list = TInstallationSource::ListInstallations(tatNormal);
        EXPECT_EQ(list.ResultCode, c.code) << c.label;
        EXPECT_TRUE(list.ResultCode == 0 || list.ResultCode >= 12001) << c.label;
        EXPECT_TRUE(list.Installations.isEmpty()) << c.label;
        // Forgetting must fail for these files and must not write either; the byte comparison
        // below covers both this call and the listing.
        EXPECT_FALSE(TInstallationSource::ForgetInstallation(tatNormal, QStringLiteral("A"))) << c.label;
        if (c.content)
            EXPECT_EQ(SourceBytes(), *c.content) << c.label;
        else
            EXPECT_FALSE(QFileInfo::exists(TInstallationSource::FilePath())) << c.label;
    }

    TTestDataRoot root;
    // A folder at the file's own path exists but cannot be read as a file, which sets "unreadable"
    // apart from "missing".
    ASSERT_TRUE(QDir().mkpath(TInstallationSource::FilePath()));
    EXPECT_EQ(TInstallationSource::ListInstallations(tatNormal).ResultCode, TInstallationSource::ResultFileUnreadable);
}

TEST(InstallationSource, BadEntriesAreLeftOutOfTheListButKeptInTheFile)
{
    TTestDataRoot root;
    // The first ten entries each break one rule: not an object, serial id absent, empty or a
    // number, app id of the wrong type, types that are not whole numbers or not an array, and app
    // id absent or empty. The last two share a serial id. There is no "carriedOver" flag, so
    // listing has no reason to write.
    const QByteArray file = R"({"blackboard": {"installations": [
        "SN-000",
        {"appId": "a"},
        {"serialId": ""},
        {"serialId": 42},
        {"serialId": "SN-004", "appId": 7},
        {"serialId": "SN-005", "appId": "x", "priorityBlackboardTypes": [1, "2"]},
        {"serialId": "SN-006", "appId": "x", "priorityBlackboardTypes": 3},
        {"serialId": "SN-007", "appId": "x", "priorityBlackboardTypes": [1.5]},
        {"serialId": "SN-008"},
        {"serialId": "SN-009", "appId": ""},
        {"serialId": "SN-OK", "appId": "good"},
        {"serialId": "SN-OK", "appId": "repeated"}
    ]}})";
    WriteSource(file);
    const QString logDir = root.FilePath(QStringLiteral("Log"));
    ASSERT_TRUE(QDir().mkpath(logDir) && OpenLogFile(logDir, QStringLiteral("test.log")));
    const TInstallationList list = TInstallationSource::ListInstallations(tatNormal);
    // The log is read as UTF-16 after its first two bytes, and the length is in 16-bit units: a
    // file of 22 bytes gives (22 - 2) / 2 = 10. The temporary byte array lives until the full
    // expression ends, by which time fromUtf16 has copied the text.
    const QString log = QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadTestFile(LogFilePath()).constData() + 2),
                                            (ReadTestFile(LogFilePath()).size() - 2) / 2);
    // Closed before the first ASSERT below, which would otherwise leave the test with the log
    // still open.
    CloseLogFile();
    EXPECT_EQ(list.ResultCode, 0);
    // The log message numbers entries from 1, so SN-009, at index 9 of the array, is installation
    // 10.
    ASSERT_EQ(SerialIds(list), QStringList{"SN-OK"});
    // An installation without an app id is named in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("installation 10 of \"blackboard\" left out: no \"appId\" (serial id SN-009)")))
        << log.toStdString();
    // Of two entries with one serial id the first is listed and the later one is dropped.
    EXPECT_EQ(list.Installations[0]->AppId(), "good");
    EXPECT_EQ(SourceBytes(), file);
}

TEST(InstallationSource, ForgettingRewritesOnlyThatInstallation)
{
    TTestDataRoot root;
    WriteSource(SampleFile);
    // An unknown serial id gives false and no rewrite, hence the comparison of bytes rather than
    // of parsed JSON.
    EXPECT_FALSE(TInstallationSource::ForgetInstallation(tatNormal, QStringLiteral("SN-999")));
    EXPECT_EQ(SourceBytes(), SampleFile);

    EXPECT_TRUE(TInstallationSource::ForgetInstallation(tatNormal, QStringLiteral("SN-001")));
    std::optional<TJson> expected = ParseJsonObject(SampleFile);
    (*expected)["blackboard"]["installations"].erase(0);
    EXPECT_EQ(ParseJsonObject(SourceBytes()), expected);
    // Forgetting works on one section: the entry with the same serial id under "asbuilt" stays.
    EXPECT_EQ(SerialIds(TInstallationSource::ListInstallations(tatDekigata)), QStringList{"SN-001"});
    EXPECT_FALSE(TInstallationSource::ForgetInstallation(tatNormal, QStringLiteral("SN-001")));
    EXPECT_FALSE(TInstallationSource::ForgetInstallation(tatNone, QStringLiteral("SN-003")));
}

TEST(InstallationSource, RewritingKeepsEveryMemberAndNumberAsWritten)
{
    // Names that differ only by a leading U+FEFF stay two members, repeated names stay,
    // and numbers keep the form the administrator wrote.
    TTestDataRoot root;
    const QByteArray file = R"({"\uFEFFblackboard":{"installations":[]},"blackboard":{"carriedOver":true,)"
                            R"("installations":[{"serialId":"SN-1","appId":"app-1","priorityBlackboardTypes":[3]}],"limit":1e2,)"
                            R"("id":123456789012345678901234567890,"carriedOver":"second"},"x":0.50})";
    WriteSource(file);
    const TInstallationList list = TInstallationSource::ListInstallations(tatNormal);
    EXPECT_TRUE(list.CarriedOver);
    EXPECT_EQ(SerialIds(list), QStringList{"SN-1"});
    // One text replacement gives the whole expected file; the second "carriedOver" has a string
    // value and does not match it.
    QByteArray expected = file;
    expected.replace("\"carriedOver\":true", "\"carriedOver\":false");
    EXPECT_EQ(SourceBytes(), expected);
}

}  // namespace
