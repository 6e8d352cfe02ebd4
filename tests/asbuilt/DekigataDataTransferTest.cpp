#include "asbuilt/DekigataDataTransfer.h"

#include "AsBuiltCloudFixture.h"
#include "album/LogCapture.h"
#include "blackboard/DekigataFileBook.h"
#include "support/UnzipTool.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <memory>

namespace {

using T = TDekigataDataTransfer;
using TReport = std::pair<TDekigataTransferCallbackType, int>;

// What the owner was told in one run. The error text and the delivered serials are overwritten
// with each report, so they end up as the last report left them.
struct TRun {
    std::vector<TReport> Reports;
    std::vector<int> Retries;  // the retry told by each dtctRetrying
    // Starts as neither finished nor failed, so a run without reports cannot pass for an ended
    // one.
    TDekigataTransferCallbackType Last = dtctStarted;
    QString ErrorMessage;
    QStringList Delivered;
};

// One document of a book file; its numbers are written with trailing zeros, which a
// merge must keep as they stand.
QByteArray DocumentText(int id)
{
    // arg() fills all the %1 places at once: id 3 gives documentId 3, 書3 and No.3. The plan 1.50
    // would come out as 1.5 if it went through a double.
    return QStringLiteral(R"({"documentId":%1,"documentName":"書%1","stationPoints":[{"stationId":1,"stationName":"No.%1"}],"measurements":[{"stationId":1,"examId":1,"plan":1.50}]})")
        .arg(id)
        .toUtf8();
}

// A book file: the construction and the documents with these ids.
QByteArray BookFile(const QString& construction, std::initializer_list<int> documentIds)
{
    QByteArrayList docs;
    for (int id : documentIds)
        docs << DocumentText(id);
    // The text ends in "]}", two bytes that the merge test cuts off to append another document.
    return QStringLiteral(R"({"constructionId":7,"constructionName":"%1","version":"2.0","dekigata":[)").arg(construction).toUtf8()
           + docs.join(',') + "]}";
}

class TransferTest : public AsBuiltCloudTest {
protected:
    void SetUp() override
    {
        AsBuiltCloudTest::SetUp();
        // The blackboard test sends books of these two types and needs their templates in the
        // store.
        for (int type : {2, 7})
            FStore.InstallPrinted(tatDekigata, type);
    }

    // A book of the file in the folder, loaded as the wizard loads it.
    TDekigataFileBook* Book(const QString& folder, int documentId)
    {
        // The fixture owns the book and hands out a plain pointer. It stays valid when more books
        // are added, since growing the vector moves the unique_ptr and not the book.
        FBooks.push_back(std::make_unique<TDekigataFileBook>(1, documentId, QStringLiteral("書"), QString()));
        FBooks.back()->LoadDekigataJson(folder + QStringLiteral("/DekigataData.json"));
        return FBooks.back().get();
    }

    static TPairingInfoArray Installations(const QStringList& serials)
    {
        TPairingInfoArray list;
        // The order is kept, and it is the order in which the installations are served.
        for (const QString& serial : serials)
            list << std::make_shared<TPairingInfo>(QStringLiteral("app-") + serial, QStringLiteral("key"), serial);
        return list;
    }

    // The defaults are set before setup runs, so setup can replace any of them, for example with
    // an empty installation list. onReport is called after the report has been recorded, so a test
    // may terminate the transfer from it without losing that report.
    TRun Run(const std::function<void(T*)>& setup, const std::function<void(T*, TDekigataTransferCallbackType)>& onReport = {})
    {
        TRun run;
        QObject owner;
        auto* transfer = new T(&owner);
        // Becomes null when the transfer is destroyed. Nothing here deletes it, so that is the
        // sign that it has ended and cleaned itself up.
        QPointer<T> handle(transfer);
        transfer->SetConstructionName(QStringLiteral("県道改良工事"));
        transfer->SetReferenceNumber(9);
        transfer->SetTransferDataType(tdtData);
        transfer->SetPairingInfos(Installations({QStringLiteral("SER-1")}));
        setup(transfer);
        // The lambda refers to locals of Run, which holds because Run does not return before the
        // wait below is over.
        transfer->SetCallback([&](T* sender, TDekigataTransferCallbackType type, int progress) {
            run.Reports.push_back({type, progress});
            // The retry number has to be taken now, as the transfer no longer exists once Run
            // returns.
            if (type == dtctRetrying)
                run.Retries.push_back(sender->Retry());
            run.Last = type;
            run.ErrorMessage = sender->ErrorMessage();
            run.Delivered = sender->DeliveredSerialIds();
            if (onReport)
                onReport(sender, type);
        });
        transfer->Start();
        EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
        return run;
    }

    // Leaves out retry reports, which repeat the value already shown and would upset the counts of
    // repeated values.
    std::vector<int> Interims(const TRun& run) const
    {
        std::vector<int> list;
        for (const TReport& r : run.Reports)
            if (r.first == dtctInterim)
                list.push_back(r.second);
        return list;
    }

    // The package received by each PUT, checked as the store checks it.
    QList<QByteArray> Received()
    {
        QList<QByteArray> list;
        for (const TRecordedRequest& put : RequestsTo(QStringLiteral("/upload/dip-"))) {
            const QByteArray body = FCloud.Upload(put.Target.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1));
            EXPECT_EQ(put.BodySize, body.size());
            // The header carries the 16 raw digest bytes in base64, not the usual hex text.
            EXPECT_EQ(put.Header("Content-MD5"), QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64());
            list << body;
        }
        return list;
    }

    // Must hold after success, failure and termination alike: neither the copied data nor the
    // package may stay in the work folder.
    void ExpectNothingLeft() const
    {
        EXPECT_TRUE(Entries(GetDekigataWorkDir()).isEmpty()) << Entries(GetDekigataWorkDir()).join(' ').toStdString();
    }

    std::vector<std::unique_ptr<TDekigataFileBook>> FBooks;
};

TEST_F(TransferTest, OneBookArrivesAsItsDataFolderWithItsDigest)
{
    // A map of path to bytes has the same shape as the unzipped package, so one comparison finds a
    // missing, extra or changed file. The names cover a subfolder, Japanese characters and a
    // space.
    const std::map<QString, QByteArray> data = {
        {QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("県道"), {3})},
        {QStringLiteral("mamezu/m1.png"), TTestTmplStore::DrawImage(Qt::red)},
        {QStringLiteral("写真/p 1.jpg"), TTestTmplStore::DrawImage(Qt::blue, "JPG")}};
    const QString folder = WriteFolder(QStringLiteral("book1"), data);
    TLogCapture log(FStore.FRoot);
    // While the package goes up, the books' data no longer lies unencrypted in the work
    // folder: only the package, named by the start and this process, waits there.
    QStringList duringUpload;
    const TRun run = Run([&](T* t) { t->SetFileBookArray({Book(folder, 3)}); },
                         [&](T* t, TDekigataTransferCallbackType type) {
                             // Packing takes the bar up to 50, so a value above that means the
                             // upload is under way.
                             if (type == dtctInterim && t->CallbackProgress() > 50)
                                 duringUpload << Entries(GetDekigataWorkDir());
                         });

    ASSERT_EQ(run.Last, dtctFinished) << run.ErrorMessage.toStdString();
    // Without this the loop below could pass without having looked at anything.
    ASSERT_FALSE(duringUpload.isEmpty());
    // Eight, six and three digits, then the process id. The pattern is anchored at both ends, so a
    // data folder left beside the package would fail the match.
    const QRegularExpression dip(QStringLiteral("^\\d{8}_\\d{6}_\\d{3}-%1\\.dip$").arg(QCoreApplication::applicationPid()));
    for (const QString& entries : duringUpload)
        EXPECT_TRUE(dip.match(entries).hasMatch()) << entries.toStdString();
    EXPECT_EQ(run.Reports.front(), TReport(dtctStarted, 0));
    EXPECT_EQ(run.Delivered, QStringList{QStringLiteral("SER-1")});
    const QList<QByteArray> received = Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(UnzipWithTool(received[0], T::DipPassword()), data);  // no DocumentsData.json, no kokubanTmpl

    const auto asks = RequestsTo(QStringLiteral("/dekigata/app/api/createuploads3url"));
    ASSERT_EQ(asks.size(), 1);
    const TJson ask = ParseJson(asks[0].Body).value_or(TJson());
    EXPECT_EQ(ask["serial_id"], "SER-1");
    // The name travels as base64 of its UTF-8 bytes, which keeps the Japanese text plain ASCII
    // inside the request.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(ask["construction_name"].get<std::string>())),
              QStringLiteral("県道改良工事").toUtf8());
    // The digest announced when asking for the address must be that of the package sent
    // afterwards, so the package has to be complete before the first request.
    EXPECT_EQ(ask["md5"].get<std::string>(), QCryptographicHash::hash(received[0], QCryptographicHash::Md5).toBase64().toStdString());
    ExpectNothingLeft();
    EXPECT_EQ(Interims(run).back(), 100);
    const QString text = log.Text();
    for (const char* line : {"started.", "delivered. (serialId=SER-1)", "finished."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
}

TEST_F(TransferTest, BooksOfTwoImportsAreMergedIntoTheFirstFile)
{
    // Books 1 and 2 share the first import's file; book 3 comes from another import
    // whose file holds a further document that must not come along.
    const QString a = WriteFolder(QStringLiteral("importA"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事A"), {1, 4})},
                                                              {QStringLiteral("same.txt"), "from A"}});
    // The wanted document 2 stands second here, so it must be picked by its id and not by its
    // position; document 8 stays behind.
    const QString b = WriteFolder(QStringLiteral("importB"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事B"), {8, 2})},
                                                              {QStringLiteral("same.txt"), "from B"},
                                                              {QStringLiteral("b/only.txt"), "B"}});
    // The order matters: the first book's file becomes the base, and its construction name 工事A is
    // the one that survives.
    const TRun run = Run([&](T* t) { t->SetFileBookArray({Book(a, 1), Book(a, 4), Book(b, 2)}); });
    ASSERT_EQ(run.Last, dtctFinished) << run.ErrorMessage.toStdString();

    const QList<QByteArray> received = Received();
    ASSERT_EQ(received.size(), 1);
    const TUnzippedFiles files = UnzipWithTool(received[0], T::DipPassword());
    EXPECT_EQ(files.at(QStringLiteral("same.txt")), "from B");  // a later book's copy replaces
    EXPECT_EQ(files.at(QStringLiteral("b/only.txt")), "B");
    const QByteArray fileA = BookFile(QStringLiteral("工事A"), {1, 4});
    // The first file with the other import's document appended: every other member and
    // number as written, the names escaped by the program's writer.
    const std::optional<TJson> merged = ParseJson(files.at(QStringLiteral("DekigataData.json")));
    ASSERT_TRUE(merged);
    // The expected file holds the documents 1, 4 and 2 in that order. Both sides go through the
    // same parser and writer, so differences in how the names are escaped do not count.
    EXPECT_EQ(ToJsonBytes(*merged), ToJsonBytes(*ParseJson(fileA.chopped(2) + "," + DocumentText(2) + "]}")));
    // The comparison above looks at rewritten text, so the packed bytes are searched as well for
    // the unshortened number.
    EXPECT_TRUE(files.at(QStringLiteral("DekigataData.json")).contains("\"plan\":1.50"));
    ExpectNothingLeft();
}

TEST_F(TransferTest, BlackboardTransferCarriesTemplatesAndDocumentsDescription)
{
    const QString a = WriteFolder(QStringLiteral("importA"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事"), {11, 12})}});
    TDekigataFileBook* first = Book(a, 11);
    first->SetKokubanType(7);
    TKoujiMasterInfoArray organize;
    organize[kmkRoot] = QStringLiteral("工事名は入らない");
    organize[kmkDaibunrui] = QStringLiteral("施工状況");
    organize[kmkKubun] = QStringLiteral("道路土工");
    organize[kmkKoushu] = QStringLiteral("掘削工");
    // Quotes and a backslash test the escaping in the description.
    organize[kmkShubetu] = QStringLiteral("\"引用\"\\");
    first->SetOrganizeInfos(organize);
    TDekigataFileBook* second = Book(a, 12);
    second->SetKokubanType(2);  // organisation left empty
    // These settings replace the defaults of Run: blackboard instead of data, and reference number
    // 25 instead of 9.
    const TRun run = Run([&](T* t) {
        t->SetTransferDataType(tdtKokuban);
        t->SetReferenceNumber(25);
        t->SetFileBookArray({first, second});
    });
    ASSERT_EQ(run.Last, dtctFinished) << run.ErrorMessage.toStdString();

    const QList<QByteArray> received = Received();
    ASSERT_EQ(received.size(), 1);
    const TUnzippedFiles files = UnzipWithTool(received[0], T::DipPassword());
    // Compared byte for byte, so the order of members, the spacing and the escaping are all fixed
    // by the fixture.
    EXPECT_EQ(files.at(QStringLiteral("DocumentsData.json")), ReadFixture(QStringLiteral("asbuilt/DocumentsData.json")));
    // Each book's template as the store holds it, under the template's version and type.
    for (int type : {2, 7}) {
        const QString prefix = QStringLiteral("kokubanTmpl/1/%1/").arg(type);
        // The loop below compares only what it finds, so the presence of the template is checked
        // first.
        EXPECT_TRUE(files.count(prefix + QStringLiteral("template.xml"))) << type;
        const QString tmpl = TKokubanTmpl::GetTmplDir(tatDekigata, type);
        for (const auto& [name, bytes] : files) {
            if (name.startsWith(prefix)) {
                // The path after the prefix leads to the same file in the store's template folder,
                // so subfolders are compared too.
                EXPECT_EQ(bytes, ReadTestFile(tmpl + QLatin1Char('/') + name.mid(prefix.size()))) << name.toStdString();
            }
        }
    }
    ExpectNothingLeft();
}

TEST_F(TransferTest, ThreeInstallationsShareTheUploadHalf)
{
    // 3 << 20 adds 3 MiB, so the package has some size to send.
    const QString a = WriteFolder(QStringLiteral("importA"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事"), {1})},
                                                              {QStringLiteral("big.bin"), TCloudStandIn::PatternBytes(3 << 20)}});
    TLogCapture log(FStore.FRoot);
    const TRun run = Run([&](T* t) {
        t->SetPairingInfos(Installations({QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
        t->SetFileBookArray({Book(a, 1)});
    });
    ASSERT_EQ(run.Last, dtctFinished) << run.ErrorMessage.toStdString();
    EXPECT_EQ(run.Delivered, (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
    const QList<QByteArray> received = Received();
    ASSERT_EQ(received.size(), 3);
    // The package is made once and reused, so the three uploads are the same to the byte.
    EXPECT_EQ(received[1], received[0]);
    EXPECT_EQ(received[2], received[0]);

    // The package fills 0-50; each installation's share starts with its own first report.
    const std::vector<int> interims = Interims(run);
    // The bar must never run backwards. The second half is split in three: 50, then 50 + 50 / 3 =
    // 66.7, shown as 67, then 50 + 100 / 3 = 83.3, shown as 83, and 100 at the end.
    EXPECT_TRUE(std::is_sorted(interims.begin(), interims.end()));
    // Each value twice: the end of the package or of the previous share, and the first
    // report of the next installation.
    for (int boundary : {50, 67, 83})
        EXPECT_EQ(std::count(interims.begin(), interims.end(), boundary), 2) << boundary;
    EXPECT_EQ(interims.back(), 100);
    for (const char* serial : {"S1", "S2", "S3"})
        EXPECT_TRUE(log.Text().contains(QStringLiteral("delivered. (serialId=%1)").arg(QLatin1String(serial))));
}

// Installations are served one after the other and the first refusal ends the run. What has
// already been delivered stays listed, so the owner can tell that S1 has its data although the
// transfer as a whole failed.
TEST_F(TransferTest, RefusedSecondInstallationFailsAfterTheFirstIsServed)
{
    const QString a = WriteFolder(QStringLiteral("importA"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事"), {1})}});
    FCloud.RefuseDekigataUpload(QStringLiteral("S2"), 500);
    const TRun run = Run([&](T* t) {
        t->SetPairingInfos(Installations({QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
        t->SetFileBookArray({Book(a, 1)});
    });
    EXPECT_EQ(run.Last, dtctFailed);
    EXPECT_EQ(run.ErrorMessage, QStringLiteral("EInnerError raised. (get upload url failed. (serialId=S2; code=500))"));
    EXPECT_EQ(run.Delivered, QStringList{QStringLiteral("S1")});
    // S2 was refused at the address request, so only S1 got as far as a PUT.
    EXPECT_EQ(Received().size(), 1);
    EXPECT_EQ(RequestsTo(QStringLiteral("/dekigata/app/api/createuploads3url")).size(), 2);  // S3 never asked
    ExpectNothingLeft();
}

TEST_F(TransferTest, UploadTellsEachRetryAndFailsOnceTheyAreSpent)
{
    const QString a = WriteFolder(QStringLiteral("importA"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事"), {1})}});
    struct Case {
        const char* name;
        QString path;  // the first package is uploaded as dip-1
        // With -1 the fault never wears off; 2 lets the third attempt through.
        int failures;
        TDekigataTransferCallbackType last;
        std::vector<int> retries;
        // Two retries pause 3000 ms in all and four pause 10000 ms, which fits waits of 1, 2, 3
        // and 4 seconds.
        qint64 pausedMs;
    };
    for (const Case& c : {Case{"the package, gone for good", QStringLiteral("/upload/dip-1"), -1, dtctFailed, {1, 2, 3, 4}, 10000},
                          Case{"the upload address, back after two failures",
                               QStringLiteral("/dekigata/app/api/createuploads3url"), 2, dtctFinished, {1, 2}, 3000}}) {
        SCOPED_TRACE(c.name);
        FCloud.Clear();
        FCloud.AddFault(c.path, QStringLiteral("reset"), c.failures);
        // The start time is part of the package's name, so the clock is moved on before each run.
        FClock.Advance(1);
        // The clock keeps a running total over both cases, so only the difference belongs to this
        // one.
        const qint64 sleptBefore = FClock.SleptMs();
        const TRun run = Run([&](T* t) { t->SetFileBookArray({Book(a, 1)}); });
        EXPECT_EQ(run.Last, c.last) << run.ErrorMessage.toStdString();
        // Four retries mean five attempts, and the fifth failure ends the transfer without another
        // retry report.
        EXPECT_EQ(run.Retries, c.retries);
        // Each retry keeps the bar where the last report left it; after the last
        // attempt there is no pause: the failure comes at once.
        int shown = 0;
        for (const TReport& r : run.Reports) {
            if (r.first == dtctRetrying) {
                // A retry repeats the last interim value, or 0 when none has come yet; it must not
                // reset the bar.
                EXPECT_EQ(r.second, shown);
            } else if (r.first == dtctInterim) {
                shown = r.second;
            }
        }
        EXPECT_EQ(FClock.SleptMs() - sleptBefore, c.pausedMs);
        if (c.last == dtctFailed) {
            EXPECT_EQ(run.ErrorMessage,
                      QStringLiteral("EInnerError raised. (upload dip file failed. (serialId=SER-1; url=%1))").arg(FCloud.Url(c.path)));
        }
        ExpectNothingLeft();
    }
}

TEST_F(TransferTest, FailuresEndTheTransferWithNothingLeft)
{
    const QString a = WriteFolder(QStringLiteral("importA"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事"), {1})}});
    const QString broken = WriteFolder(QStringLiteral("broken"), {{QStringLiteral("DekigataData.json"), "{not json"}});
    // A data folder holding a folder where the merged file is to be written.
    const QString blocking = WriteFolder(QStringLiteral("blocking"), {{QStringLiteral("DekigataData.json/x.txt"), "x"}});
    // The same content as importA under another path, so that two books from these files need a
    // merge.
    const QString a2 = WriteFolder(QStringLiteral("importA2"), {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事"), {1})}});
    const QString empty = WriteFolder(QStringLiteral("empty"), {});
    const QString notArray = WriteFolder(QStringLiteral("notArray"), {{QStringLiteral("DekigataData.json"), R"({"dekigata":{"documentId":2}})"}});
    // Fills the transfer's own book record directly. Loading through Book would read the JSON
    // first, and several of these files are broken on purpose.
    const auto book = [](const QString& folder, int id) {
        T::TBook b;
        // The folder path carries its closing slash, which is why the message for the missing
        // folder ends in /gone/.
        b.DataFolderPath = folder + QLatin1Char('/');
        b.DataJsonPath = folder + QStringLiteral("/DekigataData.json");
        b.DocumentId = id;
        return b;
    };
    struct Case {
        const char* name;
        std::vector<T::TBook> books;
        bool installations;
        QString message;
    };
    // In the write failure the JSON files are good but come from folders other than the data
    // folders: the copied data brings a directory named DekigataData.json, and the merged file
    // cannot take its place.
    const std::vector<Case> cases = {
        {"no installation", {book(a, 1)}, false, QStringLiteral("SerialId array is empty.")},
        {"missing data folder", {book(a + QStringLiteral("/gone"), 1)}, true,
         QStringLiteral("data folder not found. (%1/gone/)").arg(a)},
        {"no readable base", {book(broken, 1), book(broken, 2)}, true,
         QStringLiteral("save dekigata json failed. (no readable DekigataData.json)")},
        {"merged file cannot be written",
         {T::TBook{a + QStringLiteral("/DekigataData.json"), blocking + QLatin1Char('/'), 1, 0, {}},
          T::TBook{a2 + QStringLiteral("/DekigataData.json"), empty + QLatin1Char('/'), 1, 0, {}}},
         true,
         QStringLiteral("save dekigata json failed. (")},
        {"later dekigata no array", {book(a, 1), book(notArray, 2)}, true,
         QStringLiteral("dekigata is not an array. (%1/DekigataData.json)").arg(notArray)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FCloud.Clear();
        const TRun run = Run([&](T* t) {
            if (!c.installations)
                t->SetPairingInfos({});
            t->SetBooks(c.books);
        });
        EXPECT_EQ(run.Last, dtctFailed);
        // Only the beginning is compared, since the write failure goes on with a reason that the
        // table leaves open.
        EXPECT_TRUE(run.ErrorMessage.startsWith(QStringLiteral("EInnerError raised. (") + c.message))
            << run.ErrorMessage.toStdString();
        // All these failures are found before the cloud is contacted, so not even an upload
        // address is asked for.
        EXPECT_TRUE(FCloud.Requests().isEmpty());
        ExpectNothingLeft();
    }
}

TEST_F(TransferTest, TerminationWhileZippingUploadsNothing)
{
    std::map<QString, QByteArray> data = {{QStringLiteral("DekigataData.json"), BookFile(QStringLiteral("工事"), {1})}};
    // Forty files of 256 KiB and a few bytes each, about 10 MiB together, keep the packing busy
    // past its first progress report, which is where the transfer is stopped.
    for (int i = 0; i < 40; ++i)
        data[QStringLiteral("pictures/%1.bin").arg(i)] = TCloudStandIn::PatternBytes(256 * 1024 + i);
    const QString a = WriteFolder(QStringLiteral("importA"), data);
    TLogCapture log(FStore.FRoot);
    const TRun run = Run([&](T* t) { t->SetFileBookArray({Book(a, 1)}); },
                         [](T* sender, TDekigataTransferCallbackType type) {
                             // The first interim report comes from the packing half, so the stop
                             // arrives before any upload could begin.
                             if (type == dtctInterim)
                                 sender->Terminate();
                         });
    EXPECT_EQ(run.Reports.back().first, dtctInterim);  // nothing reaches the owner afterwards
    EXPECT_TRUE(FCloud.Requests().isEmpty());
    ExpectNothingLeft();
    // The log line is waited for, as it may be written after the transfer object has gone and Run
    // has returned.
    EXPECT_TRUE(SpinUntil([&] { return log.Text().contains(QStringLiteral("aborted.")); }));
}

}  // namespace
