/*
 * Runs one HTTP request on one libcurl easy handle and translates its outcome. The constructor
 * applies the shared options, the caller then adds headers, proxy credentials and a reply buffer,
 * and Perform does the transfer; status, redirect target and length are meaningful only after it.
 * A stop request reaches a running transfer through CancelHook and leaves Perform as EAbort. The
 * receive time-out is process-wide and is read when a handle is set up, so a change affects later
 * requests only.
 */
#include "shell/CurlEasy.h"

#include "platform/CancelScope.h"
#include "shell/ProxySettings.h"

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// Zero or less selects the default, TWinInetUtils::ReceiveTimeoutMs.
std::atomic<int> gReceiveTimeoutMs{0};

void EnsureCurl()
{
    static std::once_flag once;
    // libcurl's global set-up has to be complete before a handle is created; call_once makes other
    // threads wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's progress hook, called at least about once a second also while nothing
// moves: ends the transfer when the job on this thread was asked to stop.
int CancelHook(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    // A nonzero result makes curl_easy_perform return CURLE_ABORTED_BY_CALLBACK. An exception must
    // not unwind through libcurl's C code, so it ends the transfer too.
    try {
        return TCancelScope::Cancelled() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

size_t AppendToByteArray(char* data, size_t size, size_t count, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(data, qsizetype(size * count));
    // Any count other than the one received would make libcurl fail the transfer with a write
    // error.
    return size * count;
}

}  // namespace

int TransportCode(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return InetNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return InetCannotConnect;
    // Covers both the connect time-out and the low-speed limit set in the constructor.
    case CURLE_OPERATION_TIMEDOUT:
        return InetTimeout;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return InetConnectionAborted;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return InetConnectionReset;
    case CURLE_PEER_FAILED_VERIFICATION:
        return InetInvalidCertificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
        return InetSecureFailure;
    default:
        return InetInternalError;
    }
}

// A line without a colon is returned whole as the name.
QString HeaderName(const QString& line) { return line.section(QLatin1Char(':'), 0, 0).trimmed(); }

int ReceiveTimeoutMs()
{
    const int ms = gReceiveTimeoutMs.load();
    return ms > 0 ? ms : TWinInetUtils::ReceiveTimeoutMs;
}

void SetReceiveTimeoutMs(int ms) { gReceiveTimeoutMs.store(ms); }

bool UrlTooLong(const QString& url) { return url.size() > TWinInetUtils::MaxUrlLength; }

bool SameOrigin(const QString& from, const QString& to)
{
    const QUrl a(from), b(to);
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    };
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && !a.host().isEmpty() && a.host() == b.host() && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

void RaiseCancelled(const QString& url)
{
    throw EAbort(QStringLiteral("request stopped.(%1)").arg(TWinInetUtils::LoggableUrl(url)));
}

TCurlEasy::TCurlEasy(const QString& url) : FUrl(url.toUtf8())
{
    EnsureCurl();
    FHandle = curl_easy_init();
    FError[0] = 0;
    // Perform then returns CURLE_FAILED_INIT, and RequireHandle lets an operation report the
    // failure beforehand.
    if (!FHandle)
        return;
    Set(CURLOPT_URL, FUrl.constData());
    // libcurl keeps the pointer and writes into the member during the transfer, one reason why
    // this class cannot be copied.
    Set(CURLOPT_ERRORBUFFER, FError);
    // Keeps libcurl from using signals for time-outs, which do not go together with several
    // threads.
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Sends "/../" and "/./" in the path as given instead of resolving them.
    Set(CURLOPT_PATH_AS_IS, 1L);
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_CONNECTTIMEOUT_MS, long(ReceiveTimeoutMs()));
    // The receive time-out: fail when nothing moves for that long.
    Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The option takes whole seconds, so the time is rounded up: 1500 ms gives 2 and 300 ms gives
    // 1. A 0 would switch the check off.
    Set(CURLOPT_LOW_SPEED_TIME, long(std::max(1, (ReceiveTimeoutMs() + 999) / 1000)));
    // Redirects are followed by the operations themselves (FollowableRedirect).
    Set(CURLOPT_FOLLOWLOCATION, 0L);
    if (TCancelScope::Active()) {
        Set(CURLOPT_XFERINFOFUNCTION, &CancelHook);
        // Progress reporting is off by default, and the hook is not called until this enables it.
        Set(CURLOPT_NOPROGRESS, 0L);
    }
}

TCurlEasy::~TCurlEasy()
{
    // The handle goes first because it still refers to the header list, which libcurl does not
    // copy.
    if (FHandle)
        curl_easy_cleanup(FHandle);
    curl_slist_free_all(FHeaders);
}

void TCurlEasy::SetHeaders(const QStringList& lines)
{
    QStringList given;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        given << HeaderName(line);
        FHeaders = curl_slist_append(FHeaders, line.toUtf8().constData());
    }
    for (const char* name : {"Content-Type", "Accept", "Expect"}) {
        // A name with nothing after the colon tells libcurl to leave out its own header. A
        // caller's "content-type: text/plain" matches regardless of case and keeps Content-Type
        // from being suppressed.
        if (!given.contains(QLatin1String(name), Qt::CaseInsensitive))
            FHeaders = curl_slist_append(FHeaders, (QByteArray(name) + ':').constData());
    }
    Set(CURLOPT_HTTPHEADER, FHeaders);
}

void TCurlEasy::ApplyProxyCredentials()
{
    const TProxyAuthInfo info = LoadProxyAuthInfo();
    if (!info.FUseProxy)
        return;
    FProxyUser = info.FUserId.toUtf8();
    FProxyPassword = info.FPassWord.toUtf8();
    Set(CURLOPT_PROXYUSERNAME, FProxyUser.constData());
    Set(CURLOPT_PROXYPASSWORD, FProxyPassword.constData());
    // libcurl chooses among the methods the proxy offers, which can cost an extra round trip.
    Set(CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
}

void TCurlEasy::CollectReply(QByteArray& reply)
{
    Set(CURLOPT_WRITEFUNCTION, &AppendToByteArray);
    // Only the address is stored, so reply must outlive Perform.
    Set(CURLOPT_WRITEDATA, &reply);
}

CURLcode TCurlEasy::Perform()
{
    // A job stopped earlier ends here without opening a connection.
    if (TCancelScope::Cancelled())
        RaiseCancelled(QString::fromUtf8(FUrl));
    const CURLcode rc = FHandle ? curl_easy_perform(FHandle) : CURLE_FAILED_INIT;
    // An abort without a stop request, as when the hook caught an exception, is returned as an
    // ordinary transport failure.
    if (rc == CURLE_ABORTED_BY_CALLBACK && TCancelScope::Cancelled())
        RaiseCancelled(QString::fromUtf8(FUrl));
    return rc;
}

long TCurlEasy::Status() const
{
    long code = 0;
    curl_easy_getinfo(FHandle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

bool TCurlEasy::NeedsProxyAuth() const
{
    long connectCode = 0;
    curl_easy_getinfo(FHandle, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    // For https through a proxy the 407 answers CONNECT and the transfer itself fails, which is
    // why CheckSent asks here before it looks at the result code.
    return connectCode == 407 || Status() == 407;
}

QString TCurlEasy::ErrorText(CURLcode rc) const
{
    // The buffer stays empty when libcurl has no details; the general text for the code is used
    // then.
    return QString::fromUtf8(FError[0] ? FError : curl_easy_strerror(rc));
}

qint64 TCurlEasy::AnnouncedLength() const
{
    curl_off_t length = -1;
    curl_easy_getinfo(FHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 ? qint64(length) : -1;
}

QString TCurlEasy::RedirectUrl() const
{
    const long status = Status();
    if (status < 300 || status > 399)
        return QString();
    const char* location = nullptr;
    // libcurl gives the absolute address, with a relative Location already resolved. The text
    // belongs to the handle, hence the copy.
    curl_easy_getinfo(FHandle, CURLINFO_REDIRECT_URL, &location);
    return location && *location ? QString::fromUtf8(location) : QString();
}
