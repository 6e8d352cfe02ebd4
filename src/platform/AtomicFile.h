#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside the
// target, which commit() renames over the target, so a crash leaves the old or the new
// file, never a broken one. Used like QSaveFile: open, write, commit (or
// cancelWriting); without commit the temporary file is removed.
//
// The temporary file is named ".<target name>.~tcw<process id>-<number>" in the
// target's folder: a process that was killed while writing leaves such a file, and
// RemoveStaleTemporaryFiles finds those of ended processes by that name alone.

#include <QFile>
#include <QString>
#include <QStringList>

class TAtomicFile : public QFile {
    Q_OBJECT
public:
    explicit TAtomicFile(const QString& targetPath);
    ~TAtomicFile() override;

    // Opens the temporary file (the mode must write; it is always new and empty).
    bool open(OpenMode mode) override;
    // Closes the temporary file and renames it over the target; false (with
    // errorString) when anything failed, and the target is then unchanged.
    bool commit();
    // Drops what was written; the target stays as it is.
    void cancelWriting();

    QString targetFileName() const { return FTarget; }

    // Whether a file name is that of a temporary file of this class.
    static bool IsTemporaryName(const QString& fileName);
    // Removes the temporary files left in the folders (and their subfolders when
    // recursive) by processes that no longer run. Returns the removed paths.
    static QStringList RemoveStaleTemporaryFiles(const QStringList& folders, bool recursive = true);

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    using QFile::open;

    QString FTarget;
    bool FWriteError = false;
    bool FCommitted = false;
};
