#include "platform/DirReplace.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

const QString kParkedSuffix = QStringLiteral(".~old");

// Every file and folder of the tree on the disk, so that the renames that put it in
// place cannot reach the disk before its contents do.
bool SyncTree(const QString& root)
{
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (!SyncPathToDisk(it.next()))
            return false;
    return SyncPathToDisk(root);
}

bool Swap(const QString& staging, const QString& target);

}  // namespace

bool ReplaceDirWith(const QString& staging, const QString& target)
{
    if (!SyncTree(staging))
        return false;
    const bool swapped = Swap(staging, target);
    if (swapped)
        SyncPathToDisk(QFileInfo(target).absolutePath());
    return swapped;
}

namespace {

bool Swap(const QString& staging, const QString& target)
{
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(target);
    const QFileInfo old(target);
    if (!old.exists() && !old.isSymLink())
        return std::rename(from.constData(), to.constData()) == 0;
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
#endif
    // No exchange on this file system: the old folder goes aside first. A crash
    // between the two renames leaves it whole under the aside name, where
    // RestoreParkedDirs finds it.
    const QString aside = target + kParkedSuffix;
    QDir(aside).removeRecursively();
    if (std::rename(to.constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    if (std::rename(from.constData(), to.constData()) != 0) {
        std::rename(QFile::encodeName(aside).constData(), to.constData());
        return false;
    }
    // The caller removes staging; hand it the old contents like the exchange does.
    if (std::rename(QFile::encodeName(aside).constData(), from.constData()) != 0)
        QDir(aside).removeRecursively();
    return true;
}

}  // namespace

bool IsParkedDirName(const QString& name)
{
    return name.size() > kParkedSuffix.size() && name.endsWith(kParkedSuffix);
}

QStringList RestoreParkedDirs(const QString& parent, QStringList* failed)
{
    QStringList restored;
    const QDir dir(parent);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!IsParkedDirName(name))
            continue;
        const QString parked = dir.filePath(name);
        const QString target = dir.filePath(name.chopped(kParkedSuffix.size()));
        const QFileInfo info(target);
        if (!info.exists() && !info.isSymLink()) {
            if (std::rename(QFile::encodeName(parked).constData(), QFile::encodeName(target).constData()) == 0) {
                restored.append(target);
                continue;
            }
        } else if (QDir(parked).removeRecursively()) {
            continue;
        }
        if (failed)
            failed->append(parked);
    }
    return restored;
}
