#include "asbuilt/ChouhyouCreator.h"

#include "PellaroCliJobFixture.h"
#include "shell/Json.h"

#include <gtest/gtest.h>

namespace {

// A downloaded DekigataData.json with an old "merge", line breaks in names and texts,
// a 64-bit id beyond a double's precision, numbers written in several forms and a
// repeated member name.
const char kDownloaded[] =
    R"({"constructionId":5,"constructionName":"県道\r\n改良工事","merge":[{"documentId":3,"mergeType":0}],)"
    R"("dekigata":[{"documentId":1,"documentName":"擁壁工","dekigataID":9007199254740993,)"
    R"("stationPoints":[{"stationId":1,"stationName":"No.1"}],"examPoints":[{"examId":1,"examName":"幅","symbol":"W","unit":"mm"}],)"
    R"("measurements":[{"stationId":1,"examId":1,"plan":0.1,"timeStamp":"2026/04/01 09:30"}],)"
    R"("structure":{"filePath\r\n1":"a\nb.png"},"note":"x","note":"y","big":1.50,"small":2E-3,"flag":true,"none":null},)"
    R"({"documentId":2,"documentName":"側溝工\n","dekigataID":2,"stationPoints":[],"examPoints":[],"measurements":[]}],"merge":[]})";

// The same file as the album product's client gets it: "merge" replaced in its place,
// every CR and LF gone, everything else kept.
const char kRewritten[] =
    R"({"constructionId":5,"constructionName":"\u770C\u9053\u6539\u826F\u5DE5\u4E8B",)"
    R"("merge":[{"documentId":1,"mergeType":1,"targetId":11},{"documentId":2,"mergeType":0}],)"
    R"("dekigata":[{"documentId":1,"documentName":"\u64C1\u58C1\u5DE5","dekigataID":9007199254740993,)"
    R"("stationPoints":[{"stationId":1,"stationName":"No.1"}],"examPoints":[{"examId":1,"examName":"\u5E45","symbol":"W","unit":"mm"}],)"
    R"("measurements":[{"stationId":1,"examId":1,"plan":0.1,"timeStamp":"2026/04/01 09:30"}],)"
    R"("structure":{"filePath1":"ab.png"},"note":"x","note":"y","big":1.50,"small":2E-3,"flag":true,"none":null},)"
    R"({"documentId":2,"documentName":"\u5074\u6E9D\u5DE5","dekigataID":2,"stationPoints":[],"examPoints":[],"measurements":[]}]})";

// Holds the starting state shared by the job tests: construction 101 with a single book, document
// 11, and a download of two documents, the first of which is directed at that book.
class ChouhyouCreatorTest : public PellaroCliJobTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the lines below use its store and its folder.
        PellaroCliJobTest::SetUp();
        FCli.SetStore(101, StoreJson(QStringLiteral("県道改良工事"),
                                     {BookJson(1, 11, QStringLiteral("擁壁工"),
                                               DocumentJson(11, QStringLiteral("擁壁工"), {QStringLiteral("No.9")}, {QStringLiteral("T")}))}));
        FPath = FRoot.FilePath(QStringLiteral("cloud/DekigataData.json"));
        WriteTestFile(FPath, kDownloaded);
        FCloud = std::make_shared<TDekigataCloudKouji>(QStringLiteral("県道改良工事"), QString(), 0, 0);
        // Loading creates the entries of DekigataDatas(), so the merge target can be set only
        // after it. Document 1 gets target 11; document 2 is left without one and becomes a new
        // book.
        FCloud->LoadDekigataJson(FPath);
        FCloud->DekigataDatas()[0]->SetMergeDocumentId(11);
    }

    // Runs one job to its end on the shared FCloud. onReport receives the job with each report, so
    // a test can act on it while it runs. idAfter gets the construction id the job holds, which
    // differs from the one passed in once a registration has succeeded.
    TCliRun Create(int constructionId, bool merge, int* idAfter = nullptr,
                   const std::function<void(TChouhyouCreator*, const TCliReport&)>& onReport = {})
    {
        auto* job = new TChouhyouCreator(&FOwner);
        job->SetConstructionId(constructionId);
        // The line break is deliberate: the registration test checks how it reaches the request.
        job->SetConstructionName(QStringLiteral("県道\r\n改良"));
        job->SetCloudKouji(FCloud);
        job->SetMergeFileBook(merge);
        return Run<TChouhyouCreator>(
            job, [&](TChouhyouCreator* j) { if (idAfter) *idAfter = j->ConstructionId(); }, onReport);
    }

    // "archiveId/documentId name dekigataID" of each book of the client's store.
    QStringList StoreBooks(int constructionId) const
    {
        // A store that is absent or cannot be parsed gives an empty list, which shows up as a
        // failed comparison and not as a crash. The dekigataID is read as a 64-bit integer,
        // because 9007199254740993 would be rounded as a double.
        QStringList books;
        const std::optional<TJson> store = ParseJson(FCli.Store(constructionId));
        for (const TJson& book : store.value_or(TJson::object()).value("books", TJson::array()))
            books << QStringLiteral("%1/%2 %3 %4")
                         .arg(GetJsonInteger(book, QStringLiteral("archiveId")))
                         .arg(GetJsonInteger(book, QStringLiteral("documentId")))
                         .arg(GetJsonString(book, QStringLiteral("name")))
                         .arg(GetJsonInt64(book.value("document", TJson::object()), QStringLiteral("dekigataID")));
        return books;
    }

    QString FPath;
    std::shared_ptr<TDekigataCloudKouji> FCloud;
};

TEST_F(ChouhyouCreatorTest, HandsTheRewrittenDataToTheClientWhichMergesIt)
{
    const TCliRun run = Create(101, true);
    ExpectProgressToEnd(run.Reports, {50, 100});
    EXPECT_EQ(run.ResultCode, 200);
    // Construction 101 exists already, so nothing may be registered.
    EXPECT_TRUE(FPellaro.Calls().isEmpty());
    ASSERT_EQ(FCli.Calls().size(), 1);
    EXPECT_EQ(FCli.Calls()[0].Args,
              (QStringList{QStringLiteral("--command"), QStringLiteral("update-dekigata-data"), QStringLiteral("--constructionId"),
                           QStringLiteral("101"), QStringLiteral("--inDekigataDataPath"), FPath}));
    // The download has two "merge" members. The new list stands in the place of the first and the
    // last one is gone; a client reading the later of two equal names would otherwise see the
    // empty list.
    EXPECT_EQ(FCli.Calls()[0].Files.value(QStringLiteral("DekigataData.json")), QByteArray(kRewritten));
    // The book of the same name took the document; the other became a new book.
    EXPECT_EQ(StoreBooks(101), (QStringList{QStringLiteral("1/11 擁壁工 9007199254740993"), QStringLiteral("2/12 側溝工 2")}));
}

TEST_F(ChouhyouCreatorTest, WithoutMergeEveryDocumentBecomesANewBook)
{
    // Document 1 still carries target 11 from SetUp; with merging off it is ignored and both
    // entries get mergeType 0 without a targetId.
    EXPECT_EQ(Create(101, false).Reports.back().Type, pccFinished);
    const std::optional<TJson> sent =
        ParseJson(FCli.Calls().value(0).Files.value(QStringLiteral("DekigataData.json")));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(ToJsonBytes(sent->at("merge")),
              QByteArray(R"([{"documentId":1,"mergeType":0},{"documentId":2,"mergeType":0}])"));
    // One seeded book plus two new ones, although one of these has the same name as the seeded
    // book.
    EXPECT_EQ(StoreBooks(101).size(), 3);
}

TEST_F(ChouhyouCreatorTest, RegistersANewConstructionFirstAndKeepsItsIdWhenTheUpdateFails)
{
    // The clock must be in place before the job runs: the request's file name, year, start date
    // and end date all depend on the current time.
    TFakeClock clock;
    FPellaro.SetScenario(QStringLiteral("[register-construction *]\nout {\"constructionId\":777,\"error\":0}\n"));
    FCli.SetScenario(QStringLiteral("update-dekigata-data code 500\n"));
    // Starts at -1 so that an id never written back cannot pass for a result.
    int id = -1;
    const TCliRun run = Create(0, true, &id);
    EXPECT_EQ(run.Reports.back(), (TCliReport{pccFailed, 0}));
    EXPECT_EQ(run.ErrorMessage,
              QStringLiteral("TChouhyouCreator failed. (EInnerError raised : update dekigata data failed. (code = 500))"));
    EXPECT_EQ(run.ResultCode, 500);
    // The id from the registration stays on the job although the update failed afterwards, so the
    // caller can still learn which construction was created.
    EXPECT_EQ(id, 777);
    ASSERT_EQ(FPellaro.Calls().size(), 1);
    const auto files = FPellaro.Calls()[0].Files;
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.firstKey(), QStringLiteral("20260401_093015.123_register-construction.json"));
    // The name keeps its line break here, as the JSON escapes for CR and LF. Removing line breaks
    // applies to DekigataData.json and not to this request.
    EXPECT_EQ(files.first(),
              QByteArray(R"({"knack":"CIVIL","year":2026,"constructionNumber":"","constructionName":"\u770C\u9053\r\n\u6539\u826F",)"
                         R"("startDate":"2026/04/01","endDate":"2026/05/01","contractee":{"contracteeCode":"","contracteeName":"",)"
                         R"("largeCategory":"","middleCategory":"","smallCategory":""},"contractor":{"contractorCode":"","contractorName":""}})"));
    ASSERT_EQ(FCli.Calls().size(), 1);
    // Argument 3 is the value after --constructionId; it must be the new 777 and not the 0 the job
    // was given.
    EXPECT_EQ(FCli.Calls()[0].Args.value(3), QStringLiteral("777"));
}

TEST_F(ChouhyouCreatorTest, FailsWithoutTouchingTheAlbumProductWhenTheFileCannotBeRewritten)
{
    // SetUp has already loaded the good download into FCloud, so these failures come from the job
    // reading the file on disk again. The path differs from run to run, hence the placeholder in
    // the expected messages.
    const struct {
        const char* name;
        QByteArray file;  // empty: no file
        const char* error;
    } cases[] = {
        {"merge is an object", R"({"dekigata":[],"merge":{"documentId":1}})", "\"merge\" is not json array."},
        {"not an object", "[1]", "not json file. (<path>)"},
        {"no JSON", "{\"dekigata\":[", "not json file. (<path>)"},
        {"no file", QByteArray(), "json file not exists. (<path>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so that the case without a file does not find the one left by the case
        // before.
        QFile::remove(FPath);
        if (!c.file.isEmpty())
            WriteTestFile(FPath, c.file);
        const TCliRun run = Create(101, true);
        EXPECT_EQ(run.Reports.back(), (TCliReport{pccFailed, 0}));
        EXPECT_EQ(run.ErrorMessage, QStringLiteral("TChouhyouCreator failed. (EInnerError raised : %1)")
                                        .arg(QString::fromUtf8(c.error).replace(QStringLiteral("<path>"), FPath)));
        // A failed rewrite leaves the file byte for byte as it was; a missing file is expected to
        // read as empty.
        EXPECT_EQ(ReadTestFile(FPath), c.file);
    }
    // Checked after the loop, so it covers all four runs.
    EXPECT_TRUE(FCli.Calls().isEmpty());
}

TEST_F(ChouhyouCreatorTest, AStopAskedBeforeTheUpdateLeavesTheAlbumProductAlone)
{
    // The stop is asked for from within the first report, before the job has rewritten the file or
    // called the client.
    const TCliRun run = Create(101, true, nullptr, [](TChouhyouCreator* job, const TCliReport& r) {
        if (r.Type == pccStarted)
            job->Terminate();
    });
    // A stopped job reports nothing more.
    EXPECT_EQ(run.Reports, (std::vector<TCliReport>{{pccStarted, 0}}));
    EXPECT_TRUE(FCli.Calls().isEmpty());
    EXPECT_EQ(ReadTestFile(FPath), QByteArray(kDownloaded));
}

// A member whose name is "merge" only without its line breaks stands before the real
// one: the client must still read the instructions written, and only those.
TEST(ChouhyouCreatorRewrite, ANameThatBecomesMergeCannotShadowTheInstructions)
{
    // Both names read "merge" once CR and LF are removed. The result must hold one such member, in
    // the first one's place, and the entry for document 9 must be gone.
    const std::optional<TJson> root = ParseJsonObject(
        QByteArray(R"({"merg\r\ne":[{"documentId":9,"mergeType":0}],"dekigata":[],"merge":[]})"), JsonAsWritten);
    ASSERT_TRUE(root);
    const TJson merged = TChouhyouCreator::MergedDataJson(*root, {{1, 1, 11}});
    EXPECT_EQ(ToJsonBytes(merged), QByteArray(R"({"merge":[{"documentId":1,"mergeType":1,"targetId":11}],"dekigata":[]})"));
}

// Numbers the merge does not touch go to the client as written: -0, and values far
// beyond the range of a double (valid JSON).
TEST(ChouhyouCreatorRewrite, KeepsEveryNumberAsWritten)
{
    // Read as doubles, 1e400 and -2E+999 would overflow to infinity, which JSON cannot express,
    // and 1e-999 would become 0. Parsing with JsonAsWritten keeps the text of each number instead.
    const char text[] = R"({"dekigata":[{"documentId":1,"plan":-0,"max":1e400,"min":-2E+999,"tiny":1e-999,"z":-0.0}],"merge":[]})";
    const std::optional<TJson> root = ParseJsonObject(QByteArray(text), JsonAsWritten);
    ASSERT_TRUE(root);
    // The third value, 0, does not appear in the output: an entry of mergeType 0 is written
    // without a targetId.
    EXPECT_EQ(ToJsonBytes(TChouhyouCreator::MergedDataJson(*root, {{1, 0, 0}})),
              QByteArray(R"({"dekigata":[{"documentId":1,"plan":-0,"max":1e400,"min":-2E+999,"tiny":1e-999,"z":-0.0}],)"
                         R"("merge":[{"documentId":1,"mergeType":0}]})"));
}

}  // namespace
