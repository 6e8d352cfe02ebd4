#pragma once
// The copies of an import that take their photos' names together, each only once its
// bytes are on the disk. A copy is written under a temporary name of this process in
// the import root; Commit syncs each copy and renames it to its photo's name (never over
// a file), SyncFolders syncs the folders that gained names, and only then may the cache
// name it.
// A power cut thus leaves under a photo's name the whole photo or nothing: a copy it
// catches under its temporary name is removed at the next start, and the photo, which
// the cache does not name, is copied again.
//
// A file found already under its name and holding the photo (copied by an earlier
// import whose cache was lost) joins the batch as it is: it is synced with the copies
// before the cache names it.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <vector>

class TImportFolderIndex;

class TPhotoCopyBatch {
public:
    // ARootFolderPath: the import root, the highest folder synced; AFolders: the index of
    // the destination folders, which keeps the names of waiting copies as taken.
    TPhotoCopyBatch(const QString& ARootFolderPath, TImportFolderIndex& AFolders);
    // Removes the temporary files of the copies never committed.
    ~TPhotoCopyBatch();
    TPhotoCopyBatch(const TPhotoCopyBatch&) = delete;
    TPhotoCopyBatch& operator=(const TPhotoCopyBatch&) = delete;

    // A copy written whole to ATemporary that takes the name AName in AFolder (kept in
    // the index meanwhile); the batch owns the temporary file from now on. Returns the
    // copy's path.
    QString AddMove(const QString& ATemporary, const QString& AFolder, const QString& AName, qint64 ASize);
    // A file already under its name that becomes a copy.
    void AddExisting(const QString& ATarget);
    // The temporary file that holds the bytes of a copy waiting for its name ATarget;
    // empty when no copy waits for that name.
    QString Waiting(const QString& ATarget) const;

    int Count() const { return int(FEntries.size()); }
    // The bytes of the copies waiting for their names.
    qint64 Bytes() const { return FBytes; }

    // Syncs the copies, all but the last AKeep added, gives them their names and takes
    // them out of the batch. Returns the copies (by their names) that did not get them,
    // each failure logged and its temporary file removed. An import keeps the copies it
    // wrote last while it commits the ones before them, so that their write-back has run
    // meanwhile.
    QSet<QString> Commit(int AKeep = 0);
    // Syncs the folders that gained names since the last call (and once the folders
    // above them up to the root). Returns the copies in the folders that failed, each
    // failure logged: such a copy may lose its name in a power cut; it stays under its
    // name, where the next try finds it and syncs it again.
    QSet<QString> SyncFolders();
    // Drops the copies waiting for their names and removes their temporary files.
    void Discard();

private:
    struct TEntry {
        QString Temporary;  // empty for a file already under its name
        QString Target;
        QString Folder;  // of a copy written: the folder and the name as the index has them
        QString Name;
        qint64 Size = 0;
    };

    QString FRoot;
    TImportFolderIndex& FFolders;
    std::vector<TEntry> FEntries;
    qint64 FBytes = 0;
    // The copies named since the last SyncFolders, by their folders.
    std::map<QString, QStringList> FNamed;
    // Folders above the destination folders synced once: they gain entries only when a
    // destination folder is made, before the first copy goes into it.
    QSet<QString> FSyncedParents;
};
