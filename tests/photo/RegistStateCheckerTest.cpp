#include "photo/RegistStateChecker.h"

#include "album/LogCapture.h"
#include "photo/CommandProgress.h"
#include "photo/IPadImporter.h"
#include "photo/SentPhotoRecord.h"
#include "RegistPhotos.h"
#include "RegistWorkers.h"

#include <gtest/gtest.h>

namespace {

using C = TRegistStateChecker;

// Construction 3 of the general civil standard holds one registered photo (connect hash
// of 1000 bytes shot at 45296.5); construction 4 of the same name follows a CALS standard.
const QByteArray kConstructions = R"({"nextConstructionId":5,"nextItemId":3,"constructions":[
{"constructionId":4,"constructionName":"県道改良工事","knack":{"knackId":561,"knackName":"CALS"}},
{"constructionId":3,"constructionName":"県道改良工事","knack":{"knackId":9,"knackName":"一般土木工事"}}]})";
const QByteArray kTree3 = R"({"constructionId":3,"constructionName":"県道改良工事","bookrackItems":[
{"bookrackItemId":"bi-1","bookrackItemName":"工事写真","bookrackItemType":"BOOKRACK","bookrackItems":[
{"bookrackItemId":"bi-2","bookrackItemName":"着手前","bookrackItemType":"ALBUM",
"albumInformation":{"frameTotalCount":0,"photoTotalCount":1,"organizeInfo":{}},
"photos":[{"file":"x","connectHash":"000003E8-40E61E1000000000"}]}]}]})";

TPhotoSpec Shot(const QString& file, TDateTime exif)
{
    TPhotoSpec shape;
    shape.File = file;
    shape.ExifDate = exif;
    return shape;
}

class RegistStateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPellaro.UseStore(kConstructions);
        WriteTestFile(FPellaro.StoreDir() + u"/tree_3.json"_qs, kTree3);
        TP2019::InitializePellaroPath();
    }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TAlbumProductStandIn FPellaro;
};

}  // namespace

TEST_F(RegistStateCheckerTest, FlagsThePhotosTheAlbumProductHolds)
{
    TLogCapture log(FRoot);
    // The registered photo, a new one, and a second photo of the new one's path.
    const auto kouji = MakeKouji(9, {Shot(u"a.jpg"_qs, 45296.5), Shot(u"b.jpg"_qs, 45300), Shot(u"b.jpg"_qs, 45301)},
                                 FRoot.FilePath(u"import"_qs));
    const QList<TKoujiInfoItem*> photos = PhotosOf(*kouji);
    photos[1]->SetAlreadyRegisted(true);  // cleared before the check

    const TRegistRun run = RunChecker(0, u"県道改良工事"_qs, 9, photos, kouji);
    ASSERT_EQ(run.LastType(), C::rscFinished) << run.ErrorMessage.toStdString();
    EXPECT_EQ(run.Reports.front(), (TWorkerReport{C::rscStarted, 0}));
    EXPECT_EQ(run.Reports.back(), (TWorkerReport{C::rscFinished, 100}));
    // Found by name and standard: the CALS construction of the same name is not it.
    EXPECT_EQ(run.KoujiId, 3);
    EXPECT_EQ(CommandsOf(FPellaro), (QStringList{u"get-constructions "_qs, u"get-register-state 3"_qs}));
    EXPECT_TRUE(photos[0]->AlreadyRegisted());
    EXPECT_FALSE(photos[1]->AlreadyRegisted());
    EXPECT_TRUE(photos[2]->AlreadyRegisted());
    EXPECT_TRUE(run.HasRegistPhotos);
    EXPECT_TRUE(log.Text().contains(u"Duplicate photos : "_qs + photos[2]->Path()));

    // One element per distinct path, in list order.
    const QString root = FRoot.FilePath(u"import"_qs);
    EXPECT_EQ(QString::fromUtf8(ExchangeFileOf(FPellaro, u"get-register-state"_qs)),
              uR"([{"file":"%1/a.jpg","connectHash":"000003E8-40E61E1000000000"},)"
              uR"({"file":"%1/b.jpg","connectHash":"000003E8-40E61E8000000000"}])"_qs.arg(root));

    // With the id given no construction is looked up; without a construction of that
    // name nothing is asked and nothing flagged.
    FPellaro.ClearCalls();
    EXPECT_EQ(RunChecker(3, u"別の工事"_qs, 9, photos, kouji).LastType(), C::rscFinished);
    EXPECT_EQ(CommandsOf(FPellaro), (QStringList{u"get-register-state 3"_qs}));
    FPellaro.ClearCalls();
    const TRegistRun none = RunChecker(0, u"別の工事"_qs, 0, photos, kouji);
    EXPECT_EQ(none.Reports.back(), (TWorkerReport{C::rscFinished, 100}));
    EXPECT_EQ(none.KoujiId, 0);
    EXPECT_EQ(CommandsOf(FPellaro), (QStringList{u"get-constructions "_qs}));
    EXPECT_FALSE(photos[0]->AlreadyRegisted() || photos[1]->AlreadyRegisted() || photos[2]->AlreadyRegisted());
}

TEST_F(RegistStateCheckerTest, ReadsOnlyTheLiteralTrueAndTheProgressLines)
{
    const auto kouji = MakeKouji(9, {Shot(u"a.jpg"_qs, 1), Shot(u"b.jpg"_qs, 2), Shot(u"c.jpg"_qs, 3)},
                                 FRoot.FilePath(u"import"_qs));
    const QList<TKoujiInfoItem*> photos = PhotosOf(*kouji);
    const QString root = FRoot.FilePath(u"import"_qs);
    FPellaro.SetScenario(u"[get-register-state *]\n"
                         u"progress 0 0\n"
                         u"progress 1 4\n"
                         u"progress 2 4\n"
                         u"out not a progress line\n"
                         u"out [{\"file\":\"%1/a.jpg\",\"registered\":true},{\"file\":\"%1/b.jpg\",\"registered\":\"true\"},"
                         u"{\"file\":\"%1/x.jpg\",\"registered\":true},{\"file\":\"%1/c.jpg\"},7]\n"_qs.arg(root));
    const TRegistRun run = RunChecker(3, QString(), 9, photos, kouji);
    ASSERT_EQ(run.LastType(), C::rscFinished);
    EXPECT_EQ(photos[0]->AlreadyRegisted(), true);
    EXPECT_EQ(photos[1]->AlreadyRegisted(), false);
    EXPECT_EQ(photos[2]->AlreadyRegisted(), false);
    // Interim reports come only from lines with a total above 0, each value once.
    std::vector<int> interim;
    for (const TWorkerReport& r : run.Reports)
        if (r.Type == C::rscInterim)
            interim.push_back(r.Progress);
    for (int p : interim)
        EXPECT_TRUE(p == 25 || p == 50) << p;
    EXPECT_TRUE(std::find(interim.begin(), interim.end(), 50) != interim.end());
}

TEST_F(RegistStateCheckerTest, FailuresEndAsFailedWithTheirMessage)
{
    const auto kouji = MakeKouji(9, {Shot(u"a.jpg"_qs, 1)}, FRoot.FilePath(u"import"_qs));
    struct {
        const char* what;
        const char* scenario;
        bool noPhotos;
        QString message;
        std::vector<bool> flags;  // command, lock busy, box timeout, process, cloud updated, cloud busy, version
    } cases[] = {
        {"no photos", "", true, u"EInnerError raised : no photo files."_qs, {0, 0, 0, 0, 0, 0, 0}},
        {"no answer", "[get-register-state *]\nprogress 1 1\nout not json\n", false,
         u"EInnerError raised : get-register-state failed."_qs, {0, 0, 0, 0, 0, 0, 0}},
        {"lock busy",
         "[get-register-state *]\nout {\"command\":\"get-register-state\",\"target\":\"3\",\"error\":\"construction lock busy\",\"cause\":\"locked\"}\n",
         false, u"EPellaroLockBusyError raised : get-register-state failed : target=\"3\" : construction lock busy"_qs,
         {1, 1, 0, 0, 0, 0, 0}},
        {"cloud busy", "[get-register-state *]\nout {\"command\":\"get-register-state\",\"target\":\"3\",\"error\":\"C_2\"}\n",
         false, u"EPellaroCloudBusyError raised : get-register-state failed : target=\"3\" : C_2"_qs, {1, 0, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FPellaro.SetScenario(QString::fromUtf8(c.scenario));
        const TRegistRun run = RunChecker(3, QString(), 9, c.noPhotos ? QList<TKoujiInfoItem*>() : PhotosOf(*kouji), kouji);
        EXPECT_EQ(run.Reports.back(), (TWorkerReport{C::rscFailed, 0}));
        EXPECT_EQ(run.ErrorMessage, c.message);
        EXPECT_EQ(run.Flags, c.flags);
    }
}

// The album product answers by connect hash: of two files under the registered hash,
// the one this program sent into the construction is registered; the other is in no
// album and is named. A hash never sent into the construction (registered by other
// means), or a record that cannot be read, counts as today: every photo of it
// registered, none named.
TEST_F(RegistStateCheckerTest, NamesThePhotoWhoseHashWentWithAnotherFile)
{
    TLogCapture log(FRoot);
    const QString folder = GetImportRootDir() + u"/県道改良工事"_qs;
    const auto kouji = MakeKouji(9, {Shot(u"舗装工/a.jpg"_qs, 45296.5), Shot(u"排水工/a.jpg"_qs, 45296.5), Shot(u"b.jpg"_qs, 45300)},
                                 folder);
    const QList<TKoujiInfoItem*> photos = PhotosOf(*kouji);
    const QString hash = photos[0]->ConnectHash();
    ASSERT_EQ(photos[1]->ConnectHash(), hash);
    TSentPhotoRecord record(GetImportRootDir());
    struct {
        const char* what;
        int sentInto;  // the construction the record names photo 0 for (0: no record)
        bool damaged;
        QStringList named;
    } cases[] = {
        {"sent into the construction", 3, false, {photos[1]->Path()}},
        {"sent into another construction", 4, false, {}},
        {"never sent", 0, false, {}},
        {"record not readable", 3, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(record.FilePath());
        if (c.sentInto > 0) {
            TSentPhotoRecord sent(GetImportRootDir());
            sent.SetSentPath(c.sentInto, hash, photos[0]->Path());
            sent.Save();
        }
        if (c.damaged)
            WriteTestFile(record.FilePath(), "{\"version\":1,\"constructions\":[");
        const TRegistRun run = RunChecker(3, u"県道改良工事"_qs, 9, photos, kouji);
        ASSERT_EQ(run.LastType(), C::rscFinished) << run.ErrorMessage.toStdString();
        EXPECT_TRUE(photos[0]->AlreadyRegisted());
        EXPECT_TRUE(photos[1]->AlreadyRegisted());  // left out of the registration all the same
        EXPECT_FALSE(photos[2]->AlreadyRegisted());
        EXPECT_EQ(run.SameHashPaths, c.named);
    }
    EXPECT_TRUE(log.Text().contains(u"same connectHash : %1 : %2 (sent : %3)"_qs.arg(hash, photos[1]->Path(), photos[0]->Path())));
    EXPECT_TRUE(log.Text().contains(u"sent photo record not read."_qs));
}

TEST(CommandProgressTest, LastProgressLineOfTheOutput)
{
    struct {
        const char* output;
        int base;
        int range;
        int expected;  // -1: nothing reported
    } cases[] = {
        {"{\"total\":4,\"done\":1}", 0, 100, 25},
        {"{\"total\":4,\"done\":1}\r\n{\"total\":4,\"done\":3}\n", 0, 100, 75},
        // A later line that is no progress line is skipped.
        {"{\"total\":3,\"done\":1}\nnot json\n[1,2]\n{\"done\":9}", 0, 100, 33},
        {"{\"total\":0,\"done\":0}", 0, 100, -1},
        {"{\"total\":\"4\",\"done\":1}", 0, 100, -1},
        {"{\"total\":8,\"done\":1}", 25, 25, 28},
        {"{\"total\":2,\"done\":2}", 50, 50, 100},
        {"{\"total\":2}", 50, 50, 50},
        {"", 0, 100, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const auto line = ReadCommandProgress(QString::fromUtf8(c.output));
        const std::optional<int> percent = line ? CommandProgressPercent(*line, c.base, c.range) : std::nullopt;
        EXPECT_EQ(percent.value_or(-1), c.expected);
    }
}
