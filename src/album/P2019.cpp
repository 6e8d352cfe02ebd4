#include "album/P2019.h"

#include "album/P2019Internal.h"

#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/NestedEventLoop.h"
#include "platform/ProcessStarter.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QReadWriteLock>
#include <QRecursiveMutex>
#include <QThread>
#include <algorithm>
#include <climits>
#include <optional>

namespace {

const QString kLogTag = QStringLiteral("PellaroCommand");
constexpr int kMaxProcessWaits = 20;
constexpr int kProcessWaitMs = 500;
constexpr int kMaxJsonSubDirs = 8;
constexpr int kLockPollMs = 20;
// How long the pruning at exit waits for a command still running.
constexpr int kExitLockBoundMs = 3000;

// Serialises every command of the executable across threads, for the whole wait and
// run; re-entrant, because a command on the main thread turns the event loop and an
// event handled meanwhile may run another command.
QRecursiveMutex& CommandLock()
{
    static QRecursiveMutex lock;
    return lock;
}

// Holds the command lock for a scope. On the main thread the wait for the lock keeps
// the event loop turning with user input held back: a worker that holds the lock may
// be waiting for the main thread to take one of its reports. A worker that is told to
// stop while it waits for the lock gives up the wait (EAbort).
class TCommandLocker {
public:
    TCommandLocker()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        const bool mainThread = app && QThread::currentThread() == app->thread();
        std::optional<TNestedEventLoopScope> nested;
        if (mainThread)
            nested.emplace();
        while (!CommandLock().tryLock(kLockPollMs)) {
            if (mainThread)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            AbortIfCallerTerminated(QStringLiteral("the wait for the command lock"));
        }
        FOwns = true;
    }
    // Waits at most boundMs, through the program's clock; Owns() tells whether the
    // lock was taken.
    explicit TCommandLocker(int boundMs)
    {
        const qint64 deadline = TClock::Instance().TickMs() + boundMs;
        while (!(FOwns = CommandLock().tryLock())) {
            if (TClock::Instance().TickMs() >= deadline)
                return;
            TClock::Instance().Sleep(kLockPollMs);
        }
    }
    ~TCommandLocker()
    {
        if (FOwns)
            CommandLock().unlock();
    }
    bool Owns() const { return FOwns; }
    TCommandLocker(const TCommandLocker&) = delete;
    TCommandLocker& operator=(const TCommandLocker&) = delete;

private:
    bool FOwns = false;
};

// The executable path fixed at start-up. Its own short lock only guards the string;
// it is never held across a command, so reading the path never waits for one.
QReadWriteLock gPathLock;
QString gExePath;

void LogPellaroCommand(const QString& text) { WriteLog(kLogTag, text); }

QString ReadPellaroInstallPath(int year)
{
    TRegistry reg(THive::LocalMachine);
    const QString key = QStringLiteral("SOFTWARE\\Merdane\\PELLARO\\%1").arg(year);
    if (!reg.OpenKeyReadOnly(key))
        return QString();
    if (!reg.ValueExists(QStringLiteral("InstallPath")))
        return QString();
    // A value of another type is a broken install of this edition only: it counts
    // as missing, so the other edition can still be used.
    try {
        return reg.ReadString(QStringLiteral("InstallPath"));
    } catch (const Exception& e) {
        WriteLogFailed(QStringLiteral("Read %1\\InstallPath").arg(key), e);
        return QString();
    }
}

// The edition's executable, empty when it is not installed.
QString GetPellaroExeOfYear(int year)
{
    QString folder = ReadPellaroInstallPath(year);
    if (folder.isEmpty())
        return QString();
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString exe = folder + TP2019::ExeName();
    return QFileInfo(exe).isFile() ? exe : QString();
}

void CheckPellaroInstalled()
{
    if (!IsPellaroInstalled())
        throw TP2019::EInnerError(QStringLiteral("Pellaroがインストールされていません。"));
}

// Runs the executable with arguments; the executable must be installed.
QString RunChecked(const QStringList& arguments, const TCommandLineCallback& callback = {})
{
    CheckPellaroInstalled();
    return TP2019Internal::RunPellaroCommand(arguments, callback);
}

QString Num(int value) { return QString::number(value); }

// A query of the construction or master with the number: "--command word --target number".
QString RunQuery(const QString& word, int target)
{
    return RunChecked({QStringLiteral("--command"), word, QStringLiteral("--target"), Num(target)});
}

// A file command with progress lines: the answer's last line as JSON of the kind wanted.
std::optional<TJson> RunProgressCommand(const QString& word, int koujiId, const TJson& input, bool wantObject,
                                        const TCommandLineCallback& callback)
{
    CheckPellaroInstalled();
    const QString file = TP2019Internal::WriteCommandJson(input, word);
    const QString answer = Trim(TP2019Internal::RunPellaroCommand(
        {QStringLiteral("--command"), word, QStringLiteral("--target"), Num(koujiId), file, QStringLiteral("2")}, callback));
    if (answer.isEmpty())
        return std::nullopt;
    std::optional<TJson> value = ParseJson(LastLineOf(answer));
    if (!value)
        return std::nullopt;
    if (wantObject ? !value->is_object() : !value->is_array())
        throw EConvertError(QStringLiteral("%1 : invalid answer type").arg(word));
    return value;
}

// Waits while a process of the executable is still running: 20 checks 500 ms apart,
// the 21st positive check raises. A job told to stop ends the wait (EAbort).
void WaitWhileProcessExists(const QString& commandLine)
{
    int waits = 0;
    while (TP2019::ProcessExists()) {
        ++waits;
        if (waits > kMaxProcessWaits)
            throw EPellaroProcessExistsError(QStringLiteral("Pellaro process exists : %1").arg(commandLine));
        LogPellaroCommand(QStringLiteral("Wait for the process to finish.(%1)").arg(waits));
        TClock::Instance().Sleep(kProcessWaitMs);
        AbortIfCallerTerminated(commandLine);
    }
}

// Starts the album product detached, once no process of it is running, and returns
// as soon as it has started: every caller ends its window right after it. Only the
// not-installed error reaches the caller.
void BootWith(const QStringList& arguments)
{
    CheckPellaroInstalled();
    const QString exe = GetPellaroExePath();
    const QString commandLine = TCommandLineUnit::QuotedCommandLine(exe, arguments);
    try {
        TCommandLocker lock;
        WaitWhileProcessExists(commandLine);
        LogPellaroCommand(QStringLiteral("boot : %1").arg(commandLine));
        if (!TProcessStarter::Instance().StartDetached(exe, arguments, QFileInfo(exe).absolutePath()))
            throw TP2019::EInnerError(QStringLiteral("Cannot start %1").arg(commandLine));
    } catch (const Exception& e) {
        WriteLogFailed(QStringLiteral("boot pellaro"), e);
    }
}

struct TJsonFileInfo {
    QString FFileName;
    QDateTime FTime;
};

}  // namespace

QString GetPellaroExePath()
{
    QReadLocker lock(&gPathLock);
    return gExePath;
}

bool IsPellaroInstalled()
{
    const QString path = GetPellaroExePath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString TP2019Internal::PellaroLogDir(int year)
{
    return TPlatformFolders::UserAppData() + QStringLiteral("/Merdane/Pellaro%1/logs").arg(year);
}

QDateTime TP2019Internal::GetNewestLogTime(int year)
{
    QDateTime newest;
    QDirIterator it(PellaroLogDir(year), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QDateTime t = it.fileInfo().lastModified();
        if (!newest.isValid() || t > newest)
            newest = t;
    }
    return newest;
}

void TP2019::InitializePellaroPath()
{
    const QString exe2020 = GetPellaroExeOfYear(2020);
    const QString exe2021 = GetPellaroExeOfYear(2021);
    QString chosen;
    if (!exe2020.isEmpty() && !exe2021.isEmpty()) {
        // 2020 only when its logs are strictly newer; a missing log folder counts as
        // the earliest time.
        const QDateTime t2020 = TP2019Internal::GetNewestLogTime(2020);
        const QDateTime t2021 = TP2019Internal::GetNewestLogTime(2021);
        const bool newer2020 = t2020.isValid() && (!t2021.isValid() || t2020 > t2021);
        chosen = newer2020 ? exe2020 : exe2021;
    } else {
        chosen = exe2020.isEmpty() ? exe2021 : exe2020;
    }
    {
        QWriteLocker lock(&gPathLock);
        gExePath = chosen;
    }
    LogPellaroCommand(QStringLiteral("Pellaro path : %1").arg(chosen));
}

bool TP2019::ProcessExists()
{
    const QString exe = GetPellaroExePath();
    if (exe.isEmpty())
        return false;
    const QString canonical = QFileInfo(exe).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    QList<TProcessItem> processes;
    ListupProcesses(processes);
    // The process list gives the paths the system resolved when the processes
    // started, which are canonical already.
    return std::any_of(processes.cbegin(), processes.cend(),
                       [&](const TProcessItem& p) { return p.Path == canonical; });
}

void TP2019Internal::CheckPellaroCommandResult(const QString& Answer)
{
    if (Answer.isEmpty())
        return;
    // Only an object with a member named "error" fails the command, and such a line
    // holds that word or a \u escape. Any other line is left to the answer's reader,
    // so that a large answer is parsed once, not twice.
    const QString line = LastLineOf(Answer);
    if (!line.contains(QLatin1String("error")) && !line.contains(QLatin1String("\\u")))
        return;
    const std::optional<TJson> obj = ParseJsonObject(line);
    if (!obj)
        return;
    const QString command = GetJsonString(*obj, QStringLiteral("command"));
    const QString target = GetJsonString(*obj, QStringLiteral("target"));
    const QString error = GetJsonString(*obj, QStringLiteral("error"));
    const QString cause = GetJsonString(*obj, QStringLiteral("cause"));
    if (error.isEmpty())
        return;
    const QString message = QStringLiteral("%1 failed : target=\"%2\" : %3").arg(command, target, error);
    if (SameText(error, QStringLiteral("construction lock busy"))) {
        if (SameText(cause, QStringLiteral("synchronization timeout")))
            throw EPellaroBoxTimeoutError(message);
        throw EPellaroLockBusyError(message);
    }
    if (SameText(error, QStringLiteral("c_1")))
        throw EPellaroCloudUpdatedError(message);
    if (SameText(error, QStringLiteral("c_2")))
        throw EPellaroCloudBusyError(message);
    if (SameText(error, QStringLiteral("c_3")))
        throw EPellaroRenkeiVersionError(message);
    if (!command.isEmpty())
        throw EPellaroCommandError(message);
}

QString TP2019Internal::RunPellaroCommand(const QStringList& Arguments, const TCommandLineCallback& Callback)
{
    const QString exe = GetPellaroExePath();
    const QString commandLine = TCommandLineUnit::QuotedCommandLine(exe, Arguments);
    try {
        TCommandLocker lock;
        WaitWhileProcessExists(commandLine);
        TCommandLineUnit runner;
        runner.SetLoopProcessMessages(true);
        runner.SetUseUtf8(true);
        runner.SetCallback(Callback);
        LogPellaroCommand(QStringLiteral("call : %1").arg(commandLine));
        const QString answer = Trim(runner.GrabStdOutText(exe, Arguments));
        LogPellaroCommand(QStringLiteral("result : %1").arg(LogHead(answer)));
        CheckPellaroCommandResult(answer);
        return answer;
    } catch (...) {
        WriteLogFailed(kLogTag, std::current_exception());
        throw;
    }
}

void TP2019Internal::PruneCommandJsonFiles(const QString& Folder, int keep)
{
    QDir dir(Folder);
    if (!dir.exists())
        return;
    QList<TJsonFileInfo> files;
    const QFileInfoList infos = dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& fi : infos)
        files.append({fi.fileName(), fi.lastModified()});
    if (files.size() <= keep)
        return;
    // Oldest first; equal times by name, which holds the time stamp of the name.
    std::sort(files.begin(), files.end(), [](const TJsonFileInfo& a, const TJsonFileInfo& b) {
        return a.FTime != b.FTime ? a.FTime < b.FTime : a.FFileName < b.FFileName;
    });
    for (qsizetype i = 0; i < files.size() - keep; ++i)
        if (!dir.remove(files[i].FFileName))
            LogPellaroCommand(QStringLiteral("delete failed : %1").arg(files[i].FFileName));
}

QString TP2019Internal::WriteCommandJson(const TJson& Value, const QString& CommandWord)
{
    QString path;
    {
        TCommandLocker lock;
        const QString folder = GetAppJsonDir();
        if (!LongPathForceDirectories(folder))
            throw EFileStreamError(QStringLiteral("Cannot create folder %1").arg(folder));
        // Room for the new file: the folder holds the newest 50 files after the write.
        PruneCommandJsonFiles(folder, MaxCommandJsonFiles - 1);
        const QString suffix = QStringLiteral("_%1.json").arg(CommandWord);
        // The name holds the local time to the millisecond; when that name is taken
        // (two files of one word in one millisecond) the time moves on by one
        // millisecond, so no exchange file is overwritten. The command lock makes the
        // test and the write one step.
        QDateTime stamp = TClock::Instance().Now();
        for (;;) {
            path = folder + QLatin1Char('/') + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss.zzz"), stamp) + suffix;
            if (!QFileInfo::exists(path))
                break;
            stamp = stamp.addMSecs(1);
        }
        // Read by the album product at once and pruned later: not synced to the disk.
        SaveFileBytes(path, ToJsonBytes(Value), TFileSync::None);
    }
    return path;
}

void TP2019::ClearSubJsonDir()
{
    // Called at exit: a command that still runs (a hung album product) must not keep
    // the program alive, so the lock is waited for a bounded time only.
    TCommandLocker lock(kExitLockBoundMs);
    if (!lock.Owns()) {
        LogPellaroCommand(QStringLiteral("ClearSubJsonDir skipped : a command is still running."));
        return;
    }
    try {
        QDir dir(GetAppJsonDir());
        if (!dir.exists())
            return;
        // Only real folders: through a link the pruning would delete files elsewhere.
        QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        if (names.size() <= kMaxJsonSubDirs)
            return;
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
        for (qsizetype i = 0; names.size() - i > kMaxJsonSubDirs; ++i) {
            QDir sub(dir.filePath(names[i]));
            const QStringList files = sub.entryList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QString& f : files)
                sub.remove(f);
            if (!dir.rmdir(names[i]))
                throw EInnerError(QStringLiteral("Cannot remove folder %1").arg(sub.path()));
        }
    } catch (const Exception& e) {
        WriteLogFailed(QStringLiteral("ClearSubJsonDir"), e);
    }
}

void TP2019::Boot(int KoujiID)
{
    BootWith(KoujiID > 0 ? QStringList{QStringLiteral("--show"), Num(KoujiID)} : QStringList());
}

void TP2019::Boot(const QString& BookShelfId)
{
    BootWith(BookShelfId.isEmpty() ? QStringList() : QStringList{QStringLiteral("--show"), BookShelfId});
}

QString TP2019::GetKoujiInfo(int AKoujiId)
{
    return RunQuery(QStringLiteral("get-construction-information"), AKoujiId);
}

QString TP2019::ListupKouji()
{
    return RunChecked({QStringLiteral("--command"), QStringLiteral("get-constructions")});
}

QString TP2019::GetBookShelfTree(int AKoujiID)
{
    return RunQuery(QStringLiteral("get-bookrack-tree"), AKoujiID);
}

QString TP2019::GetPhotoInfoTree(int AKoujiID)
{
    return RunQuery(QStringLiteral("get-photo-information-tree"), AKoujiID);
}

QString TP2019::GetBuildingMasterInfo(int AReferenceNumber)
{
    return RunQuery(QStringLiteral("get-building-master"), AReferenceNumber);
}

QString TP2019::GetClassificationsMasterInfo(int AReferenceNumber)
{
    return RunQuery(QStringLiteral("get-photo-classifications"), AReferenceNumber);
}

QString TP2019::GetConstructionTypeMasterInfo(int AReferenceNumber)
{
    return RunQuery(QStringLiteral("get-construction-type-master"), AReferenceNumber);
}

int TP2019::RegsitKouji(const TJson& NewKoujiJson)
{
    CheckPellaroInstalled();
    const QString word = QStringLiteral("register-construction");
    const QString file = TP2019Internal::WriteCommandJson(NewKoujiJson, word);
    const QString answer =
        TP2019Internal::RunPellaroCommand({QStringLiteral("--command"), word, QStringLiteral("--target"), file});
    const std::optional<TJson> obj = ParseJsonObject(answer);
    const TJson* id = obj ? FindJsonMember(*obj, QStringLiteral("constructionId")) : nullptr;
    if (!id || !id->is_number_integer())
        throw EInnerError(QStringLiteral("register-construction failed. (invalid answer)"));
    const std::optional<int> koujiId = JsonToInt(*id);
    if (!koujiId || *koujiId == 0)
        throw EInnerError(QStringLiteral("register-construction failed. (ErrorCode=%1)")
                              .arg(GetJsonInteger(*obj, QStringLiteral("error"))));
    return *koujiId;
}

std::optional<TJson> TP2019::RegistPhotoSet(int AKoujiId, const TJson& PhotoSetJson,
                                            const TCommandLineCallback& Callback)
{
    return RunProgressCommand(QStringLiteral("register-album-photos-set"), AKoujiId, PhotoSetJson, true, Callback);
}

std::optional<TJson> TP2019::GetRegisterState(int AKoujiId, const TJson& AFileJsonArray,
                                              const TCommandLineCallback& Callback)
{
    return RunProgressCommand(QStringLiteral("get-register-state"), AKoujiId, AFileJsonArray, false, Callback);
}

std::optional<TJson> TP2019::RegistBookrackItems(int AKoujiId, const TJson& AFileJsonArray,
                                                 const TCommandLineCallback& Callback)
{
    return RunProgressCommand(QStringLiteral("register-bookrack-items"), AKoujiId, AFileJsonArray, false, Callback);
}

bool TP2019::DeleteEmptyBookrack(const QString& ABookrackId)
{
    const QString answer = RunChecked({QStringLiteral("--command"), QStringLiteral("delete-empty-bookrack"),
                                       QStringLiteral("--target"), ABookrackId, QStringLiteral("2")});
    const std::optional<TJson> obj = ParseJsonObject(answer);
    if (!obj)
        return false;
    const TJson* error = FindJsonMember(*obj, QStringLiteral("error"));
    return error && error->is_number() && error->get<double>() == 0;
}
