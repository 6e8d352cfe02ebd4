// TWinInetUtils::HttpPut: a stream read in 8 KiB pieces and sent with its Content-Length.

#include "shell/CurlEasy.h"
#include "shell/HttpRetry.h"
#include "shell/TransferProgress.h"

#include <QIODevice>
#include <algorithm>

namespace {

constexpr qint64 kPutPiece = 8192;

// State shared by the two libcurl callbacks during one Perform. Total counts the bytes handed over
// from Start on; the stream and the progress relay are borrowed, not owned.
struct TPutContext {
    QIODevice* Stream = nullptr;
    qint64 Start = 0;
    qint64 Size = 0;
    qint64 Total = 0;
    TTransferProgress* Progress = nullptr;
    bool Stopped = false;
    bool ReadFailed = false;
};

// Fills libcurl's upload buffer from 8 KiB reads of the stream, reporting progress after
// each piece: the pieces and their progress are those of a write per piece, while the
// bytes leave in libcurl's larger sends.
size_t PutRead(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* c = static_cast<TPutContext*>(userdata);
    // Capped at what is left of the body: once all is handed over, room is 0 and the returned 0
    // tells libcurl that the body has ended. With 20000 bytes and a large enough buffer, full
    // reads take 8192, 8192 and 3616 bytes and report 41, 82 and 100 per cent.
    const qint64 room = std::min<qint64>(qint64(size * count), c->Size - c->Total);
    qint64 filled = 0;
    while (filled < room) {
        const qint64 want = std::min<qint64>(kPutPiece, room - filled);
        const qint64 got = c->Stream->read(buffer + filled, want);
        // The stream gave nothing although bytes are still due. Returning 0 here would look like a
        // normal end of the body, so the transfer is aborted.
        if (got <= 0) {
            c->ReadFailed = true;
            return CURL_READFUNC_ABORT;
        }
        filled += got;
        c->Total += got;
        if (!c->Progress->ReportInTransfer(TTransferProgress::Percent(c->Total, c->Size))) {
            c->Stopped = true;
            return CURL_READFUNC_ABORT;
        }
        // A short read hands over what has arrived; libcurl calls again for the rest.
        if (got < want)
            break;
    }
    return size_t(filled);
}

// libcurl rewinds the body when it has to send it again (proxy authentication).
int PutSeek(void* userdata, curl_off_t offset, int origin)
{
    auto* c = static_cast<TPutContext*>(userdata);
    // The offset counts from the start of the body, not of the stream: with Start 100, a rewind to
    // 0 seeks to 100.
    if (origin != SEEK_SET || !c->Stream->seek(c->Start + offset))
        return CURL_SEEKFUNC_CANTSEEK;
    // PutRead works out the remaining bytes from Total, so it must follow the stream back.
    c->Total = offset;
    return CURL_SEEKFUNC_OK;
}

// Header lines "name:value"; a later line replaces an earlier one of the same name.
QStringList PutHeaderLines(const QStringList& params)
{
    QStringList lines;
    for (const QString& line : params) {
        const QString name = HeaderName(line);
        if (!line.contains(QLatin1Char(':')) || name.isEmpty())
            continue;
        // The replacement goes to the end of the list: "A:1", "B:2", "a:3" leaves "B:2", "a:3".
        lines.removeIf([&](const QString& l) { return HeaderName(l).compare(name, Qt::CaseInsensitive) == 0; });
        lines << line;
    }
    return lines;
}

bool DoHttpPut(const QString& url, QIODevice* stream, qint64 start, qint64 size,
               const TWinInetUtils::TCallback& callback, const QStringList& params)
{
    TTransferProgress progress(callback);
    // Lets the callback refuse before anything is sent.
    if (!progress.Report(0))
        return false;
    // An earlier attempt may have moved the stream, so each one starts by seeking back.
    if (!stream->seek(start))
        throw TWinInetUtils::EPutError(QStringLiteral("stream seek failed.(position=%1)").arg(start), 0);
    TCurlEasy easy(url);
    RequireHandle<TWinInetUtils::EPutError>(easy);
    easy.SetHeaders(PutHeaderLines(params));
    easy.ApplyProxyCredentials();

    TPutContext context;
    context.Stream = stream;
    context.Start = start;
    context.Size = size;
    context.Progress = &progress;
    // Forgets the 0 reported above, so a first piece that still rounds to 0 per cent is reported
    // as well.
    progress.Reset();
    easy.Set(CURLOPT_UPLOAD, 1L);
    easy.Set(CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    easy.Set(CURLOPT_READFUNCTION, &PutRead);
    easy.Set(CURLOPT_READDATA, &context);
    easy.Set(CURLOPT_SEEKFUNCTION, &PutSeek);
    easy.Set(CURLOPT_SEEKDATA, &context);
    QByteArray reply;
    easy.CollectReply(reply);

    const CURLcode rc = easy.Perform();
    // Comes before the Stopped check: an exception from the callback sets Stopped too, and
    // returning false first would lose it.
    progress.RaiseKept();
    if (context.Stopped)
        return false;
    // Checked before CheckSent because the abort also makes Perform fail, which would hide the
    // real cause.
    if (context.ReadFailed)
        throw TWinInetUtils::EPutError(QStringLiteral("%1 failed.(%2)").arg(QStringLiteral("InternetWriteFile"),
                                                                         QStringLiteral("stream read error")),
                                       0);
    CheckSent<TWinInetUtils::EPutError>(easy, rc);
    const long status = easy.Status();
    // Reaches the callback only if 100 was not the last value reported, as with an empty body, for
    // which no piece is read.
    if (!progress.Report(100))
        return false;
    if (status != 200)
        throw TWinInetUtils::EPutError(QStringLiteral("http status %1").arg(status), int(status));
    // Catches a 200 reply that came before the whole body was read.
    if (context.Total != size)
        throw TWinInetUtils::EPutError(
            QStringLiteral("TotalWriteCount count not equal.(source=%1; TotalWriteCount=%2)").arg(size).arg(context.Total), 0);
    return true;
}

}  // namespace

bool TWinInetUtils::HttpPut(const QString& AUrl, QIODevice* ST, const TCallback& ACallback, const QStringList& AParams)
{
    if (UrlTooLong(AUrl) || !ST)
        return false;
    const qint64 start = ST->pos();
    // Measured once for all attempts, from the caller's position to the end; a position past the
    // end gives 0.
    const qint64 size = std::max<qint64>(0, ST->size() - start);
    bool result = false;
    int lastCode = 0;
    const bool done = RunAttempts<EPutError>(
        QStringLiteral("TWinInetUtils.HttpPut"), QStringLiteral("DoHttpPut"), AUrl,
        [&](int) { result = DoHttpPut(AUrl, ST, start, size, ACallback, AParams); }, lastCode);
    // A stop by the callback returns false without an exception, so done alone does not mean the
    // stream was sent.
    return done && result;
}
