// cloud: a loopback stand-in for the maker's cloud services.
//
// Usage: cloud [--exit-with-stdin]
// Listens on 127.0.0.1 on a free port and prints "PORT <n>" on stdout once ready; the
// program's two endpoint bases (tablet-app API and maker's API) both point at it. With
// --exit-with-stdin it ends when its standard input closes, so it never outlives the
// test that started it.
//
// Service endpoints (replies are JSON objects of the shapes the program reads):
//   POST /kokuban/upload3                       {"code":200,"upload_url_set":{<app_id>:<signed URL>},
//                                                "alert_serial_id_list":[]}
//   POST /connect/koujikokuban/getinfo           program information ("code", "connect_info",
//                                                "kokuban_info", "dekigata_kokuban_info", "info_list")
//   POST /dekigata/app/api/createuploads3url     {"code":200,"upload_s3url":<signed URL>,"access_url":<URL>};
//                                                checked as the service checks it: the as-built API key
//                                                and JSON content type (else 403 {"message":"Forbidden"}),
//                                                a body of exactly "serial_id" (text), "type" "dekigatazip",
//                                                "construction_name" (Base64 of UTF-8, CR LF after every 76
//                                                characters allowed), "app_name" "Velquin", "app_version"
//                                                (four dotted numbers), "md5" (Base64 of 16 bytes), else
//                                                {"code":400,"message":...}; a refused serial id gets its code
//   POST /dekigata/app/api/getdekigatadata       {"code":200,"is_need_update":<bool>,"s3item_list":[{
//                                                "construction_name","url","expired_at","insert_at"}]}:
//                                                the as-built constructions stored for the body's
//                                                "serial_id", each "url" a signed, expiring download
//                                                address; same key and body checks ("serial_id", "app_name")
//   GET  /dekigata-files/<id>?X-Expires=<unix>&X-Signature=<sig>
//                                                the construction's DekigataData.zip; an expired address
//                                                or a wrong signature gets 403 with an XML error page
//   GET  /connect/analytics/startup              {"code":200}
//   PUT  /upload/<id>?<signature query>          keeps the body as upload <id>; 200 (a body cut
//                                                off short of its Content-Length is not kept)
//   GET  /files/<name>                           a stored file with Content-Length (a web page for
//                                                ".html", a PNG for ".png", else bytes); 404 when none
// Blackboard uploads are numbered "kip-1", "kip-2", ..., as-built uploads "dip-1", ... and
// stored constructions "kouji-1", ..., each kind on its own.
// A signed URL handed out is http://127.0.0.1:<port>/upload/<id>?Content-Type=...&Content-MD5=...
// &X-Signature=...; the PUT to it is stored under <id>, and for as-built uploads the
// access URL /files/<id> serves the uploaded bytes. An as-built upload ("dip-" ids) is
// checked like the store checks it: the id was handed out, its signature matches, the
// Content-Type and Content-MD5 headers are the signed ones and the body's MD5 is that
// Content-MD5; otherwise 403 (signature, headers) or 400 (digest) and nothing is kept.
//
// Control endpoints (under /_control, never recorded):
//   GET  /_control/requests          recorded requests as a JSON array of {"method", "target"
//                                    (path and query as sent), "headers" ([[name, value], ...]),
//                                    "body" (Base64 of at most 1 MiB), "body_size"}
//   POST /_control/clear             forgets requests, faults, replies and uploads
//   POST /_control/fault?path=P&kind=K[&count=N][&status=S][&ms=M]
//                                    the next N (default 1, -1 for ever) requests to path P fail:
//                                    kind "status" answers status S (407 with Proxy-Authenticate);
//                                    "reset" sends headers announcing 1000 bytes, then closes;
//                                    "half" sends the right headers and half of the body, then closes;
//                                    "stall" waits M ms after the headers before sending the body
//                                    (less when the client goes away or the program quits);
//                                    "redirect" answers status S with "Location: L" (&location=L);
//                                    "nolength" sends the body chunked, without Content-Length.
//   PUT  /_control/file?name=N       stores the body as file N
//   POST /_control/file?name=N&size=S  stores S generated bytes (byte i = (i * 131) mod 251) as file N
//   POST /_control/reply?path=P[&status=S]  answers later requests to P with this body (and status)
//   POST /_control/drain?path=P      PUT bodies to P are read and counted, not kept: 200 when
//                                    the whole announced length came (no faults apply)
//   GET  /_control/upload?id=ID      the bytes of upload ID (404 when none)
//   GET  /_control/uploads           the uploads kept, in the order they came, as a JSON array:
//                                    blackboard packages {"id", "kind":"kokuban", "app_id",
//                                    "kokuban_tmpl_type", "kokuban_number", "size"} and as-built
//                                    packages {"id", "kind":"dekigata", "serial_id",
//                                    "construction_name" (as the request gave it), "size"}
//   POST /_control/proxy?user=U&password=P  acts as an HTTP proxy that demands these
//                                    credentials: a request in proxy form ("GET http://host/path")
//                                    without "Proxy-Authorization: Basic <U:P>" gets 407 with
//                                    "Proxy-Authenticate: Basic"; otherwise it is served like a
//                                    direct request to /path (requests in proxy form are always
//                                    served so; this only adds the demand)
//   POST /_control/dekigata?serial=S&construction_name=N&insert_at=T&expired_at=E
//                                    stores the body as an as-built construction of installation S
//                                    (N as the list gives it: "%..." or Base64; E its address's expiry)
//   POST /_control/dekigata-update?serial=S   S must update its app first ("is_need_update": true)
//   POST /_control/dekigata-refuse?serial=S&code=C  createuploads3url for S answers {"code":C}
//   POST /_control/clock?now=T       the stand-in's time (Unix seconds) for expiry checks; 0 is real time
//   POST /_control/quit              ends the program
//
// Later stand-ins of the same services extend this file: add a route in Route().

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

struct Fault {
    std::string path;
    std::string kind;
    int count = 1;
    int status = 500;
    int ms = 0;
    std::string location;
};

struct Reply {
    std::string body;
    int status = 200;
};

constexpr size_t kRecordedBodyMax = 1 << 20;

std::mutex gLock;
json gRequests = json::array();
std::vector<Fault> gFaults;
std::map<std::string, Reply> gReplies;
std::map<std::string, std::shared_ptr<const std::string>> gFiles;  // downloads and uploads
std::vector<std::string> gDrains;  // paths whose PUT bodies are read and counted, not kept
std::atomic<int> gNextKip{1};
std::atomic<int> gNextDip{1};
std::atomic<int> gNextKouji{1};
// What each upload id handed out was for, and the uploads kept (see /_control/uploads).
std::map<std::string, json> gPlanned;
json gKept = json::array();
// An as-built construction of the list.
struct Dekigata {
    std::string serial;
    std::string name;  // as the list gives it
    long long insertAt = 0;
    long long expiredAt = 0;
    std::string fileId;
};
// A signed as-built upload address handed out.
struct IssuedUpload {
    std::string contentType;
    std::string md5;
};
std::vector<Dekigata> gDekigata;
std::map<std::string, bool> gNeedUpdate;
std::map<std::string, int> gRefused;
std::map<std::string, IssuedUpload> gIssued;
long long gNow = 0;  // 0: the real time
std::string gProxyAuthorization;  // the expected header value, empty when none is demanded
int gPort = 0;
httplib::Server* gServer = nullptr;
std::atomic<bool> gQuitting{false};

std::string Base64(const std::string& in)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += table[v >> 18 & 63], out += table[v >> 12 & 63], out += table[v >> 6 & 63], out += table[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += table[v >> 18 & 63], out += table[v >> 12 & 63], out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += table[v >> 18 & 63], out += table[v >> 12 & 63], out += table[v >> 6 & 63], out += '=';
    }
    return out;
}

std::string PercentEncode(const std::string& in)
{
    std::string out;
    char buf[4];
    for (unsigned char c : in) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string Base() { return "http://127.0.0.1:" + std::to_string(gPort); }

std::string SignedUploadUrl(const std::string& id, const std::string& contentType, const std::string& md5)
{
    return Base() + "/upload/" + id + "?Content-Type=" + PercentEncode(contentType) + "&Content-MD5=" + PercentEncode(md5)
           + "&X-Signature=" + PercentEncode("sig/" + id + "+secret");
}

std::string Param(const httplib::Request& req, const char* name, const std::string& def = std::string())
{
    return req.has_param(name) ? req.get_param_value(name) : def;
}

void Record(const httplib::Request& req, size_t bodySize = std::string::npos)
{
    json headers = json::array();
    for (const auto& [name, value] : req.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        headers.push_back(json::array({name, value}));
    }
    json entry;
    entry["method"] = req.method;
    entry["target"] = req.target;
    entry["headers"] = std::move(headers);
    entry["body"] = Base64(req.body.substr(0, kRecordedBodyMax));
    entry["body_size"] = bodySize == std::string::npos ? req.body.size() : bodySize;
    std::lock_guard<std::mutex> lock(gLock);
    gRequests.push_back(std::move(entry));
}

// The fault for this request, consuming one of its count.
bool TakeFault(const std::string& path, Fault& fault)
{
    std::lock_guard<std::mutex> lock(gLock);
    for (auto it = gFaults.begin(); it != gFaults.end(); ++it) {
        if (it->path != path)
            continue;
        fault = *it;
        if (it->count > 0 && --it->count == 0)
            gFaults.erase(it);
        return true;
    }
    return false;
}

void SetJson(httplib::Response& res, const json& value, int status = 200)
{
    res.status = status;
    res.set_content(value.dump(), "application/json");
}

// Serves the bytes with Content-Length, in pieces, applying a body fault.
void ServeBytes(httplib::Response& res, std::shared_ptr<const std::string> bytes, const std::string& type,
                const Fault* fault)
{
    if (fault && fault->kind == "nolength") {
        res.set_chunked_content_provider(type, [bytes](size_t offset, httplib::DataSink& sink) {
            if (offset < bytes->size())
                sink.write(bytes->data() + offset, std::min(bytes->size() - offset, size_t(64 * 1024)));
            else
                sink.done();
            return true;
        });
        return;
    }
    const size_t total = bytes->size();
    const size_t cut = fault && fault->kind == "half" ? total / 2 : total;
    const int stallMs = fault && fault->kind == "stall" ? fault->ms : 0;
    auto stalled = std::make_shared<bool>(false);
    res.set_content_provider(total, type, [bytes, cut, stallMs, stalled](size_t offset, size_t length, httplib::DataSink& sink) {
        if (stallMs > 0 && !*stalled) {
            *stalled = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs);
            while (std::chrono::steady_clock::now() < until) {
                if (gQuitting.load() || !sink.is_writable())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (offset >= cut)
            return false;  // closes the connection short of the announced length
        const size_t n = std::min({length, size_t(64 * 1024), cut - offset});
        return sink.write(bytes->data() + offset, n);
    });
}


const char* const kDekigataApiKey = "Tp2Rk9Xm4Bv7Nq1Lz8Gh5Dw3Sc6Fy0Ja2Ke7Mu9P";

long long Now()
{
    if (gNow > 0)
        return gNow;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Signature(const std::string& what)
{
    const QByteArray mac = QCryptographicHash::hash(QByteArray::fromStdString("stand-in secret/" + what),
                                                    QCryptographicHash::Sha256);
    return mac.toHex().left(32).toStdString();
}

std::string Md5Base64(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Md5)
        .toBase64()
        .toStdString();
}

std::string SignedDownloadUrl(const std::string& id, long long expires)
{
    const std::string e = std::to_string(expires);
    return Base() + "/dekigata-files/" + id + "?X-Expires=" + e + "&X-Signature=" + Signature("get " + id + " " + e);
}

// Base64 of UTF-8, lines of 76 characters joined by CR LF allowed, as the program writes it.
bool IsBase64Utf8(const std::string& text)
{
    const QString compact = QString::fromStdString(text).remove(QStringLiteral("\r\n"));
    if (compact.isEmpty() || !QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$")).match(compact).hasMatch())
        return false;
    const auto bytes = QByteArray::fromBase64Encoding(compact.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty())
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes.decoded);
    return !utf8.hasError();
}

bool HasDekigataKey(const httplib::Request& req)
{
    return req.get_header_value("x-api-key") == kDekigataApiKey
           && req.get_header_value("Content-Type").rfind("application/json", 0) == 0;
}

// Why an upload address request is refused; empty when it is sound.
std::string CheckUploadRequest(const json& body)
{
    if (!body.is_object())
        return "body is no JSON object";
    const std::vector<std::string> names = {"serial_id", "type", "construction_name", "app_name", "app_version", "md5"};
    std::vector<std::string> got;
    for (auto it = body.begin(); it != body.end(); ++it)
        got.push_back(it.key());
    if (got != names)
        return "members must be serial_id, type, construction_name, app_name, app_version, md5";
    for (const auto& name : names)
        if (!body[name].is_string())
            return name + " is no text";
    if (body["serial_id"].get<std::string>().empty())
        return "serial_id is empty";
    if (body["type"] != "dekigatazip")
        return "type must be dekigatazip";
    if (!IsBase64Utf8(body["construction_name"].get<std::string>()))
        return "construction_name is no Base64 of UTF-8";
    if (body["app_name"] != "Velquin")
        return "unknown app_name";
    if (!QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
             .match(QString::fromStdString(body["app_version"].get<std::string>()))
             .hasMatch())
        return "app_version must be four dotted numbers";
    const std::string md5 = body["md5"].get<std::string>();
    const auto digest = QByteArray::fromBase64Encoding(QByteArray::fromStdString(md5), QByteArray::AbortOnBase64DecodingErrors);
    if (md5.size() != 24 || !digest || digest.decoded.size() != 16)
        return "md5 must be Base64 of 16 bytes";
    return std::string();
}

void Forbidden(httplib::Response& res) { SetJson(res, {{"message", "Forbidden"}}, 403); }

void S3Error(httplib::Response& res, int status, const std::string& code, const std::string& message)
{
    res.status = status;
    res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code + "</Code><Message>" + message
                        + "</Message></Error>",
                    "application/xml");
}

// The as-built constructions of an installation, as the list gives them.
json DekigataList(const std::string& serial)
{
    json list = json::array();
    std::lock_guard<std::mutex> lock(gLock);
    for (const Dekigata& d : gDekigata) {
        if (d.serial != serial)
            continue;
        list.push_back({{"construction_name", d.name},
                        {"url", SignedDownloadUrl(d.fileId, d.expiredAt)},
                        {"expired_at", d.expiredAt},
                        {"insert_at", d.insertAt}});
    }
    return list;
}

// An as-built upload checked like the store checks it; true when it may be kept.
bool CheckDekigataUpload(const httplib::Request& req, const std::string& id, httplib::Response& res)
{
    IssuedUpload issued;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gIssued.find(id);
        if (it == gIssued.end()) {
            S3Error(res, 403, "AccessDenied", "unknown upload");
            return false;
        }
        issued = it->second;
    }
    if (Param(req, "X-Signature") != Signature("put " + id + " " + issued.contentType + " " + issued.md5)) {
        S3Error(res, 403, "SignatureDoesNotMatch", "signature does not match");
        return false;
    }
    if (req.get_header_value("Content-Type") != issued.contentType || req.get_header_value("Content-MD5") != issued.md5) {
        S3Error(res, 403, "SignatureDoesNotMatch", "signed headers differ");
        return false;
    }
    if (Md5Base64(req.body) != issued.md5) {
        S3Error(res, 400, "BadDigest", "Content-MD5 does not match the body");
        return false;
    }
    return true;
}

void ServeDekigataFile(const httplib::Request& req, const std::string& id, httplib::Response& res, const Fault* fault)
{
    const std::string expires = Param(req, "X-Expires");
    if (expires.empty() || Param(req, "X-Signature") != Signature("get " + id + " " + expires)) {
        S3Error(res, 403, "SignatureDoesNotMatch", "signature does not match");
        return;
    }
    if (std::stoll("0" + expires) < Now()) {
        S3Error(res, 403, "AccessDenied", "Request has expired");
        return;
    }
    std::shared_ptr<const std::string> bytes;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gFiles.find(id);
        if (it != gFiles.end())
            bytes = it->second;
    }
    if (!bytes) {
        S3Error(res, 404, "NoSuchKey", "no such key");
        return;
    }
    res.status = 200;
    ServeBytes(res, bytes, "application/zip", fault);
}

// The content type of a stored file: notice pages are web pages a browser shows (it
// would save a page sent as bytes); everything else is bytes.
std::string FileType(const std::string& path)
{
    auto endsWith = [&path](const std::string& end) {
        return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith(".html") || endsWith(".htm"))
        return "text/html; charset=utf-8";
    if (endsWith(".png"))
        return "image/png";
    return "application/octet-stream";
}

json ProgramInfo()
{
    json catalogue = {{"template_list_revision", 0}, {"template_list", json::array()}};
    return {{"code", 200},
            {"connect_info",
             {{"latest_version", "1.0.0.0"}, {"has_update", false}, {"download_url", ""}, {"registry_param_enabled", true}}},
            {"kokuban_info", catalogue},
            {"dekigata_kokuban_info", catalogue},
            {"info_list", json::array()}};
}

// The path of a request, also of one in proxy form ("http://host/path").
std::string LocalPath(const httplib::Request& req)
{
    if (req.path.rfind("http://", 0) != 0)
        return req.path;
    const size_t slash = req.path.find('/', 7);
    return slash == std::string::npos ? "/" : req.path.substr(slash);
}

// The service's own answer (no fault).
void Route(const httplib::Request& req, const std::string& path, httplib::Response& res, const Fault* fault)
{
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gReplies.find(path);
        if (it != gReplies.end() && path.rfind("/files/", 0) != 0) {
            ServeBytes(res, std::make_shared<const std::string>(it->second.body), "application/json", fault);
            res.status = it->second.status;
            return;
        }
    }
    const json body = json::parse(req.body, nullptr, false);
    json reply;
    if (req.method == "POST" && path == "/kokuban/upload3") {
        json urls = json::object();
        if (body.is_object() && body.contains("upload_info_list") && body["upload_info_list"].is_array()) {
            for (const auto& item : body["upload_info_list"]) {
                const std::string app = item.value("app_id", "");
                const std::string id = "kip-" + std::to_string(gNextKip++);
                urls[app] = SignedUploadUrl(id, "application/zip", item.value("zip_file_md5", ""));
                std::lock_guard<std::mutex> lock(gLock);
                gPlanned[id] = {{"kind", "kokuban"},
                                {"app_id", app},
                                {"kokuban_tmpl_type", item.value("kokuban_tmpl_type", json())},
                                {"kokuban_number", item.value("kokuban_number", json())}};
            }
        }
        reply = {{"code", 200}, {"upload_url_set", urls}, {"alert_serial_id_list", json::array()}};
    } else if (req.method == "POST" && path == "/connect/koujikokuban/getinfo") {
        reply = ProgramInfo();
    } else if (req.method == "POST" && path == "/dekigata/app/api/createuploads3url") {
        if (!HasDekigataKey(req))
            return Forbidden(res);
        const std::string problem = CheckUploadRequest(body);
        int refused = 0;
        if (problem.empty()) {
            std::lock_guard<std::mutex> lock(gLock);
            auto it = gRefused.find(body["serial_id"].get<std::string>());
            refused = it == gRefused.end() ? 0 : it->second;
        }
        if (!problem.empty()) {
            reply = {{"code", 400}, {"message", problem}};
        } else if (refused != 0) {
            reply = {{"code", refused}};
        } else {
            const std::string id = "dip-" + std::to_string(gNextDip++);
            const std::string md5 = body["md5"].get<std::string>();
            const std::string type = "application/octet-stream";
            {
                std::lock_guard<std::mutex> lock(gLock);
                gIssued[id] = IssuedUpload{type, md5};
                gPlanned[id] = {{"kind", "dekigata"},
                                {"serial_id", body["serial_id"]},
                                {"construction_name", body["construction_name"]}};
            }
            const std::string url = Base() + "/upload/" + id + "?Content-Type=" + PercentEncode(type) + "&Content-MD5="
                                    + PercentEncode(md5) + "&X-Signature=" + Signature("put " + id + " " + type + " " + md5);
            reply = {{"code", 200}, {"upload_s3url", url}, {"access_url", Base() + "/files/" + id}};
        }
    } else if (req.method == "POST" && path == "/dekigata/app/api/getdekigatadata") {
        if (!HasDekigataKey(req))
            return Forbidden(res);
        if (!body.is_object() || !body.contains("serial_id") || !body["serial_id"].is_string()
            || body["serial_id"].get<std::string>().empty() || body.value("app_name", json()) != "Velquin") {
            reply = {{"code", 400}, {"message", "serial_id and app_name required"}};
        } else {
            const std::string serial = body["serial_id"].get<std::string>();
            bool needUpdate = false;
            {
                std::lock_guard<std::mutex> lock(gLock);
                needUpdate = gNeedUpdate.count(serial) > 0;
            }
            reply = {{"code", 200}, {"is_need_update", needUpdate}, {"s3item_list", DekigataList(serial)}};
        }
    } else if (req.method == "GET" && path == "/connect/analytics/startup") {
        reply = {{"code", 200}};
    } else if (req.method == "PUT" && path.rfind("/upload/", 0) == 0) {
        if (path.rfind("/upload/dip-", 0) == 0 && !CheckDekigataUpload(req, path.substr(8), res))
            return;
        auto bytes = std::make_shared<const std::string>(req.body);
        const std::string id = path.substr(8);
        std::lock_guard<std::mutex> lock(gLock);
        gFiles[id] = bytes;
        json kept = {{"id", id}};
        if (auto it = gPlanned.find(id); it != gPlanned.end())
            kept.update(it->second);
        kept["size"] = bytes->size();
        gKept.push_back(kept);
        res.status = 200;
        return;
    } else if (req.method == "GET" && path.rfind("/dekigata-files/", 0) == 0) {
        ServeDekigataFile(req, path.substr(16), res, fault);
        return;
    } else if (req.method == "GET" && path.rfind("/files/", 0) == 0) {
        std::shared_ptr<const std::string> bytes;
        {
            std::lock_guard<std::mutex> lock(gLock);
            auto it = gFiles.find(path.substr(7));
            if (it != gFiles.end())
                bytes = it->second;
        }
        if (!bytes) {
            res.status = 404;
            return;
        }
        res.status = 200;
        ServeBytes(res, bytes, FileType(path), fault);
        return;
    } else {
        res.status = 404;
        return;
    }
    const std::string text = reply.dump();
    res.status = 200;
    ServeBytes(res, std::make_shared<const std::string>(text), "application/json", fault);
}

void Service(const httplib::Request& req, httplib::Response& res)
{
    Record(req);
    const std::string path = LocalPath(req);
    std::string demanded;
    {
        std::lock_guard<std::mutex> lock(gLock);
        demanded = gProxyAuthorization;
    }
    if (path != req.path && !demanded.empty() && req.get_header_value("Proxy-Authorization") != demanded) {
        res.status = 407;
        res.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
        res.set_content("proxy authentication required", "text/plain");
        return;
    }
    Fault fault;
    const bool faulty = TakeFault(path, fault);
    if (faulty && fault.kind == "status") {
        res.status = fault.status;
        if (fault.status == 407)
            res.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
        res.set_content("fault", "text/plain");
        return;
    }
    if (faulty && fault.kind == "redirect") {
        res.status = fault.status;
        res.set_header("Location", fault.location);
        res.set_content("moved", "text/plain");
        return;
    }
    if (faulty && fault.kind == "reset") {
        res.status = 200;
        res.set_content_provider(1000, "application/octet-stream",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    Route(req, path, res, faulty ? &fault : nullptr);
}

void Control(const httplib::Request& req, httplib::Response& res)
{
    const std::string what = req.path.substr(std::string("/_control/").size());
    std::lock_guard<std::mutex> lock(gLock);
    if (what == "requests") {
        SetJson(res, gRequests);
    } else if (what == "clear") {
        gRequests = json::array();
        gFaults.clear();
        gReplies.clear();
        gFiles.clear();
        gDrains.clear();
        gProxyAuthorization.clear();
        gDekigata.clear();
        gNeedUpdate.clear();
        gRefused.clear();
        gIssued.clear();
        gPlanned.clear();
        gKept = json::array();
        gNow = 0;
    } else if (what == "dekigata") {
        Dekigata d;
        d.serial = Param(req, "serial");
        d.name = Param(req, "construction_name");
        d.insertAt = std::stoll(Param(req, "insert_at", "0"));
        d.expiredAt = std::stoll(Param(req, "expired_at", "0"));
        d.fileId = "kouji-" + std::to_string(gNextKouji++);
        gFiles[d.fileId] = std::make_shared<const std::string>(req.body);
        gDekigata.push_back(d);
    } else if (what == "dekigata-update") {
        gNeedUpdate[Param(req, "serial")] = true;
    } else if (what == "dekigata-refuse") {
        gRefused[Param(req, "serial")] = std::stoi(Param(req, "code", "500"));
    } else if (what == "clock") {
        gNow = std::stoll(Param(req, "now", "0"));
    } else if (what == "fault") {
        Fault f;
        f.path = Param(req, "path");
        f.kind = Param(req, "kind", "status");
        f.count = std::stoi(Param(req, "count", "1"));
        f.status = std::stoi(Param(req, "status", "500"));
        f.ms = std::stoi(Param(req, "ms", "0"));
        f.location = Param(req, "location");
        gFaults.push_back(f);
    } else if (what == "file") {
        if (req.method == "POST" && req.has_param("size")) {
            const size_t size = std::stoull(Param(req, "size"));
            auto bytes = std::make_shared<std::string>(size, '\0');
            for (size_t i = 0; i < size; ++i)
                (*bytes)[i] = char((i * 131) % 251);
            gFiles[Param(req, "name")] = bytes;
        } else {
            gFiles[Param(req, "name")] = std::make_shared<const std::string>(req.body);
        }
    } else if (what == "drain") {
        gDrains.push_back(Param(req, "path"));
    } else if (what == "reply") {
        gReplies[Param(req, "path")] = Reply{req.body, std::stoi(Param(req, "status", "200"))};
    } else if (what == "uploads") {
        SetJson(res, gKept);
    } else if (what == "upload") {
        auto it = gFiles.find(Param(req, "id"));
        if (it == gFiles.end())
            res.status = 404;
        else
            res.set_content(*it->second, "application/octet-stream");
    } else if (what == "proxy") {
        gProxyAuthorization = "Basic " + Base64(Param(req, "user") + ":" + Param(req, "password"));
    } else if (what == "quit") {
        gQuitting.store(true);
        std::thread([] { gServer->stop(); }).detach();
    } else {
        res.status = 404;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    httplib::Server server;
    gServer = &server;
    auto handler = [](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/_control/", 0) == 0)
            Control(req, res);
        else
            Service(req, res);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    // Bodies of PUTs are read into one buffer of the announced size; those to a drained
    // path are only counted (so that a client's upload speed is not the stand-in's).
    server.Put(".*", [handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        httplib::Request copy = req;
        const size_t announced = size_t(std::stoull("0" + req.get_header_value("Content-Length")));
        bool drained = false;
        {
            std::lock_guard<std::mutex> lock(gLock);
            drained = std::find(gDrains.begin(), gDrains.end(), LocalPath(req)) != gDrains.end();
        }
        if (drained) {
            size_t count = 0;
            const bool whole = reader([&count](const char*, size_t length) {
                count += length;
                return true;
            });
            Record(copy, count);
            res.status = whole && count == announced ? 200 : 400;
            return;
        }
        copy.body.reserve(announced);
        const bool whole = reader([&copy](const char* data, size_t length) {
            copy.body.append(data, length);
            return true;
        });
        // A body cut off by the client is not an upload, as on the real store.
        if (!whole || copy.body.size() != announced) {
            Record(copy);
            res.status = 400;
            return;
        }
        handler(copy, res);
    });
    server.Delete(".*", handler);
    gPort = server.bind_to_any_port("127.0.0.1");
    if (gPort <= 0) {
        fprintf(stderr, "cloud: cannot bind\n");
        return 1;
    }
    printf("PORT %d\n", gPort);
    fflush(stdout);
    if (argc > 1 && std::string(argv[1]) == "--exit-with-stdin") {
        std::thread([] {
            char buffer[256];
            while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
            }
            gServer->stop();
        }).detach();
    }
    server.listen_after_bind();
    return 0;
}
