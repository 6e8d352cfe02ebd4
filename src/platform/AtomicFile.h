#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside the
// target, which commit() renames over the target, so a crash leaves the old or the new
// file, never a broken one. Used like QSaveFile: open, write, commit (or
// cancelWriting); without commit the temporary file is removed.
//
// A stored file is durable too: commit() syncs the temporary file to the disk before
// the rename and the folder after it, so a power cut (which a crash is not) cannot put
// an empty or partial file in the target's place. Work files that are thrown away after
// use may skip that (TFileSync::None).
//
// The temporary file is named ".<target name>.~tcw<process id>-<number>" in the
// target's folder: a process that was killed while writing leaves such a file, and
// RemoveStaleTemporaryFiles finds those of ended processes by that name alone.

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

enum class TFileSync {
    Durable,  // file synced before the rename, folder after it
    None,     // a work file: renamed only
};

class TAtomicFile : public QFile {
    Q_OBJECT
public:
    explicit TAtomicFile(const QString& targetPath, TFileSync sync = TFileSync::Durable);
    ~TAtomicFile() override;

    // Opens the temporary file (the mode must write; it is always new and empty).
    bool open(OpenMode mode) override;
    // Closes the temporary file and renames it over the target; false (with
    // errorString) when anything failed, and the target is then unchanged.
    bool commit();
    // Drops what was written; the target stays as it is.
    void cancelWriting();

    QString targetFileName() const { return FTarget; }

    // Called with each step of a durable commit as it happens ("sync file", "rename",
    // "sync folder"), with each SyncPathToDisk ("sync path") and with the "write" and
    // the "close" of WriteWhole, and the path it concerns; for tests of what is written
    // and synced and in which order. Empty to stop.
    using TStepHook = std::function<void(const QString& step, const QString& path)>;
    static void SetStepHookForTesting(TStepHook hook);
    // Makes steps fail as a failing disk would, for tests of what such a failure leaves:
    // asked with the syncs ("sync file", "sync path") and with the "write" and the
    // "close" of WriteWhole, and the path; a step for which it returns true fails. Empty
    // to stop.
    using TFaultHook = std::function<bool(const QString& step, const QString& path)>;
    static void SetFaultHookForTesting(TFaultHook hook);

    // Whether a file name is that of a temporary file of this class.
    static bool IsTemporaryName(const QString& fileName);
    // A new temporary path beside target, named as this class names its own: other work
    // files that a killed process would leave behind take such a name too, so that
    // RemoveStaleTemporaryFiles finds them.
    static QString TemporaryPathFor(const QString& target);
    // Whether the process with this id runs (one of another user counts as running).
    static bool ProcessRuns(qint64 pid);
    // Removes the temporary files left in the folders (and their subfolders when
    // recursive) by processes that no longer run. Returns the removed paths.
    static QStringList RemoveStaleTemporaryFiles(const QStringList& folders, bool recursive = true);

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    using QFile::open;

    QString FTarget;
    TFileSync FSync;
    bool FWriteError = false;
    bool FCommitted = false;
};

// Syncs a file's data, or a folder's entries, to the disk (a file system that cannot
// sync it counts as done). False with the reason when the disk reports a failure.
// A batch of work files (TFileSync::None) that must be on the disk before the batch is
// reported done syncs each file and its folder this way, never the whole file system
// (which would flush every other program's unsaved data too).
bool SyncPathToDisk(const QString& path, QString* reason = nullptr);
// Writes a work file whole: created new (never over a file), written in pieces, its
// write-back started (StartWriteBack) and closed. False with the reason when the
// creation, a write or the close failed; the file is then removed. It is not synced:
// a batch of such files syncs them (SyncPathToDisk) before they take their names.
bool WriteWhole(const QString& path, const QByteArray& data, QString* reason = nullptr);
// Asks the system to start writing an open file's data to the disk without waiting
// for it, so that a later sync of a batch finds little left to do. Does nothing where
// the system has no such request.
void StartWriteBack(int handle);
