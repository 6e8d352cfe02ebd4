// The program block: the explicit start-up sequence of the program.
//
// Every process:
//   1. the command line is parsed into the pending start-up command;
//   2. the time of this start is stored under the boot key;
//   3. the single-instance lock named by the program GUID is taken.
// A second process hands its command line to the first and ends: it touches no
// folder, log or cache. Only the first process then
//   4. creates the per-user data folder and opens the log;
//   5. runs the heavy initialisations (first-instance steps below);
//   6. loads the construction cache, shows the first menu and runs the event loop;
//   7. after the loop: ends the workers, saves the construction cache, prunes the
//      album product's JSON exchange folder and closes the log.
// Last, in any process, an accepted update installer is started by its script.
// SIGTERM, SIGINT and SIGHUP end the event loop, so they take the same exit path.
// The exit path is bounded: a worker that does not end in time or a command that
// still holds the album product's lock cannot keep the process (and its
// single-instance lock) alive.

#include "album/KoujiCache.h"
#include "album/P2019.h"
#include "album/PellaroCliUtils.h"
#include "album/PellaroApplications.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/KokubanTmplInitializer.h"
#include "blackboard/TmplCaches.h"
#include "app/AppMenuCollaborators.h"
#include "app/FirstMenuForm.h"
#include "asbuilt/DekigataWorkDir.h"
#include "photo/IPadImageItem.h"
#include "photo/IPadImporter.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"
#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "shell/FileFunctions.h"
#include "shell/Fonts.h"
#include "shell/Log.h"
#include "shell/PellaroRestarter.h"
#include "shell/ProgramBlock.h"
#include "shell/Worker.h"
#include "shell/ui/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

// How long the exit waits for the workers in all.
constexpr int kWorkerExitBoundMs = 5000;

// Removes what writes of files cut short by a killed process left behind, in the
// folders this program writes to: temporary files of the atomic writer, the photo
// import's temporary copies in the import root, and the as-built jobs' work folders,
// zips and packages (whose data a killed job would otherwise leave unencrypted).
void RemoveStaleTemporaryFiles()
{
    const QStringList deep = {GetAppDataDir(), GetCommonAppDataDir()};
    const QStringList flat = {QFileInfo(TPlatformFolders::HiveFile(THive::CurrentUser)).absolutePath(),
                              QFileInfo(TPlatformFolders::HiveFile(THive::LocalMachine)).absolutePath(),
                              TPlatformFolders::Temp()};
    QStringList removed = RemoveStaleDekigataWork(GetDekigataWorkDir());
    removed += TAtomicFile::RemoveStaleTemporaryFiles(deep, true);
    removed += TAtomicFile::RemoveStaleTemporaryFiles(flat, false);
    removed += TIPadImageItem::RemoveStaleTemporaryFiles(GetImportRootDir());
    for (const QString& path : removed)
        WriteLog(QStringLiteral("RemoveStaleTemporaryFiles"), QStringLiteral("removed %1").arg(path));
}

// For start-up measurements: with TOVELINCONNECT2020_REPORT_FIRST_PAINT set, the line
// "painted" goes to the standard output once the first menu's first paint is done.
class TFirstPaintReport : public QObject {
public:
    explicit TFirstPaintReport(QWidget* window) : QObject(window)
    {
        if (qEnvironmentVariableIsSet("TOVELINCONNECT2020_REPORT_FIRST_PAINT"))
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint and its flush to the screen end first.
            QMetaObject::invokeMethod(
                this, [] { std::fputs("painted\n", stdout), std::fflush(stdout); }, Qt::QueuedConnection);
        }
        return false;
    }
};

struct TStartupStep {
    const char* Name;
    std::function<void()> Run;
};

// Heavy initialisations, run only in the first instance after the single-instance
// check: a second start must never scan, fill caches or delete what the running
// instance is working on. Each subsystem adds its step here, in this order.
const TStartupStep kFirstInstanceSteps[] = {
    // Temporary files of writes a killed run left behind.
    {"RemoveStaleTemporaryFiles", [] { RemoveStaleTemporaryFiles(); }},
    // The album product's install path, fixed for the run and read without locks.
    {"InitializePellaroPath", [] { TP2019::InitializePellaroPath(); }},
    // The album product's older editions are listed from their uninstall entries.
    {"ScanAlbumProductEditions", [] { PellaroApplications().Initialize(); }},
    // Template folders an interrupted replacement left parked aside are put back.
    {"RestoreParkedTmplDirs",
     [] {
         for (TTargetAppType app : {tatNormal, tatDekigata})
             TKokubanTmplInitializer::RestoreParkedTmplDirs(QStringLiteral("RestoreParkedTmplDirs"),
                                                            TKokubanTmpl::GetTmplsRootDir(app));
     }},
    // The template catalogues of every tablet app with their image caches.
    {"InitTmplCaches", [] { InitTmplCaches(); }},
    // Every subfolder of the as-built data folder is deleted; files in it stay.
    {"ClearDekigataDataDirs", [] { TPellaroCliUtils::ClearDekigataDataDirs(); }},
};

// Runs one step so that a failure is logged and the later steps and the clean-up
// still run.
void RunGuarded(const char* name, const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        WriteLogFailed(QString::fromLatin1(name), std::current_exception());
    }
}

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The whole command line for the log, arguments with blanks or quotes in quotes.
QString CommandLineText(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& arg : arguments) {
        const bool quote = arg.isEmpty() || arg.contains(u' ') || arg.contains(u'\t') || arg.contains(u'"');
        parts.append(quote ? AnsiQuotedStr(arg) : arg);
    }
    return parts.join(u' ');
}

void PrintError(const QString& text) { QTextStream(stderr) << text << Qt::endl; }

// A second start whose first instance takes no hand-overs (it is starting up or
// ending) retries this long, this often; the lock is tried again each time, so a first
// instance that has ended leaves its place to this start.
constexpr int kSecondStartBoundMs = 15000;
constexpr int kSecondStartRetryMs = 250;
// RunSecondInstance: the lock became free and this process holds it now.
constexpr int kBecameFirstInstance = -1;

int RunSecondInstance(int& argc, char** argv, TInstanceLock& bootMutex)
{
    QCoreApplication app(argc, argv);
    const qint64 deadline = TClock::Instance().TickMs() + kSecondStartBoundMs;
    for (;;) {
        try {
            if (TBootUtils::ShowConnectWindow(QStringLiteral("TFirstMenuForm"), GetAppTitle()))
                return 0;
        } catch (const Exception& e) {
            PrintError(QStringLiteral("%1: %2").arg(e.className(), e.message()));
            return 1;
        }
        if (TClock::Instance().TickMs() >= deadline) {
            const QString line =
                QStringLiteral("The running instance took no hand-over within %1 s: this start (%2) ends without it.")
                    .arg(kSecondStartBoundMs / 1000)
                    .arg(CommandLineText(ProgramArguments().mid(1)));
            PrintError(line);
            AppendToLatestLog(GetAppLogDir(), QStringLiteral("SecondStart"), line);
            return 1;
        }
        TClock::Instance().Sleep(kSecondStartRetryMs);
        if (bootMutex.TryLock() == lsAcquired)
            return kBecameFirstInstance;
    }
}

int RunFirstInstance(int& argc, char** argv, const QStringList& arguments)
{
    ForceAppDataDir();
    SetLogCommandLine(CommandLineText(arguments));
    OpenAppLog();

    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("TovelinConnect2020"));
    RegisterFonts();
    TApplication::InstallQtTranslations();
    // A logout, kill or Ctrl+C ends the event loop (nested ones included), and the
    // program then ends as if its last window had closed.
    TTerminationSignals signalsToEnd;
    QObject::connect(&signalsToEnd, &TTerminationSignals::received, &app, [](int, const QString& name) {
        WriteLog(QStringLiteral("Program"), QStringLiteral("%1 received : the program ends.").arg(name));
        TTerminationSignals::SetEndRequested(true);
        QCoreApplication::exit(0);
    });
    for (const TStartupStep& step : kFirstInstanceSteps)
        RunGuarded(step.Name, step.Run);

    int rc = 0;
    // The construction cache ("KoujiCache2", else the older "KoujiCache").
    RunGuarded("LoadKoujiCache", [] { LoadKoujiCache(); });
    RunGuarded("RunFirstMenu", [&] {
        // The common wizard window restarts the album product through these.
        SetPellaroProcessHooks({[] { return TP2019::ProcessExists(); }, [] { TP2019::Boot(); }});
        TFirstMenuServices services;
        services.Updates = AppUpdateCheck();
        services.Notices = ServerNotices();
        TFirstMenuForm form(std::move(services));
        new TFirstPaintReport(&form);
        form.show();
        form.ListenForHandOver();
        rc = app.exec();
    });
    // The catalogues are freed only when no worker can still be using them.
    bool workersEnded = false;
    RunGuarded("TerminateWorkers", [&] {
        workersEnded = TWorker::TerminateAll(kWorkerExitBoundMs);
        if (workersEnded)
            FinalizeTmplCaches();
        else
            WriteLog(QStringLiteral("Program"),
                     QStringLiteral("%1 worker(s) did not end in time.").arg(TWorker::LiveCount()));
    });
    // The construction cache is saved (a failure is logged), then the album product's
    // JSON exchange folder is pruned.
    RunGuarded("SaveKoujiCache", [] { SaveKoujiCache(); });
    RunGuarded("ClearSubJsonDir", [] { TP2019::ClearSubJsonDir(); });
    CloseLogFile();
    if (!workersEnded) {
        // A worker still runs on data this process is about to destroy: end the
        // process here, without the destructors, after the accepted updater.
        RunAcceptedUpdater();
        std::_Exit(rc);
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    // The browser engine of the notice page cannot start its sandbox for the root user
    // and would take the program down with it: run as root, it runs without one.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QStringList arguments = ArgumentsOf(argc, argv);
    ParseCommandLine(arguments);
    TBootUtils::WriteBootDateTime();

    // Held until the process ends; the system releases it then, also after a crash.
    TInstanceLock bootMutex(GetAppGuid());
    int rc = 0;
    switch (bootMutex.TryLock()) {
    case lsAcquired:
        rc = RunFirstInstance(argc, argv, arguments);
        break;
    case lsBusy:
        rc = RunSecondInstance(argc, argv, bootMutex);
        if (rc != kBecameFirstInstance)
            return rc;
        rc = RunFirstInstance(argc, argv, arguments);
        break;
    case lsFailed:
        PrintError(QStringLiteral("The single-instance lock %1 cannot be created.").arg(bootMutex.FilePath()));
        rc = 1;
        break;
    }
    RunAcceptedUpdater();
    return rc;
}
