/*
 * Runs the command-line client that lies beside the album product and returns its trimmed output
 * with the result code found in it. The public commands build an argument list and end in
 * ExecuteCliCommand; the exporting ones go through RunExport, which first makes a new folder for
 * the output file. Running the client, making data folders and clearing them all hold one
 * process-wide lock, so these steps never overlap between threads. Failures to start and the
 * already-running code come back as exceptions, other codes in the result.
 */
#include "album/PellaroCliUtils.h"

#include "album/P2019.h"
#include "platform/Clock.h"
#include "platform/NestedEventLoop.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QThread>
#include <optional>

namespace {

const QString kLogTag = QStringLiteral("PellaroCLICommand");
constexpr int kLockPollMs = 20;

// Recursive because the holders nest: RunExport keeps the lock while CreateDekigataDataDir and
// ExecuteCliCommand take it again on the same thread. A plain mutex would block there for ever.
QRecursiveMutex& CliLock()
{
    static QRecursiveMutex lock;
    return lock;
}

// Holds the client lock for a scope. On the main thread the wait keeps the event loop
// turning with user input held back: a job holding the lock may be waiting for the
// main thread to take its progress report. A job told to stop gives up the wait.
class TCliLocker {
public:
    TCliLocker()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        // Without an application object no thread counts as the main one, and the wait is a plain
        // poll.
        const bool mainThread = app && QThread::currentThread() == app->thread();
        std::optional<TNestedEventLoopScope> nested;
        if (mainThread)
            nested.emplace();
        while (!CliLock().tryLock(kLockPollMs)) {
            if (mainThread)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // When this raises, the constructor has not finished, so the destructor does not run
            // and a lock that was never taken is not released. A lock that is free at the first
            // try skips this test.
            AbortIfCallerTerminated(QStringLiteral("the wait for the client lock"));
        }
    }
    ~TCliLocker() { CliLock().unlock(); }
    TCliLocker(const TCliLocker&) = delete;
    TCliLocker& operator=(const TCliLocker&) = delete;
};

void LogPellaroCliCommand(const QString& text) { WriteLog(kLogTag, text); }

QString Num(int value) { return QString::number(value); }

// An export command: a new output folder, the file the client is to write in it.
void RunExport(const QString& folderName, const QString& fileName, QStringList arguments,
               TPellaroCliCommandResult& result, const TCommandLineCallback& callback)
{
    // Held over both steps, so ClearDekigataDataDirs on another thread cannot remove the new
    // folder before the client has written to it.
    TCliLocker lock;
    // A missing client fails before anything is made.
    if (!TPellaroCliUtils::CliExists())
        throw EPellaroCliNotInstalled(QStringLiteral("PELLAROCLI not exists."));
    const QString path = TPellaroCliUtils::CreateDekigataDataDir(folderName) + QLatin1Char('/') + fileName;
    // The callers end their arguments with the name of the output option; the path is its value
    // and has to come directly after it.
    arguments << path;
    TPellaroCliUtils::ExecuteCliCommand(arguments, result, callback);
    // Set last, because ExecuteCliCommand resets the whole result. It stays empty when the command
    // raises, and it does not prove that the file was written.
    result.FJsonPath = path;
}

}  // namespace

QString TPellaroCliUtils::GetCliExePath()
{
    const QString exe = GetPellaroExePath();
    if (exe.isEmpty())
        return QString();
    return QFileInfo(exe).absolutePath() + QLatin1Char('/') + ExeName();
}

bool TPellaroCliUtils::CliExists()
{
    const QString path = GetCliExePath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Takes the code from the JSON object on the last line, as a number or as text: {"code":12} and
// {"code":"12"} both give 12. No object, no code or an unusable one gives 0, which looks the same
// as a reported 0.
int TPellaroCliUtils::ReadResultCode(const QString& AResultText)
{
    const std::optional<TJson> answer = ParseLastLineJsonObject(AResultText, JsonAsWritten);
    if (!answer)
        return 0;
    const TJson* code = FindJsonMember(*answer, QStringLiteral("code"));
    if (!code)
        return 0;
    if (IsJsonNumber(*code))
        return JsonToInt(*code).value_or(0);
    if (code->is_string())
        return DecimalStrToIntDef(Trim(code->get<QString>()), 0);
    return 0;
}

void TPellaroCliUtils::ExecuteCliCommand(const QStringList& Arguments, TPellaroCliCommandResult& AResult,
                                         const TCommandLineCallback& ACallback)
{
    // Reset before anything can raise, so a caller never sees the values of an earlier command.
    AResult = TPellaroCliCommandResult();
    TCliLocker lock;
    if (!CliExists())
        throw EPellaroCliNotInstalled(QStringLiteral("PELLAROCLI not exists."));
    const QString exe = GetCliExePath();
    LogPellaroCliCommand(QStringLiteral("call : %1").arg(TCommandLineUnit::QuotedCommandLine(exe, Arguments)));
    try {
        TCommandLineUnit runner;
        runner.SetLoopProcessMessages(true);
        runner.SetUseUtf8(true);
        runner.SetCallback(ACallback);
        AResult.FResultText = Trim(runner.GrabStdOutText(exe, Arguments));
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        LogPellaroCliCommand(QStringLiteral("failed : %1 raised : %2").arg(caught.ClassName, caught.Message));
        // Only logged here; the original exception goes on to the caller, and the lock is released
        // on the way.
        throw;
    }
    LogPellaroCliCommand(QStringLiteral("result : %1").arg(LogHead(AResult.FResultText)));
    AResult.FCode = ReadResultCode(AResult.FResultText);
    // Raised after text and code are stored, so a handler can still read them in AResult.
    if (AResult.FCode == CodeAlreadyRunning)
        throw EDekigataAlreadyRunning(QStringLiteral("Dekigata already running."));
}

QString TPellaroCliUtils::CreateDekigataDataDir(const QString& Name)
{
    TCliLocker lock;
    const QString parent = GetDekigataDataDir();
    // Gives a name such as 20240305_140709.123(GetDekigataData).
    const QString base = parent + QLatin1Char('/')
                         + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss.zzz"), TClock::Instance().Now())
                         + QStringLiteral("(%1)").arg(Name);
    if (!LongPathForceDirectories(parent))
        throw EPellaroCliError(QStringLiteral("create new dekigata data directory failed. (%1)").arg(base));
    // mkdir fails for a folder that exists, so the test and the creation are one step,
    // also against another process.
    QDir dir(parent);
    QString path = base;
    for (int n = 2; !dir.mkdir(path); ++n) {
        // If nothing exists at path, mkdir failed for another reason and a new suffix would not
        // help. Otherwise the names go on as base_2, base_3 and so on up to base_1000.
        if (!QFileInfo::exists(path) || n > 1000)
            throw EPellaroCliError(QStringLiteral("create new dekigata data directory failed. (%1)").arg(path));
        path = base + QStringLiteral("_%1").arg(n);
    }
    return path;
}

// Removes the subfolders, hidden ones included, and leaves files lying directly in the data
// folder. A path from an earlier export is no longer usable afterwards, so its file has to be read
// first. A folder that cannot be deleted is logged and the rest are still tried.
void TPellaroCliUtils::ClearDekigataDataDirs()
{
    TCliLocker lock;
    const QDir dir(GetDekigataDataDir());
    if (!dir.exists())
        return;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (!DeletePathByShell(dir.filePath(name), false))
            LogPellaroCliCommand(QStringLiteral("can not delete %1").arg(dir.filePath(name)));
}

void TPellaroCliUtils::GetDekigataArchives(int AKoujiId, TPellaroCliCommandResult& AResult,
                                           const TCommandLineCallback& ACallback)
{
    RunExport(QStringLiteral("GetDekigataArchive"), QStringLiteral("Archives.json"),
              {QStringLiteral("--command"), QStringLiteral("get-dekigata-archive"), QStringLiteral("--constructionId"),
               Num(AKoujiId), QStringLiteral("--outDekigataArchivePath")},
              AResult, ACallback);
}

// ADocumentIds is handed over unchanged as a single argument.
void TPellaroCliUtils::GetDekigataData(int AKoujiId, const QString& ADocumentIds, TPellaroCliCommandResult& AResult,
                                       const TCommandLineCallback& ACallback)
{
    RunExport(QStringLiteral("GetDekigataData"), QStringLiteral("DekigataData.json"),
              {QStringLiteral("--command"), QStringLiteral("get-dekigata-data"), QStringLiteral("--constructionId"),
               Num(AKoujiId), QStringLiteral("--documentIds"), ADocumentIds, QStringLiteral("--outDekigataDataPath")},
              AResult, ACallback);
}

void TPellaroCliUtils::UpdateDekigataData(int AKoujiId, const QString& ADekigataJsonPath,
                                          TPellaroCliCommandResult& AResult, const TCommandLineCallback& ACallback)
{
    TCliLocker lock;
    // The argument list holds its own copy of the path, so ADekigataJsonPath may be the FJsonPath
    // of the same AResult, though that field is empty afterwards.
    ExecuteCliCommand({QStringLiteral("--command"), QStringLiteral("update-dekigata-data"),
                       QStringLiteral("--constructionId"), Num(AKoujiId), QStringLiteral("--inDekigataDataPath"),
                       ADekigataJsonPath},
                      AResult, ACallback);
}

// No file is exchanged, so only the text and the code of AResult are filled.
void TPellaroCliUtils::ShowDekigata(int AKoujiId, TPellaroCliCommandResult& AResult,
                                    const TCommandLineCallback& ACallback)
{
    TCliLocker lock;
    ExecuteCliCommand({QStringLiteral("--command"), QStringLiteral("dekigata-show"), QStringLiteral("--constructionId"),
                       Num(AKoujiId)},
                      AResult, ACallback);
}
