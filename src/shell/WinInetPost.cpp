// TWinInetUtils::HttpPost: a POST of a text (a GET when it is empty), its reply as text.

#include "shell/CurlEasy.h"
#include "shell/HttpRetry.h"

namespace {

// Accepts CR LF and bare LF as line ends; empty lines are dropped, so "A:1\r\n\r\nB:2" gives two
// headers.
QStringList SplitHeaderText(const QString& text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return normalized.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString DoHttpPost(const QString& url, const QString& header, const QString& body)
{
    // Kept outside the loop because libcurl does not copy CURLOPT_POSTFIELDS: the bytes must stay
    // alive and unchanged until Perform has returned.
    const QByteArray bodyBytes = body.toUtf8();
    QString target = url;
    // Each redirect hop gets a new handle and an empty reply buffer, so the body of a redirect
    // reply never mixes with the final text.
    for (int hops = 0;; ++hops) {
        TCurlEasy easy(target);
        RequireHandle<TWinInetUtils::EPostError>(easy);
        if (bodyBytes.isEmpty()) {
            easy.Set(CURLOPT_HTTPGET, 1L);
        } else {
            easy.Set(CURLOPT_POST, 1L);
            easy.Set(CURLOPT_POSTFIELDS, bodyBytes.constData());
            // With an explicit size, a zero byte inside the text does not end the body early.
            easy.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyBytes.size()));
        }
        easy.SetHeaders(SplitHeaderText(header));
        easy.ApplyProxyCredentials();
        QByteArray reply;
        easy.CollectReply(reply);

        // A reply cut off half-way is a failure, never a partial text.
        CheckSent<TWinInetUtils::EPostError>(easy, easy.Perform());
        // Must come before the status check, which would raise a redirect's 3xx status as an
        // error.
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

}  // namespace

QString TWinInetUtils::HttpPost(const QString& AUrl, const QString& AHeader, const QString& APostStr)
{
    if (UrlTooLong(AUrl))
        return QString();
    QString result;
    int lastCode = 0;
    const bool done = RunAttempts<EPostError>(
        QStringLiteral("TWinInetUtils.HttpPost"), QStringLiteral("DoHttpPost"), AUrl,
        [&](int) {
            result = DoHttpPost(AUrl, AHeader, APostStr);
        },
        lastCode);
    // Failed attempts reach the caller as a small JSON text carrying the last code, whereas an
    // overlong URL gives an empty string.
    if (!done)
        return QStringLiteral("{\"errorCode\":%1}").arg(lastCode);
    return result;
}
