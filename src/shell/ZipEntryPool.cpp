/*
 * Worker threads take file indexes in ascending order, compress each file into its slot, and a
 * single consumer collects the slots. Work picks the next index once its memory cost fits the
 * budget, Compress chooses between the in-memory and the temporary-file route, and the result
 * moves into the slot under FMutex. For each index the consumer calls Wait, reads the output, then
 * calls Release; without releases the workers stall at the budget. FMutex guards the slots and
 * counters, and FChanged is signalled at every change that could let a waiting thread go on.
 */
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
#include <libdeflate.h>
#include <zlib.h>

namespace {

constexpr qint64 ChunkSize = 256 * 1024;

// The Unix permission bits of a file, as zip tools keep them.
std::uint32_t UnixMode(QFileDevice::Permissions permissions)
{
    // Qt's permission values are laid out differently from the octal Unix bits, so each flag is
    // mapped singly. A file its owner may read and write and others may only read gives 0400 +
    // 0200 + 0040 + 0004 = 0644.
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
    // The stream has one owner: a copy would call deflateEnd on the same zlib state twice.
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
        // One input chunk can fill FOut several times. Without finish, space left in FOut means
        // zlib has consumed all the input, so the caller may reuse its buffer. With finish, only
        // Z_STREAM_END counts, since zlib may still hold output. If the last round filled FOut
        // exactly, the next may return Z_BUF_ERROR with nothing produced; that is no failure, so
        // only Z_STREAM_ERROR is tested.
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
    // Zeroed because deflateInit2 reads the allocator fields; null selects zlib's own allocator.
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
        // Rewinds so that the caller's second pass, the one that compresses, starts at the first
        // byte again.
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
    // Sizes are taken once, before any thread starts, and are not changed later, so workers read
    // them without the lock.
    for (const QString& file : FFiles)
        FSizes.push_back(QFileInfo(file).size());
    int threads = FLimits.Threads > 0 ? FLimits.Threads : QThread::idealThreadCount();
    // The inner max keeps the upper bound at 1 or more, as std::clamp requires; with no files the
    // loop below then starts nothing. Three files on eight cores get three threads.
    threads = std::clamp(threads, 1, std::max(1, Count()));
    for (int i = 0; i < threads && i < Count(); ++i)
        FThreads.emplace_back([this] { Work(); });
}

TZipEntryPool::~TZipEntryPool()
{
    {
        // FStop is atomic, yet it is set under the mutex: otherwise a worker that had just tested
        // it and was about to sleep would miss the notification, and join would hang.
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
    // No lock is needed once the workers have joined. Released slots have an empty path, so only
    // files never released are removed here.
    for (TSlot& slot : FSlots)
        if (!slot.Output.SpoolPath.isEmpty())
            QFile::remove(slot.Output.SpoolPath);
}

// The bytes an entry may need while it is being made, reserved before it starts. A 1 MiB file
// counts 2 MiB + 64 KiB + 1 KiB plus the cipher header; a spooled one counts a flat 512 KiB,
// whatever its size.
qint64 TZipEntryPool::Cost(int index) const
{
    const qint64 size = FSizes[size_t(index)];
    if (size >= FLimits.SpoolFromBytes)
        return 2 * ChunkSize;
    // The file read whole, and its compressed bytes (at most a little more).
    return 2 * size + size / 16 + TZipCryptoEncoder::HeaderSize + 1024;
}

// What one worker keeps from entry to entry: its compressor and the buffer a file is
// read into (kept only while small, so that idle workers hold little).
struct TZipEntryPool::TWorkerTools {
    TWorkerTools() : Compressor(libdeflate_alloc_compressor(6)) {}
    ~TWorkerTools() { libdeflate_free_compressor(Compressor); }
    TWorkerTools(const TWorkerTools&) = delete;
    TWorkerTools& operator=(const TWorkerTools&) = delete;

    libdeflate_compressor* Compressor;
    QByteArray Input;
};

void TZipEntryPool::Work()
{
    TWorkerTools tools;
    for (;;) {
        int index = 0;
        {
            std::unique_lock lock(FMutex);
            // The entry the writer waits for starts whatever the budget says, so the
            // writer never waits for memory that only it can free.
            FChanged.wait(lock, [this] {
                // FHeld == 0 lets an entry larger than the whole budget run alone. FNext <=
                // FWanted also covers the entries before the wanted one, since starts go strictly
                // in order: with FNext at 3 and FWanted at 5, entries 3, 4 and 5 start regardless
                // of the budget.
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
            // An exception leaving a thread's function would end the process, so it becomes the
            // entry's error. A SpoolPath already set stays in output, so the temporary file is
            // still removed later.
            Compress(index, output, tools);
        } catch (const std::exception& e) {  // no memory for the entry: it fails alone
            output.Data = QByteArray();
            tools.Input = QByteArray();
            output.Error = QStringLiteral("can not compress %1. (%2)").arg(FFiles.at(index), QString::fromLocal8Bit(e.what()));
        }
        {
            std::lock_guard lock(FMutex);
            TSlot& slot = FSlots[size_t(index)];
            // The estimate gives way to what is really kept, by capacity since that is what the
            // memory costs. A spooled entry keeps its 512 KiB charge although its bytes are on
            // disk, so with the default 64 MiB budget at most 128 of them pile up ahead of the
            // writer.
            const qint64 held = output.SpoolPath.isEmpty() ? output.Data.capacity() : 2 * ChunkSize;
            FHeld += held - slot.Held;
            slot.Held = held;
            slot.Output = std::move(output);
            slot.State = TState::Done;
        }
        // Writer and workers sleep on the same condition, so waking just one could pick a thread
        // that can not proceed.
        FChanged.notify_all();
    }
}

const TZipEntryOutput& TZipEntryPool::Wait(int index)
{
    std::unique_lock lock(FMutex);
    // FWanted only rises; raising it may admit entries the budget held back, so sleeping workers
    // must test again.
    if (index > FWanted) {
        FWanted = index;
        FChanged.notify_all();
    }
    FChanged.wait(lock, [&] { return FSlots[size_t(index)].State >= TState::Done; });
    // The reference outlives the lock because FSlots is never resized and no worker touches a slot
    // once it is Done.
    return FSlots[size_t(index)].Output;
}

void TZipEntryPool::Release(int index)
{
    QString spoolPath;
    {
        std::lock_guard lock(FMutex);
        TSlot& slot = FSlots[size_t(index)];
        // A second call, or one for an unfinished entry, changes nothing, so the budget is not
        // credited twice.
        if (slot.State != TState::Done)
            return;
        spoolPath = slot.Output.SpoolPath;
        // Checksum, sizes and Error stay in the slot, which is why FirstError can still report a
        // released entry.
        slot.Output.SpoolPath.clear();
        slot.Output.Data = QByteArray();
        FHeld -= slot.Held;
        slot.Held = 0;
        slot.State = TState::Released;
    }
    FChanged.notify_all();
    // The file is deleted outside the lock, so slow disk work does not hold up the workers.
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

void TZipEntryPool::Compress(int index, TZipEntryOutput& out, TWorkerTools& tools)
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
    // Tests the same recorded size as Cost, so the route matches the reservation even if the file
    // has changed since.
    if (FSizes[size_t(index)] >= FLimits.SpoolFromBytes)
        CompressToSpool(in, out);
    else
        CompressInMemory(in, out, tools);
}

void TZipEntryPool::CompressInMemory(QFile& in, TZipEntryOutput& out, TWorkerTools& tools)
{
    if (!tools.Compressor) {
        out.Error = QStringLiteral("can not compress %1. (no memory)").arg(in.fileName());
        return;
    }
    // Read whole, also when the file has grown since it was listed.
    QByteArray& input = tools.Input;
    input.resize(0);
    for (;;) {
        const qsizetype used = input.size();
        // Room beyond the known size lets the read that returns 0 prove the end. A 100 KiB file
        // gets 256 KiB, is trimmed to 100 KiB, then gets 256 KiB more, reads 0 and is trimmed
        // back.
        input.resize(used + std::max<qsizetype>(ChunkSize, in.size() - used));
        const qint64 got = in.read(input.data() + used, input.size() - used);
        if (got < 0) {
            out.Error = QStringLiteral("can not read %1. (%2)").arg(in.fileName(), in.errorString());
            return;
        }
        input.resize(used + got);
        if (got == 0)
            break;
    }
    const size_t size = size_t(input.size());
    out.Size = qint64(size);
    out.Crc = libdeflate_crc32(0, input.constData(), size);

    const qsizetype header = FPassword.isEmpty() ? 0 : TZipCryptoEncoder::HeaderSize;
    const size_t bound = libdeflate_deflate_compress_bound(tools.Compressor, size);
    // The header's room is left in front, so the compressed bytes need not move and are enciphered
    // in place.
    out.Data.resize(header + qsizetype(bound));
    const size_t produced =
        libdeflate_deflate_compress(tools.Compressor, input.constData(), size, out.Data.data() + header, bound);
    // Even an empty file compresses to a few bytes, so 0 can only mean failure.
    if (produced == 0) {
        out.Error = QStringLiteral("can not compress %1.").arg(in.fileName());
        return;
    }
    out.Data.resize(header + qsizetype(produced));
    if (header) {
        TZipCryptoEncoder encoder(FPassword);
        encoder.EncodeHeader(out.Data.data(), out.Crc);
        encoder.Encode(out.Data.data() + header, produced);
    }
    if (out.Data.capacity() - out.Data.size() > ChunkSize)
        out.Data.squeeze();
    out.StoredSize = out.Data.size();
    // A kept buffer is no longer counted in FHeld once the entry is done.
    if (input.capacity() > 2 * ChunkSize)
        input = QByteArray();
}

// A large file streams through zlib into a temporary file, enciphered as it is written.
// Its cipher header needs the CRC first, so an enciphered file is read twice and must
// not change between.
void TZipEntryPool::CompressToSpool(QFile& in, TZipEntryOutput& out)
{
    const QString path = in.fileName();
    const bool encipher = !FPassword.isEmpty();
    TZipCryptoEncoder encoder(FPassword);
    QTemporaryFile spool(FSpoolDir + QStringLiteral("/zipentry_XXXXXX.tmp"));
    // The file must outlive this object: the writer reads it by path, and Release or the
    // destructor removes it.
    spool.setAutoRemove(false);
    if (!spool.open()) {
        out.Error = QStringLiteral("can not create a temporary file in %1. (%2)").arg(FSpoolDir, spool.errorString());
        return;
    }
    // Recorded at once, so each error return below still leaves the file to be cleaned up.
    out.SpoolPath = spool.fileName();
    std::uint32_t firstCrc = 0;
    if (encipher) {
        if (!FileCrc(in, firstCrc)) {
            out.Error = QStringLiteral("can not read %1. (%2)").arg(path, in.errorString());
            return;
        }
        char header[TZipCryptoEncoder::HeaderSize];
        encoder.EncodeHeader(header, firstCrc);
        spool.write(header, sizeof header);
    }
    const TDeflater::TSink sink = [&](char* data, qint64 size) {
        if (encipher)
            encoder.Encode(data, size_t(size));
        return spool.write(data, size) == size;
    };

    TDeflater deflater;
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
        // The read that returns 0 also finishes the stream, so an empty file still gets a valid
        // one.
        if (!deflater.Feed(buffer.constData(), got, got == 0, sink)) {
            out.Error = QStringLiteral("can not write %1. (%2)").arg(out.SpoolPath, spool.errorString());
            return;
        }
        if (got == 0)
            break;
    }
    out.Crc = crc;
    // The header already written was built from firstCrc and would not match other contents.
    if (encipher && crc != firstCrc) {
        out.Error = QStringLiteral("%1 changed while it was zipped.").arg(path);
        return;
    }
    // Writes may only have reached Qt's buffer, so a full disk can first show here.
    if (!spool.flush()) {
        out.Error = QStringLiteral("can not write %1. (%2)").arg(out.SpoolPath, spool.errorString());
        return;
    }
    out.StoredSize = spool.size();
}
