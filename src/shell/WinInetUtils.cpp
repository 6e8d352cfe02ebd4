#include "shell/WinInetUtils.h"

#include "platform/CancelScope.h"
#include "platform/Clock.h"
#include "shell/CharUtils.h"
#include "shell/Compat.h"
#include "shell/Log.h"
#include "shell/ProxySettings.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QNetworkInterface>
#include "platform/AtomicFile.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <curl/curl.h>
#include <functional>
#include <mutex>

namespace {

constexpr int kAttempts = 5;
constexpr qint64 kPutPiece = 8192;
constexpr int kMaxRedirects = 10;
std::atomic<int> gReceiveTimeoutMs{0};

const QString kPostTag = QStringLiteral("TWinInetUtils.HttpPost");
const QString kPutTag = QStringLiteral("TWinInetUtils.HttpPut");
const QString kDownloadTag = QStringLiteral("TWinInetUtils.UrlDownloadToStream");

void EnsureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The WinInet-style code of a transport failure.
int TransportCode(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return 12007;
    case CURLE_COULDNT_CONNECT:
        return 12029;
    case CURLE_OPERATION_TIMEDOUT:
        return 12002;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return 12030;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return 12031;
    case CURLE_PEER_FAILED_VERIFICATION:
        return 12045;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
        return 12175;
    default:
        return 12004;
    }
}

// The name of a header line "name:value", blanks trimmed.
QString HeaderName(const QString& line) { return line.section(QLatin1Char(':'), 0, 0).trimmed(); }

int ReceiveTimeoutMs()
{
    const int ms = gReceiveTimeoutMs.load();
    return ms > 0 ? ms : TWinInetUtils::ReceiveTimeoutMs;
}

// Reports progress to the caller's callback only when the value changed.
class TProgress {
public:
    explicit TProgress(const TWinInetUtils::TCallback& callback) : FCallback(callback) {}
    void Reset() { FLast = -1; }
    // Whether the transfer may continue.
    bool Report(int value)
    {
        if (!FCallback || value == FLast)
            return true;
        FLast = value;
        bool canContinue = true;
        FCallback(value, canContinue);
        return canContinue;
    }
    // The same from inside libcurl's callbacks, whose C frames no exception may cross:
    // what the caller's callback raises is kept, stops the transfer and is raised again
    // by RaiseKept once libcurl has returned.
    bool ReportInTransfer(int value) noexcept
    {
        try {
            return Report(value);
        } catch (...) {
            FError = std::current_exception();
            return false;
        }
    }
    void RaiseKept() const
    {
        if (FError)
            std::rethrow_exception(FError);
    }
    static int Percent(qint64 done, qint64 total)
    {
        return total <= 0 ? 0 : int(std::trunc(double(done) / double(total) * 100.0 + 0.5));
    }

private:
    const TWinInetUtils::TCallback& FCallback;
    int FLast = -1;
    std::exception_ptr FError;
};

// libcurl's progress hook, called at least about once a second also while nothing
// moves: ends the transfer when the job on this thread was asked to stop.
int CancelHook(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    try {
        return TCancelScope::Cancelled() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

// What a transfer stopped for its job raises: the job ends, nothing is retried.
[[noreturn]] void RaiseCancelled(const QString& url)
{
    throw EAbort(QStringLiteral("request stopped.(%1)").arg(TWinInetUtils::LoggableUrl(url)));
}

// One easy handle with its header list; closed in every case.
class TEasy {
public:
    explicit TEasy(const QString& url) : FUrl(url.toUtf8())
    {
        EnsureCurl();
        FHandle = curl_easy_init();
        FError[0] = 0;
        if (!FHandle)
            return;
        Set(CURLOPT_URL, FUrl.constData());
        Set(CURLOPT_ERRORBUFFER, FError);
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        Set(CURLOPT_PATH_AS_IS, 1L);
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_CONNECTTIMEOUT_MS, long(ReceiveTimeoutMs()));
        // The receive time-out: fail when nothing moves for that long.
        Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        Set(CURLOPT_LOW_SPEED_TIME, long(std::max(1, (ReceiveTimeoutMs() + 999) / 1000)));
        // Redirects are followed by the operations themselves (FollowableRedirect).
        Set(CURLOPT_FOLLOWLOCATION, 0L);
        if (TCancelScope::Active()) {
            Set(CURLOPT_XFERINFOFUNCTION, &CancelHook);
            Set(CURLOPT_NOPROGRESS, 0L);
        }
    }
    ~TEasy()
    {
        if (FHandle)
            curl_easy_cleanup(FHandle);
        curl_slist_free_all(FHeaders);
    }
    TEasy(const TEasy&) = delete;
    TEasy& operator=(const TEasy&) = delete;

    CURL* Handle() const { return FHandle; }
    template <typename T>
    void Set(CURLoption option, T value)
    {
        curl_easy_setopt(FHandle, option, value);
    }

    // The caller's header lines; headers that libcurl would add by itself (a form
    // Content-Type, Accept, Expect) are suppressed unless the caller gives them.
    void SetHeaders(const QStringList& lines)
    {
        QStringList given;
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            given << HeaderName(line);
            FHeaders = curl_slist_append(FHeaders, line.toUtf8().constData());
        }
        for (const char* name : {"Content-Type", "Accept", "Expect"}) {
            if (!given.contains(QLatin1String(name), Qt::CaseInsensitive))
                FHeaders = curl_slist_append(FHeaders, (QByteArray(name) + ':').constData());
        }
        Set(CURLOPT_HTTPHEADER, FHeaders);
    }

    void ApplyProxyCredentials()
    {
        const TProxyAuthInfo info = LoadProxyAuthInfo();
        if (!info.FUseProxy)
            return;
        FProxyUser = info.FUserId.toUtf8();
        FProxyPassword = info.FPassWord.toUtf8();
        Set(CURLOPT_PROXYUSERNAME, FProxyUser.constData());
        Set(CURLOPT_PROXYPASSWORD, FProxyPassword.constData());
        Set(CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
    }

    // Raises EAbort when the job on this thread was asked to stop, before or during the
    // transfer.
    CURLcode Perform()
    {
        if (TCancelScope::Cancelled())
            RaiseCancelled(QString::fromUtf8(FUrl));
        const CURLcode rc = FHandle ? curl_easy_perform(FHandle) : CURLE_FAILED_INIT;
        if (rc == CURLE_ABORTED_BY_CALLBACK && TCancelScope::Cancelled())
            RaiseCancelled(QString::fromUtf8(FUrl));
        return rc;
    }

    long Status() const
    {
        long code = 0;
        curl_easy_getinfo(FHandle, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
    // A 407 from the server or from the proxy's answer to CONNECT.
    bool NeedsProxyAuth() const
    {
        long connectCode = 0;
        curl_easy_getinfo(FHandle, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        return connectCode == 407 || Status() == 407;
    }
    QString ErrorText(CURLcode rc) const
    {
        return QString::fromUtf8(FError[0] ? FError : curl_easy_strerror(rc));
    }

private:
    QByteArray FUrl;
    CURL* FHandle = nullptr;
    curl_slist* FHeaders = nullptr;
    QByteArray FProxyUser;
    QByteArray FProxyPassword;
    char FError[CURL_ERROR_SIZE];
};

// The operation's error when libcurl could not even create a handle.
template <typename ErrorClass>
void RequireHandle(const TEasy& easy)
{
    if (!easy.Handle())
        throw ErrorClass(QStringLiteral("InternetOpen failed.(curl_easy_init)"), 12004);
}

// A transport failure in stage as the operation's error, with its code.
template <typename ErrorClass>
[[noreturn]] void RaiseTransport(const TEasy& easy, CURLcode rc, const QString& stage)
{
    throw ErrorClass(QStringLiteral("%1 failed.(%2)").arg(stage, easy.ErrorText(rc)), TransportCode(rc));
}

// After a request was sent: a 407 raises EProxyAuthError, a transport failure the
// operation's error.
template <typename ErrorClass>
void CheckSent(const TEasy& easy, CURLcode rc)
{
    if (easy.NeedsProxyAuth())
        throw EProxyAuthError(QStringLiteral("need proxy auth."));
    if (rc != CURLE_OK)
        RaiseTransport<ErrorClass>(easy, rc, QStringLiteral("HttpSendRequest"));
}

// Whether both URLs name the same scheme, host and port.
bool SameOrigin(const QString& from, const QString& to)
{
    const QUrl a(from), b(to);
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    };
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && !a.host().isEmpty() && a.host() == b.host() && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// The target of a redirect answer that may be followed: a request without a body to
// the same scheme, host and port (the request's headers, an API key among them, go
// nowhere else). Empty when the reply is no redirect. A redirect elsewhere or of a
// POST raises the operation's error with the status as its code; a POST that became
// a GET would take another reply for its own.
template <typename ErrorClass>
QString FollowableRedirect(const TEasy& easy, const QString& from, bool withBody, int hops)
{
    const long status = easy.Status();
    if (status < 300 || status > 399)
        return QString();
    const char* location = nullptr;
    curl_easy_getinfo(easy.Handle(), CURLINFO_REDIRECT_URL, &location);
    if (!location || !*location)
        return QString();
    const QString to = QString::fromUtf8(location);
    const QString shown = TWinInetUtils::LoggableUrl(to);
    if (withBody)
        throw ErrorClass(QStringLiteral("redirect of a POST refused.(status %1 to %2)").arg(status).arg(shown), int(status));
    if (!SameOrigin(from, to))
        throw ErrorClass(QStringLiteral("redirect to another host refused.(status %1 to %2)").arg(status).arg(shown),
                         int(status));
    if (hops >= kMaxRedirects)
        throw ErrorClass(QStringLiteral("too many redirects.(status %1 to %2)").arg(status).arg(shown), int(status));
    return to;
}

// Runs attempt up to five times, 1..4 s apart. True when an attempt returned; false
// after five failures of ErrorClass (lastCode then holds the last code). Any other
// exception is logged and raised again at once.
template <typename ErrorClass>
bool RunAttempts(const QString& tag, const QString& attemptName, const QString& url,
                 const std::function<void(int attempt)>& attempt, int& lastCode)
{
    for (int n = 1; n <= kAttempts; ++n) {
        if (n >= 2) {
            WriteLog(tag, QStringLiteral("retry(%1) to %2").arg(n - 1).arg(TWinInetUtils::LoggableUrl(url)));
            // The pause ends early when the job on this thread is asked to stop.
            if (!TCancelScope::Sleep((n - 1) * 1000)) {
                WriteLog(tag, QStringLiteral("%1 stopped.").arg(attemptName));
                RaiseCancelled(url);
            }
        }
        try {
            attempt(n);
            return true;
        } catch (const ErrorClass& e) {
            lastCode = e.Code();
            WriteLog(tag, QStringLiteral("%1 failed. (code=%2: %3)").arg(attemptName).arg(e.Code()).arg(e.message()));
        } catch (const Exception& e) {
            WriteLog(tag, QStringLiteral("%1 failed. (%2 raised : %3)").arg(attemptName, e.className(), e.message()));
            throw;
        } catch (const std::exception& e) {
            WriteLog(tag, QStringLiteral("%1 failed. (%2 raised : %3)")
                              .arg(attemptName, QStringLiteral("std::exception"), QString::fromLocal8Bit(e.what())));
            throw;
        }
    }
    return false;
}

size_t AppendToByteArray(char* data, size_t size, size_t count, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(data, qsizetype(size * count));
    return size * count;
}

QStringList SplitHeaderText(const QString& text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return normalized.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString DoHttpPost(const QString& url, const QString& header, const QString& body)
{
    const QByteArray bodyBytes = body.toUtf8();
    QString target = url;
    for (int hops = 0;; ++hops) {
        TEasy easy(target);
        RequireHandle<TWinInetUtils::EPostError>(easy);
        if (bodyBytes.isEmpty()) {
            easy.Set(CURLOPT_HTTPGET, 1L);
        } else {
            easy.Set(CURLOPT_POST, 1L);
            easy.Set(CURLOPT_POSTFIELDS, bodyBytes.constData());
            easy.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyBytes.size()));
        }
        easy.SetHeaders(SplitHeaderText(header));
        easy.ApplyProxyCredentials();
        QByteArray reply;
        easy.Set(CURLOPT_WRITEFUNCTION, &AppendToByteArray);
        easy.Set(CURLOPT_WRITEDATA, &reply);

        // A reply cut off half-way is a failure, never a partial text.
        CheckSent<TWinInetUtils::EPostError>(easy, easy.Perform());
        const QString next = FollowableRedirect<TWinInetUtils::EPostError>(easy, target, !bodyBytes.isEmpty(), hops);
        if (!next.isEmpty()) {
            target = next;
            continue;
        }
        const long status = easy.Status();
        if (status != 200)
            throw TWinInetUtils::EPostError(QStringLiteral("http status"), int(status));
        return QString::fromUtf8(reply);
    }
}

struct TPutContext {
    QIODevice* Stream = nullptr;
    qint64 Start = 0;
    qint64 Size = 0;
    qint64 Total = 0;
    TProgress* Progress = nullptr;
    bool Stopped = false;
    bool ReadFailed = false;
};

size_t PutRead(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* c = static_cast<TPutContext*>(userdata);
    const qint64 want = std::min<qint64>({qint64(size * count), kPutPiece, c->Size - c->Total});
    if (want <= 0)
        return 0;
    const qint64 got = c->Stream->read(buffer, want);
    if (got <= 0) {
        c->ReadFailed = true;
        return CURL_READFUNC_ABORT;
    }
    c->Total += got;
    if (!c->Progress->ReportInTransfer(TProgress::Percent(c->Total, c->Size))) {
        c->Stopped = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(got);
}

// libcurl rewinds the body when it has to send it again (proxy authentication).
int PutSeek(void* userdata, curl_off_t offset, int origin)
{
    auto* c = static_cast<TPutContext*>(userdata);
    if (origin != SEEK_SET || !c->Stream->seek(c->Start + offset))
        return CURL_SEEKFUNC_CANTSEEK;
    c->Total = offset;
    return CURL_SEEKFUNC_OK;
}

bool DoHttpPut(const QString& url, QIODevice* stream, qint64 start, qint64 size,
               const TWinInetUtils::TCallback& callback, const QStringList& params)
{
    TProgress progress(callback);
    if (!progress.Report(0))
        return false;
    if (!stream->seek(start))
        throw TWinInetUtils::EPutError(QStringLiteral("stream seek failed.(position=%1)").arg(start), 0);
    TEasy easy(url);
    RequireHandle<TWinInetUtils::EPutError>(easy);
    // Header lines replace earlier ones of the same name.
    QStringList lines;
    for (const QString& line : params) {
        const QString name = HeaderName(line);
        if (!line.contains(QLatin1Char(':')) || name.isEmpty())
            continue;
        lines.removeIf([&](const QString& l) { return HeaderName(l).compare(name, Qt::CaseInsensitive) == 0; });
        lines << line;
    }
    easy.SetHeaders(lines);
    easy.ApplyProxyCredentials();

    TPutContext context;
    context.Stream = stream;
    context.Start = start;
    context.Size = size;
    context.Progress = &progress;
    progress.Reset();
    easy.Set(CURLOPT_UPLOAD, 1L);
    easy.Set(CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    easy.Set(CURLOPT_READFUNCTION, &PutRead);
    easy.Set(CURLOPT_READDATA, &context);
    easy.Set(CURLOPT_SEEKFUNCTION, &PutSeek);
    easy.Set(CURLOPT_SEEKDATA, &context);
    QByteArray reply;
    easy.Set(CURLOPT_WRITEFUNCTION, &AppendToByteArray);
    easy.Set(CURLOPT_WRITEDATA, &reply);

    const CURLcode rc = easy.Perform();
    progress.RaiseKept();
    if (context.Stopped)
        return false;
    if (context.ReadFailed)
        throw TWinInetUtils::EPutError(QStringLiteral("%1 failed.(%2)").arg(QStringLiteral("InternetWriteFile"),
                                                                         QStringLiteral("stream read error")),
                                       0);
    CheckSent<TWinInetUtils::EPutError>(easy, rc);
    const long status = easy.Status();
    if (!progress.Report(100))
        return false;
    if (status != 200)
        throw TWinInetUtils::EPutError(QStringLiteral("http status %1").arg(status), int(status));
    if (context.Total != size)
        throw TWinInetUtils::EPutError(
            QStringLiteral("TotalWriteCount count not equal.(source=%1; TotalWriteCount=%2)").arg(size).arg(context.Total), 0);
    return true;
}

struct TDownloadContext {
    CURL* Handle = nullptr;
    QIODevice* Stream = nullptr;
    TProgress* Progress = nullptr;
    qint64 Received = 0;
    qint64 Length = -1;
    long BadStatus = 0;
    bool NoLength = false;
    bool WriteFailed = false;
    bool Stopped = false;
};

size_t DownloadWrite(char* data, size_t size, size_t count, void* userdata)
{
    auto* c = static_cast<TDownloadContext*>(userdata);
    const qint64 n = qint64(size * count);
    // Only the body of a 200 reply with a length reaches the stream.
    long status = 0;
    curl_easy_getinfo(c->Handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        c->BadStatus = status;
        // A redirect's body is read to its end, or libcurl would not name the target.
        return status >= 300 && status <= 399 ? size * count : 0;
    }
    if (c->Length < 0) {
        curl_off_t length = -1;
        curl_easy_getinfo(c->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length <= 0) {
            c->NoLength = true;
            return 0;
        }
        c->Length = length;
    }
    if (c->Stream->write(data, n) != n) {
        c->WriteFailed = true;
        return 0;
    }
    c->Received += n;
    if (!c->Progress->ReportInTransfer(TProgress::Percent(c->Received, c->Length))) {
        c->Stopped = true;
        return 0;
    }
    return size_t(n);
}

// A reply without a usable Content-Length: a download counts only when its length is known.
[[noreturn]] void RaiseNoLength()
{
    throw TWinInetUtils::EDownloadError(
        QStringLiteral("%1 failed.(%2)").arg(QStringLiteral("HttpQueryInfo"), QStringLiteral("no Content-Length")), 12150);
}

// The outcome of one download request that was no redirect.
bool FinishDownload(const TEasy& easy, CURLcode rc, TDownloadContext& context)
{
    const long status = context.BadStatus ? context.BadStatus : easy.Status();
    if (rc == CURLE_OK || context.BadStatus) {
        if (status != 200)
            throw TWinInetUtils::EDownloadError(QStringLiteral("http status %1").arg(status), int(status));
    }
    if (context.WriteFailed)
        throw TWinInetUtils::EDownloadError(QStringLiteral("stream write failed."), 0);
    if (context.NoLength)
        RaiseNoLength();
    if (rc != CURLE_OK)
        RaiseTransport<TWinInetUtils::EDownloadError>(
            easy, rc, context.Received > 0 ? QStringLiteral("InternetReadFile") : QStringLiteral("InternetOpenUrl"));
    if (context.Length < 0) {
        curl_off_t length = -1;
        curl_easy_getinfo(easy.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length <= 0)
            RaiseNoLength();
        context.Length = length;
    }
    if (context.Received != context.Length)
        throw TWinInetUtils::EDownloadError(QStringLiteral("received count not equal.(length=%1; received=%2)")
                                                .arg(context.Length)
                                                .arg(context.Received),
                                            12030);
    return true;
}

bool DoUrlDownloadToStream(const QString& url, QIODevice* stream, const TWinInetUtils::TCallback& callback)
{
    TProgress progress(callback);
    if (!progress.Report(0))
        return false;
    progress.Reset();
    QString target = url;
    for (int hops = 0;; ++hops) {
        TEasy easy(target);
        RequireHandle<TWinInetUtils::EDownloadError>(easy);
        easy.Set(CURLOPT_HTTPGET, 1L);
        // Larger receive pieces: fewer calls into the stream for large files.
        easy.Set(CURLOPT_BUFFERSIZE, 128L * 1024);
        easy.SetHeaders({});
        easy.ApplyProxyCredentials();

        TDownloadContext context;
        context.Handle = easy.Handle();
        context.Stream = stream;
        context.Progress = &progress;
        easy.Set(CURLOPT_WRITEFUNCTION, &DownloadWrite);
        easy.Set(CURLOPT_WRITEDATA, &context);

        const CURLcode rc = easy.Perform();
        progress.RaiseKept();
        if (context.Stopped)
            return false;
        if (easy.NeedsProxyAuth())
            throw EProxyAuthError(QStringLiteral("need proxy auth."));
        const QString next = FollowableRedirect<TWinInetUtils::EDownloadError>(easy, target, false, hops);
        if (!next.isEmpty()) {
            target = next;
            continue;
        }
        return FinishDownload(easy, rc, context);
    }
}

// Puts the stream back to where the first attempt began, dropping what a failed
// attempt appended.
bool RestoreStream(QIODevice* stream, qint64 start)
{
    if (auto* file = qobject_cast<QFileDevice*>(stream)) {
        if (file->size() > start && !file->resize(start))
            return false;
        return file->seek(start);
    }
    if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
        if (buffer->buffer().size() > start)
            buffer->buffer().truncate(start);
        return buffer->seek(start);
    }
    if (stream->isSequential())
        return stream->pos() == start;
    return stream->seek(start);
}

bool UrlTooLong(const QString& url) { return url.size() > TWinInetUtils::MaxUrlLength; }

}  // namespace

void TWinInetUtils::SetReceiveTimeoutForTesting(int ms) { gReceiveTimeoutMs.store(ms); }

QString TWinInetUtils::LoggableUrl(const QString& AUrl) { return AUrl.section(QLatin1Char('?'), 0, 0); }

bool TWinInetUtils::CrackUrl(const QString& AUrl, TUrlInfo& info)
{
    info = TUrlInfo();
    const int question = AUrl.indexOf(QLatin1Char('?'));
    const QString base = question < 0 ? AUrl : AUrl.left(question);
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    info.Scheme = url.scheme();
    info.HostName = url.host();
    info.UrlPath = url.path(QUrl::FullyEncoded);
    info.Param = question < 0 ? QString() : AUrl.mid(question);
    info.Port = url.port(info.Scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    return true;
}

QString TWinInetUtils::HttpPost(const QString& AUrl, const QString& AHeader, const QString& APostStr)
{
    if (UrlTooLong(AUrl))
        return QString();
    QString result;
    int lastCode = 0;
    const bool done = RunAttempts<EPostError>(
        kPostTag, QStringLiteral("DoHttpPost"), AUrl,
        [&](int) {
            result = DoHttpPost(AUrl, AHeader, APostStr);
        },
        lastCode);
    if (!done)
        return QStringLiteral("{\"errorCode\":%1}").arg(lastCode);
    return result;
}

bool TWinInetUtils::HttpPut(const QString& AUrl, QIODevice* ST, const TCallback& ACallback, const QStringList& AParams)
{
    if (UrlTooLong(AUrl) || !ST)
        return false;
    const qint64 start = ST->pos();
    const qint64 size = std::max<qint64>(0, ST->size() - start);
    bool result = false;
    int lastCode = 0;
    const bool done = RunAttempts<EPutError>(
        kPutTag, QStringLiteral("DoHttpPut"), AUrl,
        [&](int) { result = DoHttpPut(AUrl, ST, start, size, ACallback, AParams); }, lastCode);
    return done && result;
}

bool TWinInetUtils::UrlDownloadToStream(const QString& AUrl, QIODevice* ST, const TCallback& ACallback)
{
    if (UrlTooLong(AUrl) || !ST)
        return false;
    const qint64 start = ST->pos();
    bool result = false;
    // What a failed, stopped or raising download appended goes again.
    auto restore = qScopeGuard([&] { RestoreStream(ST, start); });
    int lastCode = 0;
    const bool done = RunAttempts<EDownloadError>(
        kDownloadTag, QStringLiteral("DoUrlDownloadToStream"), AUrl,
        [&](int attempt) {
            if (attempt > 1 && !RestoreStream(ST, start))
                throw EDownloadError(QStringLiteral("stream cannot be restored.(position=%1)").arg(start), 0);
            result = DoUrlDownloadToStream(AUrl, ST, ACallback);
        },
        lastCode);
    if (done && result)
        restore.dismiss();
    return done && result;
}

bool TWinInetUtils::UrlDownloadToFile(const QString& AUrl, const QString& SavePath, const TCallback& ACallback)
{
    TAtomicFile file(SavePath);
    // Unbuffered: the pieces are large already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(SavePath, file.errorString()));
    if (!UrlDownloadToStream(AUrl, &file, ACallback)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        WriteLog(kDownloadTag, QStringLiteral("cannot save %1 (%2)").arg(SavePath, file.errorString()));
        return false;
    }
    return true;
}
