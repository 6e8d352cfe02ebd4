#include "shell/ZipEntryPool.h"

#include "shell/ZipCrypto.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <exception>
#include <functional>
#include <zlib.h>

namespace {

constexpr qint64 ChunkSize = 256 * 1024;

// The Unix permission bits of a file, as zip tools keep them.
std::uint32_t UnixMode(QFileDevice::Permissions permissions)
{
    static const std::pair<QFileDevice::Permission, std::uint32_t> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 0040}, {QFileDevice::WriteGroup, 0020}, {QFileDevice::ExeGroup, 0010},
        {QFileDevice::ReadOther, 0004}, {QFileDevice::WriteOther, 0002}, {QFileDevice::ExeOther, 0001},
    };
    std::uint32_t mode = 0;
    for (const auto& [permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}

// Raw DEFLATE (no zlib header), at the level zip tools use by default.
class TDeflater {
public:
    using TSink = std::function<bool(char* data, qint64 size)>;

    TDeflater() : FOut(ChunkSize, Qt::Uninitialized)
    {
        FReady = deflateInit2(&FStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TDeflater()
    {
        if (FReady)
            deflateEnd(&FStream);
    }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // Compresses the next input (the last with finish) and hands every piece of output
    // to sink. False when zlib fails or sink refuses.
    bool Feed(const char* data, qint64 size, bool finish, const TSink& sink)
    {
        if (!FReady)
            return false;
        FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        FStream.avail_in = uInt(size);
        for (;;) {
            FStream.next_out = reinterpret_cast<Bytef*>(FOut.data());
            FStream.avail_out = uInt(FOut.size());
            const int result = deflate(&FStream, finish ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                return false;
            const qint64 produced = FOut.size() - qint64(FStream.avail_out);
            if (produced > 0 && !sink(FOut.data(), produced))
                return false;
            if (finish ? result == Z_STREAM_END : FStream.avail_out != 0)
                return true;
        }
    }

private:
    z_stream FStream{};
    QByteArray FOut;
    bool FReady = false;
};

// The CRC-32 of a whole file, read from its start; false when it cannot be read.
bool FileCrc(QFile& file, std::uint32_t& crc)
{
    crc = std::uint32_t(crc32(0, nullptr, 0));
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return file.seek(0);
        crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(got)));
    }
}

}  // namespace

TZipEntryPool::TZipEntryPool(QStringList files, QByteArray password, QString spoolDir, TZipEntryPoolLimits limits)
    : FFiles(std::move(files)), FPassword(std::move(password)), FSpoolDir(std::move(spoolDir)), FLimits(limits),
      FSlots(size_t(FFiles.size()))
{
    for (const QString& file : FFiles)
        FSizes.push_back(QFileInfo(file).size());
    int threads = FLimits.Threads > 0 ? FLimits.Threads : QThread::idealThreadCount();
    threads = std::clamp(threads, 1, std::max(1, Count()));
    for (int i = 0; i < threads && i < Count(); ++i)
        FThreads.emplace_back([this] { Work(); });
}

TZipEntryPool::~TZipEntryPool()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
    for (TSlot& slot : FSlots)
        if (!slot.Output.SpoolPath.isEmpty())
            QFile::remove(slot.Output.SpoolPath);
}

qint64 TZipEntryPool::Cost(int index) const
{
    const qint64 size = FSizes[size_t(index)];
    if (size >= FLimits.SpoolFromBytes)
        return 2 * ChunkSize;
    return qint64(compressBound(uLong(size))) + TZipCryptoEncoder::HeaderSize + 2 * ChunkSize;
}

void TZipEntryPool::Work()
{
    for (;;) {
        int index = 0;
        {
            std::unique_lock lock(FMutex);
            // The entry the writer waits for starts whatever the budget says, so the
            // writer never waits for memory that only it can free.
            FChanged.wait(lock, [this] {
                return FStop || FNext >= Count() || FHeld == 0 || FNext <= FWanted
                       || FHeld + Cost(FNext) <= FLimits.MemoryBytes;
            });
            if (FStop || FNext >= Count())
                return;
            index = FNext++;
            TSlot& slot = FSlots[size_t(index)];
            slot.State = TState::Running;
            slot.Held = Cost(index);
            FHeld += slot.Held;
        }
        TZipEntryOutput output;
        try {
            Compress(index, output);
        } catch (const std::exception& e) {  // no memory for the entry: it fails alone
            output.Data = QByteArray();
            output.Error = QStringLiteral("can not compress %1. (%2)").arg(FFiles.at(index), QString::fromLocal8Bit(e.what()));
        }
        {
            std::lock_guard lock(FMutex);
            TSlot& slot = FSlots[size_t(index)];
            const qint64 held = output.SpoolPath.isEmpty() ? output.Data.capacity() : 2 * ChunkSize;
            FHeld += held - slot.Held;
            slot.Held = held;
            slot.Output = std::move(output);
            slot.State = TState::Done;
        }
        FChanged.notify_all();
    }
}

const TZipEntryOutput& TZipEntryPool::Wait(int index)
{
    std::unique_lock lock(FMutex);
    if (index > FWanted) {
        FWanted = index;
        FChanged.notify_all();
    }
    FChanged.wait(lock, [&] { return FSlots[size_t(index)].State >= TState::Done; });
    return FSlots[size_t(index)].Output;
}

void TZipEntryPool::Release(int index)
{
    QString spoolPath;
    {
        std::lock_guard lock(FMutex);
        TSlot& slot = FSlots[size_t(index)];
        if (slot.State != TState::Done)
            return;
        spoolPath = slot.Output.SpoolPath;
        slot.Output.SpoolPath.clear();
        slot.Output.Data = QByteArray();
        FHeld -= slot.Held;
        slot.Held = 0;
        slot.State = TState::Released;
    }
    FChanged.notify_all();
    if (!spoolPath.isEmpty())
        QFile::remove(spoolPath);
}

QString TZipEntryPool::FirstError()
{
    std::lock_guard lock(FMutex);
    for (const TSlot& slot : FSlots)
        if (slot.State >= TState::Done && !slot.Output.Error.isEmpty())
            return slot.Output.Error;
    return QString();
}

bool TZipEntryPool::Stopping()
{
    return FStop.load();
}

void TZipEntryPool::Compress(int index, TZipEntryOutput& out)
{
    const QString& path = FFiles.at(index);
    const QFileInfo info(path);
    out.ModifiedTime = info.lastModified().toSecsSinceEpoch();
    out.UnixMode = UnixMode(info.permissions());
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        out.Error = QStringLiteral("can not read %1. (%2)").arg(path, in.errorString());
        return;
    }
    const bool encipher = !FPassword.isEmpty();
    TZipCryptoEncoder encoder(FPassword);
    TDeflater deflater;
    TDeflater::TSink sink;

    // A large file goes to a temporary file, enciphered as it is written; its cipher
    // header needs the CRC first, so the file is read twice and must not change between.
    std::unique_ptr<QTemporaryFile> spool;
    std::uint32_t spoolCrc = 0;
    if (FSizes[size_t(index)] >= FLimits.SpoolFromBytes) {
        spool = std::make_unique<QTemporaryFile>(FSpoolDir + QStringLiteral("/zipentry_XXXXXX.tmp"));
        spool->setAutoRemove(false);
        if (!spool->open()) {
            out.Error = QStringLiteral("can not create a temporary file in %1. (%2)").arg(FSpoolDir, spool->errorString());
            return;
        }
        out.SpoolPath = spool->fileName();
        if (encipher) {
            if (!FileCrc(in, spoolCrc)) {
                out.Error = QStringLiteral("can not read %1. (%2)").arg(path, in.errorString());
                return;
            }
            char header[TZipCryptoEncoder::HeaderSize];
            encoder.EncodeHeader(header, spoolCrc);
            spool->write(header, sizeof header);
        }
        sink = [&](char* data, qint64 size) {
            if (encipher)
                encoder.Encode(data, size_t(size));
            return spool->write(data, size) == size;
        };
    } else {
        out.Data.reserve(Cost(index) - 2 * ChunkSize);
        if (encipher)
            out.Data.resize(TZipCryptoEncoder::HeaderSize);
        sink = [&](char* data, qint64 size) {
            out.Data.append(data, size);
            return true;
        };
    }

    std::uint32_t crc = std::uint32_t(crc32(0, nullptr, 0));
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    for (;;) {
        if (Stopping()) {
            out.Error = QStringLiteral("zip of %1 stopped.").arg(path);
            return;
        }
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            out.Error = QStringLiteral("can not read %1. (%2)").arg(path, in.errorString());
            return;
        }
        crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(got)));
        out.Size += got;
        if (!deflater.Feed(buffer.constData(), got, got == 0, sink)) {
            out.Error = spool ? QStringLiteral("can not write %1. (%2)").arg(out.SpoolPath, spool->errorString())
                              : QStringLiteral("can not compress %1.").arg(path);
            return;
        }
        if (got == 0)
            break;
    }
    out.Crc = crc;

    if (spool) {
        if (encipher && crc != spoolCrc) {
            out.Error = QStringLiteral("%1 changed while it was zipped.").arg(path);
            return;
        }
        if (!spool->flush()) {
            out.Error = QStringLiteral("can not write %1. (%2)").arg(out.SpoolPath, spool->errorString());
            return;
        }
        out.StoredSize = spool->size();
        return;
    }
    if (encipher) {
        encoder.EncodeHeader(out.Data.data(), crc);
        encoder.Encode(out.Data.data() + TZipCryptoEncoder::HeaderSize,
                       size_t(out.Data.size() - TZipCryptoEncoder::HeaderSize));
    }
    if (out.Data.capacity() - out.Data.size() > ChunkSize)
        out.Data.squeeze();
    out.StoredSize = out.Data.size();
}
