#pragma once
// Compresses (raw DEFLATE) and, with a password, enciphers the files of a zip archive on
// worker threads, ahead of the one thread that writes the archive in entry order. Every
// entry is independent, so the machine's cores share the work; the writer takes each
// finished entry as it stands and copies it into the archive.
//
// Memory stays bounded: an entry's compressed bytes are held until the writer releases
// them, and workers start a further entry only while the bytes held and being made stay
// within a budget (the entry the writer waits for always starts). A file is compressed
// whole in memory (libdeflate, fast and whole-buffer), a large one streamed into a
// temporary file instead (zlib).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TZipEntryPoolLimits {
    int Threads = 0;                         // 0: the machine's cores
    qint64 MemoryBytes = 64 * 1024 * 1024;   // compressed bytes held and being made
    qint64 SpoolFromBytes = 8 * 1024 * 1024; // files from this size go to a temporary file
};

// One finished entry: its data as the archive stores it (cipher header first when
// enciphered), in memory or in SpoolPath.
struct TZipEntryOutput {
    std::uint32_t Crc = 0;     // of the file's bytes
    qint64 Size = 0;           // the file's bytes read
    qint64 StoredSize = 0;     // bytes of the stored data
    qint64 ModifiedTime = 0;   // seconds since the epoch
    std::uint32_t UnixMode = 0;// permission bits of the file
    QByteArray Data;
    QString SpoolPath;
    QString Error;             // why the file could not be compressed (then nothing else holds)
};

class TZipEntryPool {
public:
    // files: the paths in entry order. An empty password stores entries without cipher.
    // Temporary files go into spoolDir.
    TZipEntryPool(QStringList files, QByteArray password, QString spoolDir, TZipEntryPoolLimits limits = {});
    // Stops the workers (an entry being compressed ends at its next chunk) and removes
    // every temporary file.
    ~TZipEntryPool();
    TZipEntryPool(const TZipEntryPool&) = delete;
    TZipEntryPool& operator=(const TZipEntryPool&) = delete;

    int Count() const { return int(FFiles.size()); }

    // Waits until entry index is finished. The result stays valid until Release(index).
    const TZipEntryOutput& Wait(int index);

    // The writer is done with entry index: its bytes and temporary file go, and the
    // budget they held lets further entries start.
    void Release(int index);

    // The first entry that failed, in entry order, as its message; empty when none did.
    QString FirstError();

private:
    enum class TState { Waiting, Running, Done, Released };
    struct TSlot {
        TState State = TState::Waiting;
        qint64 Held = 0;  // bytes counted against the budget
        TZipEntryOutput Output;
    };

    struct TWorkerTools;
    void Work();
    bool Stopping();
    qint64 Cost(int index) const;
    void Compress(int index, TZipEntryOutput& out, TWorkerTools& tools);
    void CompressInMemory(QFile& in, TZipEntryOutput& out, TWorkerTools& tools);
    void CompressToSpool(QFile& in, TZipEntryOutput& out);

    const QStringList FFiles;
    const QByteArray FPassword;
    const QString FSpoolDir;
    const TZipEntryPoolLimits FLimits;
    std::vector<qint64> FSizes;

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<TSlot> FSlots;
    int FNext = 0;      // the next entry to start
    int FWanted = -1;   // the highest entry the writer has waited for
    qint64 FHeld = 0;   // bytes held by started, unreleased entries
    std::atomic<bool> FStop = false;
    std::vector<std::thread> FThreads;
};
