#include "asbuilt/DekigataArchiveImporter.h"

#include "PellaroCliJobFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class DekigataArchiveImporterTest : public PellaroCliJobTest {
protected:
    void SetUp() override
    {
        PellaroCliJobTest::SetUp();
        const QByteArray doc = DocumentJson(11, QStringLiteral("擁壁工"), {QStringLiteral("No.1")}, {QStringLiteral("W")});
        // Four entries of which three are books: the one typed "Folder" is left out of the list,
        // while lower-case "book" is accepted.
        FCli.SetStore(101, StoreJson(QStringLiteral("県道改良工事"),
                                     {BookJson(1, 11, QStringLiteral("擁壁工"), doc),
                                      BookJson(2, 12, QStringLiteral("写真"), doc, QStringLiteral("Folder")),
                                      BookJson(3, 13, QStringLiteral("側溝工"), doc, QStringLiteral("book")),
                                      BookJson(4, 14, QStringLiteral("舗装工"), doc)}));
        // Only two thumbnail files exist, so book 3 covers an entry listed without a picture.
        FCli.PutStoreFile(QStringLiteral("t1.png"), QByteArray("thumbnail of the first book"));
        FCli.PutStoreFile(QStringLiteral("t4.png"), QByteArray("thumbnail of the last book"));
    }

    struct TBooks {
        TCliRun Run;
        // Stays -1 if the job's results were never read, which keeps that apart from an empty
        // list.
        int Count = -1;
        QStringList Books;  // "archiveId/documentId name thumbnail?"
    };

    TBooks Import(int constructionId)
    {
        TBooks result;
        auto* job = new TDekigataArchiveImporter(&FOwner);
        job->SetConstructionId(constructionId);
        // The results are read while the job is at hand, on failure as well as success. The count
        // comes before the release, because releasing hands the books over and leaves the job with
        // none.
        result.Run = Run<TDekigataArchiveImporter>(job, [&](TDekigataArchiveImporter* j) {
            result.Count = j->FileBookCount();
            if (j->FileBookCount() > 0) {
                EXPECT_EQ(j->GetDekigataFileBook(0)->Name(), QStringLiteral("擁壁工"));
            }
            // The index just past the end must raise, and with no books that is index 0.
            EXPECT_THROW(j->GetDekigataFileBook(j->FileBookCount()), EListError);
            for (const auto& book : j->ReleaseDekigataFileBooks())
                result.Books << QStringLiteral("%1/%2 %3%4")
                                    .arg(book->ArchiveId())
                                    .arg(book->DocumentId())
                                    .arg(book->Name(), book->HasThumbsnail() ? QStringLiteral(" thumbnail") : QString());
            EXPECT_EQ(j->FileBookCount(), 0);
        });
        return result;
    }
};

TEST_F(DekigataArchiveImporterTest, ListsTheBooksOfTheConstructionWithTheirThumbnails)
{
    const TBooks books = Import(101);
    // The steps of 25 match the four stored entries, the folder included, not the three books.
    ExpectProgressToEnd(books.Run.Reports, {25, 50, 75, 100});
    EXPECT_EQ(books.Run.ResultCode, 200);
    EXPECT_EQ(books.Count, 3);
    EXPECT_EQ(books.Books, (QStringList{QStringLiteral("1/11 擁壁工 thumbnail"), QStringLiteral("3/13 側溝工"),
                                        QStringLiteral("4/14 舗装工 thumbnail")}));
    ASSERT_EQ(FCli.Calls().size(), 1);
    // Only the leading arguments are fixed; the path of the JSON file follows at index 5.
    EXPECT_EQ(FCli.Calls()[0].Args.mid(0, 4), (QStringList{QStringLiteral("--command"), QStringLiteral("get-dekigata-archive"),
                                                           QStringLiteral("--constructionId"), QStringLiteral("101")}));

    // A construction without books, and a list without "archives": finished, no books.
    EXPECT_EQ(Import(555).Books, QStringList());
    FCli.SetScenario(QStringLiteral("* file {\"other\":[]}\n"));
    const TBooks none = Import(101);
    EXPECT_EQ(none.Run.Reports.back().Type, pccFinished);
    EXPECT_EQ(none.Count, 0);

    // Numbers of any range (valid JSON) beside the entries' own members.
    FCli.SetScenario(QStringLiteral("* file {\"size\":1e400,\"archives\":[{\"type\":\"Book\",\"archiveId\":1,"
                                    "\"documentId\":11,\"name\":\"擁壁工\",\"bytes\":-1E+999,\"z\":-0}]}\n"));
    // 1e400 and -1E+999 lie beyond the range of a double (about 1.8e308), but they must not make
    // the file count as unreadable.
    const TBooks numbers = Import(101);
    EXPECT_EQ(numbers.Run.Reports.back().Type, pccFinished);
    EXPECT_EQ(numbers.Books, QStringList{QStringLiteral("1/11 擁壁工")});
}

// The answer's code is checked before the file: 201 fails at once, while a missing or unreadable
// file is reported with code 200. Code 476 becomes the already-running exception and leaves the
// result code at 0, as does an answer that carries no code.
TEST_F(DekigataArchiveImporterTest, EveryFailureOfTheClientFailsTheJob)
{
    const struct {
        const char* scenario;
        const char* message;  // after "TDekigataArchiveImporter failed. ("; "<json>" the file path
        int code;
        bool notInstalled;
        bool alreadyRunning;
    } cases[] = {
        {"* code 201", "EInnerError raised : get dekigata archives failed. (code = 201))", 201, false, false},
        {"* answer finished", "EInnerError raised : get dekigata archives failed. (code = 0))", 0, false, false},
        {"* no-file", "EInnerError raised : json file not exists. (<json>))", 200, false, false},
        {"* file [1,2]", "EInnerError raised : not json file. (<json>))", 200, false, false},
        {"* file {\"archives\":[", "EInnerError raised : not json file. (<json>))", 200, false, false},
        {"* code 476", "EDekigataAlreadyRunning raised : Dekigata already running.)", 0, false, true},
        {"", "EPellaroCliNotInstalled raised : PELLAROCLI not exists.)", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        FCli.SetScenario(QString::fromUtf8(c.scenario));
        // An empty scenario stands for the missing client. The program file is not put back, so
        // this case has to stay last in the table.
        if (!*c.scenario)
            QFile::remove(FCli.ExePath());
        FCli.ClearCalls();
        const TBooks books = Import(101);
        EXPECT_EQ(books.Run.Reports.back(), (TCliReport{pccFailed, 0}));
        QString json;
        // Without a client there is no call to read a path from, and that case's message has no
        // path to fill in.
        if (!FCli.Calls().isEmpty())
            json = FCli.Calls()[0].Args.value(5);
        EXPECT_EQ(books.Run.ErrorMessage, QStringLiteral("TDekigataArchiveImporter failed. (")
                                              + QString::fromUtf8(c.message).replace(QStringLiteral("<json>"), json));
        EXPECT_EQ(books.Run.ResultCode, c.code);
        EXPECT_EQ(books.Run.NotInstalled, c.notInstalled);
        EXPECT_EQ(books.Run.AlreadyRunning, c.alreadyRunning);
        // 0 rather than -1 shows that the failed job was read and held no books.
        EXPECT_EQ(books.Count, 0);
    }
}

}  // namespace
