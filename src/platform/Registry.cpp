#include "platform/Registry.h"

#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/LogSink.h"
#include "platform/RegKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include "platform/AtomicFile.h"
#include <QtEndian>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace {

const QString kLogTag = QStringLiteral("TRegistry");

// Splits a key path into its names; empty names (doubled or outer "\") are skipped.
QStringList SplitKeyPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

TRegKey* FindKey(const TRegKey& root, const QStringList& path)
{
    auto* key = const_cast<TRegKey*>(&root);
    for (const QString& name : path) {
        key = key->Child(name.toCaseFolded());
        if (!key)
            return nullptr;
    }
    return key;
}

// ---------------------------------------------------------------------------
// Files.

// Identifies one version of a file. On Unix the hive keeps the file it read open, so
// its inode cannot be reused by a later file; together with size and times a changed
// file is always told from the one read.
struct TFileStamp {
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;

    bool operator==(const TFileStamp&) const = default;
};

#ifdef Q_OS_UNIX
TFileStamp StampOf(const struct stat& st)
{
    TFileStamp stamp;
    stamp.Exists = true;
    stamp.Device = quint64(st.st_dev);
    stamp.Inode = quint64(st.st_ino);
    stamp.Size = qint64(st.st_size);
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

TFileStamp StampOfPath(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return StampOf(st);
}

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The hive file that was read, kept open so that its inode is not reused while the
// stamp refers to it.
class THeldFile {
public:
    THeldFile() = default;
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    ~THeldFile() { Close(); }

    void Close()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

    // Opens path without blocking (a FIFO would block an ordinary open) and refuses
    // anything but a regular file. False with the cause in error.
    bool Open(const QString& path, TFileStamp& stamp, QString& error)
    {
        Close();
        FFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (FFd < 0 || ::fstat(FFd, &st) != 0) {
            error = ErrnoText();
            Close();
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = QStringLiteral("not a regular file");
            Close();
            return false;
        }
        stamp = StampOf(st);
        return true;
    }

    // Reads at most limit bytes from the start.
    bool Read(QByteArray& data, qint64 limit, QString& error)
    {
        data.resize(0);
        for (;;) {
            const qsizetype size = data.size();
            const qint64 want = qMin<qint64>(limit - size, 1 << 20);
            if (want <= 0)
                return true;
            data.resize(size + qsizetype(want));
            const ssize_t got = ::read(FFd, data.data() + size, size_t(want));
            if (got < 0 && errno == EINTR) {
                data.resize(size);
                continue;
            }
            if (got < 0) {
                error = ErrnoText();
                return false;
            }
            data.resize(size + got);
            if (got == 0)
                return true;
        }
    }

private:
    int FFd = -1;
};

// An exclusive flock on the hive's lock file; the kernel releases it when the
// process ends, so a crash never leaves the hive locked.
class TFileLock {
public:
    explicit TFileLock(const QString& path)
    {
        FFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (FFd < 0) {
            FError = ErrnoText();
            return;
        }
        while (::flock(FFd, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            FError = ErrnoText();
            ::close(FFd);
            FFd = -1;
            return;
        }
    }
    ~TFileLock()
    {
        if (FFd >= 0)
            ::close(FFd);  // releases the lock
    }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool Held() const { return FFd >= 0; }
    QString Error() const { return FError; }

private:
    int FFd = -1;
    QString FError;
};
#else
TFileStamp StampOfPath(const QString& path)
{
    const QFileInfo info(path);
    TFileStamp stamp;
    if (!info.exists())
        return stamp;
    stamp.Exists = true;
    stamp.Size = info.size();
    stamp.ModifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.ChangedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return stamp;
}

// Reads the file and closes it at once: an open file could not be replaced.
class THeldFile {
public:
    void Close() { FFile.close(); }

    bool Open(const QString& path, TFileStamp& stamp, QString& error)
    {
        if (!QFileInfo(path).isFile()) {
            error = QStringLiteral("not a regular file");
            return false;
        }
        FFile.setFileName(path);
        if (!FFile.open(QIODevice::ReadOnly)) {
            error = FFile.errorString();
            return false;
        }
        stamp = StampOfPath(path);
        return true;
    }

    bool Read(QByteArray& data, qint64 limit, QString& error)
    {
        data = FFile.read(limit);
        const bool ok = FFile.error() == QFileDevice::NoError;
        if (!ok)
            error = FFile.errorString();
        FFile.close();
        return ok;
    }

private:
    QFile FFile;
};

class TFileLock {
public:
    explicit TFileLock(const QString& path) : FLock(path)
    {
        FLock.setStaleLockTime(0);
        FHeld = FLock.lock();
    }
    bool Held() const { return FHeld; }
    QString Error() const { return QStringLiteral("cannot lock %1").arg(FLock.fileName()); }

private:
    QLockFile FLock;
    bool FHeld = false;
};
#endif

// The largest hive file that is read: far beyond a real one (10,000 values make about
// 1 MB). A larger file is taken for a damaged one.
constexpr qint64 kMaxHiveFileSize = 32 * 1024 * 1024;

// One hive file with its parsed tree, shared by every TRegistry of the process that
// works on it. Everything but construction runs under Mutex.
class THiveFile {
public:
    explicit THiveFile(QString path) : FPath(std::move(path)) {}

    std::mutex Mutex;

    // The hive as the file holds it now; re-read only when the file changed. A
    // damaged file is moved aside; what could be read of it is kept and saved anew.
    const TRegKey& Current()
    {
        if (FState != TState::Unread && StampOfPath(FPath) == FStamp)
            return FRoot;
        QString error;
        switch (Load(error, false)) {
        case TLoad::Ok: break;
        case TLoad::Unreadable:
            platform::Log(kLogTag, QStringLiteral("cannot read settings file %1 (%2)").arg(FPath, error));
            break;
        case TLoad::Damaged: {
            // Moving aside needs the lock, so that no writer's fresh file is taken
            // for the damaged one.
            TFileLock lock(LockPath());
            if (!lock.Held()) {
                platform::Log(kLogTag, QStringLiteral("damaged settings file %1 (%2) left in place: %3")
                                           .arg(FPath, error, lock.Error()));
                break;
            }
            if (Load(error, true) == TLoad::Damaged)
                MoveAside(error);
            break;
        }
        }
        return FRoot;
    }

    // Takes the lock file, re-reads the hive unless the file is the one last read or
    // saved under the lock, lets change alter it and saves it when change returns true.
    // Raises ERegistryException when the hive cannot be read or saved; when change
    // raises, nothing is saved and the tree is read again at the next access.
    template <class F>
    bool Modify(F&& change)
    {
        const QString folder = QFileInfo(FPath).absolutePath();
        if (!QDir().mkpath(folder))
            throw ERegistryException(QStringLiteral("cannot create folder %1").arg(folder));
        TFileLock lock(LockPath());
        if (!lock.Held())
            throw ERegistryException(QStringLiteral("cannot lock %1: %2").arg(LockPath(), lock.Error()));
        if (!(FState == TState::Read && FReadUnderLock && StampOfPath(FPath) == FStamp)) {
            QString error;
            const TLoad load = Load(error, true);
            if (load == TLoad::Unreadable) {
                FState = TState::Unread;
                throw ERegistryException(QStringLiteral("cannot read %1: %2").arg(FPath, error));
            }
            if (load == TLoad::Damaged && !MoveAside(error))
                throw ERegistryException(QStringLiteral("damaged settings file %1 cannot be moved aside").arg(FPath));
        }
        bool changed = false;
        try {
            changed = change(FRoot);
        } catch (...) {
            FState = TState::Unread;  // the tree may hold part of the change
            throw;
        }
        if (changed)
            Save();
        return changed;
    }

private:
    enum class TLoad { Ok, Damaged, Unreadable };
    // Unread: read at the next access. Read: FRoot is the file of FStamp. Failed:
    // the file of FStamp is damaged, FRoot holds what could be read of it; retried
    // when it changes.
    enum class TState { Unread, Read, Failed };

    QString LockPath() const { return FPath + QStringLiteral(".lock"); }

    TLoad Load(QString& error, bool underLock)
    {
        FHeld.Close();
        FRoot = TRegKey();
        FState = TState::Failed;
        FReadUnderLock = underLock;
        FStamp = StampOfPath(FPath);
        if (!FStamp.Exists) {
            FState = TState::Read;
            return TLoad::Ok;
        }
        QByteArray data;
        if (!FHeld.Open(FPath, FStamp, error) || !FHeld.Read(data, kMaxHiveFileSize + 1, error)) {
            FHeld.Close();
            return TLoad::Unreadable;
        }
        if (data.size() > kMaxHiveFileSize) {
            error = QStringLiteral("larger than %1 bytes").arg(kMaxHiveFileSize);
            return TLoad::Damaged;
        }
        THiveText hive = ParseHive(data);
        FRoot = std::move(hive.Root);
        if (!hive.Errors.isEmpty()) {
            error = hive.Errors.join(QStringLiteral(", "));
            return TLoad::Damaged;
        }
        FState = TState::Read;
        return TLoad::Ok;
    }

    // Renames the damaged file (of FStamp) to a free name with the time in it and
    // saves what could be read of it in its place. Runs under the lock file.
    bool MoveAside(const QString& reason)
    {
        FHeld.Close();
        const QString base = FPath + QStringLiteral(".damaged-")
                             + TClock::Instance().Now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString target = base;
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = base + QLatin1Char('-') + QString::number(n);
        if (!QFile::rename(FPath, target)) {
            platform::Log(kLogTag, QStringLiteral("damaged settings file %1 (%2) cannot be moved aside").arg(FPath, reason));
            return false;
        }
        platform::Log(kLogTag, QStringLiteral("damaged settings file %1 (%2) moved aside to %3; the values that could be read are kept")
                                   .arg(FPath, reason, target));
        FStamp = StampOfPath(FPath);
        FState = TState::Read;
        FReadUnderLock = true;
        if (!FRoot.Values.empty() || !FRoot.Keys.empty()) {
            try {
                Save();
            } catch (const ERegistryException& e) {
                platform::Log(kLogTag, e.message());
            }
        }
        return true;
    }

    void Save()
    {
        const QByteArray data = SerializeHive(FRoot);
        TAtomicFile file(FPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
            FState = TState::Unread;  // the tree holds a change the file lacks
            throw ERegistryException(QStringLiteral("cannot save %1: %2").arg(FPath, file.errorString()));
        }
        QString error;
        if (!FHeld.Open(FPath, FStamp, error))
            FStamp = StampOfPath(FPath);
#ifndef Q_OS_UNIX
        FHeld.Close();
#endif
        FState = TState::Read;
        FReadUnderLock = true;
    }

    const QString FPath;
    TRegKey FRoot;
    TFileStamp FStamp;
    TState FState = TState::Unread;
    bool FReadUnderLock = false;  // FRoot was read or saved while holding the lock file
    THeldFile FHeld;
};

std::shared_ptr<THiveFile> HiveAt(const QString& path)
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<THiveFile>> hives;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<THiveFile>& hive = hives[key];
    if (!hive)
        hive = std::make_shared<THiveFile>(key);
    return hive;
}

TRegValue NewValue(const QString& name, TRegDataType type)
{
    TRegValue value;
    value.Name = name;
    value.Type = type;
    return value;
}

QString GetDataFailed(const QString& name) { return QStringLiteral("Failed to get data for '%1'").arg(name); }
QString InvalidType(const QString& name) { return QStringLiteral("Invalid data type for '%1'").arg(name); }

}  // namespace

// ---------------------------------------------------------------------------

struct TRegistry::TImpl {
    THive Root = THive::CurrentUser;
    std::shared_ptr<THiveFile> Hive;
    QStringList Path;  // names of the open key, empty at the root and when none is open
    bool ReadOnly = false;
    bool ExactValueNames = false;
    // Inside WriteBatch: the hive's tree, read and locked for the whole batch.
    TRegKey* BatchRoot = nullptr;
    bool BatchChanged = false;

    // Names of key, absolute or relative to the open key.
    QStringList Resolve(const QString& key) const
    {
        QStringList names = SplitKeyPath(key);
        if (!key.startsWith(QLatin1Char('\\')))
            names = Path + names;
        return names;
    }

    template <class F>
    auto Read(F&& read) const
    {
        if (BatchRoot)
            return read(*BatchRoot);
        std::lock_guard<std::mutex> guard(Hive->Mutex);
        return read(Hive->Current());
    }

    template <class F>
    bool Modify(F&& change)
    {
        if (BatchRoot) {
            const bool changed = change(*BatchRoot);
            BatchChanged = BatchChanged || changed;
            return changed;
        }
        std::lock_guard<std::mutex> guard(Hive->Mutex);
        return Hive->Modify(std::forward<F>(change));
    }

    std::optional<TRegValue> Lookup(const QString& name) const
    {
        return Read([&](const TRegKey& root) -> std::optional<TRegValue> {
            const TRegKey* key = FindKey(root, Path);
            const TRegValue* value = key ? key->Value(name, ExactValueNames) : nullptr;
            return value ? std::optional<TRegValue>(*value) : std::nullopt;
        });
    }

    // A missing value or one of another type raises.
    TRegValue LookupTyped(const QString& name, TRegDataType type) const
    {
        auto value = Lookup(name);
        if (!value)
            throw ERegistryException(GetDataFailed(name));
        if (value->Type != type)
            throw ERegistryException(InvalidType(name));
        return std::move(*value);
    }

    void Write(TRegValue value)
    {
        const QString name = value.Name;
        try {
            if (ReadOnly)
                throw ERegistryException(QStringLiteral("the key is open read-only"));
            Modify([&](TRegKey& root) {
                TRegKey* key = FindKey(root, Path);
                if (!key)
                    throw ERegistryException(QStringLiteral("the key no longer exists"));
                return key->SetValue(std::move(value), ExactValueNames);
            });
        } catch (const ERegistryException& e) {
            throw ERegistryException(QStringLiteral("Failed to set data for '%1' (%2)").arg(name, e.message()));
        }
    }

    // Runs a change that answers with a Boolean; a failure is logged and gives false.
    template <class F>
    bool TryModify(const QString& what, F&& change)
    {
        try {
            return Modify(std::forward<F>(change));
        } catch (const ERegistryException& e) {
            platform::Log(kLogTag, QStringLiteral("%1 failed: %2").arg(what, e.message()));
            return false;
        }
    }
};

TRegistry::TRegistry(THive root) : FImpl(std::make_unique<TImpl>())
{
    SetRootKey(root);
}

TRegistry::~TRegistry() = default;

THive TRegistry::RootKey() const { return FImpl->Root; }

void TRegistry::SetRootKey(THive root)
{
    if (FImpl->BatchRoot)
        throw ERegistryException(QStringLiteral("the hive cannot be changed inside a batch of writes"));
    CloseKey();
    FImpl->Root = root;
    FImpl->Hive = HiveAt(TPlatformFolders::HiveFile(root));
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QStringList names = FImpl->Resolve(key);
    const bool exists = FImpl->Read([&](const TRegKey& root) { return FindKey(root, names) != nullptr; });
    if (!exists) {
        if (!canCreate)
            return false;
        if (names.size() > TRegKey::MaxDepth) {
            platform::Log(kLogTag, QStringLiteral("OpenKey(%1) failed: more than %2 names deep")
                                       .arg(key.left(200)).arg(TRegKey::MaxDepth));
            return false;
        }
        try {
            FImpl->Modify([&](TRegKey& root) {
                // Another process may have created it meanwhile.
                bool created = false;
                TRegKey* node = &root;
                for (const QString& name : names) {
                    TRegKey* parent = node;
                    const size_t count = parent->Keys.size();
                    node = &parent->ChildOrCreate(name);
                    created = created || parent->Keys.size() != count;
                }
                return created;
            });
        } catch (const ERegistryException& e) {
            platform::Log(kLogTag, QStringLiteral("OpenKey(%1) failed: %2").arg(key, e.message()));
            return false;
        }
    }
    FImpl->Path = names;
    FImpl->ReadOnly = false;
    return true;
}

void TRegistry::WriteBatch(const std::function<void()>& writes)
{
    if (FImpl->BatchRoot) {
        writes();  // part of the enclosing batch
        return;
    }
    std::lock_guard<std::mutex> guard(FImpl->Hive->Mutex);
    FImpl->Hive->Modify([&](TRegKey& root) {
        struct TEnd {
            TImpl& Impl;
            ~TEnd() { Impl.BatchRoot = nullptr; }
        } end{*FImpl};
        FImpl->BatchRoot = &root;
        FImpl->BatchChanged = false;
        writes();
        return FImpl->BatchChanged;
    });
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    if (!OpenKey(key, false))
        return false;
    FImpl->ReadOnly = true;
    return true;
}

void TRegistry::SetExactValueNames(bool exact) { FImpl->ExactValueNames = exact; }

void TRegistry::CloseKey()
{
    FImpl->Path.clear();
    FImpl->ReadOnly = false;
}

QString TRegistry::CurrentPath() const { return FImpl->Path.join(QLatin1Char('\\')); }

bool TRegistry::KeyExists(const QString& key) const
{
    const QStringList names = FImpl->Resolve(key);
    return FImpl->Read([&](const TRegKey& root) { return FindKey(root, names) != nullptr; });
}

bool TRegistry::ValueExists(const QString& name) const { return FImpl->Lookup(name).has_value(); }

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    const auto value = FImpl->Lookup(name);
    return value ? value->Type : rdUnknown;
}

QString TRegistry::ReadString(const QString& name) const
{
    const auto value = FImpl->Lookup(name);
    if (!value)
        return QString();
    if (value->Type != rdString)
        throw ERegistryException(InvalidType(name));
    return value->Text;
}

int TRegistry::ReadInteger(const QString& name) const
{
    return FImpl->LookupTyped(name, rdInteger).Number;
}

bool TRegistry::ReadBool(const QString& name) const { return ReadInteger(name) != 0; }

QByteArray TRegistry::ReadBinaryData(const QString& name) const
{
    return FImpl->LookupTyped(name, rdBinary).Bytes;
}

double TRegistry::ReadDateTime(const QString& name) const
{
    const QByteArray bytes = ReadBinaryData(name);
    if (bytes.size() != int(sizeof(double)))
        throw ERegistryException(InvalidType(name));
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    TRegValue v = NewValue(name, rdString);
    v.Text = value;
    FImpl->Write(std::move(v));
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    TRegValue v = NewValue(name, rdInteger);
    v.Number = value;
    FImpl->Write(std::move(v));
}

void TRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    TRegValue v = NewValue(name, rdBinary);
    v.Bytes = value;
    FImpl->Write(std::move(v));
}

void TRegistry::WriteDateTime(const QString& name, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(sizeof bits, Qt::Uninitialized);
    qToLittleEndian(bits, bytes.data());
    WriteBinaryData(name, bytes);
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (FImpl->ReadOnly)
        return false;
    const QStringList& path = FImpl->Path;
    return FImpl->TryModify(QStringLiteral("DeleteValue(%1)").arg(name), [&](TRegKey& root) {
        TRegKey* key = FindKey(root, path);
        return key && key->DeleteValue(name, FImpl->ExactValueNames);
    });
}

bool TRegistry::DeleteKey(const QString& key)
{
    if (FImpl->ReadOnly || SplitKeyPath(key).isEmpty())
        return false;
    const QStringList names = FImpl->Resolve(key);
    const QStringList parentNames = names.mid(0, names.size() - 1);
    return FImpl->TryModify(QStringLiteral("DeleteKey(%1)").arg(key), [&](TRegKey& root) {
        TRegKey* parent = FindKey(root, parentNames);
        return parent && parent->DeleteChild(names.last().toCaseFolded());
    });
}

QStringList TRegistry::GetValueNames() const
{
    return FImpl->Read([&](const TRegKey& root) {
        QStringList names;
        if (const TRegKey* key = FindKey(root, FImpl->Path))
            for (const TRegValue& value : key->Values)
                names += value.Name;
        return names;
    });
}

QStringList TRegistry::GetKeyNames() const
{
    return FImpl->Read([&](const TRegKey& root) {
        QStringList names;
        if (const TRegKey* key = FindKey(root, FImpl->Path))
            for (const auto& child : key->Keys)
                names += child->Name;
        return names;
    });
}
