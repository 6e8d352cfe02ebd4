// TWinInetUtils::UrlDownloadToStream and UrlDownloadToFile: a download counts only
// with status 200 and exactly the announced Content-Length.

#include "platform/AtomicFile.h"
#include "shell/CurlEasy.h"
#include "shell/HttpRetry.h"
#include "shell/TransferProgress.h"

#include <QBuffer>
#include <QFileDevice>
#include <QScopeGuard>
#include <optional>

namespace {

const QString kDownloadTag = QStringLiteral("TWinInetUtils.UrlDownloadToStream");

struct TDownloadContext {
    const TCurlEasy* Easy = nullptr;
    QIODevice* Stream = nullptr;
    TTransferProgress* Progress = nullptr;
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
    const long status = c->Easy->Status();
    if (status != 200) {
        c->BadStatus = status;
        // A redirect's body is read to its end, or libcurl would not name the target.
        return status >= 300 && status <= 399 ? size * count : 0;
    }
    if (c->Length < 0) {
        c->Length = c->Easy->AnnouncedLength();
        if (c->Length < 0) {
            c->NoLength = true;
            return 0;
        }
    }
    if (c->Stream->write(data, n) != n) {
        c->WriteFailed = true;
        return 0;
    }
    c->Received += n;
    if (!c->Progress->ReportInTransfer(TTransferProgress::Percent(c->Received, c->Length))) {
        c->Stopped = true;
        return 0;
    }
    return size_t(n);
}

// The status of a reply that arrived: the one the body writer stopped at, else the
// final one of a transfer that ended normally. None when the transfer broke off first.
std::optional<long> ReplyStatus(const TCurlEasy& easy, CURLcode rc, const TDownloadContext& context)
{
    if (context.BadStatus)
        return context.BadStatus;
    if (rc == CURLE_OK)
        return easy.Status();
    return std::nullopt;
}

// The outcome of one download request that was no redirect.
bool FinishDownload(const TCurlEasy& easy, CURLcode rc, TDownloadContext& context)
{
    if (const std::optional<long> status = ReplyStatus(easy, rc, context); status && *status != 200)
        throw TWinInetUtils::EDownloadError(QStringLiteral("http status %1").arg(*status), int(*status));
    if (context.WriteFailed)
        throw TWinInetUtils::EDownloadError(QStringLiteral("stream write failed."), 0);
    // A complete reply without a body: its length comes from the headers alone.
    if (rc == CURLE_OK && context.Length < 0) {
        context.Length = easy.AnnouncedLength();
        context.NoLength = context.Length < 0;
    }
    // A download counts only when its length is known.
    if (context.NoLength)
        throw TWinInetUtils::EDownloadError(
            QStringLiteral("%1 failed.(%2)").arg(QStringLiteral("HttpQueryInfo"), QStringLiteral("no Content-Length")),
            InetHeaderNotFound);
    if (rc != CURLE_OK)
        RaiseTransport<TWinInetUtils::EDownloadError>(
            easy, rc, context.Received > 0 ? QStringLiteral("InternetReadFile") : QStringLiteral("InternetOpenUrl"));
    if (context.Received != context.Length)
        throw TWinInetUtils::EDownloadError(QStringLiteral("received count not equal.(length=%1; received=%2)")
                                                .arg(context.Length)
                                                .arg(context.Received),
                                            InetConnectionAborted);
    return true;
}

bool DoUrlDownloadToStream(const QString& url, QIODevice* stream, const TWinInetUtils::TCallback& callback)
{
    TTransferProgress progress(callback);
    if (!progress.Report(0))
        return false;
    progress.Reset();
    QString target = url;
    for (int hops = 0;; ++hops) {
        TCurlEasy easy(target);
        RequireHandle<TWinInetUtils::EDownloadError>(easy);
        easy.Set(CURLOPT_HTTPGET, 1L);
        // Larger receive pieces: fewer calls into the stream for large files.
        easy.Set(CURLOPT_BUFFERSIZE, 128L * 1024);
        easy.SetHeaders({});
        easy.ApplyProxyCredentials();

        TDownloadContext context;
        context.Easy = &easy;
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

}  // namespace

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

bool TWinInetUtils::UrlDownloadToFile(const QString& AUrl, const QString& SavePath, const TCallback& ACallback,
                                      TFileSync sync)
{
    TAtomicFile file(SavePath, sync);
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
