#include "album/CommandLineUnit.h"

#include "platform/Clock.h"
#include "platform/NestedEventLoop.h"
#include "platform/ProcessList.h"
#include "platform/TerminationSignals.h"
#include "shell/Compat.h"
#include "shell/Log.h"
#include "shell/Worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <optional>

namespace {

const QString kLogTag = QStringLiteral("CommandLine");

// How long one poll waits for the child at most: the wait ends at once when the
// child prints something or ends, so progress reaches the callback within a poll.
constexpr int kPollMs = 50;

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Ends the child when the run leaves early (a callback raised): the child must not
// outlive the command that started it.
class TChildGuard {
public:
    explicit TChildGuard(QProcess& process) : FProcess(process) {}
    ~TChildGuard()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.kill();
        FProcess.waitForFinished(-1);
    }

private:
    QProcess& FProcess;
};

thread_local TCommandSilenceNotice* tInnermostSilence = nullptr;

// Watches one child for silence on the program's clock: the silence is told once when
// it has lasted kSilenceMs, its end once when the child answers after it.
class TSilenceWatch {
public:
    TSilenceWatch() : FLastSign(TClock::Instance().TickMs()) {}
    // Output came: the child lives.
    void Answered()
    {
        FLastSign = TClock::Instance().TickMs();
        if (!FSilent)
            return;
        FSilent = false;
        TCommandSilenceNotice::Notify(false);
    }
    void Check()
    {
        if (FSilent || TClock::Instance().TickMs() - FLastSign < TCommandSilenceNotice::kSilenceMs)
            return;
        FSilent = true;
        TCommandSilenceNotice::Notify(true);
    }

private:
    qint64 FLastSign;
    bool FSilent = false;
};

}  // namespace

TCommandSilenceNotice::TCommandSilenceNotice(TReport report) : FReport(std::move(report)), FOuter(tInnermostSilence)
{
    tInnermostSilence = this;
}

TCommandSilenceNotice::~TCommandSilenceNotice() { tInnermostSilence = FOuter; }

void TCommandSilenceNotice::Notify(bool silent)
{
    if (tInnermostSilence && tInnermostSilence->FReport)
        tInnermostSilence->FReport(silent);
}

bool CallerTerminated()
{
    if (OnMainThread())
        return TTerminationSignals::EndRequested();
    const TWorker* worker = qobject_cast<const TWorker*>(QThread::currentThread());
    return worker && worker->Terminated();
}

void AbortIfCallerTerminated(const QString& what)
{
    if (CallerTerminated())
        throw EAbort(QStringLiteral("%1 stopped : the job was terminated").arg(what));
}

TCommandLineUnit::TCommandLineUnit() = default;

QString TCommandLineUnit::QuotedCommandLine(const QString& program, const QStringList& arguments)
{
    QStringList items;
    items.reserve(arguments.size() + 1);
    items.append(QLatin1Char('"') + program + QLatin1Char('"'));
    for (const QString& a : arguments)
        items.append(QLatin1Char('"') + a + QLatin1Char('"'));
    return items.join(QLatin1Char(' '));
}

QString TCommandLineUnit::Decode(const QByteArray& output) const
{
    if (FUseUtf8)
        return Trim(QString::fromUtf8(output));
    return QString::fromLocal8Bit(output);
}

QString TCommandLineUnit::GrabStdOutText(const QString& program, const QStringList& arguments)
{
    QByteArray output;
    if (!RunProcess(program, arguments, QByteArray(), output))
        return QString();
    return Decode(output);
}

void TCommandLineUnit::CheckOutputSize(const QString& program, qint64 size) const
{
    if (size <= FOutputLimit)
        return;
    WriteLog(kLogTag, QStringLiteral("output too large : %1 (more than %2 bytes)").arg(program).arg(FOutputLimit));
    throw ECommandLineOutputError(
        QStringLiteral("%1 の出力が大きすぎます。(%2 バイト超)").arg(QDir::toNativeSeparators(program)).arg(FOutputLimit));
}

void TCommandLineUnit::NotifyOutput(const QByteArray& output)
{
    if (FCallback)
        FCallback(this, clctInterim, Decode(output));
}

bool TCommandLineUnit::RunProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
                                  QByteArray& output)
{
    FLastExitCode = -1;
    output.clear();
    if (program.isEmpty())
        return false;

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProgram(program);
    process.setArguments(arguments);
    TChildGuard guard(process);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        WriteLog(kLogTag, QStringLiteral("start failed : %1 (%2)").arg(program, process.errorString()));
        return false;
    }

    if (!input.isEmpty()) {
        process.write(input);
        while (process.bytesToWrite() > 0 && process.waitForBytesWritten(-1)) {
        }
    }
    process.closeWriteChannel();

    QByteArray errorText;
    qsizetype reportedSize = 0;
    TSilenceWatch silence;
    const bool loop = FLoopProcessMessages && OnMainThread();
    std::optional<TNestedEventLoopScope> nested;
    if (loop)
        nested.emplace();
    for (;;) {
        if (output.size() != reportedSize) {
            reportedSize = output.size();
            NotifyOutput(output);
        }
        if (loop)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // A job that was told to stop does not wait for its child: the guard kills it.
        if (CallerTerminated()) {
            WriteLog(kLogTag, QStringLiteral("terminated : %1").arg(program));
            throw EAbort(QStringLiteral("%1 stopped : the job was terminated").arg(program));
        }
        // Blocks until the child prints, ends or the poll time is over: no busy loop.
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(kPollMs);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        CheckOutputSize(program, output.size() + out.size());
        if (!out.isEmpty()) {
            silence.Answered();
            output.append(out);
            reportedSize = output.size();
            NotifyOutput(output);
        } else if (!ended) {
            silence.Check();
        }
        // Standard error is only logged: the answer is what standard output carries.
        errorText.append(err);
        if (ended)
            break;
    }

    // Whatever the pipes still hold after the end is read as well.
    const QByteArray restOut = process.readAllStandardOutput();
    CheckOutputSize(program, output.size() + restOut.size());
    output.append(restOut);
    errorText.append(process.readAllStandardError());
    // The end is the child's answer; the last report always comes after it, with the
    // whole output.
    silence.Answered();
    NotifyOutput(output);

    if (!errorText.isEmpty())
        WriteLog(kLogTag, QStringLiteral("stderr : %1").arg(LogHead(Trim(QString::fromUtf8(errorText)))));
    if (process.exitStatus() == QProcess::NormalExit) {
        FLastExitCode = process.exitCode();
        WriteLog(kLogTag, QStringLiteral("exit code : %1").arg(FLastExitCode));
    } else {
        WriteLog(kLogTag, QStringLiteral("crashed : %1").arg(process.errorString()));
    }
    return true;
}

void ListupProcesses(QList<TProcessItem>& list)
{
    list.clear();
    const QList<TProcessEntry> entries = TProcessList::Instance().Snapshot();
    list.reserve(entries.size());
    for (const TProcessEntry& e : entries) {
        TProcessItem item;
        item.ID = quint32(e.Pid);
        item.ParentProcessID = quint32(e.ParentPid);
        item.Name = e.Name;
        item.Path = e.Path;
        list.append(item);
    }
}
