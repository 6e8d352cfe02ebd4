#include "shell/ZipUtils.h"

#include "shell/Compat.h"
#include "shell/ZipEntryPool.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include "platform/AtomicFile.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include <exception>
#include <limits>
#include <memory>
#include <zip.h>

namespace {

// File type bits of a Unix mode, as zip files keep them in the upper half of an entry's
// external attributes.
constexpr zip_uint32_t UnixFileTypeMask = 0170000;
constexpr zip_uint32_t UnixSymLink = 0120000;

constexpr qint64 ReadChunkSize = 64 * 1024;

// Owns an open archive; discards it (writing nothing) unless it was closed.
struct TZipHandle {
    zip_t* Archive = nullptr;
    ~TZipHandle()
    {
        if (Archive)
            zip_discard(Archive);
    }
};

QString ArchiveErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString OpenErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Hands the percentage to the caller's event when it changes and keeps its abort flag.
// libzip calls it through C frames, which an exception must not cross: one raised by
// the event is kept, stops the job and is raised again afterwards.
class TProgressRelay {
public:
    // The event is held by value: the relay may outlive the caller's temporary.
    explicit TProgressRelay(TArchiveProgressEvent event) : FEvent(std::move(event)) {}

    void Report(double fraction)
    {
        if (!FEvent || FAborted)
            return;
        const int percent = qBound(0, int(fraction * 100.0), 100);
        if (percent == FLastPercent)
            return;
        FLastPercent = percent;
        try {
            bool abort = false;
            FEvent(percent, abort);
            FAborted = abort;
        } catch (...) {
            FError = std::current_exception();
            FAborted = true;
        }
    }

    bool Aborted() const { return FAborted; }

    // Raises what stopped the job: the event's own exception or EAbort.
    [[noreturn]] void RaiseAbort(const QString& what) const
    {
        if (FError)
            std::rethrow_exception(FError);
        throw EAbort(what + QStringLiteral(" aborted."));
    }

private:
    TArchiveProgressEvent FEvent;
    int FLastPercent = -1;
    bool FAborted = false;
    std::exception_ptr FError;
};

void ZipProgress(zip_t*, double fraction, void* relay)
{
    static_cast<TProgressRelay*>(relay)->Report(fraction);
}

int ZipCancel(zip_t*, void* relay)
{
    return static_cast<TProgressRelay*>(relay)->Aborted() ? 1 : 0;
}

// The callers log what they catch; the message carries the cause and the entry.
[[noreturn]] void Fail(const QString& message)
{
    throw EArchiveError(message);
}

// An entry's name as text: UTF-8 when it is (flagged or not), else the Windows code
// page that zip tools on Japanese Windows write.
QString EntryName(zip_t* archive, zip_uint64_t index)
{
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        Fail(QStringLiteral("entry %1 has no name. (%2)").arg(index).arg(ArchiveErrorText(archive)));
    const QByteArray rawName(raw);
    const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (guessed && rawName == QByteArray(guessed))
        return QString::fromUtf8(rawName);
    return DecodeCp932(rawName);
}

bool IsSymLinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) < 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & UnixFileTypeMask) == UnixSymLink;
}

// The entry's path below the target folder ("/" between the steps, "." and empty steps
// dropped), or nothing when it would leave it: an absolute path, a drive or stream
// colon, a ".." step.
std::optional<QString> SafeRelativePath(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList steps;
    for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("."))
            continue;
        if (step == QLatin1String("..") || step.contains(QLatin1Char(':')))
            return std::nullopt;
        steps.append(step);
    }
    return steps.join(QLatin1Char('/'));
}

struct TPlannedEntry {
    zip_uint64_t Index = 0;
    QString Name;          // as stored, for messages
    QString RelativePath;  // below the target folder
    bool IsFolder = false;
    zip_uint64_t Size = 0;
    bool SizeKnown = false;
    time_t ModifiedTime = 0;
    bool TimeKnown = false;
};

// Every entry checked before anything is written, so an unsafe archive leaves nothing.
QList<TPlannedEntry> PlanExtraction(zip_t* archive, const QString& archivePath)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QList<TPlannedEntry> plan;
    for (zip_int64_t i = 0; i < count; ++i) {
        TPlannedEntry entry;
        entry.Index = zip_uint64_t(i);
        entry.Name = EntryName(archive, entry.Index);
        if (IsSymLinkEntry(archive, entry.Index))
            Fail(QStringLiteral("symbolic link entry refused. (%1 in %2)").arg(entry.Name, archivePath));
        const std::optional<QString> relative = SafeRelativePath(entry.Name);
        if (!relative)
            Fail(QStringLiteral("entry outside the target folder refused. (%1 in %2)").arg(entry.Name, archivePath));
        entry.RelativePath = *relative;
        entry.IsFolder = entry.Name.endsWith(QLatin1Char('/')) || entry.Name.endsWith(QLatin1Char('\\'));
        if (entry.RelativePath.isEmpty()) {
            if (entry.IsFolder)
                continue;  // "./": the target folder itself
            Fail(QStringLiteral("entry without a file name refused. (%1 in %2)").arg(entry.Name, archivePath));
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, entry.Index, 0, &stat) < 0)
            Fail(QStringLiteral("can not read entry %1. (%2)").arg(entry.Name, ArchiveErrorText(archive)));
        entry.SizeKnown = stat.valid & ZIP_STAT_SIZE;
        entry.Size = entry.SizeKnown ? stat.size : 0;
        entry.TimeKnown = stat.valid & ZIP_STAT_MTIME;
        entry.ModifiedTime = entry.TimeKnown ? stat.mtime : 0;
        plan.append(entry);
    }
    return plan;
}

// The target path of an entry; refuses one whose way passes an existing symbolic link
// below the target folder (which could lead anywhere).
QString TargetPath(const QString& destDir, const TPlannedEntry& entry)
{
    QString path = destDir;
    for (const QString& step : entry.RelativePath.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + step;
        if (QFileInfo(path).isSymLink())
            Fail(QStringLiteral("entry through a symbolic link refused. (%1 at %2)").arg(entry.Name, path));
    }
    return path;
}

void ExtractFile(zip_t* archive, const TPlannedEntry& entry, const QString& target, qint64& doneBytes,
                 qint64 totalBytes, TProgressRelay& relay)
{
    if (!QDir().mkpath(QFileInfo(target).path()))
        Fail(QStringLiteral("can not create folder for %1.").arg(target));
    zip_file_t* file = zip_fopen_index(archive, entry.Index, 0);
    if (!file)
        Fail(QStringLiteral("can not open entry %1. (%2)").arg(entry.Name, ArchiveErrorText(archive)));
    struct TCloser {
        zip_file_t* File;
        ~TCloser() { zip_fclose(File); }
    } closer{file};

    // Written beside the target and renamed into place only when the whole entry read
    // back with the right size and checksum (a wrong password that passes the check
    // byte shows here). The extraction syncs its files when every entry is written.
    TAtomicFile out(target, TFileSync::None);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("can not create %1. (%2)").arg(target, out.errorString()));
    QByteArray buffer(ReadChunkSize, Qt::Uninitialized);
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            Fail(QStringLiteral("can not read entry %1. (%2)")
                     .arg(entry.Name, QString::fromLocal8Bit(zip_file_strerror(file))));
        if (got == 0)
            break;
        written += zip_uint64_t(got);
        if (entry.SizeKnown && written > entry.Size)
            Fail(QStringLiteral("entry %1 is longer than its stated size.").arg(entry.Name));
        if (out.write(buffer.constData(), got) != got)
            Fail(QStringLiteral("can not write %1. (%2)").arg(target, out.errorString()));
        doneBytes += got;
        if (totalBytes > 0)
            relay.Report(double(doneBytes) / double(totalBytes));
        if (relay.Aborted())
            relay.RaiseAbort(QStringLiteral("extraction of ") + entry.Name);
    }
    if (entry.SizeKnown && written != entry.Size)
        Fail(QStringLiteral("entry %1 is shorter than its stated size.").arg(entry.Name));
    // The disk starts on this entry while the next ones are read; the sync at the end
    // then finds little left to wait for.
    if (out.flush())
        StartWriteBack(out.handle());
    if (!out.commit())
        Fail(QStringLiteral("can not write %1. (%2)").arg(target, out.errorString()));

    if (entry.TimeKnown) {
        QFile done(target);
        if (done.open(QIODevice::Append))
            done.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(entry.ModifiedTime)), QFileDevice::FileModificationTime);
    }
}

// Syncs every extracted file, then each folder from the deepest up to the target folder
// and the folder holding it, each once: the files' names are then on the disk too.
void SyncExtraction(const QString& root, const QList<TPlannedEntry>& plan, const QStringList& targets)
{
    if (plan.isEmpty())
        return;
    QSet<QString> folders{root, QFileInfo(root).absolutePath()};
    QString reason;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const QString& target = targets.at(i);
        if (!plan.at(i).IsFolder && !SyncPathToDisk(target, &reason))
            Fail(QStringLiteral("can not sync %1. (%2)").arg(target, reason));
        for (QString folder = plan.at(i).IsFolder ? target : QFileInfo(target).path();
             folder.size() > root.size() && !folders.contains(folder); folder = QFileInfo(folder).path())
            folders.insert(folder);
    }
    QStringList ordered(folders.begin(), folders.end());
    // Deepest first: a folder's entry in its parent is synced after the folder itself.
    std::sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : ordered)
        if (!SyncPathToDisk(folder, &reason))
            Fail(QStringLiteral("can not sync %1. (%2)").arg(folder, reason));
}

// An entry's data for libzip: the pool's finished entry, already compressed and (with
// a password) enciphered, which libzip copies as it stands. Its stat says so, and the
// entry is marked enciphered without a password, so libzip neither recompresses nor
// enciphers again. The stat is kept after the bytes are released: libzip asks again
// once it has copied them.
class TPooledEntrySource {
public:
    TPooledEntrySource(TZipEntryPool& pool, int index, bool enciphered)
        : FPool(pool), FIndex(index), FEnciphered(enciphered)
    {
        zip_error_init(&FError);
    }
    ~TPooledEntrySource() { zip_error_fini(&FError); }

    static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<TPooledEntrySource*>(state)->Handle(data, length, command);
    }

private:
    zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        case ZIP_SOURCE_STAT:
            return Stat(data, length);
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
            return Attributes(data, length);
        case ZIP_SOURCE_OPEN:
            return Open();
        case ZIP_SOURCE_READ:
            return Read(data, length);
        case ZIP_SOURCE_CLOSE:
            FSpool.reset();
            FPool.Release(FIndex);
            FEntry = nullptr;
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&FError, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        default:
            zip_error_set(&FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Waits for the pool to finish the entry and keeps what the stat reports.
    bool Finished()
    {
        if (FStatKnown)
            return true;
        const TZipEntryOutput& entry = FPool.Wait(FIndex);
        if (!entry.Error.isEmpty()) {
            zip_error_set(&FError, ZIP_ER_READ, 0);
            return false;
        }
        FEntry = &entry;
        zip_stat_init(&FStat);
        FStat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD
                      | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        FStat.size = zip_uint64_t(entry.Size);
        FStat.comp_size = zip_uint64_t(entry.StoredSize);
        FStat.crc = entry.Crc;
        FStat.comp_method = ZIP_CM_DEFLATE;
        FStat.encryption_method = FEnciphered ? ZIP_EM_TRAD_PKWARE : ZIP_EM_NONE;
        FStat.mtime = time_t(entry.ModifiedTime);
        FUnixMode = entry.UnixMode;
        FStatKnown = true;
        return true;
    }

    // Whether a reply of needed bytes fits and the entry is finished.
    bool ReadyToAnswer(zip_uint64_t length, size_t needed)
    {
        if (length < needed) {
            zip_error_set(&FError, ZIP_ER_INVAL, 0);
            return false;
        }
        return Finished();
    }

    zip_int64_t Stat(void* data, zip_uint64_t length)
    {
        if (!ReadyToAnswer(length, sizeof(zip_stat_t)))
            return -1;
        *static_cast<zip_stat_t*>(data) = FStat;
        return sizeof(zip_stat_t);
    }

    zip_int64_t Attributes(void* data, zip_uint64_t length)
    {
        if (!ReadyToAnswer(length, sizeof(zip_file_attributes_t)))
            return -1;
        auto* attributes = static_cast<zip_file_attributes_t*>(data);
        attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->host_system = ZIP_OPSYS_UNIX;
        attributes->external_file_attributes = (UnixRegularFile | FUnixMode) << 16;
        return sizeof(zip_file_attributes_t);
    }

    zip_int64_t Open()
    {
        if (!Finished())
            return -1;
        if (!FEntry) {  // opened a second time after its bytes were released
            zip_error_set(&FError, ZIP_ER_INTERNAL, 0);
            return -1;
        }
        FPosition = 0;
        if (!FEntry->SpoolPath.isEmpty()) {
            FSpool = std::make_unique<QFile>(FEntry->SpoolPath);
            if (!FSpool->open(QIODevice::ReadOnly)) {
                zip_error_set(&FError, ZIP_ER_OPEN, errno);
                return -1;
            }
        }
        return 0;
    }

    zip_int64_t Read(void* data, zip_uint64_t length)
    {
        if (!FEntry) {
            zip_error_set(&FError, ZIP_ER_INTERNAL, 0);
            return -1;
        }
        if (FSpool) {
            const qint64 got = FSpool->read(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(length, 1u << 30)));
            if (got < 0)
                zip_error_set(&FError, ZIP_ER_READ, 0);
            return got;
        }
        const zip_uint64_t left = zip_uint64_t(FEntry->Data.size() - FPosition);
        const zip_uint64_t count = std::min(left, length);
        std::memcpy(data, FEntry->Data.constData() + FPosition, size_t(count));
        FPosition += qsizetype(count);
        return zip_int64_t(count);
    }

    static constexpr zip_uint32_t UnixRegularFile = 0100000;

    TZipEntryPool& FPool;
    const int FIndex;
    const bool FEnciphered;
    zip_error_t FError;
    const TZipEntryOutput* FEntry = nullptr;
    bool FStatKnown = false;
    zip_stat_t FStat;
    zip_uint32_t FUnixMode = 0;
    qsizetype FPosition = 0;
    std::unique_ptr<QFile> FSpool;
};

}  // namespace

bool ZipFolderWithPassword(const QString& srcDir, const QString& zipPath, const QString& password,
                           const TArchiveProgressEvent& onProgress)
{
    if (!QFileInfo(srcDir).isDir())
        Fail(QStringLiteral("source folder not found. (%1)").arg(srcDir));
    if (!QDir().mkpath(QFileInfo(zipPath).absolutePath()))
        Fail(QStringLiteral("can not create folder for %1.").arg(zipPath));
    const QFileInfo existing(zipPath);
    if ((existing.exists() || existing.isSymLink()) && !QFile::remove(zipPath))
        Fail(QStringLiteral("can not delete %1.").arg(zipPath));

    // Absolute: entry names are taken relative to it, which needs both sides absolute.
    const QDir base(QDir(srcDir).absolutePath());
    QStringList files;
    QDirIterator it(base.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();

    // Compression and cipher run on the pool's workers from here, while libzip takes
    // the finished entries in order. The pool outlives the archive handle, whose
    // entries' sources use it.
    const QByteArray passwordBytes = password.toUtf8();
    TZipEntryPool pool(files, passwordBytes, QFileInfo(zipPath).absolutePath());

    int openError = 0;
    TZipHandle handle{zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError)};
    if (!handle.Archive)
        Fail(QStringLiteral("can not create %1. (%2)").arg(zipPath, OpenErrorText(openError)));
    zip_t* archive = handle.Archive;

    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        const QByteArray entryName = base.relativeFilePath(file).toUtf8();
        auto* state = new TPooledEntrySource(pool, i, !passwordBytes.isEmpty());
        zip_source_t* source = zip_source_function(archive, &TPooledEntrySource::Call, state);
        if (!source) {
            delete state;
            Fail(QStringLiteral("can not add %1. (%2)").arg(file, ArchiveErrorText(archive)));
        }
        const zip_int64_t index = zip_file_add(archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            Fail(QStringLiteral("can not add %1. (%2)").arg(file, ArchiveErrorText(archive)));
        }
        // Marked enciphered without a password: the data comes enciphered already.
        if (!passwordBytes.isEmpty()
            && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, nullptr) < 0)
            Fail(QStringLiteral("can not encrypt %1. (%2)").arg(file, ArchiveErrorText(archive)));
    }

    TProgressRelay relay(onProgress);
    zip_register_progress_callback_with_state(archive, 0.01, ZipProgress, nullptr, &relay);
    zip_register_cancel_callback_with_state(archive, ZipCancel, nullptr, &relay);
    // libzip writes a temporary file beside zipPath and renames it into place.
    if (zip_close(archive) < 0) {
        if (relay.Aborted())
            relay.RaiseAbort(QStringLiteral("zip of ") + srcDir);
        const QString entryError = pool.FirstError();
        Fail(QStringLiteral("can not write %1. (%2)").arg(zipPath, entryError.isEmpty() ? ArchiveErrorText(archive) : entryError));
    }
    handle.Archive = nullptr;
    // libzip reports only steps of at least 1%, so with many entries its last report
    // can stay below 100: the finished zip always reports 100.
    relay.Report(1.0);
    return QFileInfo(zipPath).isFile();
}

bool ExtractArchive(const QString& archivePath, const QString& destDir, const QString& password,
                    const TArchiveProgressEvent& onProgress)
{
    if (QFileInfo(archivePath).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0)
        Fail(QStringLiteral("unknown archive type. (%1)").arg(archivePath));
    if (!QDir().mkpath(destDir))
        Fail(QStringLiteral("can not create folder %1.").arg(destDir));

    int openError = 0;
    TZipHandle handle{zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &openError)};
    if (!handle.Archive)
        Fail(QStringLiteral("can not open %1. (%2)").arg(archivePath, OpenErrorText(openError)));
    zip_t* archive = handle.Archive;
    if (!password.isEmpty() && zip_set_default_password(archive, password.toUtf8().constData()) < 0)
        Fail(QStringLiteral("can not set the password. (%1)").arg(ArchiveErrorText(archive)));

    const QList<TPlannedEntry> plan = PlanExtraction(archive, archivePath);
    // Stated sizes may be anything up to 2^64 - 1 (zip64): their sum is checked.
    qint64 totalBytes = 0;
    for (const TPlannedEntry& entry : plan) {
        if (entry.Size > zip_uint64_t(std::numeric_limits<qint64>::max())
            || qAddOverflow(totalBytes, qint64(entry.Size), &totalBytes))
            Fail(QStringLiteral("stated sizes too large. (%1 in %2)").arg(entry.Name, archivePath));
    }

    // Every entry's way is checked before anything is written.
    const QString root = QDir(destDir).absolutePath();
    QStringList targets;
    for (const TPlannedEntry& entry : plan)
        targets.append(TargetPath(root, entry));

    TProgressRelay relay(onProgress);
    relay.Report(0);
    qint64 doneBytes = 0;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const TPlannedEntry& entry = plan.at(i);
        const QString& target = targets.at(i);
        if (entry.IsFolder) {
            if (!QDir().mkpath(target))
                Fail(QStringLiteral("can not create folder %1.").arg(target));
            continue;
        }
        ExtractFile(archive, entry, target, doneBytes, totalBytes, relay);
    }
    // The extracted files and the folders that hold them are on the disk before the
    // extraction reports itself done; nothing else of the file system is flushed.
    SyncExtraction(root, plan, targets);
    relay.Report(1.0);
    if (relay.Aborted())
        relay.RaiseAbort(QStringLiteral("extraction of ") + archivePath);
    return true;
}
