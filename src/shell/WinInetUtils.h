#pragma once
// The program's HTTP client: every request the program makes itself goes through
// TWinInetUtils. It runs on the caller's thread (as a rule a worker) over libcurl's
// blocking interface, one fresh connection per attempt.
//
// Each operation runs its attempt inside one retry loop: up to five attempts, 1, 2, 3
// and 4 seconds apart (through the program's clock). Only the operation's own
// transport errors are retried; a 407 from the server or from the proxy's CONNECT
// raises EProxyAuthError at once. After the fifth failure a POST returns
// {"errorCode":<code>} and a PUT or a download returns false. Transport failures carry
// codes above 12000 (the codes later callers read as "network failure"):
// name not resolved 12007, cannot connect 12029, time-out 12002, connection aborted
// 12030, reset 12031, TLS 12175 / certificate 12045, anything else 12004.
//
// Every attempt starts afresh: a PUT rewinds its stream to where the first attempt
// began, a download truncates its target back to that position. A download counts
// only with status 200 and exactly the announced Content-Length. The receive time-out
// (25 s) is a low-speed limit: a transfer that moves no byte for that long fails.
// Requests are HTTP/1.1 with only the header lines the caller gives (no default
// Content-Type, Accept or Expect). The proxy comes from the environment (http_proxy,
// https_proxy, no_proxy); stored proxy credentials (ProxySettings.h) are applied to
// every request. Query strings of URLs are never logged: signed upload and download
// URLs are credentials.
//
// A redirect is followed only by a request without a body (GET, download) and only to
// the same scheme, host and port, at most ten times: the caller's headers (an API key
// among them) go to no other host. A redirect elsewhere, of a POST, or of a PUT is a
// failure of the attempt like an error status.
//
// A transfer and every pause between attempts end within about a second when the job
// on the calling thread is asked to stop (TCancelScope, installed by the worker base):
// the operation then raises EAbort without a further attempt, and a download leaves
// its stream as it was.

#include "platform/AtomicFile.h"
#include "platform/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

TC_DECLARE_EXCEPTION(EProxyAuthError, Exception);

class TWinInetUtils {
public:
    TWinInetUtils() = delete;

    // Progress 0..100; setting canContinue to false stops the transfer.
    using TCallback = std::function<void(int AProgress, bool& CanContinue)>;

    struct TUrlInfo {
        QString HostName;
        QString UrlPath;  // the path without the query
        QString Param;    // from the first "?" to the end, "?" included
        QString Scheme;
        int Port = 0;     // the explicit port, else the scheme's
    };

    class EInnerError : public Exception {
    public:
        EInnerError(const QString& message, int code) : Exception(message), FCode(code) {}
        QString className() const override { return QStringLiteral("EInnerError"); }
        int Code() const { return FCode; }

    private:
        int FCode;
    };
    TC_DECLARE_EXCEPTION(EPostError, EInnerError);
    TC_DECLARE_EXCEPTION(EPutError, EInnerError);
    TC_DECLARE_EXCEPTION(EDownloadError, EInnerError);

    // Longest URL the client accepts; a longer one makes no request at all.
    static constexpr int MaxUrlLength = 2084;
    // Receive time-out of every transfer.
    static constexpr int ReceiveTimeoutMs = 25000;

    // POST of APostStr as UTF-8 (a GET when it is empty) with the header lines AHeader
    // (CR LF separated); the reply body as UTF-8 text. An empty text for a URL that is
    // too long. Raises EProxyAuthError and anything that is no transport error.
    static QString HttpPost(const QString& AUrl, const QString& AHeader, const QString& APostStr);
    // PUT of the stream from its current position to its end, Content-Length set,
    // streamed in 8 KiB pieces; AParams are header lines "name:value". True when the
    // server answered 200 and every byte went out; false when the callback stopped it
    // or all five attempts failed.
    static bool HttpPut(const QString& AUrl, QIODevice* ST, const TCallback& ACallback, const QStringList& AParams);
    // Appends the body of AUrl to ST. True when the status was 200 and exactly
    // Content-Length bytes arrived; false when stopped or after five failed attempts
    // (ST then holds what it held before).
    static bool UrlDownloadToStream(const QString& AUrl, QIODevice* ST, const TCallback& ACallback);
    // Downloads AUrl into SavePath through a temporary file renamed into place only
    // when the download is complete; a failed download leaves SavePath as it was. A
    // file the program keeps is synced to the disk (Durable); a work file removed
    // after use (TFileSync::None) is not.
    static bool UrlDownloadToFile(const QString& AUrl, const QString& SavePath, const TCallback& ACallback,
                                  TFileSync sync = TFileSync::Durable);

    // The parts of a URL; false when it cannot be parsed.
    static bool CrackUrl(const QString& AUrl, TUrlInfo& info);
    // The URL as it may be written to the log: without its query.
    static QString LoggableUrl(const QString& AUrl);

    // Shortens the receive time-out of every transfer (0 restores the default). For
    // tests of stalled transfers only.
    static void SetReceiveTimeoutForTesting(int ms);
};

// The URL texts and the client id, for the callers that reach them through this header.
#include "shell/MacAddress.h"
#include "shell/UrlDecode.h"
