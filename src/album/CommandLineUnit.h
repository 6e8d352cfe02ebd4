#pragma once
// Runs one child process with its standard input, output and error on pipes, waits
// until it has ended and returns everything it printed. While waiting it can keep the
// calling thread's event loop turning (user input held back) and reports the output
// so far through a callback, so a caller can show the progress lines that a long
// command prints before its answer.
//
// The program and its arguments are passed as a vector and reach the child exactly as
// given (no shell, no quoting); QuotedCommandLine gives the quoted form for log lines.
//
// The runner takes no lock of its own: callers that must serialise their commands hold
// their own lock around it. The callback runs on the caller's thread.

#include "platform/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum TCommandLineCallbackType { clctStarted, clctInterim, clctFinished, clctAborted, clctFailed };

class TCommandLineUnit;

// The output of a child grew beyond the runner's limit; the child was ended.
TC_DECLARE_EXCEPTION(ECommandLineOutputError, Exception);

// Sender, kind (the runner sends only clctInterim) and the whole output so far.
using TCommandLineCallback =
    std::function<void(TCommandLineUnit* sender, TCommandLineCallbackType clct, const QString& text)>;

// Who hears, on the current thread, that the child of a running command has printed
// nothing for kSilenceMs (measured on the program's clock since its start or its last
// output), and then that it answers again (prints or ends). A job installs one for the
// time of its album product commands, so that its window can say that it waits for the
// album product. Scopes nest; the innermost one hears. Told from the runner's poll.
class TCommandSilenceNotice {
public:
    // How long a child may print nothing before the wait is told.
    static constexpr qint64 kSilenceMs = 5000;
    // silent: true when the silence begins, false when the child answers after it.
    using TReport = std::function<void(bool silent)>;

    explicit TCommandSilenceNotice(TReport report);
    ~TCommandSilenceNotice();
    TCommandSilenceNotice(const TCommandSilenceNotice&) = delete;
    TCommandSilenceNotice& operator=(const TCommandSilenceNotice&) = delete;

    // Tells the innermost scope of the current thread, if any.
    static void Notify(bool silent);

private:
    TReport FReport;
    TCommandSilenceNotice* FOuter;
};

class TCommandLineUnit {
public:
    TCommandLineUnit();

    // While waiting, turn the event loop of the calling thread (user input held back)
    // between polls. False after construction.
    bool LoopProcessMessages() const { return FLoopProcessMessages; }
    void SetLoopProcessMessages(bool value) { FLoopProcessMessages = value; }
    // The child's output is UTF-8 (decoded and trimmed); else local 8-bit text, untrimmed.
    bool UseUtf8() const { return FUseUtf8; }
    void SetUseUtf8(bool value) { FUseUtf8 = value; }
    const TCommandLineCallback& Callback() const { return FCallback; }
    // The most bytes of output taken from a child (far beyond any real answer); more
    // end the child and raise ECommandLineOutputError.
    qint64 OutputLimit() const { return FOutputLimit; }
    void SetOutputLimit(qint64 value) { FOutputLimit = value; }
    static constexpr qint64 DefaultOutputLimit = 64 * 1024 * 1024;
    void SetCallback(const TCommandLineCallback& callback) { FCallback = callback; }

    // Runs the program with an empty standard input and returns its whole output
    // decoded as Decode does; the empty text when it cannot be started. Never raises
    // for a failed start.
    QString GrabStdOutText(const QString& program, const QStringList& arguments);

    // The core runner: true when the child was started and has ended; false when it
    // could not be started. output receives the raw bytes of standard output; what
    // standard error carries (also after the child's end) is logged, never part of
    // the output. An exception from the callback passes out; the child is then
    // killed. A child silent for TCommandSilenceNotice::kSilenceMs is told to the
    // thread's silence notice, and so is its answer after that. Run by a worker
    // thread (TWorker), the runner watches the worker's
    // termination (on the main thread: the program's end, see CallerTerminated): the
    // child is killed and EAbort raised within one poll. Output beyond OutputLimit
    // ends the child and raises ECommandLineOutputError.
    bool RunProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
                    QByteArray& output);

    // Raises ECommandLineOutputError when size is beyond OutputLimit.
    void CheckOutputSize(const QString& program, qint64 size) const;

    // Reports the whole output so far through the callback (when one is set).
    void NotifyOutput(const QByteArray& output);

    // The output as text: UTF-8 trimmed, or local 8-bit untrimmed (per UseUtf8).
    QString Decode(const QByteArray& output) const;

    // Exit code of the last child that ended normally; -1 before, after a failed start
    // or after a crash.
    int LastExitCode() const { return FLastExitCode; }

    // "program" "arg1" "arg2": every item in double quotes, one blank between items.
    // Only for log lines; the child never sees this form.
    static QString QuotedCommandLine(const QString& program, const QStringList& arguments);

private:
    bool FLoopProcessMessages = false;
    bool FUseUtf8 = false;
    TCommandLineCallback FCallback;
    int FLastExitCode = -1;
    qint64 FOutputLimit = DefaultOutputLimit;
};

// Whether the calling thread is a worker (TWorker) that was told to stop, or the main
// thread of a program that is to end (TTerminationSignals::EndRequested).
bool CallerTerminated();
// Raises EAbort naming what when CallerTerminated().
void AbortIfCallerTerminated(const QString& what);

// One running process.
struct TProcessItem {
    quint32 ID = 0;
    quint32 ParentProcessID = 0;
    QString Name;  // the executable's file name
    QString Path;  // the full canonical path of the executable
};

// Fills list (emptied first) with the running processes this user may inspect, from
// the platform's process list.
void ListupProcesses(QList<TProcessItem>& list);
