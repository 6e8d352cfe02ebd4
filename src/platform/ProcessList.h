#pragma once
// The running processes of the system with the full paths of their executables.
// TProcessList::Instance() is the real list (from /proc); tests replace it with
// SetInstance().

#include <QList>
#include <QString>

struct TProcessEntry {
    qint64 Pid = 0;
    qint64 ParentPid = 0;
    QString Name;  // the executable's file name
    QString Path;  // the executable's full path
};

class TProcessList {
public:
    virtual ~TProcessList();

    // Every process whose executable this user may read (as the system allows:
    // the user's own processes as a rule); others, and processes that end while
    // the list is made, are left out.
    virtual QList<TProcessEntry> Snapshot() const;

    static TProcessList& Instance();
    // Replaces the list; nullptr restores the real one. Not owned.
    static void SetInstance(TProcessList* list);

    // The list read from a /proc folder; the real list reads "/proc".
    static QList<TProcessEntry> ReadProcFolder(const QString& procDir);
};
