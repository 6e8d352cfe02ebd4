/*
 * Checks how a file book loads a measurement JSON file, turns one document of it into blackboards,
 * and tells a real thumbnail from a placeholder. The tests write their own files below
 * FStore.FRoot, so nothing depends on data outside the fixture. Where a test sets the template
 * type, colour or organisation values, it does so before LoadDekigataJson and reads the generated
 * blackboards afterwards. BookFile is the shared document: expectations about slots, order and
 * decimal commas trace back to its twelve measurements.
 */
#include "blackboard/DekigataFileBook.h"

#include "TmplStore.h"
#include "blackboard/DekigataCloudKouji.h"
#include "shell/Json.h"
#include "support/ScopedLocale.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace {

// The as-built fixture template 7 has the slot keys symbol1..5 and plan1..5, a bare
// "plan" (slot 1) titled 写真-大分類, "symbol002" (slot 2), the non-slots symbol0,
// plan31 and symbolX, and the titles 工種, 種別 and 細別; the template values read
// "<title>の初期値".
constexpr int kSlotTmpl = 7;
constexpr int kPlainTmpl = 2;  // no slot keys

// GoogleTest builds a new fixture object for each test, so the installed templates, the files and
// the locale start afresh and no test sees what another one wrote.
class DekigataFileBookTest : public ::testing::Test {
protected:
    DekigataFileBookTest()
    {
        FStore.Install(tatDekigata, kSlotTmpl);
        FStore.Install(tatDekigata, kPlainTmpl);
    }

    QString WriteJson(const TJson& json, const QString& name = QStringLiteral("data/DekigataData.json"))
    {
        const QString path = FStore.FRoot.FilePath(name);
        // A failed write is reported with EXPECT because the fatal ASSERT macros cannot be used in
        // a function that returns a value.
        EXPECT_TRUE(WriteTestFile(path, ToJsonBytes(json)));
        return path;
    }

    // Ids run from 1 and the symbol repeats the id, so E6 in an expectation is the sixth exam
    // point.
    static TJson ExamPoints(int count)
    {
        TJson list = TJson::array();
        for (int i = 1; i <= count; ++i)
            list.push_back({{"examId", i}, {"examName", "寸法"}, {"symbol", "E" + std::to_string(i)}, {"unit", "mm"}});
        return list;
    }

    // Book document 42: station "No.2" without measurements listed before "No.1", which
    // measures the twelve exam points with plans 1.5, 3, ... 18.
    TJson BookFile()
    {
        TJson measurements = TJson::array();
        for (int i = 1; i <= 12; ++i)
            measurements.push_back({{"stationId", 1}, {"examId", i}, {"plan", i * 1.5}, {"timeStamp", ""}});
        // An entry with another id stands before the wanted one, so a loader that took the first
        // document would show station 他 instead.
        TJson other = {{"documentId", 41}, {"stationPoints", {{{"stationId", 5}, {"stationName", "他"}}}}};
        // Its stations are out of name order and its drawing path has a backslash; the blackboard
        // test expects both to be put right.
        TJson book = {{"documentId", 42},
                      {"documentName", "出来形管理"},
                      {"division1", "道路土工"},
                      {"division2", "掘削工"},
                      {"stationPoints",
                       {{{"stationId", 2}, {"stationName", "No.2"}}, {{"stationId", 1}, {"stationName", "No.1"}}}},
                      {"examPoints", ExamPoints(12)},
                      {"measurements", measurements},
                      {"structure", {{"filePath", "mamezu\\m1.png"}}}};
        // A second document with the same id 42. It has one station and the first has two, so the
        // station count tells which of them was loaded.
        TJson later = {{"documentId", 42}, {"stationPoints", {{{"stationId", 9}, {"stationName", "後"}}}}};
        // The list opens with a bare number, which the loader has to pass over on its way to the
        // documents.
        return {{"constructionId", 5},
                {"constructionName", "テスト工事"},
                {"dekigata", {1, other, book, later}}};
    }

    static QStringList Values(const TKokubanDataItem* item, const QStringList& keys)
    {
        QStringList values;
        for (const QString& key : keys)
            values << item->GetValue(key);
        return values;
    }

    TTestTmplStore FStore;
    // German numbers have a decimal comma: a plan of 1.5 is expected as "1,5" on the blackboard
    // while the JSON keeps its point.
    TScopedLocale FLocale{QLocale(QLocale::German, QLocale::Germany)};
};

TEST_F(DekigataFileBookTest, LoadsTheFirstDocumentOfTheBooksId)
{
    TDekigataFileBook book(3, 42, QStringLiteral("帳票"), QString());
    const QString path = WriteJson(BookFile());
    book.LoadDekigataJson(path);
    EXPECT_EQ(book.DataJsonPath(), path);
    // The folder path ends with a slash; later expectations append a relative image path to it
    // directly.
    EXPECT_EQ(book.DataFolderPath(), FStore.FRoot.FilePath(QStringLiteral("data/")));
    EXPECT_EQ(book.ConstructionId(), 5);
    EXPECT_EQ(book.ConstructionName(), QStringLiteral("テスト工事"));
    EXPECT_EQ(book.DekigataData()->Documentname(), QStringLiteral("出来形管理"));
    // Two stations mean the first document 42 was taken: documents 41 and the later 42 have one
    // each.
    EXPECT_EQ(book.DekigataData()->StationItems().size(), 2u);
    EXPECT_FALSE(book.HasBlankStationName());

    // Another id: no error, no stations, no blackboard.
    TDekigataFileBook missing(3, 43, QStringLiteral("帳票"), QString());
    missing.LoadDekigataJson(path);
    EXPECT_TRUE(missing.DekigataData()->StationItems().empty());
    EXPECT_EQ(missing.GetFirstKokubanDataItem(), nullptr);
    EXPECT_TRUE(missing.GetAllKokubanDataItem().empty());
}

// Each case loads a good file first. The null blackboard at the end therefore shows that the
// failed load dropped the earlier data, not that there never was any.
TEST_F(DekigataFileBookTest, BadFilesRaiseAndLeaveClearedData)
{
    const QString notJson = FStore.FRoot.FilePath(QStringLiteral("bad.json"));
    // This is well-formed JSON, but its top level is a list and not an object, and it is refused
    // with the same message as text that is no JSON.
    ASSERT_TRUE(WriteTestFile(notJson, "[1,2]"));
    const QString gone = FStore.FRoot.FilePath(QStringLiteral("gone.json"));
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("json file path is empty.")},
        {gone, QStringLiteral("json file not exists. (%1)").arg(gone)},
        {FStore.FRoot.Path(), QStringLiteral("json file not exists. (%1)").arg(FStore.FRoot.Path())},
        {notJson, QStringLiteral("not json file. (%1)").arg(notJson)},
    };
    const QString good = WriteJson(BookFile());
    for (const auto& c : cases) {
        TDekigataFileBook book(1, 42, QString(), QString());
        book.LoadDekigataJson(good);
        // Without a blackboard here the check after the failed load would prove nothing, so the
        // test stops.
        ASSERT_NE(book.GetFirstKokubanDataItem(), nullptr);
        try {
            book.LoadDekigataJson(c.path);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const TDekigataFileBook::EInnerError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.className(), QStringLiteral("EInnerError"));
        }
        EXPECT_EQ(book.GetFirstKokubanDataItem(), nullptr) << c.path.toStdString();
    }
}

// Numbers have no range in JSON: a file with values beyond a double, -0 and integers
// beyond 64 bits loads, as a file book and as a cloud construction. A plan beyond a
// double reads as an infinity of its sign; an id beyond 64 bits as none.
TEST_F(DekigataFileBookTest, NumbersOfAnyRangeLoad)
{
    const QString path = FStore.FRoot.FilePath(QStringLiteral("data/DekigataData.json"));
    // The file is written as text since C++ values could not carry these literals: 1e400 exceeds a
    // double and the 38-digit id exceeds 64 bits.
    ASSERT_TRUE(WriteTestFile(
        path, R"({"constructionId":5,"size":1e400,"dekigata":[{"documentId":42,"dekigataID":12345678901234567890123456789012345678,)"
              R"("stationPoints":[{"stationId":1,"stationName":"No.1"}],"examPoints":[{"examId":1,"symbol":"A"},)"
              R"({"examId":2,"symbol":"B"},{"examId":3,"symbol":"C"},{"examId":4,"symbol":"D"}],"measurements":[)"
              R"({"stationId":1,"examId":1,"plan":1e400},{"stationId":1,"examId":2,"plan":-1E+999},)"
              R"({"stationId":1,"examId":3,"plan":-0},{"stationId":1,"examId":4,"plan":12345678901234567890123456789012345678}]}]})"));
    TDekigataFileBook book(1, 42, QString(), QString());
    book.LoadDekigataJson(path);
    EXPECT_EQ(book.ConstructionId(), 5);
    EXPECT_EQ(book.DekigataData()->DekigataId(), 0);
    const auto stations = book.DekigataData()->StationItems();
    ASSERT_EQ(stations.size(), 1u);
    const auto measurements = stations[0]->GetMeasurements();
    ASSERT_EQ(measurements.size(), 4u);
    EXPECT_EQ(measurements[0]->Plan(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(measurements[1]->Plan(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(measurements[2]->Plan(), 0.0);
    // The comparison with 0.0 also holds for -0.0, so the sign has to be asked for separately.
    EXPECT_TRUE(std::signbit(measurements[2]->Plan()));
    // An exact comparison works because the same digits round to the same double in the file and
    // in this literal.
    EXPECT_EQ(measurements[3]->Plan(), 12345678901234567890123456789012345678.0);

    TDekigataCloudKouji kouji(QStringLiteral("工事"), QString(), 0, 0);
    kouji.LoadDekigataJson(path);
    EXPECT_EQ(kouji.DekigataDataCount(), 1);
}

TEST_F(DekigataFileBookTest, BlackboardsShowFiveMeasurementsEachInStationNameOrder)
{
    TDekigataFileBook book(3, 42, QStringLiteral("帳票"), QString());
    book.SetKokubanType(kSlotTmpl);
    book.SetKokubanColor(kcYellow);
    book.LoadDekigataJson(WriteJson(BookFile()));

    // Five slots per blackboard split the twelve measurements of No.1 into 5, 5 and 2. No.2 has
    // none and still gets a blackboard of its own.
    const std::vector<TKokubanDataItem*> all = book.GetAllKokubanDataItem();
    ASSERT_EQ(all.size(), 4u);  // No.1: 12 measurements in three blackboards; No.2: one
    EXPECT_EQ(book.GetFirstKokubanDataItem(), all[0]);
    EXPECT_EQ(book.GetAllKokubanDataItem(), all);  // generated once

    // Slot 4 is not in this list, which is why E4 and E9 do not show up in the expectations.
    const QStringList keys = {"symbol1", "plan1", "symbol2", "plan2", "symbol3", "plan3", "symbol5", "plan5"};
    EXPECT_EQ(Values(all[0], keys), QStringList({"E1", "1,5", "E2", "3", "E3", "4,5", "E5", "7,5"}));
    // The second blackboard starts at measurement 6 with plan 6 * 1.5 = 9, and its slot 5 holds
    // measurement 10 with 15.
    EXPECT_EQ(Values(all[1], keys), QStringList({"E6", "9", "E7", "10,5", "E8", "12", "E10", "15"}));
    // Measurements 11 and 12 fill two slots; the slots left over keep the initial values of the
    // template instead of being emptied.
    EXPECT_EQ(Values(all[2], keys),
              QStringList({"E11", "16,5", "E12", "18", "記号3の初期値", "設計値3の初期値", "記号5の初期値", "設計値5の初期値"}));
    EXPECT_EQ(Values(all[3], keys), QStringList({"記号1の初期値", "設計値1の初期値", "記号2の初期値", "設計値2の初期値",
                                                  "記号3の初期値", "設計値3の初期値", "記号5の初期値", "設計値5の初期値"}));
    // A bare "plan" is slot 1 and "symbol002" slot 2; keys numbered 0 or 31 or not
    // numbered are no slots.
    EXPECT_EQ(Values(all[1], {"plan", "symbol002", "symbol0", "plan31", "symbolX"}),
              QStringList({"9", "E7", "記号0の初期値", "設計値31の初期値", "記号Xの初期値"}));

    // Values shared by the whole book must be on each blackboard, including the one without
    // measurements. The document names two divisions, so Saibetu keeps its template value.
    for (const TKokubanDataItem* item : all) {
        EXPECT_EQ(item->TargetAppType(), tatDekigata);
        EXPECT_EQ(item->KokubanType(), kSlotTmpl);
        EXPECT_EQ(item->KokubanColor(), kcYellow);
        EXPECT_EQ(item->KoujiName(), QStringLiteral("テスト工事"));
        EXPECT_EQ(Values(item, {"Division1", "Division2", "Saibetu"}), QStringList({"道路土工", "掘削工", "細別の初期値"}));
        // The backslash of the stored path has become a slash, and the path now starts at the
        // folder of the JSON file.
        EXPECT_EQ(item->ExternalImageData().FilePath(), book.DataFolderPath() + QStringLiteral("mamezu/m1.png"));
    }
    // The file lists No.2 first, so this order comes from sorting by station name.
    EXPECT_EQ(all[0]->GetValue(QStringLiteral("stationName")), QStringLiteral("No.1"));
    EXPECT_EQ(all[3]->GetValue(QStringLiteral("stationName")), QStringLiteral("No.2"));
}

TEST_F(DekigataFileBookTest, PhotoOrganisationOverridesByTitle)
{
    TDekigataFileBook book(3, 42, QString(), QString());
    book.SetKokubanType(kSlotTmpl);
    // Organisation values reach the template fields through their titles: 種別 is the title of
    // Division2, so 法面整形工 replaces the document's 掘削工 there.
    TKoujiMasterInfoArray organize;
    organize[kmkDaibunrui] = QStringLiteral("出来形管理写真");
    organize[kmkShubetu] = QStringLiteral("法面整形工");
    organize[kmkSaibetu] = QStringLiteral("盛土部");
    book.SetOrganizeInfos(organize);  // 工種 left empty: the document's division stays
    book.LoadDekigataJson(WriteJson(BookFile()));
    const TKokubanDataItem* first = book.GetFirstKokubanDataItem();
    ASSERT_NE(first, nullptr);
    // The key "plan" is both slot 1 and titled 写真-大分類. The organisation value wins there, while
    // "plan1" still shows the measured 1,5.
    EXPECT_EQ(Values(first, {"plan", "Division1", "Division2", "Saibetu", "plan1"}),
              QStringList({"出来形管理写真", "道路土工", "法面整形工", "盛土部", "1,5"}));
}

TEST_F(DekigataFileBookTest, DummyMeasurementsShowSymbolsWithEmptyPlans)
{
    // With exam points but no stations or measurements, one blackboard with a blank station name
    // is expected. Its two used slots show an empty plan, and slot 3 keeps the template value.
    TJson doc = {{"documentId", 42}, {"examPoints", ExamPoints(2)}, {"structure", {{"filePath", "../x.png"}}}};
    TDekigataFileBook book(3, 42, QString(), QString());
    book.SetKokubanType(kSlotTmpl);
    book.LoadDekigataJson(WriteJson({{"dekigata", TJson::array({doc})}}));
    const std::vector<TKokubanDataItem*> all = book.GetAllKokubanDataItem();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Values(all[0], {"stationName", "symbol1", "plan1", "symbol2", "plan2", "plan3"}),
              QStringList({"", "E1", "", "E2", "", "設計値3の初期値"}));
    // A drawing outside the data folder is no drawing: the image path names no file.
    EXPECT_EQ(all[0]->ExternalImageData().FilePath(), book.DataFolderPath());
}

TEST_F(DekigataFileBookTest, TemplateWithoutSlotsGivesOneBlackboardPerStation)
{
    TDekigataFileBook book(3, 42, QString(), QString());
    // Without slots there is nothing to split by, so the twelve measurements of No.1 give one
    // blackboard instead of three.
    book.SetKokubanType(kPlainTmpl);
    book.LoadDekigataJson(WriteJson(BookFile()));
    const std::vector<TKokubanDataItem*> all = book.GetAllKokubanDataItem();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetValue(QStringLiteral("Design")), QString());
}

TEST_F(DekigataFileBookTest, CheckThumbsnailTellsThePlaceholderApart)
{
    EXPECT_STREQ(TDekigataFileBook::PlaceholderThumbsnailDigest, "0DF05D0C29AC11CE9E17587E00E5B6BD");
    // A made-up placeholder. The files below share either its size or its filler byte but not
    // both, so neither feature alone may mark a file as the placeholder.
    const QByteArray placeholder(1099, 'p');
    // toHex gives lower-case digits while the class constant is in upper case; the check has to
    // match the lower-case form as well.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(placeholder, QCryptographicHash::Md5).toHex());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = FStore.FRoot.FilePath(QStringLiteral("thumbs/") + QLatin1String(name));
        WriteTestFile(path, bytes);
        return path;
    };
    const struct {
        QString path;
        bool has;
    } cases[] = {
        {QString(), false},
        {FStore.FRoot.FilePath(QStringLiteral("thumbs/none.png")), false},
        {FStore.FRoot.FilePath(QStringLiteral("thumbs")), false},
        {write("placeholder.png", placeholder), false},
        {write("same-size.png", QByteArray(1099, 'q')), true},
        {write("small.png", QByteArray(1098, 'p')), true},
        {write("empty.png", QByteArray()), true},
    };
    // No path, a missing file, a folder and the placeholder count as no thumbnail. An empty file
    // counts as one, since its content is not the placeholder's.
    for (const auto& c : cases) {
        TDekigataFileBook book(1, 1, QString(), c.path);
        book.CheckThumbsnail(digest.toLower());
        EXPECT_EQ(book.HasThumbsnail(), c.has) << c.path.toStdString();
    }
    // With the album product's digest the made-up placeholder is a real thumbnail.
    TDekigataFileBook book(1, 1, QString(), cases[3].path);
    // Called without an argument, the check compares with the built-in digest, which these filler
    // bytes do not have.
    book.CheckThumbsnail();
    EXPECT_TRUE(book.HasThumbsnail());
}

TEST_F(DekigataFileBookTest, UnreadableThumbnailCountsAsNone)
{
    const QString path = FStore.FRoot.FilePath(QStringLiteral("locked.png"));
    ASSERT_TRUE(WriteTestFile(path, QByteArray(2000, 'x')));
    QFile::setPermissions(path, QFileDevice::Permissions());
    // A superuser can read the file in spite of its permissions. The probe detects this and skips
    // the test, which would otherwise fail for a reason outside the class.
    if (QFile probe(path); probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "permissions do not stop this user from reading";
    TDekigataFileBook book(1, 1, QString(), path);
    book.CheckThumbsnail();
    EXPECT_FALSE(book.HasThumbsnail());
}

}  // namespace
