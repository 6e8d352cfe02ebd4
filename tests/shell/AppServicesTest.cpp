/*
 * Calls the cloud and settings functions of TAppServices and compares the exact requests they
 * send, and the results they read, with fixed expectations. The fixture writes the test server's
 * address into the machine settings, so calls made through those settings arrive at FCloud. A
 * typical test sets a reply, makes the call, and then reads the recorded request. The second group
 * of tests needs no server: it works on a fresh data root, a set clock or a set time zone.
 */
#include "shell/AppServices.h"

#include "CloudTestEnv.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Redirects both service addresses through the registry, the same way the program finds them, so
// no test has to pass an address to the functions it calls.
class AppServicesTest : public TCloudTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that whatever it prepares is in place before the server
        // address is read and the registry is written.
        TCloudTest::SetUp();
        TRegistry reg(THive::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(TAppServices::ProgramKeyPath(), true));
        // The slash at the end is deliberate. TabletApiBaseUrl() has to drop it, or a path such as
        // /kokuban/upload3 would be joined with two slashes. The other address is stored without
        // one.
        reg.WriteString(QStringLiteral("TabletApiBaseUrl"), FCloud.BaseUrl() + QStringLiteral("/"));
        reg.WriteString(QStringLiteral("MakerApiBaseUrl"), FCloud.BaseUrl());
    }

    // Returns the one request recorded so far, so it has to be called before the test sends a
    // second one. A wrong count is reported with EXPECT, because ASSERT cannot be used in a
    // function that returns a value. With no request at all it gives an empty record, and the
    // caller's comparisons fail instead of reading past the list.
    TRecordedRequest OnlyRequest()
    {
        const auto requests = FCloud.Requests();
        EXPECT_EQ(requests.size(), 1);
        return requests.isEmpty() ? TRecordedRequest() : requests[0];
    }
};

TEST_F(AppServicesTest, EndpointBasesComeFromTheMachineSettingsWithDefaults)
{
    EXPECT_EQ(TAppServices::TabletApiBaseUrl(), FCloud.BaseUrl());
    TRegistry reg(THive::LocalMachine);
    // The key is opened without creating it, which works because SetUp has already made it. Once
    // the value is deleted, the getter has to fall back to its built-in default.
    ASSERT_TRUE(reg.OpenKey(TAppServices::ProgramKeyPath(), false));
    reg.DeleteValue(QStringLiteral("MakerApiBaseUrl"));
    EXPECT_EQ(TAppServices::MakerApiBaseUrl(), TAppServices::DefaultMakerApiBaseUrl());
}

TEST_F(AppServicesTest, UploadUrlListSendsTheInstallationsAndReadsTheUrls)
{
    QStringList alerts, urls;
    // The checksum contains a quotation mark to prove that text is escaped on its way into the
    // JSON body.
    EXPECT_EQ(TAppServices::GetUploadUrlList2(QStringLiteral("q1w2e3==\"x"), 12, {QStringLiteral("app-1"), QStringLiteral("app-2")},
                                              true, alerts, urls),
              200);
    const TRecordedRequest r = OnlyRequest();
    EXPECT_EQ(r.Method, QStringLiteral("POST"));
    EXPECT_EQ(r.Target, QStringLiteral("/kokuban/upload3"));
    EXPECT_EQ(r.Header("Content-type"), "application/json");
    EXPECT_EQ(r.Header("x-api-key"), "Qm7TzRb2Vn5XcLp9Wd4HsKf8Yg3Jq6NaEu1Ct0Zr");
    // The body is compared byte for byte, so member order and the absence of spaces matter too.
    // The checksum and the number 12 are repeated for each installation; only app_id differs.
    EXPECT_EQ(r.Body, QByteArray("{\"connect_version\":\"") + GetAppFileVersion().toLatin1()
                          + "\",\"upload_info_list\":["
                            "{\"app_id\":\"app-1\",\"zip_file_md5\":\"q1w2e3==\\\"x\",\"kokuban_number\":12,\"kokuban_tmpl_type\":\"CALS3\"},"
                            "{\"app_id\":\"app-2\",\"zip_file_md5\":\"q1w2e3==\\\"x\",\"kokuban_number\":12,\"kokuban_tmpl_type\":\"CALS3\"}]}");
    ASSERT_EQ(urls.size(), 2);
    EXPECT_TRUE(urls[0].startsWith(FCloud.Url(QStringLiteral("/upload/"))));
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(AppServicesTest, UploadUrlListReadsEveryReplyShape)
{
    // One server reply with its HTTP status, followed by the expected return value, the URLs read
    // and the alerts added.
    struct Case {
        const char* reply;
        int status;
        int code;
        QStringList urls;
        QStringList alerts;
    };
    // In the first row the number 7 is accepted as the URL "7", while the boolean is skipped;
    // among the alerts the number 3 is skipped. A code may be a number or numeric text, so "500"
    // gives 500. A boolean code does not count and errorCode is used instead. Where the code is an
    // object the result is 0, and the URL beside it is not returned. Fractions are cut off: 12.7
    // becomes "12".
    const QList<Case> cases = {
        {"{\"code\":200,\"upload_url_set\":{\"a\":\"U1\",\"b\":\"\",\"\":\"U0\",\"c\":7,\"d\":true},"
         "\"alert_serial_id_list\":[\"S1\",3,\"S2\"]}",
         200, 200, {"U1", "7"}, {"S1", "S2"}},
        {"{\"code\":200,\"upload_url_set\":{}}", 200, 200, {}, {}},
        {"{\"code\":\"500\"}", 200, 500, {}, {}},
        {"{\"code\":true,\"errorCode\":12007}", 200, 12007, {}, {}},
        {"{\"code\":{\"x\":1},\"upload_url_set\":{\"a\":\"U\"}}", 200, 0, {}, {}},
        {"{\"code\":200,\"upload_url_set\":[\"U\"]}", 200, 200, {}, {}},
        // Numbers beyond the integer range: no URL, and a code that cannot be read.
        {"{\"code\":200,\"upload_url_set\":{\"a\":1e300,\"b\":-1e19,\"c\":12.7}}", 200, 200, {"12"}, {}},
        {"{\"code\":1e300}", 200, -1, {}, {}},
        {"[1,2]", 200, 0, {}, {}},
        {"not json", 200, 0, {}, {}},
        {"", 200, 0, {}, {}},
        {"{}", 503, 503, {}, {}},  // the client's errorCode after five failures
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FCloud.SetReply(QStringLiteral("/kokuban/upload3"), c.reply, c.status);
        // The list of alerts starts with an entry to show that the function appends to it and does
        // not clear what the caller already had.
        QStringList alerts{QStringLiteral("kept")}, urls;
        EXPECT_EQ(TAppServices::GetUploadUrlList2(QStringLiteral("m"), 1, {QStringLiteral("a")}, false, alerts, urls), c.code);
        EXPECT_EQ(urls, c.urls);
        EXPECT_EQ(alerts, QStringList{QStringLiteral("kept")} + c.alerts);
    }
}

TEST_F(AppServicesTest, UploadUrlListWithoutInstallationsSendsAnEmptyList)
{
    QStringList alerts, urls;
    TAppServices::GetUploadUrlList2(QStringLiteral("m"), 0, {}, false, alerts, urls);
    // Without installations the request is still sent, with an empty array in place of the list.
    EXPECT_EQ(OnlyRequest().Body, QByteArray("{\"connect_version\":\"") + GetAppFileVersion().toLatin1()
                                      + "\",\"upload_info_list\":[]}");
}

TEST_F(AppServicesTest, NetworkFailureGivesTheWinInetCode)
{
    const QString base = FCloud.BaseUrl();
    // The settings still name the server's address after it stops, so the connection itself fails.
    // The functions report this as a result code in the place of a server code, not as an
    // exception.
    FCloud.Stop();
    QStringList alerts, urls;
    EXPECT_EQ(TAppServices::GetUploadUrlList2(QStringLiteral("m"), 1, {QStringLiteral("a")}, false, alerts, urls), 12029);
    EXPECT_EQ(TAppServices::GetUploadUrlDekigata(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("h")).FResultCode,
              12029);
    EXPECT_EQ(TAppServices::GetDekigataData(QStringLiteral("s")).FResultCode, 12029);
    // This call returns nothing to check; it only has to keep the failure to itself.
    EXPECT_NO_THROW(SendStartupAnalytics());
}

TEST_F(AppServicesTest, PackageUploadPutsToTheSignedUrlWithItsTwoHeaders)
{
    const QByteArray bytes = TCloudStandIn::PatternBytes(50000);
    const QString path = FRoot.FilePath(QStringLiteral("p.kip"));
    SaveFileBytes(path, bytes);
    // The two values are percent-encoded in the query: %2F stands for a slash, %2B for a plus sign
    // and %3D for an equals sign.
    const QString url = FCloud.Url(QStringLiteral("/upload/k1?X-Amz-Date=1&content-type=application%2Fzip&Signature=a%2Bb"
                                                  "&Content-MD5=q%2Bw%2F%3D%3D&Other=z"));
    // Just these two query items become headers. Their names keep the spelling and order of the
    // URL, and their values are decoded, so q%2Bw%2F%3D%3D turns into q+w/==.
    EXPECT_EQ(TAppServices::SignedUrlHeaders(url),
              (QStringList{QStringLiteral("content-type:application/zip"), QStringLiteral("Content-MD5:q+w/==")}));
    EXPECT_TRUE(TAppServices::UploadKipFileNew(url, path, QStringLiteral("ignored"), nullptr));
    EXPECT_EQ(FCloud.Upload(QStringLiteral("k1")), bytes);
    const TRecordedRequest r = OnlyRequest();
    EXPECT_EQ(r.Method, QStringLiteral("PUT"));
    // The path and query must arrive exactly as they were given, still encoded. Decoding is for
    // the headers alone, since a signed URL is valid only in the form that was signed.
    EXPECT_EQ(r.Target, url.mid(FCloud.BaseUrl().size()));
    EXPECT_EQ(r.Header("Content-Type"), "application/zip");
    EXPECT_EQ(r.Header("Content-MD5"), "q+w/==");
    EXPECT_FALSE(r.HasHeader("Other"));

    // A missing local file raises an exception; it is not reported through the Boolean result.
    EXPECT_THROW(TAppServices::UploadDekigataDipFile(url, FRoot.FilePath(QStringLiteral("missing.dip")), QString(), nullptr),
                 EFileStreamError);
}

TEST_F(AppServicesTest, PackageUploadEndToEnd)
{
    const QByteArray bytes = TCloudStandIn::PatternBytes(20000);
    const QString path = FRoot.FilePath(QStringLiteral("p.kip"));
    SaveFileBytes(path, bytes);
    QStringList alerts, urls;
    ASSERT_EQ(TAppServices::GetUploadUrlList2(QStringLiteral("bWQ1"), 1, {QStringLiteral("a")}, false, alerts, urls), 200);
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(TAppServices::UploadKipFileNew(urls[0], path, QString(), nullptr));
    const auto requests = FCloud.Requests();
    ASSERT_EQ(requests.size(), 2);
    // The checksum given when asking for the URL comes back as a header of the upload. It travels
    // inside the returned URL, from which the upload takes its headers. Request 0 is the one for
    // the URL, request 1 the upload.
    EXPECT_EQ(requests[1].Header("Content-MD5"), "bWQ1");
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/zip");
    // QUrl::path() leaves out the query, so the last section is the bare id under which the server
    // keeps the upload.
    const QString id = QUrl(urls[0]).path().section(QLatin1Char('/'), -1);
    EXPECT_EQ(FCloud.Upload(id), bytes);
}

TEST_F(AppServicesTest, ProgramInformationRequest)
{
    FCloud.SetReply(QStringLiteral("/connect/koujikokuban/getinfo"), "{\"code\":200,\"x\":\"工\"}");
    // The reply is handed back as text without being interpreted, here with a character outside
    // ASCII to check the UTF-8 decoding.
    EXPECT_EQ(TAppServices::GetAppInfo2(), QStringLiteral("{\"code\":200,\"x\":\"工\"}"));
    const TRecordedRequest r = OnlyRequest();
    EXPECT_EQ(r.Method, QStringLiteral("POST"));
    EXPECT_EQ(r.Target, QStringLiteral("/connect/koujikokuban/getinfo"));
    EXPECT_EQ(r.Header("x-api-key"), "Pw5Mn4Jp0Te3Ae2Pz4Ks0Px4Ka6Fd0Xw6Uf2Ey4L");
    EXPECT_FALSE(r.HasHeader("Content-Type"));
    // The address depends on the machine running the test, so the expectation is built from the
    // same function. Where it is empty, this request uses a replacement with colons, whereas the
    // startup analytics use one with hyphens.
    QString clientId = GetFirstMacAddress();
    if (clientId.isEmpty())
        clientId = QStringLiteral("10:10:10:10:10:10");
    EXPECT_EQ(r.Body, QStringLiteral("{\"connect_version\":\"%1\",\"connect_type\":\"2020\",\"client_id\":\"%2\"}")
                          .arg(GetAppFileVersion(), clientId)
                          .toLatin1());
}

TEST_F(AppServicesTest, AsBuiltUploadUrlRequestAndReplies)
{
    // 20 kanji: 60 UTF-8 bytes, 80 Base64 characters, so one line break.
    const QString name = QStringLiteral("工事黒板工事黒板工事黒板工事黒板工事黒板");
    const TDekigataUploadUrlResult result =
        TAppServices::GetUploadUrlDekigata(QStringLiteral("SER-1"), name, QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg=="));
    EXPECT_EQ(result.FResultCode, 200);
    EXPECT_TRUE(result.FUploadUrl.startsWith(FCloud.Url(QStringLiteral("/upload/dip-"))));
    EXPECT_TRUE(result.FAccessUrl.startsWith(FCloud.Url(QStringLiteral("/files/dip-"))));
    const TRecordedRequest r = OnlyRequest();
    EXPECT_EQ(r.Target, QStringLiteral("/dekigata/app/api/createuploads3url"));
    EXPECT_EQ(r.Header("Content-type"), "application/json");
    EXPECT_EQ(r.Header("x-api-key"), "Tp2Ml0Hr0El0Wt8Ph1Kv5Xf5Ts9Ym4Kq3Xh7Yn9X");
    const QByteArray b64 = name.toUtf8().toBase64();
    // The encoded name is broken after 76 characters, leaving 4 for the second line. The line
    // break appears in the JSON as the escapes \r\n, not as raw control characters.
    EXPECT_EQ(r.Body, "{\"serial_id\":\"SER-1\",\"type\":\"dekigatazip\",\"construction_name\":\"" + b64.left(76) + "\\r\\n"
                          + b64.mid(76) + "\",\"app_name\":\"Velquin\",\"app_version\":\"" + GetAppFileVersion().toLatin1()
                          + "\",\"md5\":\"1B2M2Y8AsgTpgAmY7PhCfg==\"}");

    struct Case {
        const char* reply;
        int code;
        const char* upload;
    };
    // An access_url that is a number is read as empty. With code 500 the upload URL is dropped
    // although the reply has one. A missing code is replaced by errorCode, a negative one such as
    // -3 becomes -1, and a reply that is an array gives 0.
    for (const Case& c : {Case{"{\"code\":200,\"upload_s3url\":\"U\",\"access_url\":5}", 200, "U"},
                          Case{"{\"code\":500,\"upload_s3url\":\"U\"}", 500, ""},
                          Case{"{\"errorCode\":12002}", 12002, ""},
                          Case{"{\"code\":-3}", -1, ""},
                          Case{"[]", 0, ""},
                          Case{"", 0, ""}}) {
        SCOPED_TRACE(c.reply);
        FCloud.SetReply(QStringLiteral("/dekigata/app/api/createuploads3url"), c.reply);
        const TDekigataUploadUrlResult r2 = TAppServices::GetUploadUrlDekigata(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("h"));
        EXPECT_EQ(r2.FResultCode, c.code);
        EXPECT_EQ(r2.FUploadUrl, QString::fromLatin1(c.upload));
        EXPECT_TRUE(r2.FAccessUrl.isEmpty());
    }
}

TEST_F(AppServicesTest, AsBuiltDataRequestAndReplies)
{
    FCloud.SetReply(QStringLiteral("/dekigata/app/api/getdekigatadata"),
                    QStringLiteral("{\"code\":200,\"is_need_update\":true,\"s3item_list\":[{\"name\":\"工\",\"n\":1}]}").toUtf8());
    TDekigataGetDataResult result = TAppServices::GetDekigataData(QStringLiteral("S\"1"));
    EXPECT_EQ(result.FResultCode, 200);
    EXPECT_TRUE(result.FIsNeedUpdate);
    EXPECT_EQ(result.FJsonArrayText, QStringLiteral("[{\"name\":\"\\u5DE5\",\"n\":1}]"));
    const TRecordedRequest r = OnlyRequest();
    EXPECT_EQ(r.Target, QStringLiteral("/dekigata/app/api/getdekigatadata"));
    EXPECT_EQ(r.Header("x-api-key"), "Tp2Ml0Hr0El0Wt8Ph1Kv5Xf5Ts9Ym4Kq3Xh7Yn9X");
    EXPECT_EQ(r.Body, "{\"serial_id\":\"S\\\"1\",\"app_name\":\"Velquin\"}");

    // Neither value has the required type: the number 1 does not count as true, and an object is
    // not taken for the array.
    FCloud.SetReply(QStringLiteral("/dekigata/app/api/getdekigatadata"), "{\"code\":200,\"is_need_update\":1,\"s3item_list\":{}}");
    result = TAppServices::GetDekigataData(QStringLiteral("s"));
    EXPECT_FALSE(result.FIsNeedUpdate);
    EXPECT_TRUE(result.FJsonArrayText.isEmpty());
    FCloud.SetReply(QStringLiteral("/dekigata/app/api/getdekigatadata"), "<html>");
    result = TAppServices::GetDekigataData(QStringLiteral("s"));
    EXPECT_EQ(result.FResultCode, 0);
}

TEST_F(AppServicesTest, StartupAnalyticsIsAGetWithQueryItemsAndSwallowsFailures)
{
    SendStartupAnalytics();
    const TRecordedRequest r = OnlyRequest();
    EXPECT_EQ(r.Method, QStringLiteral("GET"));
    QString clientId = GetFirstMacAddress();
    if (clientId.isEmpty())
        clientId = QStringLiteral("10-10-10-10-10-10");
    // QString::arg also sees place numbers in sequences such as %20 and %8B. The two arguments
    // fill the lowest ones, %1 and %2, and the rest stays as written; a third argument would
    // damage the encoded text.
    EXPECT_EQ(r.Target, QStringLiteral("/connect/analytics/startup?el=%1&cid=%2&ec=TovelinConnect2020%20for%20"
                                       "%E5%B7%A5%E4%BA%8B%E9%BB%92%E6%9D%BF")
                            .arg(GetAppFileVersion(), clientId));
    EXPECT_EQ(r.Header("x-api-key"), "Qm3oHj6Xr1DvNx7Io6WmFi1Ki1Ja5Sz3Vq1Ge7Fu");
    // An HTTP error status has to be swallowed just like the broken connection in the network
    // failure test.
    FCloud.AddFault(QStringLiteral("/connect/analytics/startup"), QStringLiteral("status"), 1, 407);
    EXPECT_NO_THROW(SendStartupAnalytics());
}

TEST(AppServicesSettingsTest, AutoUpdateSettings)
{
    TTestDataRoot root;
    // The data root is still empty here, so these are the results when neither key exists.
    EXPECT_FALSE(TAppServices::NeedAutoUpdate());
    EXPECT_EQ(TAppServices::AutoUpdateMode(), 0);
    TRegistry program(THive::LocalMachine), product(THive::LocalMachine);
    ASSERT_TRUE(program.OpenKey(TAppServices::ProgramKeyPath(), true));
    ASSERT_TRUE(product.OpenKey(TAppServices::ProductKeyPath(), true));
    for (const auto& [value, expected] : std::initializer_list<std::pair<int, bool>>{{1, true}, {2, false}, {0, false}}) {
        program.WriteInteger(QStringLiteral("AutoUpdate"), value);
        EXPECT_EQ(TAppServices::NeedAutoUpdate(), expected) << value;
    }
    // AutoUpdate counts only as an integer, so the text "1" leaves it off. UpdateMode below is the
    // reverse: it must be text, and the integer 1 gives 0.
    program.WriteString(QStringLiteral("AutoUpdate"), QStringLiteral("1"));
    EXPECT_FALSE(TAppServices::NeedAutoUpdate());
    // The text has to match exactly. Only "1" and "2" are modes; a leading blank is enough to give
    // 0.
    for (const auto& [value, expected] : std::initializer_list<std::pair<const char*, int>>{
             {"1", 1}, {"2", 2}, {"3", 0}, {"", 0}, {" 1", 0}}) {
        product.WriteString(QStringLiteral("UpdateMode"), QString::fromLatin1(value));
        EXPECT_EQ(TAppServices::AutoUpdateMode(), expected) << value;
    }
    product.WriteInteger(QStringLiteral("UpdateMode"), 1);
    EXPECT_EQ(TAppServices::AutoUpdateMode(), 0);
}

TEST(AppServicesSettingsTest, TempNamesCountWithinOneMillisecond)
{
    TTestDataRoot root;
    TFakeClock clock(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0, 123)));
    const QString folder = GetWindowsTempPath();
    // After the seconds and the dot come three digits of milliseconds and a three-digit counter:
    // 123 and 001. The clock stands still, so only the counter keeps the second name apart from
    // the first.
    EXPECT_EQ(NewTempFileName(), folder + QStringLiteral("tvcktmp_20240105093000.123001"));
    EXPECT_EQ(NewTempFileName(), folder + QStringLiteral("tvcktmp_20240105093000.123002"));
    // A new millisecond starts the counter again at 001.
    clock.Advance(1);
    EXPECT_EQ(NewTempFileName(), folder + QStringLiteral("tvcktmp_20240105093000.124001"));
}

// Sets the time zone for its lifetime.
TEST(AppServicesSettingsTest, UnixTimeIsLocalTimeWithTheZoneRulesOfThatInstant)
{
    {
        // The block ends this zone before the next one is set. Second 0 is midnight UTC, which is
        // 09:00 in Tokyo.
        TScopedTimeZone zone("Asia/Tokyo");
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), TAppServices::UNIXTimeToDelphiDateTime(0)),
                  QStringLiteral("1970/01/01 09:00:00"));
    }
    {
        TScopedTimeZone zone("Europe/Berlin");
        // 2024-07-01 12:00 UTC is summer time (+2), 2024-01-01 12:00 UTC winter time (+1).
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), TAppServices::UNIXTimeToDelphiDateTime(1719835200)),
                  QStringLiteral("2024/07/01 14:00"));
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), TAppServices::UNIXTimeToDelphiDateTime(1704110400)),
                  QStringLiteral("2024/01/01 13:00"));
    }
    // Unsigned 32 bits: beyond 2038.
    TScopedTimeZone zone("UTC");
    // 4000000000 is above 2147483647, the largest signed 32-bit value, and would turn into a date
    // before 1970 if the parameter were signed.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), TAppServices::UNIXTimeToDelphiDateTime(4000000000u)),
              QStringLiteral("2096/10/02"));
}

TEST(AppServicesSettingsTest, JsonGetters)
{
    const TJson obj = *ParseJsonObject(QByteArray("{\"s\":\"t\",\"n\":5,\"f\":\"7\",\"b\":true}"));
    EXPECT_EQ(GetJsonText(obj, QStringLiteral("s")), QStringLiteral("t"));
    EXPECT_EQ(GetJsonText(obj, QStringLiteral("n")), QString());
    EXPECT_EQ(GetJsonInt(obj, QStringLiteral("n")), 5);
    // GetJsonInt takes numbers only, which is stricter than the reading of reply codes above: the
    // text "7", a boolean and a missing member all give -1.
    EXPECT_EQ(GetJsonInt(obj, QStringLiteral("f")), -1);
    EXPECT_EQ(GetJsonInt(obj, QStringLiteral("b")), -1);
    EXPECT_EQ(GetJsonInt(obj, QStringLiteral("x")), -1);
}

}  // namespace
