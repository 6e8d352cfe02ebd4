/*
 * Runs the data importer on books built by hand and checks both the data loaded into them and the
 * checks that reject them. SetUp stores two good documents and four with faulty stations or
 * symbols; Import runs one job for construction 101 and turns its four checks into a string of
 * letters. The books are shared with the job, so a test can look into them after the run.
 */
#include "asbuilt/DekigataDataImporter.h"

#include "PellaroCliJobFixture.h"

#include <gtest/gtest.h>

namespace {

class DekigataDataImporterTest : public PellaroCliJobTest {
protected:
    void SetUp() override
    {
        PellaroCliJobTest::SetUp();
        const QStringList wh = {QStringLiteral("W"), QStringLiteral("H")};
        const QStringList stations = {QStringLiteral("No.1"), QStringLiteral("No.2")};
        const QStringList duplicate = {QStringLiteral("No.1"), QStringLiteral("No.1")};
        // The ideographic space U+3000 counts as a blank station name, just as the plain space
        // does for a symbol below.
        const QStringList blankAndDuplicate = {QStringLiteral("\u3000"), QStringLiteral("No.1"), QStringLiteral("No.1")};
        // Documents 7 and 9 are good; 20 repeats a station, 21 has a blank symbol, 22 has no
        // stations, and 23 has a blank and a repeated station plus a repeated symbol.
        FCli.SetStore(101, StoreJson(QStringLiteral("県道改良工事"),
                                     {BookJson(1, 7, QStringLiteral("擁壁工"), DocumentJson(7, QStringLiteral("擁壁工"), stations, wh)),
                                      BookJson(2, 9, QStringLiteral("側溝工"), DocumentJson(9, QStringLiteral("側溝工"), {QStringLiteral("No.5")}, wh)),
                                      BookJson(3, 20, QStringLiteral("a"), DocumentJson(20, QStringLiteral("a"), duplicate, wh)),
                                      BookJson(4, 21, QStringLiteral("b"), DocumentJson(21, QStringLiteral("b"), stations, {QStringLiteral("W"), QStringLiteral(" ")})),
                                      BookJson(5, 22, QStringLiteral("c"), DocumentJson(22, QStringLiteral("c"), {}, wh)),
                                      BookJson(6, 23, QStringLiteral("d"), DocumentJson(23, QStringLiteral("d"), blankAndDuplicate, {QStringLiteral("W"), QStringLiteral("W")}))}));
    }

    static std::vector<std::shared_ptr<TDekigataFileBook>> Books(const QList<int>& documentIds)
    {
        std::vector<std::shared_ptr<TDekigataFileBook>> books;
        // The document id serves as the archive id too, so a case needs to name just one number
        // per book.
        for (int id : documentIds)
            books.push_back(std::make_shared<TDekigataFileBook>(id, id, QStringLiteral("book %1").arg(id), QString()));
        return books;
    }

    struct TImport {
        TCliRun Run;
        // Lower case is for symbols and upper case for stations: b or B for blank, d or D for
        // duplicate. Document 23 gives "dBD".
        QString Flags;  // b d B D as the data's checks
    };

    TImport Import(const std::vector<std::shared_ptr<TDekigataFileBook>>& books)
    {
        TImport result;
        auto* job = new TDekigataDataImporter(&FOwner);
        job->SetConstructionId(101);
        job->SetDekigataFileBookArray(books);
        // The checks are read after failed runs as well; most failure cases expect letters or
        // their absence.
        result.Run = Run<TDekigataDataImporter>(job, [&](TDekigataDataImporter* j) {
            result.Flags = QString(j->HasBlankSymbolData() ? "b" : "") + (j->HasDuplicateSymbolData() ? "d" : "")
                           + (j->HasBlankStationName() ? "B" : "") + (j->HasDuplicateStationName() ? "D" : "");
        });
        return result;
    }
};

TEST_F(DekigataDataImporterTest, LoadsEveryBookFromOneExport)
{
    const auto books = Books({7, 9});
    const TImport import = Import(books);
    // One step for each of the two books, although a single client call fetches both.
    ExpectProgressToEnd(import.Run.Reports, {50, 100});
    EXPECT_EQ(import.Run.ResultCode, 200);
    EXPECT_EQ(import.Flags, QString());
    ASSERT_EQ(FCli.Calls().size(), 1);
    EXPECT_EQ(FCli.Calls()[0].Args.mid(4, 2), (QStringList{QStringLiteral("--documentIds"), QStringLiteral("7,9")}));
    // Document 7 has No.1 and No.2, document 9 only No.5, so each book got its own part of the
    // shared export.
    EXPECT_EQ(books[0]->DekigataData()->StationItems().size(), 2u);
    EXPECT_EQ(books[1]->DekigataData()->StationItems().size(), 1u);
    EXPECT_EQ(books[0]->ConstructionName(), QStringLiteral("県道改良工事"));
    // The book remembers the file it was loaded from, the same path that was handed to the client.
    EXPECT_EQ(books[0]->DataJsonPath(), FCli.Calls()[0].Args.value(7));
}

TEST_F(DekigataDataImporterTest, FailuresKeepTheirCodeAndFlags)
{
    // The checks add up over all books before a message is chosen, and station faults outrank
    // symbol faults: 21 with 20 sets b and D but reports the duplicate station. Document 99 is not
    // stored and gives code 201, 22 gives 202, and no letters are set as no data was loaded.
    const struct {
        QList<int> ids;
        const char* scenario;
        const char* error;  // after "TDekigataDataImporter failed. (EInnerError raised : "
        int code;
        const char* flags;
    } cases[] = {
        {{20}, "", "duplicate Station data exists.", 200, "D"},
        {{7, 21}, "", "blank symbol data exists.", 200, "b"},
        {{21, 20}, "", "duplicate Station data exists.", 200, "bD"},
        {{23}, "", "blank and duplicate Station data exists.", 200, "dBD"},
        {{7, 99}, "", "get dekigata data failed. (constructionId = 101; documentIds = 7,99; code = 201)", 201, ""},
        {{22}, "", "get dekigata data failed. (constructionId = 101; documentIds = 22; code = 202)", 202, ""},
        {{}, "", "FileBookArray is empty.", 0, ""},
        {{7}, "* no-file", "json file not exists. (<json>)", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        FCli.SetScenario(QString::fromUtf8(c.scenario));
        FCli.ClearCalls();
        const TImport import = Import(Books(c.ids));
        EXPECT_EQ(import.Run.Reports.back(), (TCliReport{pccFailed, 0}));
        // An empty book list fails before the client is called, so there may be no call to take
        // the path from.
        const QString json = FCli.Calls().isEmpty() ? QString() : FCli.Calls()[0].Args.value(7);
        EXPECT_EQ(import.Run.ErrorMessage, QStringLiteral("TDekigataDataImporter failed. (EInnerError raised : %1)")
                                               .arg(QString::fromUtf8(c.error).replace(QStringLiteral("<json>"), json)));
        EXPECT_EQ(import.Run.ResultCode, c.code);
        EXPECT_EQ(import.Flags, QString::fromUtf8(c.flags));
    }
}

}  // namespace
