/*
 * Runs the cloud list job and the package download job against a local cloud and checks their
 * reports, errors, log lines and the folders they leave. Most tests go through Run, which starts a
 * job, copies its state into a TJob at each report and returns once the job object is gone. A
 * download test first registers a zip with the cloud under a serial of its own, lists that serial
 * and hands the listed construction to the downloader. Folder names are built from the fixture's
 * clock, so the clock has to be moved on between downloads of one test.
 */
#include "asbuilt/CloudKoujiDownloader.h"
#include "asbuilt/CloudKoujiListGetter.h"
#include "asbuilt/DekigataDataTransfer.h"

#include "AsBuiltCloudFixture.h"
#include "album/LogCapture.h"
#include "platform/AtomicFile.h"
#include "shell/AppServices.h"
#include "shell/Compat.h"
#include "shell/ZipUtils.h"

#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <zip.h>

namespace {

using TReport = std::pair<TCloudKoujiCallbackType, int>;

// What one job told, filled by the callback in Run. Reports and Retries grow with the reports; the
// other fields are overwritten, so they end up as the final report saw them. Fields that belong to
// the other kind of job keep their defaults.
struct TJob {
    std::vector<TReport> Reports;
    std::vector<int> Retries;  // the retry told by each ckctRetrying
    // A job that reported nothing leaves this at ckctStarted, so a check for ckctFinished or
    // ckctFailed still fails.
    TCloudKoujiCallbackType Last = ckctStarted;
    QString ErrorMessage;
    int ResultCode = 0;
    bool NeedUpdate = false;
    bool NetworkErrorRaised = false;
    QString DataDir;
    // Filled at ckctFinished and by nothing else, so it is empty after a failure.
    TDekigataCloudKoujiList List;
};

// A zip of the entries (names as raw bytes, so a test may give any name), each
// enciphered with the password.
QByteArray MakeZip(const std::vector<std::pair<QByteArray, QByteArray>>& entries, const QString& password)
{
    // The folder goes away with this function, so the zip is read back into memory before the
    // return.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive);
    // Growing the vector moves the QByteArray handles but not the heap bytes they point to, so
    // pointers given to libzip in earlier rounds stay valid.
    std::vector<QByteArray> keep;  // the buffers live until the archive is written
    for (const auto& [name, bytes] : entries) {
        keep.push_back(bytes);
        // The last argument 0 tells libzip not to free the buffer, which leaves ownership with
        // keep.
        zip_source_t* source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        // The CP437 flag lets any byte sequence through as a name. With the UTF-8 flag libzip
        // would refuse the Japanese code page names that one test needs.
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_CP437);
        EXPECT_GE(index, 0);
        // This only records the method and the password; the enciphering happens in zip_close.
        zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password.toUtf8().constData());
    }
    // Here libzip reads the buffers and writes the file, so keep must still be alive and the file
    // can't be read any earlier.
    EXPECT_EQ(zip_close(archive), 0);
    return ReadTestFile(dir.filePath(QStringLiteral("p.zip")));
}

// The contents of a DekigataData.json with construction id 31 and two documents, the second
// without a name. The name goes in unescaped, so it must not hold quotes or backslashes.
QByteArray KoujiFile(const QString& name)
{
    return QStringLiteral(R"({"constructionId":31,"constructionName":"%1","dekigata":[{"documentId":5,"documentName":"出来形"},{"documentId":6}]})")
        .arg(name)
        .toUtf8();
}

// The jobs get FOwner as their parent, and the helpers build on each other: Listed calls List, and
// List and Download call Run.
class CloudKoujiTest : public AsBuiltCloudTest {
protected:
    // Runs a job to its end and keeps what its last report saw.
    template <typename TThread>
    TJob Run(TThread* job, const std::function<void(TCustomCloudKoujiThread*, TCloudKoujiCallbackType)>& onReport = {})
    {
        TJob result;
        // Run never deletes the job. The pointer turning null shows that the job object has been
        // destroyed, which comes after its last report.
        QPointer<TThread> handle(job);
        // Set before Start so that ckctStarted is recorded too. The callback writes to locals by
        // reference, which is why Run waits for the job's end and not just for a final report.
        job->SetCallback([&](TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int progress) {
            result.Reports.push_back({type, progress});
            if (type == ckctRetrying)
                result.Retries.push_back(sender->Retry());
            result.Last = type;
            result.ErrorMessage = sender->ErrorMessage();
            // One Run serves both kinds of job, so the cast decides which extra fields can be
            // read.
            if (auto* getter = dynamic_cast<TCloudKoujiListGetter*>(sender)) {
                result.ResultCode = getter->ResultCode();
                result.NeedUpdate = getter->NeedUpdate();
                // The list has to be taken during this report, since the getter no longer exists
                // when Run returns.
                if (type == ckctFinished)
                    result.List = getter->ReleaseAllKouji();
            }
            if (auto* downloader = dynamic_cast<TCloudKoujiDownloader*>(sender)) {
                result.NetworkErrorRaised = downloader->NetworkErrorRaised();
                result.DataDir = downloader->DataDir();
            }
            // Called after the recording, so a failing expectation in a test's hook does not cost
            // the record of that report.
            if (onReport)
                onReport(sender, type);
        });
        job->Start();
        EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
        return result;
    }

    TJob List(const QString& serial)
    {
        auto* getter = new TCloudKoujiListGetter(&FOwner);
        getter->SetSerialId(serial);
        return Run(getter);
    }

    // A null kouji is passed on as it is; the failure test uses that to see the job's own error.
    TJob Download(const TDekigataCloudKoujiPtr& kouji,
                  const std::function<void(TCustomCloudKoujiThread*, TCloudKoujiCallbackType)>& onReport = {})
    {
        auto* downloader = new TCloudKoujiDownloader(&FOwner);
        downloader->SetCloudKouji(kouji);
        return Run(downloader, onReport);
    }

    // The one construction listed for a fresh installation holding this package.
    TDekigataCloudKoujiPtr Listed(const QByteArray& zip, qint64 expiredAt = 4102444800)
    {
        // A new serial for each call, DL-1, DL-2 and so on, keeps the list at exactly one
        // construction even when a test has registered several packages.
        const QString serial = QStringLiteral("DL-%1").arg(++FSerials);
        // The listed name is 工事 whatever the package holds, so a test can tell the name from the
        // list from the one read out of the package. The default expiry lies decades after the
        // insert time.
        FCloud.AddDekigata(serial, QStringLiteral("5bel5LqL"), zip, 1700000000, expiredAt);
        TJob list = List(serial);
        EXPECT_EQ(list.List.size(), 1u);
        // A function with a return value can't use ASSERT, so a failed listing yields null and the
        // callers assert on it.
        return list.List.empty() ? nullptr : list.List.front();
    }

    // Checks both places a download writes to, the work folder and the data folder, and prints the
    // names of what was left.
    void ExpectNoFolders() const
    {
        EXPECT_TRUE(Entries(GetDekigataWorkDir()).isEmpty()) << Entries(GetDekigataWorkDir()).join(' ').toStdString();
        EXPECT_TRUE(Entries(GetDekigataDataDir()).isEmpty()) << Entries(GetDekigataDataDir()).join(' ').toStdString();
    }

    QObject FOwner;
    // Starts at 0 for each test, as googletest builds a new fixture object every time.
    int FSerials = 0;
};

// ---- the list ----

TEST_F(CloudKoujiTest, ListDecodesNamesAndTimesAndKeepsWhatCannotBeDecoded)
{
    // The same name comes once percent-encoded and once in Base64, and both must give 工事. The
    // SER-2 entry must not show up in the result.
    FCloud.AddDekigata(QStringLiteral("SER-1"), QStringLiteral("%E5%B7%A5%E4%BA%8B"), "z1", 1700000000, 1700086400);
    FCloud.AddDekigata(QStringLiteral("SER-2"), QStringLiteral("5LuW"), "z2", 1, 2);
    FCloud.AddDekigata(QStringLiteral("SER-1"), QStringLiteral("5bel5LqL"), "z3", 1700000100, 1700086500);
    FCloud.AddDekigata(QStringLiteral("SER-1"), QStringLiteral("//79"), "z4", 0, 0);  // bytes that are no UTF-8
    // Created before the job runs so that the line about the undecodable name is caught.
    TLogCapture log(FStore.FRoot);
    const TJob job = List(QStringLiteral("SER-1"));

    ASSERT_EQ(job.Last, ckctFinished) << job.ErrorMessage.toStdString();
    // The whole sequence is compared, so an added or dropped progress step fails here. The
    // finishing report carries 0, not 100.
    EXPECT_EQ(job.Reports, (std::vector<TReport>{{ckctStarted, 0}, {ckctInterim, 10}, {ckctInterim, 50}, {ckctInterim, 100}, {ckctFinished, 0}}));
    EXPECT_EQ(job.ResultCode, 200);
    ASSERT_EQ(job.List.size(), 3u);
    EXPECT_EQ(job.List[0]->ConstructionName(), QStringLiteral("工事"));
    EXPECT_EQ(job.List[1]->ConstructionName(), QStringLiteral("工事"));
    // An undecodable name does not drop the construction: it is listed with the text as received.
    EXPECT_EQ(job.List[2]->ConstructionName(), QStringLiteral("//79"));
    // The first element is the one inserted at 1700000000 although the second is 100 seconds
    // newer, so the result follows the order of registration and is not sorted by time.
    EXPECT_EQ(job.List[0]->InsertDT(), TAppServices::UNIXTimeToDelphiDateTime(1700000000));
    EXPECT_EQ(job.List[0]->ExpiredDT(), TAppServices::UNIXTimeToDelphiDateTime(1700086400));
    EXPECT_TRUE(job.List[0]->DownloadUrl().startsWith(FCloud.Url(QStringLiteral("/dekigata-files/"))));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("construction name can not be decoded. (//79)")));

    const auto asks = RequestsTo(QStringLiteral("/dekigata/app/api/getdekigatadata"));
    ASSERT_EQ(asks.size(), 1);
    // Compared byte for byte, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(asks[0].Body, R"({"serial_id":"SER-1","app_name":"Velquin"})");
}

TEST_F(CloudKoujiTest, ListNameDecoding)
{
    struct Case {
        QString encoded;
        // nullopt means the text can't be decoded. An empty string is a proper result, the one an
        // empty name gives.
        std::optional<QString> name;
    };
    // Twenty characters of three UTF-8 bytes make 60 bytes, which is 80 Base64 characters. The
    // case below breaks them after 76, as MIME encoders do, leaving 4 on the second line, and the
    // decoder has to skip the line break.
    const QByteArray longName = QStringLiteral("工事黒板工事黒板工事黒板工事黒板工事黒板").toUtf8().toBase64();
    // In the percent form a plus sign stays a plus sign and only %20 gives a space. The refused
    // cases are a UTF-8 character cut after two of its three bytes, a digit that is not
    // hexadecimal, a lone percent sign, Base64 of 7 characters, which is no multiple of four, and
    // plain Japanese text.
    for (const Case& c : {Case{QStringLiteral("%E5%B7%A5%E4%BA%8B"), QStringLiteral("工事")},
                          Case{QStringLiteral("5bel5LqL"), QStringLiteral("工事")},
                          Case{QString::fromLatin1(longName.left(76) + "\r\n" + longName.mid(76)),
                               QStringLiteral("工事黒板工事黒板工事黒板工事黒板工事黒板")},
                          Case{QStringLiteral("%41+%20B"), QStringLiteral("A+ B")},
                          Case{QString(), QString()},
                          Case{QStringLiteral("%E5%B7"), std::nullopt},
                          Case{QStringLiteral("%G1"), std::nullopt},
                          Case{QStringLiteral("%"), std::nullopt},
                          Case{QStringLiteral("5bel5Lq"), std::nullopt},
                          Case{QStringLiteral("工事"), std::nullopt}}) {
        SCOPED_TRACE(c.encoded.toStdString());
        EXPECT_EQ(DecodeCloudKoujiName(c.encoded), c.name);
    }
}

TEST_F(CloudKoujiTest, ListAnswersAndFailures)
{
    FCloud.AddDekigata(QStringLiteral("OLD"), QStringLiteral("5bel5LqL"), "z", 1, 2);
    // The serial has a registered construction, so the empty list below comes from the update flag
    // and not from a lack of data.
    FCloud.SetDekigataNeedUpdate(QStringLiteral("OLD"));
    TJob job = List(QStringLiteral("OLD"));
    EXPECT_EQ(job.Last, ckctFinished);
    EXPECT_TRUE(job.NeedUpdate);
    EXPECT_TRUE(job.List.empty());
    EXPECT_EQ(job.Reports.size(), 4u);  // no 100 once the app must be updated

    // An unknown serial is a success with nothing in it, not a failure.
    job = List(QStringLiteral("NONE"));
    EXPECT_EQ(job.Last, ckctFinished);
    EXPECT_TRUE(job.List.empty());

    // The status also picks how the cloud misbehaves: 200 sends the reply, another positive value
    // answers with that status, and 0 resets the connection.
    struct Case {
        const char* name;
        QByteArray reply;
        int status;
        // The expected result code, or -1 where only its kind is checked.
        int code;
        TCloudKoujiListResultKind kind;
        size_t listed = 0;
    };
    const QString path = QStringLiteral("/dekigata/app/api/getdekigatadata");
    // 12000 and 12001 mark the border between a refusal by the service and a network error, and
    // the code is also taken from errorCode. Of the four mixed list items only the object is kept,
    // even though its url is a number. The numbers 1e400 and -1E+999 don't fit a double and still
    // must not make the reply unreadable.
    for (const Case& c : {Case{"no JSON", "<html>busy</html>", 200, 0, clrkNoAnswer},
                          Case{"code 500", R"({"code":500})", 200, 500, clrkServiceRefused},
                          Case{"code 12000", R"({"code":12000})", 200, 12000, clrkServiceRefused},
                          Case{"the client's first network code", R"({"errorCode":12001})", 200, 12001, clrkNetworkError},
                          Case{"no s3item_list", R"({"code":200})", 200, 200, clrkSucceeded},
                          Case{"items of other kinds", R"({"code":200,"s3item_list":[1,"x",null,{"url":5}]})", 200, 200, clrkSucceeded, 1},
                          Case{"numbers of any range", R"({"code":200,"quota":1e400,"s3item_list":[{"url":"u","size":-1E+999,"z":-0}]})",
                               200, 200, clrkSucceeded, 1},
                          Case{"status 503 every time", "", 503, 503, clrkServiceRefused},
                          Case{"connection reset every time", "", 0, -1, clrkNetworkError}}) {
        SCOPED_TRACE(c.name);
        // Drops the reply or the lasting fault of the case before, which would otherwise answer
        // this one.
        FCloud.Clear();
        if (c.status == 200)
            FCloud.SetReply(path, c.reply);
        else if (c.status > 0)
            FCloud.AddFault(path, QStringLiteral("status"), -1, c.status);
        else
            FCloud.AddFault(path, QStringLiteral("reset"), -1);
        job = List(QStringLiteral("SER-1"));
        EXPECT_EQ(CloudKoujiListResultKind(job.ResultCode), c.kind) << job.ResultCode;
        if (c.code >= 0) {
            EXPECT_EQ(job.ResultCode, c.code);
        }
        if (c.kind == clrkSucceeded) {
            EXPECT_EQ(job.Last, ckctFinished);
            EXPECT_EQ(job.List.size(), c.listed);
        } else {
            EXPECT_EQ(job.Last, ckctFailed);
            // The message repeats the result code, so for the reply with code 500 it ends in
            // "code=500))".
            EXPECT_EQ(job.ErrorMessage, QStringLiteral("EInnerError raised. (getdekigatadata failed. (serialId=SER-1; code=%1))")
                                            .arg(job.ResultCode));
        }
    }

    FCloud.Clear();
    job = List(QString());
    EXPECT_EQ(job.Last, ckctFailed);
    EXPECT_EQ(job.ErrorMessage, QStringLiteral("EInnerError raised. (SerialId is empty.)"));
    // Clear has emptied the request log, so this shows that an empty serial fails before anything
    // is sent.
    EXPECT_TRUE(FCloud.Requests().isEmpty());
}

// ---- the download ----

TEST_F(CloudKoujiTest, DownloadExtractsThePackageAndLoadsTheConstruction)
{
    // Made by the system's zip tool, as an independent writer; a further entry named in
    // the Windows code page without the UTF-8 flag.
    QTemporaryDir source;
    // WriteTestFile makes the subfolder for the picture, so the package holds one file at the top
    // and one a level down.
    WriteTestFile(source.filePath(QStringLiteral("DekigataData.json")), KoujiFile(QStringLiteral("県道工事")));
    WriteTestFile(source.filePath(QStringLiteral("mamezu/m1.png")), TTestTmplStore::DrawImage(Qt::red));
    QProcess zip;
    zip.setWorkingDirectory(source.path());
    // The zip is written beside the source folder, as inside it the recursive run could pick up
    // its own output. The temporary folder's cleanup therefore doesn't cover it, and it is removed
    // by hand below.
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                      TDekigataDataTransfer::DipPassword(), QStringLiteral("../p.zip"), QStringLiteral(".")});
    ASSERT_TRUE(zip.waitForFinished(60000));
    ASSERT_EQ(zip.exitCode(), 0);
    QByteArray package = ReadTestFile(source.filePath(QStringLiteral("../p.zip")));
    QFile::remove(source.filePath(QStringLiteral("../p.zip")));
    const TDekigataCloudKoujiPtr kouji = Listed(package);
    ASSERT_TRUE(kouji);

    // The work folder is named by the start and this process; the downloaded zip, a
    // work file, is never synced to the disk, and the extracted files are.
    QStringList work;
    QStringList synced;
    // The hook is static and captures the local list by reference, so it is taken off again right
    // after the download.
    TAtomicFile::SetStepHookForTesting([&](const QString& step, const QString& path) { synced << step + u' ' + path; });
    // The work folder is gone once the job has finished, so it can be observed only while progress
    // is reported.
    TJob job = Download(kouji, [&](TCustomCloudKoujiThread*, TCloudKoujiCallbackType type) {
        if (type == ckctInterim)
            work << Entries(GetDekigataWorkDir());
    });
    TAtomicFile::SetStepHookForTesting({});
    ASSERT_EQ(job.Last, ckctFinished) << job.ErrorMessage.toStdString();
    // The same folder is seen at many reports. After this one name must remain, which shows that
    // the job used a single work folder throughout.
    work.removeDuplicates();
    EXPECT_EQ(work, QStringList{QStringLiteral("20260401_093015_123-%1").arg(QCoreApplication::applicationPid())});
    EXPECT_FALSE(synced.join(u'\n').contains(GetDekigataWorkDir())) << synced.join(u'\n').toStdString();
    EXPECT_TRUE(synced.contains(QStringLiteral("sync path ") + job.DataDir + QStringLiteral("/mamezu/m1.png")))
        << synced.join(u'\n').toStdString();
    EXPECT_EQ(job.DataDir, GetDekigataDataDir() + QStringLiteral("/20260401_093015_123(CloudKouji)"));
    // The two files are DekigataData.json and the picture.
    EXPECT_EQ(ReadFolder(job.DataDir).size(), 2u);
    EXPECT_EQ(ReadTestFile(job.DataDir + QStringLiteral("/mamezu/m1.png")), TTestTmplStore::DrawImage(Qt::red));
    // The listed name was 工事. The download fills in the very object it was given, so the caller's
    // pointer now shows the values of the package.
    EXPECT_EQ(kouji->ConstructionName(), QStringLiteral("県道工事"));
    EXPECT_EQ(kouji->ConstructionId(), 31);
    // The document without a name is counted as well.
    EXPECT_EQ(kouji->DekigataDataCount(), 2);
    EXPECT_EQ(kouji->DataJsonPathPath(), job.DataDir + QStringLiteral("/DekigataData.json"));
    EXPECT_TRUE(Entries(GetDekigataWorkDir()).isEmpty());
    std::vector<int> interims;
    for (const TReport& r : job.Reports)
        if (r.first == ckctInterim)
            interims.push_back(r.second);
    // Progress may repeat a value but not fall back; it passes 50 and 90 and ends at 100.
    EXPECT_TRUE(std::is_sorted(interims.begin(), interims.end()));
    EXPECT_NE(std::find(interims.begin(), interims.end(), 50), interims.end());
    EXPECT_NE(std::find(interims.begin(), interims.end(), 90), interims.end());
    EXPECT_EQ(interims.back(), 100);

    // Entry names written on Windows in the Japanese code page come out decoded.
    const QByteArray cp932 = EncodeCp932(QStringLiteral("写真/測点.txt"));
    const TDekigataCloudKoujiPtr windowsMade =
        Listed(MakeZip({{"DekigataData.json", KoujiFile(QStringLiteral("W"))}, {cp932, "sokuten"}},
                       TDekigataDataTransfer::DipPassword()));
    // Gives the second download a folder name different from the first.
    FClock.Advance(1);
    job = Download(windowsMade);
    ASSERT_EQ(job.Last, ckctFinished) << job.ErrorMessage.toStdString();
    // The zip has no entry for the folder 写真 itself, so extraction has to create it from the
    // file's path.
    EXPECT_EQ(ReadTestFile(job.DataDir + QStringLiteral("/写真/測点.txt")), "sokuten");
}

TEST_F(CloudKoujiTest, DownloadFailuresLeaveNoFolders)
{
    const QString pw = TDekigataDataTransfer::DipPassword();
    // Used by the expired case, where nothing but the expiry is wrong, so the failure can't come
    // from the contents.
    const QByteArray good = MakeZip({{"DekigataData.json", KoujiFile(QStringLiteral("A"))}}, pw);
    struct Case {
        const char* name;
        QByteArray zip;
        qint64 expiredAt;
        // Only the start of the message, since what follows can vary.
        QString message;
        bool network;
    };
    const std::vector<Case> cases = {
        {"expired address: the store's 403 page", good, 1700000000, QStringLiteral("ENetworkError raised. (download file failed. ("), true},
        {"wrong password", MakeZip({{"DekigataData.json", KoujiFile(QStringLiteral("A"))}}, QStringLiteral("other")), 4102444800,
         QStringLiteral("EArchiveError raised. ("), false},
        {"entry leaving the folder", MakeZip({{"DekigataData.json", "{}"}, {"../x", "x"}}, pw), 4102444800,
         QStringLiteral("EArchiveError raised. (entry outside the target folder refused. (../x"), false},
        {"absolute entry", MakeZip({{"/tmp/x", "x"}}, pw), 4102444800,
         QStringLiteral("EArchiveError raised. (entry outside the target folder refused. (/tmp/x"), false},
        {"no DekigataData.json", MakeZip({{"other.json", "{}"}}, pw), 4102444800,
         QStringLiteral("EInnerError raised. (DekigataData.json is not exists.)"), false},
        {"not a JSON object", MakeZip({{"DekigataData.json", "[]"}}, pw), 4102444800,
         QStringLiteral("EInnerError raised. (not json file."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This moment lies between the two expiry times used above: 1700000000 has passed and
        // 4102444800 is still to come.
        FCloud.SetNow(1800000000);
        const TDekigataCloudKoujiPtr kouji = Listed(c.zip, c.expiredAt);
        ASSERT_TRUE(kouji);
        FClock.Advance(1);
        const TJob job = Download(kouji);
        EXPECT_EQ(job.Last, ckctFailed);
        EXPECT_TRUE(job.ErrorMessage.startsWith(c.message)) << job.ErrorMessage.toStdString();
        EXPECT_FALSE(job.ErrorMessage.contains(QStringLiteral("X-Signature")));  // the signed address is a credential
        // Only the expired address counts as a network failure; a bad archive or bad contents do
        // not.
        EXPECT_EQ(job.NetworkErrorRaised, c.network);
        ExpectNoFolders();
    }

    TJob job = Download(nullptr);
    EXPECT_EQ(job.ErrorMessage, QStringLiteral("EInnerError raised. (FCloudKouji is not assigned.)"));
    // A construction as the list could give it, but with an empty address.
    job = Download(std::make_shared<TDekigataCloudKouji>(QStringLiteral("x"), QString(), 0, 0));
    EXPECT_EQ(job.ErrorMessage, QStringLiteral("EInnerError raised. (download url is empty.)"));
    EXPECT_FALSE(job.NetworkErrorRaised);
}

TEST_F(CloudKoujiTest, DownloadTellsEachRetryAndFailsOnceTheyAreSpent)
{
    const QByteArray zip = MakeZip({{"DekigataData.json", KoujiFile(QStringLiteral("A"))}}, TDekigataDataTransfer::DipPassword());
    struct Case {
        const char* name;
        int failures;
        TCloudKoujiCallbackType last;
        std::vector<int> retries;
        // The pauses summed up: 3000 ms over two retries and 10000 ms over four, which fits pauses
        // of 1, 2, 3 and 4 seconds.
        qint64 pausedMs;
    };
    for (const Case& c : {Case{"back after two failures", 2, ckctFinished, {1, 2}, 3000},
                          Case{"gone for good", -1, ckctFailed, {1, 2, 3, 4}, 10000}}) {
        SCOPED_TRACE(c.name);
        const TDekigataCloudKoujiPtr kouji = Listed(zip);
        ASSERT_TRUE(kouji);
        // Faults are keyed by path, so the query of the signed address is cut off. A count of -1
        // makes the fault last.
        FCloud.AddFault(QUrl(kouji->DownloadUrl()).path(), QStringLiteral("reset"), c.failures);
        FClock.Advance(1);
        // The clock keeps adding up over both cases, so only the difference belongs to this
        // download.
        const qint64 sleptBefore = FClock.SleptMs();
        const TJob job = Download(kouji);
        EXPECT_EQ(job.Last, c.last) << job.ErrorMessage.toStdString();
        EXPECT_EQ(job.Retries, c.retries);
        // Each retry is told with the progress last shown (nothing came yet), before
        // its pause; after the last attempt there is no pause: the failure comes at once.
        for (const TReport& r : job.Reports) {
            if (r.first == ckctRetrying) {
                EXPECT_EQ(r.second, 0);
            }
        }
        EXPECT_EQ(FClock.SleptMs() - sleptBefore, c.pausedMs);
        if (c.last == ckctFailed) {
            ASSERT_GE(job.Reports.size(), 2u);
            // The entry before the failure is the fourth retry, so nothing else was reported
            // between the last attempt and the end.
            EXPECT_EQ(job.Reports[job.Reports.size() - 2], (TReport{ckctRetrying, 0}));
            EXPECT_TRUE(job.NetworkErrorRaised);
        }
    }
}

TEST_F(CloudKoujiTest, TerminationDuringTheDownloadIsANetworkFailure)
{
    const TDekigataCloudKoujiPtr kouji =
        Listed(MakeZip({{"DekigataData.json", KoujiFile(QStringLiteral("A"))}}, TDekigataDataTransfer::DipPassword()));
    ASSERT_TRUE(kouji);
    const QString path = QUrl(kouji->DownloadUrl()).path();
    // The stall holds the reply back, so the job is still waiting for it when Terminate comes.
    FCloud.AddFault(path, QStringLiteral("stall"), 1, 200, 60000);
    TLogCapture log(FStore.FRoot);
    // Built by hand because Run would wait for the end, while this test has to step in halfway.
    auto* downloader = new TCloudKoujiDownloader(&FOwner);
    downloader->SetCloudKouji(kouji);
    QPointer<TCloudKoujiDownloader> handle(downloader);
    downloader->Start();
    // Without this wait the termination could come before the request and test a different path.
    ASSERT_TRUE(SpinUntil([&] { return RequestsTo(path).size() == 1; }));
    downloader->Terminate();
    ASSERT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("TCloudKoujiDownloader") ));
    // No callback is set, so the log is where the outcome shows. The bracket right after the path
    // also shows that the address is logged without its query.
    EXPECT_TRUE(log.Text().contains(QStringLiteral("failed : ENetworkError raised. (download file failed. (%1)")
                                        .arg(FCloud.Url(path))))
        << log.Text().toStdString();
    ExpectNoFolders();
}

}  // namespace
