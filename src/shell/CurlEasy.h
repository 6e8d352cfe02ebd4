#pragma once
// The HTTP client's layer over libcurl's easy interface: one handle per request with
// the settings every request shares (HTTP/1.1, the receive time-out, no automatic
// redirects, the job's stop request), and the reading of its outcome as the
// operation's error: WinInet codes for transport failures, EProxyAuthError for a 407,
// the check of a redirect before it is followed.

#include "shell/InetErrorCodes.h"
#include "shell/WinInetUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <curl/curl.h>

// The WinInet code of a transport failure.
int TransportCode(CURLcode rc);

// The name of a header line "name:value", blanks trimmed.
QString HeaderName(const QString& line);

// The receive time-out in effect (TWinInetUtils::SetReceiveTimeoutForTesting may
// shorten it).
int ReceiveTimeoutMs();
void SetReceiveTimeoutMs(int ms);

// Whether the URL is longer than the client accepts.
bool UrlTooLong(const QString& url);

// Whether both URLs name the same scheme, host and port.
bool SameOrigin(const QString& from, const QString& to);

// What a transfer stopped for its job raises: the job ends, nothing is retried.
[[noreturn]] void RaiseCancelled(const QString& url);

// One easy handle with its header list; closed in every case.
class TCurlEasy {
public:
    explicit TCurlEasy(const QString& url);
    ~TCurlEasy();
    TCurlEasy(const TCurlEasy&) = delete;
    TCurlEasy& operator=(const TCurlEasy&) = delete;

    CURL* Handle() const { return FHandle; }
    template <typename T>
    void Set(CURLoption option, T value)
    {
        curl_easy_setopt(FHandle, option, value);
    }

    // The caller's header lines; headers that libcurl would add by itself (a form
    // Content-Type, Accept, Expect) are suppressed unless the caller gives them.
    void SetHeaders(const QStringList& lines);
    // The stored proxy credentials, when their use is set.
    void ApplyProxyCredentials();
    // The reply body is appended to reply.
    void CollectReply(QByteArray& reply);

    // Raises EAbort when the job on this thread was asked to stop, before or during the
    // transfer.
    CURLcode Perform();

    long Status() const;
    // A 407 from the server or from the proxy's answer to CONNECT.
    bool NeedsProxyAuth() const;
    QString ErrorText(CURLcode rc) const;
    // The Content-Length of the reply; -1 when it announced none, or none above zero.
    qint64 AnnouncedLength() const;
    // The target of a redirect answer; empty for any other reply.
    QString RedirectUrl() const;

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
void RequireHandle(const TCurlEasy& easy)
{
    if (!easy.Handle())
        throw ErrorClass(QStringLiteral("InternetOpen failed.(curl_easy_init)"), InetInternalError);
}

// A transport failure in stage as the operation's error, with its code.
template <typename ErrorClass>
[[noreturn]] void RaiseTransport(const TCurlEasy& easy, CURLcode rc, const QString& stage)
{
    throw ErrorClass(QStringLiteral("%1 failed.(%2)").arg(stage, easy.ErrorText(rc)), TransportCode(rc));
}

// After a request was sent: a 407 raises EProxyAuthError, a transport failure the
// operation's error.
template <typename ErrorClass>
void CheckSent(const TCurlEasy& easy, CURLcode rc)
{
    if (easy.NeedsProxyAuth())
        throw EProxyAuthError(QStringLiteral("need proxy auth."));
    if (rc != CURLE_OK)
        RaiseTransport<ErrorClass>(easy, rc, QStringLiteral("HttpSendRequest"));
}

// The target of a redirect answer that may be followed: a request without a body to
// the same scheme, host and port (the request's headers, an API key among them, go
// nowhere else), at most ten times. Empty when the reply is no redirect. A redirect
// elsewhere or of a POST raises the operation's error with the status as its code; a
// POST that became a GET would take another reply for its own.
template <typename ErrorClass>
QString FollowableRedirect(const TCurlEasy& easy, const QString& from, bool withBody, int hops)
{
    constexpr int kMaxRedirects = 10;
    const QString to = easy.RedirectUrl();
    if (to.isEmpty())
        return QString();
    const long status = easy.Status();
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
