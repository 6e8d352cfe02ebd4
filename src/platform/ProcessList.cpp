#include "platform/ProcessList.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

TProcessList gRealList;
std::atomic<TProcessList*> gList{nullptr};

bool IsNumber(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The target of a symbolic link, empty when it cannot be read (the process has
// ended, belongs to another user or is a kernel thread).
QString LinkTarget(const QString& link)
{
#ifdef Q_OS_UNIX
    const QByteArray encoded = QFile::encodeName(link);
    QByteArray buffer(1024, Qt::Uninitialized);
    while (buffer.size() <= 1024 * 1024) {
        const ssize_t n = ::readlink(encoded.constData(), buffer.data(), size_t(buffer.size()));
        if (n < 0)
            return {};
        if (n < buffer.size())
            return QFile::decodeName(buffer.left(n));
        buffer.resize(buffer.size() * 4);
    }
#endif
    return {};
}

// The parent's id from the "stat" line "pid (name) state ppid ..."; the name may
// hold blanks and parentheses itself.
bool ReadParentPid(const QString& statPath, qint64& parent)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    bool ok = false;
    parent = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
    return ok;
}

}  // namespace

TProcessList::~TProcessList() = default;

QList<TProcessEntry> TProcessList::Snapshot() const
{
#ifdef Q_OS_LINUX
    return ReadProcFolder(QStringLiteral("/proc"));
#else
    return {};
#endif
}

TProcessList& TProcessList::Instance()
{
    TProcessList* list = gList.load();
    return list ? *list : gRealList;
}

void TProcessList::SetInstance(TProcessList* list) { gList.store(list); }

QList<TProcessEntry> TProcessList::ReadProcFolder(const QString& procDir)
{
    static const QString kDeleted = QStringLiteral(" (deleted)");
    QList<TProcessEntry> entries;
    QDirIterator it(procDir, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString pid = it.fileName();
        if (!IsNumber(pid))
            continue;
        TProcessEntry entry;
        entry.Pid = pid.toLongLong();
        entry.Path = LinkTarget(it.filePath() + QStringLiteral("/exe"));
        if (entry.Path.isEmpty() || !ReadParentPid(it.filePath() + QStringLiteral("/stat"), entry.ParentPid))
            continue;
        // A process whose executable was replaced or removed since it started still
        // counts as a process of that path.
        if (entry.Path.endsWith(kDeleted) && !QFileInfo::exists(entry.Path))
            entry.Path.chop(kDeleted.size());
        entry.Name = QFileInfo(entry.Path).fileName();
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const TProcessEntry& a, const TProcessEntry& b) { return a.Pid < b.Pid; });
    return entries;
}
