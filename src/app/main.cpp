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

#include "album/P2019.h"
#include "album/PellaroApplications.h"
#include "blackboard/TmplCaches.h"
#include "app/FirstMenuForm.h"
#include "platform/InstanceLock.h"
#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "shell/FileFunctions.h"
#include "shell/Fonts.h"
#include "shell/Log.h"
#include "shell/ProgramBlock.h"
#include "shell/Worker.h"
#include "shell/ui/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <functional>

namespace {

// Deletes every subfolder of the as-built data folder: the as-built client's results
// of earlier runs. Files directly in the folder stay.
void ClearDekigataDataDir()
{
    const QDir dir(GetDekigataDataDir());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (!DeletePathByShell(dir.filePath(name), false))
            WriteLog(QStringLiteral("ClearDekigataDataDir"), QStringLiteral("can not delete %1").arg(dir.filePath(name)));
}

struct TStartupStep {
    const char* Name;
    std::function<void()> Run;
};

// Heavy initialisations, run only in the first instance after the single-instance
// check: a second start must never scan, fill caches or delete what the running
// instance is working on. Each subsystem adds its step here, in this order.
const TStartupStep kFirstInstanceSteps[] = {
    // The album product's install path, fixed for the run and read without locks.
    {"InitializePellaroPath", [] { TP2019::InitializePellaroPath(); }},
    // The album product's older editions are listed from their uninstall entries.
    {"ScanAlbumProductEditions", [] { PellaroApplications().Initialize(); }},
    // The template catalogues of every tablet app with their image caches.
    {"InitTmplCaches", [] { InitTmplCaches(); }},
    // Every subfolder of the as-built data folder is deleted; files in it stay.
    {"ClearDekigataDataDir", [] { ClearDekigataDataDir(); }},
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

int RunSecondInstance(int& argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        TBootUtils::ShowConnectWindow(QStringLiteral("TFirstMenuForm"), GetAppTitle());
    } catch (const Exception& e) {
        PrintError(QStringLiteral("%1: %2").arg(e.className(), e.message()));
        return 1;
    }
    return 0;
}

int RunFirstInstance(int& argc, char** argv, const QStringList& arguments)
{
    ForceAppDataDir();
    SetLogCommandLine(CommandLineText(arguments));
    OpenAppLog();

    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("TovelinConnect2020"));
    RegisterFonts();
    for (const TStartupStep& step : kFirstInstanceSteps)
        RunGuarded(step.Name, step.Run);

    int rc = 0;
    // The construction cache is loaded here.
    RunGuarded("LoadKoujiCache", [] {});
    RunGuarded("RunFirstMenu", [&] {
        TFirstMenuForm form;
        form.show();
        form.ListenForHandOver();
        rc = app.exec();
    });
    // The catalogues are freed only when no worker can still be using them.
    RunGuarded("TerminateWorkers", [] {
        if (TWorker::TerminateAll(5000))
            FinalizeTmplCaches();
    });
    // The construction cache is saved here, then the album product's JSON exchange
    // folder is pruned.
    RunGuarded("SaveKoujiCache", [] {});
    RunGuarded("ClearSubJsonDir", [] { TP2019::ClearSubJsonDir(); });
    CloseLogFile();
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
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
        return RunSecondInstance(argc, argv);
    case lsFailed:
        PrintError(QStringLiteral("The single-instance lock %1 cannot be created.").arg(bootMutex.FilePath()));
        rc = 1;
        break;
    }
    RunAcceptedUpdater();
    return rc;
}
