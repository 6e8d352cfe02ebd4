/*
 * Runs a local HTTP server as a child process, reads its port from the first line it prints, and
 * steers it with requests under "/_control/". Most methods build a path and query and pass them to
 * Control(), which makes one blocking libcurl request. Files, faults, replies and recorded
 * requests are held by the child; this side keeps the process and its port. ServeTheProgram() then
 * writes the server's address to the registry for the program to find, so it needs the port from
 * the constructor.
 */
#include "CloudStandIn.h"

#include "platform/Registry.h"
#include "shell/AppServices.h"
#include "shell/Json.h"

#include <QUrl>
#include <curl/curl.h>

// The first header of that name wins, with case ignored as HTTP requires. A missing header and one
// with an empty value both give an empty result; HasHeader() tells them apart.
QByteArray TRecordedRequest::Header(const QByteArray& name) const
{
    for (const auto& [n, v] : Headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return QByteArray();
}

bool TRecordedRequest::HasHeader(const QByteArray& name) const
{
    for (const auto& header : Headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TCloudStandIn::Program()
{
#ifdef TC_FAKES_BIN_DIR
    return QStringLiteral(TC_FAKES_BIN_DIR "/cloud/cloud");
#else
    return QString();
#endif
}

TCloudStandIn::TCloudStandIn()
{
    FProcess.setProgram(Program());
    // The stand-in ends when this process's end closes its input.
    FProcess.setArguments({QStringLiteral("--exit-with-stdin")});
    // Error output goes to the test's own error stream, while standard output stays readable here
    // for the port line.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start();
    if (!FProcess.waitForStarted(10000))
        return;
    QByteArray line;
    // The line may arrive in pieces, so reading goes on until its newline. Each wait lasts up to
    // 10 seconds, and a timeout or the end of the process stops the loop.
    while (!line.endsWith('\n') && FProcess.waitForReadyRead(10000))
        line += FProcess.readLine();
    // "PORT 50123\n" loses its first five characters and the newline, which leaves 50123. Any
    // other line leaves FPort as it was.
    if (line.startsWith("PORT "))
        FPort = line.mid(5).trimmed().toInt();
}

TCloudStandIn::~TCloudStandIn() { Stop(); }

// A second call returns at once, so a test may stop the server before the destructor does. Without
// a port there is no address for the quit request, and the process gets 5 seconds before it is
// killed.
void TCloudStandIn::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    if (FPort > 0)
        Control("POST", QStringLiteral("/_control/quit"));
    if (!FProcess.waitForFinished(5000)) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

QString TCloudStandIn::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
QString TCloudStandIn::Url(const QString& path) const { return BaseUrl() + path; }

namespace {

// libcurl may call this several times for one reply, so the data is appended. Returning a number
// other than size * count would make libcurl abort the transfer.
size_t AppendReply(char* data, size_t size, size_t count, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(data, qsizetype(size * count));
    return size * count;
}

}  // namespace

// Returns the reply body whatever the HTTP status. A status of 0 means that the transfer failed or
// could not be set up.
QByteArray TCloudStandIn::Control(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                                  int* status) const
{
    QByteArray reply;
    long code = 0;
    if (CURL* curl = curl_easy_init()) {
        const QByteArray url = Url(pathAndQuery).toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
        if (method != "GET") {
            // libcurl keeps this pointer without copying, so body must live until the transfer
            // ends. The explicit size lets a body hold zero bytes, which would otherwise end it
            // early.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        }
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendReply);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        if (curl_easy_perform(curl) == CURLE_OK)
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_cleanup(curl);
        // The handle refers to this list without owning it, so the list is freed after the handle.
        curl_slist_free_all(headers);
    }
    if (status)
        *status = int(code);
    return reply;
}

namespace {

// Encodes separators too, so a value cannot split the query: "/a b&c" becomes "%2Fa%20b%26c". The
// result is plain ASCII, which makes the Latin-1 conversion lossless.
QString Q(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

}  // namespace

void TCloudStandIn::AddFault(const QString& path, const QString& kind, int count, int status, int ms)
{
    // Built by concatenation: an encoded path holds "%2F", which arg() would replace.
    Control("POST", QStringLiteral("/_control/fault?path=") + Q(path) + QStringLiteral("&kind=") + Q(kind)
                        + QStringLiteral("&count=%1&status=%2&ms=%3").arg(count).arg(status).arg(ms));
}

// Uses the fault endpoint with a fixed kind. The encoding keeps a location with its own "?a=1&b=2"
// together as one value.
void TCloudStandIn::AddRedirect(const QString& path, int status, const QString& location, int count)
{
    Control("POST", QStringLiteral("/_control/fault?path=") + Q(path) + QStringLiteral("&kind=redirect&location=")
                        + Q(location) + QStringLiteral("&count=%1&status=%2").arg(count).arg(status));
}

void TCloudStandIn::PutFile(const QString& name, const QByteArray& bytes)
{
    Control("PUT", QStringLiteral("/_control/file?name=") + Q(name), bytes);
}

// Sends the size alone and no content, so a large file costs no transfer here.
void TCloudStandIn::GenerateFile(const QString& name, qint64 size)
{
    Control("POST", QStringLiteral("/_control/file?name=") + Q(name) + QStringLiteral("&size=%1").arg(size));
}

// Bytes follow from their index: 0, 131, 11 (262 - 251), 142 and so on. The pattern repeats after
// 251 bytes, and the 64-bit index keeps the product from overflowing at large sizes.
QByteArray TCloudStandIn::PatternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131) % 251);
    return bytes;
}

void TCloudStandIn::SetReply(const QString& path, const QByteArray& body, int status)
{
    Control("POST", QStringLiteral("/_control/reply?path=") + Q(path) + QStringLiteral("&status=%1").arg(status), body);
}

void TCloudStandIn::Drain(const QString& path) { Control("POST", QStringLiteral("/_control/drain?path=") + Q(path)); }

QList<TRecordedRequest> TCloudStandIn::Requests() const
{
    QList<TRecordedRequest> list;
    const std::optional<TJson> all = ParseJson(Control("GET", QStringLiteral("/_control/requests")));
    // A failed request or an unreadable reply gives an empty list, the same as no requests.
    if (!all || !all->is_array())
        return list;
    for (const TJson& entry : *all) {
        TRecordedRequest request;
        request.Method = GetJsonString(entry, QStringLiteral("method"));
        request.Target = GetJsonString(entry, QStringLiteral("target"));
        // The body travels as base64 because JSON text cannot carry arbitrary bytes. BodySize
        // comes from its own field and is not measured from the decoded body.
        request.Body = QByteArray::fromBase64(GetJsonString(entry, QStringLiteral("body")).toLatin1());
        request.BodySize = GetJsonInt64(entry, QStringLiteral("body_size"));
        if (const TJson* headers = FindJsonMember(entry, QStringLiteral("headers")); headers && headers->is_array()) {
            // Headers come as name and value pairs in an array, which keeps their order and
            // repeated names. Entries that are not pairs are skipped.
            for (const TJson& header : *headers)
                if (header.is_array() && header.size() == 2)
                    request.Headers.append({QByteArray::fromStdString(header[0].get<std::string>()),
                                            QByteArray::fromStdString(header[1].get<std::string>())});
        }
        list.append(request);
    }
    return list;
}

QByteArray TCloudStandIn::Upload(const QString& id) const
{
    return Control("GET", QStringLiteral("/_control/upload?id=") + Q(id));
}

QByteArray TCloudStandIn::KeptUploads() const { return Control("GET", QStringLiteral("/_control/uploads")); }

// Judges by status because an empty body could also be an upload of zero bytes. A failed request
// leaves 0 and so gives false.
bool TCloudStandIn::HasUpload(const QString& id) const
{
    int status = 0;
    Control("GET", QStringLiteral("/_control/upload?id=") + Q(id), QByteArray(), &status);
    return status == 200;
}

void TCloudStandIn::DemandProxyCredentials(const QString& user, const QString& password)
{
    Control("POST", QStringLiteral("/_control/proxy?user=") + Q(user) + QStringLiteral("&password=") + Q(password));
}

// The zip is the request body and the rest goes in the query. Both arg() calls act on the last
// literal alone, so a "%2F" in an encoded serial or name stays intact.
void TCloudStandIn::AddDekigata(const QString& serial, const QString& listedName, const QByteArray& zip,
                                qint64 insertAt, qint64 expiredAt)
{
    Control("POST", QStringLiteral("/_control/dekigata?serial=") + Q(serial) + QStringLiteral("&construction_name=")
                        + Q(listedName) + QStringLiteral("&insert_at=%1&expired_at=%2").arg(insertAt).arg(expiredAt),
            zip);
}

void TCloudStandIn::SetDekigataNeedUpdate(const QString& serial)
{
    Control("POST", QStringLiteral("/_control/dekigata-update?serial=") + Q(serial));
}

void TCloudStandIn::RefuseDekigataUpload(const QString& serial, int code)
{
    Control("POST", QStringLiteral("/_control/dekigata-refuse?serial=") + Q(serial) + QStringLiteral("&code=%1").arg(code));
}

void TCloudStandIn::SetNow(qint64 unixSeconds)
{
    Control("POST", QStringLiteral("/_control/clock?now=%1").arg(unixSeconds));
}

void TCloudStandIn::Clear() { Control("POST", QStringLiteral("/_control/clear")); }

// Both addresses lead to this one server, so calls to either API end up in the same Requests()
// list. The port belongs to this run, so another instance has to write its own values.
bool TCloudStandIn::ServeTheProgram() const
{
    TRegistry reg(THive::LocalMachine);
    if (!reg.OpenKey(TAppServices::ProgramKeyPath(), true))
        return false;
    reg.WriteString(QStringLiteral("TabletApiBaseUrl"), BaseUrl());
    reg.WriteString(QStringLiteral("MakerApiBaseUrl"), BaseUrl());
    return true;
}
