/*
 * Sends the program's web requests and reads the update settings. A request builds a JSON body,
 * joins a fixed path to a base address from the machine-wide store and posts it; the reply goes
 * through a reply reader, except in GetAppInfo2, which returns the text as received. Uploads PUT a
 * file to a URL given by the caller, with headers taken from that URL's own query. Temporary file
 * names share a stamp and a counter under one mutex.
 */
#include "shell/AppServices.h"

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/CloudReplies.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "shell/MacAddress.h"
#include "shell/UrlDecode.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

const QString kKokubanHeader =
    QStringLiteral("Content-type:application/json\r\nx-api-key: Qm7TzRb2Vn5XcLp9Wd4HsKf8Yg3Jq6NaEu1Ct0Zr");
const QString kAppInfoHeader = QStringLiteral("x-api-key: Pw5Mn4Jp0Te3Ae2Pz4Ks0Px4Ka6Fd0Xw6Uf2Ey4L");
const QString kDekigataHeader =
    QStringLiteral("Content-type:application/json\r\nx-api-key: Tp2Ml0Hr0El0Wt8Ph1Kv5Xf5Ts9Ym4Kq3Xh7Yn9X");
const QString kAnalyticsHeader = QStringLiteral("x-api-key: Qm3oHj6Xr1DvNx7Io6WmFi1Ki1Ja5Sz3Vq1Ge7Fu");
const QString kAppName = QStringLiteral("Velquin");

// Guards the stamp and counter below and is also held by NeedAutoUpdate. It is not recursive, so
// code holding it must not call NewTempFileName or NeedAutoUpdate.
QMutex gAppServicesLock;
QString gLastTempStamp;
int gTempCounter = 0;

// Takes the base address from the program key, or def when the value is missing, blank or not a
// string. The type is tested first because ReadString raises on a value of another type. The store
// is read on each call, so a changed setting applies to the next request.
QString ConfiguredBase(const QString& valueName, const QString& def)
{
    TRegistry reg(THive::LocalMachine);
    QString base;
    if (reg.OpenKeyReadOnly(TAppServices::ProgramKeyPath()) && reg.GetDataType(valueName) == rdString)
        base = Trim(reg.ReadString(valueName));
    if (base.isEmpty())
        base = def;
    // The request paths start with "/", so trailing slashes would double up: "host/api//" becomes
    // "host/api".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString Post(const QString& url, const QString& header, const TJson& body)
{
    // Latin-1 maps each byte to the one character of the same code, so the JSON bytes pass into
    // the string one for one.
    return TWinInetUtils::HttpPost(url, header, QString::fromLatin1(ToJsonBytes(body)));
}

// Standard Base64 with CR LF after every 76 output characters.
QString Base64Lines(const QByteArray& bytes)
{
    const QString plain = QString::fromLatin1(bytes.toBase64());
    QString out;
    // 100 bytes give 136 Base64 characters, cut into lines of 76 and 60. The break goes before
    // each later line, so the text never ends with CR LF, and 57 bytes (exactly 76 characters) get
    // none.
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += plain.mid(i, 76);
    }
    return out;
}

bool UploadFile(const QString& url, const QString& path, const TAppServices::TProgressCallback& callback)
{
    // The file lives on this stack frame and is passed by pointer, so it stays open until HttpPut
    // returns. A file that cannot be opened raises before any request is made.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return TWinInetUtils::HttpPut(url, &file, callback, TAppServices::SignedUrlHeaders(url));
}

}  // namespace

QString TAppServices::TabletApiBaseUrl() { return ConfiguredBase(QStringLiteral("TabletApiBaseUrl"), DefaultTabletApiBaseUrl()); }
QString TAppServices::MakerApiBaseUrl() { return ConfiguredBase(QStringLiteral("MakerApiBaseUrl"), DefaultMakerApiBaseUrl()); }
QString TAppServices::MakerWebBaseUrl() { return ConfiguredBase(QStringLiteral("MakerWebBaseUrl"), DefaultMakerWebBaseUrl()); }

int TAppServices::GetUploadUrlList2(const QString& MD5Hash, int AKokubanCount, const QStringList& AAppIds, bool IsCals,
                                    QStringList& AAlertSerialIds, QStringList& AUploadUrls)
{
    TJson list = TJson::array();
    // Each app id gets its own entry, in the order of AAppIds, with the same hash, count and
    // template type: one package is announced for several apps.
    for (const QString& appId : AAppIds) {
        TJson item = TJson::object();
        item["app_id"] = appId;
        item["zip_file_md5"] = MD5Hash;
        item["kokuban_number"] = AKokubanCount;
        item["kokuban_tmpl_type"] = IsCals ? "CALS3" : "NORMAL";
        list.push_back(std::move(item));
    }
    TJson body = TJson::object();
    body["connect_version"] = GetAppFileVersion();
    body["upload_info_list"] = std::move(list);
    const QString reply = Post(TabletApiBaseUrl() + QStringLiteral("/kokuban/upload3"), kKokubanHeader, body);
    return ReadUploadUrlReply(reply, AAlertSerialIds, AUploadUrls);
}

// Picks the Content-Type and Content-MD5 items out of the URL's query, ignoring case, and turns
// them into "name:value" header lines. The name keeps the URL's spelling; a URL without a query
// gives an empty list.
QStringList TAppServices::SignedUrlHeaders(const QString& AUrl)
{
    QStringList lines;
    const int question = AUrl.indexOf(QLatin1Char('?'));
    if (question < 0)
        return lines;
    const QStringList items = AUrl.mid(question + 1).split(QLatin1Char('&'));
    for (const QString& item : items) {
        const QString name = item.section(QLatin1Char('='), 0, 0);
        // Section 1 runs to the end of the item, so "=" signs inside the value survive:
        // "Content-MD5=abc==" yields "abc==", where a plain split at "=" would lose the padding.
        if (SameText(name, QStringLiteral("Content-Type")) || SameText(name, QStringLiteral("Content-MD5")))
            lines << name + QLatin1Char(':') + URLDecode(item.section(QLatin1Char('='), 1));
    }
    return lines;
}

bool TAppServices::UploadKipFileNew(const QString& AUrl, const QString& AKipPath, const QString&,
                                    const TProgressCallback& ACallback)
{
    return UploadFile(AUrl, AKipPath, ACallback);
}

bool TAppServices::UploadDekigataDipFile(const QString& AUrl, const QString& ADipPath, const QString&,
                                         const TProgressCallback& ACallback)
{
    return UploadFile(AUrl, ADipPath, ACallback);
}

QString TAppServices::GetAppInfo2()
{
    QString clientId = GetFirstMacAddress();
    // Keeps client_id filled on a machine where no MAC address is found.
    if (clientId.isEmpty())
        clientId = QStringLiteral("10:10:10:10:10:10");
    TJson body = TJson::object();
    body["connect_version"] = GetAppFileVersion();
    body["connect_type"] = "2020";
    body["client_id"] = clientId;
    return Post(MakerApiBaseUrl() + QStringLiteral("/connect/koujikokuban/getinfo"), kAppInfoHeader, body);
}

TDekigataUploadUrlResult TAppServices::GetUploadUrlDekigata(const QString& ASerialId, const QString& AKoujiName,
                                                            const QString& AHash)
{
    TJson body = TJson::object();
    body["serial_id"] = ASerialId;
    body["type"] = "dekigatazip";
    // Encoded from UTF-8, so a name in any script travels as plain ASCII.
    body["construction_name"] = Base64Lines(AKoujiName.toUtf8());
    body["app_name"] = kAppName;
    body["app_version"] = GetAppFileVersion();
    body["md5"] = AHash;
    return ReadDekigataUploadUrlReply(
        Post(MakerApiBaseUrl() + QStringLiteral("/dekigata/app/api/createuploads3url"), kDekigataHeader, body));
}

TDekigataGetDataResult TAppServices::GetDekigataData(const QString& ASerialId)
{
    TJson body = TJson::object();
    body["serial_id"] = ASerialId;
    body["app_name"] = kAppName;
    return ReadDekigataDataReply(
        Post(MakerApiBaseUrl() + QStringLiteral("/dekigata/app/api/getdekigatadata"), kDekigataHeader, body));
}

bool TAppServices::NeedAutoUpdate()
{
    QMutexLocker lock(&gAppServicesLock);
    TRegistry reg(THive::LocalMachine);
    // The order of the tests matters: the type check keeps ReadInteger from raising on a missing
    // or differently typed value. Only the integer 1 turns updates on; a string "1" does not.
    return reg.OpenKeyReadOnly(ProgramKeyPath()) && reg.GetDataType(QStringLiteral("AutoUpdate")) == rdInteger
           && reg.ReadInteger(QStringLiteral("AutoUpdate")) == 1;
}

// Unlike AutoUpdate, this setting is a string under the product key. The match is exact, so "1"
// gives 1 and "2" gives 2, while "01", an integer value or a missing one gives 0.
int TAppServices::AutoUpdateMode()
{
    TRegistry reg(THive::LocalMachine);
    if (!reg.OpenKeyReadOnly(ProductKeyPath()) || reg.GetDataType(QStringLiteral("UpdateMode")) != rdString)
        return 0;
    const QString mode = reg.ReadString(QStringLiteral("UpdateMode"));
    if (mode == QLatin1String("1"))
        return 1;
    if (mode == QLatin1String("2"))
        return 2;
    return 0;
}

TDateTime TAppServices::UNIXTimeToDelphiDateTime(quint32 UnixTime)
{
    // Counts seconds in UTC and then shifts to the machine's time zone: 0 becomes 09:00 on 1
    // January 1970 at UTC+9.
    return DateTimeFromQDateTime(QDateTime::fromSecsSinceEpoch(qint64(UnixTime), Qt::UTC).toLocalTime());
}

// Returns a full path but creates no file. The lock makes comparing the stamp and raising the
// counter one step, so two threads cannot get the same number for one stamp.
QString NewTempFileName()
{
    QMutexLocker lock(&gAppServicesLock);
    const QString stamp =
        QStringLiteral("tvcktmp_") + FormatDateTime(QStringLiteral("yyyymmddhhnnss.zzz"), TClock::Instance().Now());
    // The stamp goes down to the millisecond. Two calls within the same one end in 001 and 002; a
    // new stamp starts again at 001.
    if (stamp != gLastTempStamp) {
        gLastTempStamp = stamp;
        gTempCounter = 0;
    }
    ++gTempCounter;
    return GetWindowsTempPath() + stamp + QStringLiteral("%1").arg(gTempCounter, 3, 10, QLatin1Char('0'));
}

void SendStartupAnalytics()
{
    // The whole body is guarded, so a failed lookup or request is only logged and does not disturb
    // the caller.
    try {
        QString clientId = GetFirstMacAddress();
        if (clientId.isEmpty())
            clientId = QStringLiteral("10-10-10-10-10-10");
        const QString title = QStringLiteral("TovelinConnect2020 for 工事黒板");
        // All four arguments go into one arg call, which does not scan inserted text again. The
        // percent signs of the encoded title, such as "%20", are therefore not taken for place
        // markers.
        const QString url = QStringLiteral("%1?el=%2&cid=%3&ec=%4")
                                .arg(TAppServices::MakerApiBaseUrl() + QStringLiteral("/connect/analytics/startup"),
                                     GetAppFileVersion(), clientId, QString::fromLatin1(QUrl::toPercentEncoding(title)));
        // The data travels in the query; the body is empty and the reply is ignored.
        TWinInetUtils::HttpPost(url, kAnalyticsHeader, QString());
    } catch (...) {
        WriteLogFailed(QStringLiteral("Analytics"), std::current_exception());
    }
}


