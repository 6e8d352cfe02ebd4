#include "platform/Registry.h"

#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/LogSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include "platform/AtomicFile.h"
#include <QStringDecoder>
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

// A hive file is UTF-8 text, one line per key header or value:
//
//   TovelinConnect2020 settings 1
//   [Software\Merdane\TovelinConnect2020_iOS\proxy]
//   "use"=dword:00000001
//   "user"="text with \"quotes\", \\ and \n escaped"
//   @="the key's default value"
//   "blob"=hex:0a,ff,00
//
// Values before the first header belong to the hive's root. Every key has its header,
// written depth-first in the order of creation, so reading a file restores the order
// of keys and values. In key headers "%" and control characters are written as %XX
// (lone surrogates as %uXXXX); in quoted names and texts "\" and '"' are escaped with
// "\", line breaks and tabs as \n \r \t, other control characters and lone surrogates
// as \uXXXX. Blank lines and lines starting with ";" are skipped.

namespace {

const QString kLogTag = QStringLiteral("TRegistry");
const QString kHeader = QStringLiteral("TovelinConnect2020 settings 1");

// ---------------------------------------------------------------------------
// The tree of one hive.

struct TRegValue {
    QString Name;
    TRegDataType Type = rdString;
    QString Text;
    qint32 Number = 0;
    QByteArray Bytes;

    bool SameData(const TRegValue& other) const
    {
        return Type == other.Type && Text == other.Text && Number == other.Number && Bytes == other.Bytes;
    }
};

struct TRegKey {
    QString Name;
    QString Folded;
    std::vector<TRegValue> Values;
    QHash<QString, qsizetype> ValueIndex;  // folded name -> index in Values
    std::vector<std::unique_ptr<TRegKey>> Keys;

    TRegKey* Child(const QString& folded) const
    {
        for (const auto& key : Keys)
            if (key->Folded == folded)
                return key.get();
        return nullptr;
    }

    TRegKey& ChildOrCreate(const QString& name)
    {
        const QString folded = name.toCaseFolded();
        if (TRegKey* key = Child(folded))
            return *key;
        auto key = std::make_unique<TRegKey>();
        key->Name = name;
        key->Folded = folded;
        Keys.push_back(std::move(key));
        return *Keys.back();
    }

    bool DeleteChild(const QString& folded)
    {
        for (auto it = Keys.begin(); it != Keys.end(); ++it) {
            if ((*it)->Folded == folded) {
                Keys.erase(it);
                return true;
            }
        }
        return false;
    }

    const TRegValue* Value(const QString& name) const
    {
        const auto it = ValueIndex.constFind(name.toCaseFolded());
        return it == ValueIndex.cend() ? nullptr : &Values[size_t(*it)];
    }

    // Keeps the position and the name's first case of an existing value. Returns
    // whether anything changed.
    bool SetValue(TRegValue value)
    {
        const QString folded = value.Name.toCaseFolded();
        const auto it = ValueIndex.constFind(folded);
        if (it == ValueIndex.cend()) {
            ValueIndex.insert(folded, qsizetype(Values.size()));
            Values.push_back(std::move(value));
            return true;
        }
        TRegValue& existing = Values[size_t(*it)];
        if (existing.SameData(value))
            return false;
        value.Name = existing.Name;
        existing = std::move(value);
        return true;
    }

    bool DeleteValue(const QString& name)
    {
        const auto it = ValueIndex.constFind(name.toCaseFolded());
        if (it == ValueIndex.cend())
            return false;
        Values.erase(Values.begin() + *it);
        ValueIndex.clear();
        for (size_t i = 0; i < Values.size(); ++i)
            ValueIndex.insert(Values[i].Name.toCaseFolded(), qsizetype(i));
        return true;
    }
};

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
// Text form.

bool IsLoneSurrogate(const QString& s, qsizetype i)
{
    const QChar c = s.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !s.at(i - 1).isHighSurrogate();
    return false;
}

bool IsControl(char16_t u) { return u < 0x20 || u == 0x7F; }

QString Hex(uint value, int width) { return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')); }

void AppendKeyName(QString& out, const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (u == u'%' || IsControl(u))
            out += QLatin1Char('%') + Hex(u, 2);
        else if (IsLoneSurrogate(name, i))
            out += QStringLiteral("%u") + Hex(u, 4);
        else
            out += QChar(u);
    }
}

void AppendQuoted(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (IsControl(u) || IsLoneSurrogate(text, i))
                out += QStringLiteral("\\u") + Hex(u, 4);
            else
                out += QChar(u);
        }
    }
    out += QLatin1Char('"');
}

void AppendValues(QString& out, const TRegKey& key)
{
    for (const TRegValue& value : key.Values) {
        if (value.Name.isEmpty())
            out += QLatin1Char('@');
        else
            AppendQuoted(out, value.Name);
        out += QLatin1Char('=');
        switch (value.Type) {
        case rdInteger: out += QStringLiteral("dword:") + Hex(quint32(value.Number), 8); break;
        case rdBinary: out += QStringLiteral("hex:") + QString::fromLatin1(value.Bytes.toHex(',')); break;
        default: AppendQuoted(out, value.Text); break;
        }
        out += QLatin1Char('\n');
    }
}

void AppendKey(QString& out, const TRegKey& key, const QString& parentPath)
{
    QString path = parentPath;
    if (!path.isEmpty())
        path += QLatin1Char('\\');
    AppendKeyName(path, key.Name);
    out += QStringLiteral("\n[") + path + QStringLiteral("]\n");
    AppendValues(out, key);
    for (const auto& child : key.Keys)
        AppendKey(out, *child, path);
}

QByteArray Serialize(const TRegKey& root)
{
    QString out = kHeader + QLatin1Char('\n');
    AppendValues(out, root);
    for (const auto& child : root.Keys)
        AppendKey(out, *child, QString());
    return out.toUtf8();
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads count hexadecimal digits at pos.
std::optional<uint> ReadHex(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return std::nullopt;
    uint value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = HexDigit(text.at(pos + i));
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + uint(digit);
    }
    return value;
}

std::optional<QString> ParseKeyName(QStringView text)
{
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            name += text.at(i);
            continue;
        }
        const bool wide = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('u');
        const auto code = ReadHex(text, i + (wide ? 2 : 1), wide ? 4 : 2);
        if (!code)
            return std::nullopt;
        name += QChar(char16_t(*code));
        i += wide ? 5 : 2;
    }
    return name;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<QString> ParseQuoted(QStringView text, qsizetype& pos)
{
    if (pos >= text.size() || text.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (++pos; pos < text.size();) {
        const QChar c = text.at(pos++);
        if (c == QLatin1Char('"'))
            return out;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= text.size())
            return std::nullopt;
        switch (text.at(pos++).unicode()) {
        case u'\\': out += QLatin1Char('\\'); break;
        case u'"': out += QLatin1Char('"'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'u': {
            const auto code = ReadHex(text, pos, 4);
            if (!code)
                return std::nullopt;
            out += QChar(char16_t(*code));
            pos += 4;
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<TRegValue> ParseValue(QStringView line)
{
    TRegValue value;
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else {
        auto name = ParseQuoted(line, pos);
        if (!name)
            return std::nullopt;
        value.Name = *name;
    }
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return std::nullopt;
    const QStringView data = line.mid(pos + 1);
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype end = 0;
        auto text = ParseQuoted(data, end);
        if (!text || end != data.size())
            return std::nullopt;
        value.Type = rdString;
        value.Text = *text;
    } else if (data.startsWith(QLatin1String("dword:"))) {
        const auto number = ReadHex(data, 6, 8);
        if (!number || data.size() != 14)
            return std::nullopt;
        value.Type = rdInteger;
        value.Number = qint32(quint32(*number));
    } else if (data.startsWith(QLatin1String("hex:"))) {
        const QStringView bytes = data.mid(4);
        if (!bytes.isEmpty() && (bytes.size() + 1) % 3 != 0)
            return std::nullopt;
        value.Type = rdBinary;
        for (qsizetype i = 0; i < bytes.size(); i += 3) {
            const auto byte = ReadHex(bytes, i, 2);
            if (!byte || (i + 2 < bytes.size() && bytes.at(i + 2) != QLatin1Char(',')))
                return std::nullopt;
            value.Bytes += char(*byte);
        }
    } else {
        return std::nullopt;
    }
    return value;
}

// The hive in data, or nothing with the reason in error. An empty file is an empty hive.
std::optional<TRegKey> Parse(const QByteArray& data, QString& error)
{
    TRegKey root;
    if (data.isEmpty())
        return root;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data);
    if (decoder.hasError()) {
        error = QStringLiteral("not UTF-8 text");
        return std::nullopt;
    }
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    TRegKey* key = &root;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (n == 0) {
            if (line != kHeader) {
                error = QStringLiteral("unknown first line");
                return std::nullopt;
            }
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                error = QStringLiteral("bad key header in line %1").arg(n + 1);
                return std::nullopt;
            }
            key = &root;
            for (const QStringView part : line.mid(1, line.size() - 2).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
                const auto name = ParseKeyName(part);
                if (!name) {
                    error = QStringLiteral("bad key name in line %1").arg(n + 1);
                    return std::nullopt;
                }
                key = &key->ChildOrCreate(*name);
            }
            continue;
        }
        auto value = ParseValue(line);
        if (!value) {
            error = QStringLiteral("bad value in line %1").arg(n + 1);
            return std::nullopt;
        }
        key->SetValue(std::move(*value));
    }
    return root;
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

TFileStamp StampOfOpenFile(const QFile& file)
{
    struct stat st;
    if (::fstat(file.handle(), &st) != 0)
        return StampOfPath(file.fileName());
    return StampOf(st);
}

// An exclusive flock on the hive's lock file; the kernel releases it when the
// process ends, so a crash never leaves the hive locked.
class TFileLock {
public:
    explicit TFileLock(const QString& path)
    {
        FFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (FFd < 0) {
            FError = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        while (::flock(FFd, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            FError = QString::fromLocal8Bit(std::strerror(errno));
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

TFileStamp StampOfOpenFile(const QFile& file) { return StampOfPath(file.fileName()); }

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

// One hive file with its parsed tree, shared by every TRegistry of the process that
// works on it. Everything but construction runs under Mutex.
class THiveFile {
public:
    explicit THiveFile(QString path) : FPath(std::move(path)) {}

    std::mutex Mutex;

    // The hive as the file holds it now; re-read only when the file changed. A
    // damaged file is moved aside and gives an empty hive.
    const TRegKey& Current()
    {
        if (FState != TState::Unread && StampOfPath(FPath) == FStamp)
            return FRoot;
        QString error;
        switch (Load(error)) {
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
            if (Load(error) == TLoad::Damaged)
                MoveAside(error);
            break;
        }
        }
        return FRoot;
    }

    // Takes the lock file, re-reads the hive, lets change alter it and saves it when
    // change returns true. Raises ERegistryException when the hive cannot be read or
    // saved; change may raise before altering anything.
    template <class F>
    bool Modify(F&& change)
    {
        const QString folder = QFileInfo(FPath).absolutePath();
        if (!QDir().mkpath(folder))
            throw ERegistryException(QStringLiteral("cannot create folder %1").arg(folder));
        TFileLock lock(LockPath());
        if (!lock.Held())
            throw ERegistryException(QStringLiteral("cannot lock %1: %2").arg(LockPath(), lock.Error()));
        QString error;
        const TLoad load = Load(error);
        if (load == TLoad::Unreadable) {
            FState = TState::Unread;
            throw ERegistryException(QStringLiteral("cannot read %1: %2").arg(FPath, error));
        }
        if (load == TLoad::Damaged && !MoveAside(error))
            throw ERegistryException(QStringLiteral("damaged settings file %1 cannot be moved aside").arg(FPath));
        if (!change(FRoot))
            return false;
        Save();
        return true;
    }

private:
    enum class TLoad { Ok, Damaged, Unreadable };
    // Unread: read at the next access. Read: FRoot is the file of FStamp. Failed:
    // the file of FStamp could not be used, FRoot is empty; retried when it changes.
    enum class TState { Unread, Read, Failed };

    QString LockPath() const { return FPath + QStringLiteral(".lock"); }

    TLoad Load(QString& error)
    {
        FHeld.close();
        FRoot = TRegKey();
        FState = TState::Failed;
        FStamp = StampOfPath(FPath);
        if (!FStamp.Exists) {
            FState = TState::Read;
            return TLoad::Ok;
        }
        FHeld.setFileName(FPath);
        if (!FHeld.open(QIODevice::ReadOnly)) {
            error = FHeld.errorString();
            return TLoad::Unreadable;
        }
        FStamp = StampOfOpenFile(FHeld);
        const QByteArray data = FHeld.readAll();
        if (FHeld.error() != QFileDevice::NoError) {
            error = FHeld.errorString();
            FHeld.close();
            return TLoad::Unreadable;
        }
#ifndef Q_OS_UNIX
        FHeld.close();  // an open file could not be replaced
#endif
        auto root = Parse(data, error);
        if (!root)
            return TLoad::Damaged;
        FRoot = std::move(*root);
        FState = TState::Read;
        return TLoad::Ok;
    }

    // Renames the damaged file (of FStamp) to a free name with the time in it; the
    // hive is then empty. Runs under the lock file.
    bool MoveAside(const QString& reason)
    {
        FHeld.close();
        const QString base = FPath + QStringLiteral(".damaged-")
                             + TClock::Instance().Now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString target = base;
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = base + QLatin1Char('-') + QString::number(n);
        if (!QFile::rename(FPath, target)) {
            platform::Log(kLogTag, QStringLiteral("damaged settings file %1 (%2) cannot be moved aside").arg(FPath, reason));
            return false;
        }
        platform::Log(kLogTag, QStringLiteral("damaged settings file %1 (%2) moved aside to %3").arg(FPath, reason, target));
        FRoot = TRegKey();
        FStamp = StampOfPath(FPath);
        FState = TState::Read;
        return true;
    }

    void Save()
    {
        const QByteArray data = Serialize(FRoot);
        TAtomicFile file(FPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
            FState = TState::Unread;  // the tree holds a change the file lacks
            throw ERegistryException(QStringLiteral("cannot save %1: %2").arg(FPath, file.errorString()));
        }
        FHeld.close();
        FHeld.setFileName(FPath);
        FStamp = FHeld.open(QIODevice::ReadOnly) ? StampOfOpenFile(FHeld) : StampOfPath(FPath);
#ifndef Q_OS_UNIX
        FHeld.close();
#endif
        FState = TState::Read;
    }

    const QString FPath;
    TRegKey FRoot;
    TFileStamp FStamp;
    TState FState = TState::Unread;
    QFile FHeld;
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
        std::lock_guard<std::mutex> guard(Hive->Mutex);
        return read(Hive->Current());
    }

    template <class F>
    bool Modify(F&& change)
    {
        std::lock_guard<std::mutex> guard(Hive->Mutex);
        return Hive->Modify(std::forward<F>(change));
    }

    std::optional<TRegValue> Lookup(const QString& name) const
    {
        return Read([&](const TRegKey& root) -> std::optional<TRegValue> {
            const TRegKey* key = FindKey(root, Path);
            const TRegValue* value = key ? key->Value(name) : nullptr;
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
                return key->SetValue(std::move(value));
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


bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    if (!OpenKey(key, false))
        return false;
    FImpl->ReadOnly = true;
    return true;
}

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
        return key && key->DeleteValue(name);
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
