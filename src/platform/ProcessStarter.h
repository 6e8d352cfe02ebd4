#pragma once
// Starting things outside the program: a file or address opened with the desktop's
// handler, and a program started detached (it outlives the program). Every unit
// starts them through TProcessStarter::Instance(), so tests replace it with
// SetInstance() and record the calls instead of starting anything.

#include <QString>
#include <QStringList>

class TProcessStarter {
public:
    virtual ~TProcessStarter();

    // Opens a file, folder or address ("https://...", "mailto:...") with the handler
    // the user's desktop has for it (xdg-open). A text without a scheme is a local
    // path, made absolute. True when the opener was started; whether the handler
    // then succeeds is not known here.
    virtual bool OpenWithDesktop(const QString& fileOrUrl);

    // Starts program with the arguments as they stand (no shell), detached; the
    // working folder is the current one when empty. True when it started; pid
    // receives its process id.
    virtual bool StartDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDir = QString(), qint64* pid = nullptr);

    static TProcessStarter& Instance();
    // Replaces the starter; nullptr restores the real one. Not owned.
    static void SetInstance(TProcessStarter* starter);
};
