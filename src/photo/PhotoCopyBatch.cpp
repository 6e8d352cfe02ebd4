#include "photo/PhotoCopyBatch.h"

#include "photo/ImportFolderIndex.h"
#include "platform/AtomicFile.h"
#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString ItemTag = QStringLiteral("TIPadImageItem");

QString FolderOf(const QString& path) { return QDir::cleanPath(QFileInfo(path).path()); }

bool IsAtOrBelow(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

TPhotoCopyBatch::TPhotoCopyBatch(const QString& ARootFolderPath, TImportFolderIndex& AFolders)
    : FRoot(QDir::cleanPath(ARootFolderPath)), FFolders(AFolders)
{
}

TPhotoCopyBatch::~TPhotoCopyBatch() { Discard(); }

QString TPhotoCopyBatch::AddMove(const QString& ATemporary, const QString& AFolder, const QString& AName, qint64 ASize)
{
    const QString target = QDir(AFolder).filePath(AName);
    FFolders.Add(AFolder, AName, ASize);
    FEntries.push_back({ATemporary, target, AFolder, AName, ASize});
    FBytes += ASize;
    return target;
}

void TPhotoCopyBatch::AddExisting(const QString& ATarget) { FEntries.push_back({QString(), ATarget, {}, {}, 0}); }

QString TPhotoCopyBatch::Waiting(const QString& ATarget) const
{
    for (const TEntry& e : FEntries) {
        if (!e.Temporary.isEmpty() && e.Target == ATarget)
            return e.Temporary;
    }
    return QString();
}

QSet<QString> TPhotoCopyBatch::Commit(int AKeep)
{
    const auto end = FEntries.end() - std::clamp<qsizetype>(AKeep, 0, qsizetype(FEntries.size()));
    const std::vector<TEntry> entries(FEntries.begin(), end);
    FEntries.erase(FEntries.begin(), end);
    FBytes = 0;
    for (const TEntry& e : FEntries)
        FBytes += e.Size;
    QSet<QString> failed;
    auto fail = [&](const TEntry& e) {
        failed.insert(e.Target);
        if (!e.Temporary.isEmpty()) {
            QFile::remove(e.Temporary);
            // The name is free again, unless a file of another took it meanwhile.
            if (!QFileInfo::exists(e.Target))
                FFolders.Remove(e.Folder, e.Name);
        }
    };
    // The bytes of each copy on the disk before any takes its name: their write-back
    // started as they were written, so little is left to wait for.
    for (const TEntry& e : entries) {
        const QString path = e.Temporary.isEmpty() ? e.Target : e.Temporary;
        QString reason;
        if (!SyncPathToDisk(path, &reason)) {
            WriteLog(ItemTag, QStringLiteral("sync of the copy failed.(%1 : %2)").arg(path, reason));
            fail(e);
        }
    }
    // Then the names: QFile::rename never replaces a file.
    for (const TEntry& e : entries) {
        if (!failed.contains(e.Target) && !e.Temporary.isEmpty() && !QFile::rename(e.Temporary, e.Target)) {
            WriteLog(ItemTag, QStringLiteral("renameFile Failed.(%1 → %2)").arg(e.Temporary, e.Target));
            fail(e);
        }
    }
    for (const TEntry& e : entries) {
        if (!failed.contains(e.Target))
            FNamed[FolderOf(e.Target)] << e.Target;
    }
    return failed;
}

QSet<QString> TPhotoCopyBatch::SyncFolders()
{
    // The folders that gained the names, and once the folders above them up to the root,
    // which gained the destination folders.
    QSet<QString> parents;
    for (const auto& [folder, targets] : FNamed) {
        for (QString p = FolderOf(folder); IsAtOrBelow(p, FRoot); p = FolderOf(p)) {
            if (!FSyncedParents.contains(p))
                parents.insert(p);
            if (p == FRoot)
                break;
        }
    }
    QStringList unsynced;
    auto sync = [&](const QString& folder) {
        QString reason;
        if (SyncPathToDisk(folder, &reason))
            return true;
        WriteLog(ItemTag, QStringLiteral("sync of the folder failed.(%1 : %2)").arg(folder, reason));
        unsynced << folder;
        return false;
    };
    for (const auto& [folder, targets] : FNamed)
        sync(folder);
    for (const QString& folder : std::as_const(parents)) {
        if (sync(folder))
            FSyncedParents.insert(folder);
    }
    // A copy below a folder not synced may lose its name in a power cut: it stays out of
    // the cache, under its name, where the next try finds it.
    QSet<QString> failed;
    for (const auto& [folder, targets] : FNamed) {
        for (const QString& bad : std::as_const(unsynced)) {
            if (IsAtOrBelow(folder, bad)) {
                for (const QString& target : targets)
                    failed.insert(target);
            }
        }
    }
    FNamed.clear();
    return failed;
}

void TPhotoCopyBatch::Discard()
{
    for (const TEntry& e : FEntries) {
        if (!e.Temporary.isEmpty())
            QFile::remove(e.Temporary);
    }
    FEntries.clear();
    FBytes = 0;
}
