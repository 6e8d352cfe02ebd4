/*
 * Fetches templates from their URLs into a work folder and installs them in the store by way of a
 * staging folder. Execute walks the picked entries on the worker thread; DownloadTmpl takes one of
 * them through FetchTmplFiles and InstallTmplFiles, and a failure travels up as an exception.
 * Report and the retry notice carry progress to the main thread through SendToMain. Successive
 * entries share the work folder, so it is emptied before each fetch and once more at the end.
 */
#include "blackboard/TmplDownloader.h"

#include "blackboard/KokubanTmpl.h"
#include "platform/DirReplace.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/HttpRetry.h"
#include "shell/Log.h"
#include "shell/WinInetUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <cmath>

namespace {

const QString kTemplateFile = QStringLiteral("template.xml");
const QString kRevisionFile = QStringLiteral("revision");
const QString kWebImage = QStringLiteral("web.png");

QMutex gHookLock;
TTmplDownloader::TInstallStepHook gInstallStepHook;

// Copies the hook under the lock and calls it after release, so a hook that itself calls
// SetInstallStepHookForTesting does not deadlock on the mutex.
void InstallStep(const QString& step)
{
    TTmplDownloader::TInstallStepHook hook;
    {
        QMutexLocker lock(&gHookLock);
        hook = gInstallStepHook;
    }
    if (hook)
        hook(step);
}

void Download(const QString& url, const QString& path, const QString& failure)
{
    if (!TWinInetUtils::UrlDownloadToFile(url, path, {}))
        throw TTmplDownloader::EInnerError(failure);
}

// Copies one file over whatever stands at to; shownTarget names it in the failure.
void CopyOver(const QString& from, const QString& to, const QString& shownTarget)
{
    // QFile::copy refuses to overwrite, so an existing target has to go first; an overlay meets
    // this when a fetched file has the name of a kept one.
    if (QFileInfo::exists(to))
        QFile::remove(to);
    if (!QFile::copy(from, to))
        throw TTmplDownloader::EInnerError(QStringLiteral("copy file failed. (to %1)").arg(shownTarget));
}

}  // namespace

TTmplDownloader::TTmplDownloader(QObject* owner) : TWorker(owner) {}

QString TTmplDownloader::WorkDir() { return QDir(GetAppDataDir()).filePath(QStringLiteral("DLTmpls")); }

QString TTmplDownloader::FrontImageName(TKokubanColor color) { return KokubanColorName(color) + QStringLiteral(".png"); }

QString TTmplDownloader::BackImageName(TKokubanColor color)
{
    return KokubanColorName(color) + QStringLiteral("_background.png");
}

void TTmplDownloader::SetInstallStepHookForTesting(TInstallStepHook hook)
{
    QMutexLocker lock(&gHookLock);
    gInstallStepHook = std::move(hook);
}

void TTmplDownloader::EmptyFolder(const QString& dir)
{
    if (!QFileInfo(dir).isDir())
        return;
    const auto entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link to a folder reports isDir too; it is removed as a link, so the files it points at
        // are not deleted.
        if (entry.isDir() && !entry.isSymLink()) {
            EmptyFolder(entry.filePath());
            if (!QDir().rmdir(entry.filePath()))
                throw EInnerError(QStringLiteral("RemoveDir is failed. (%1)").arg(entry.filePath()));
        } else if (!QFile::remove(entry.filePath())) {
            throw EInnerError(QStringLiteral("DeleteFile is Failed. (%1)").arg(entry.filePath()));
        }
    }
}

void TTmplDownloader::FetchTmplFiles(TTargetAppType tat, const TTmplCacheItem& item, const QString& workDir)
{
    EmptyFolder(workDir);
    const QDir work(workDir);
    const int id = item.Id();
    Download(item.XmlUrl(), work.filePath(kTemplateFile), QStringLiteral("download template failed.(%1)").arg(id));
    // The images depend on the XML just fetched: it tells which colours are supported and where
    // their images lie.
    const TKokubanTmpl tmpl(tat, work.filePath(kTemplateFile));
    for (TKokubanColor color : AllKokubanColors) {
        if (!tmpl.SupportColors().Contains(color))
            continue;
        // A supported colour may lack either image; an empty URL skips that download and counts as
        // no failure.
        if (!tmpl.FrontImageUrl(color).isEmpty()) {
            const QString name = FrontImageName(color);
            Download(item.ExpandRelatedUrl(tmpl.FrontImageUrl(color)), work.filePath(name),
                     QStringLiteral("download front image failed. (%1 : %2)").arg(id).arg(name));
        }
        if (!tmpl.BackImageUrl(color).isEmpty()) {
            const QString name = BackImageName(color);
            Download(item.ExpandRelatedUrl(tmpl.BackImageUrl(color)), work.filePath(name),
                     QStringLiteral("download back image failed. (%1 : %2)").arg(id).arg(name));
        }
    }
    Download(item.ThumbsUrl(), work.filePath(kWebImage), QStringLiteral("download thumbsnail failed.(%1)").arg(id));
}

void TTmplDownloader::InstallTmplFiles(const QString& workDir, const QString& destDir, TTmplInstallMode mode,
                                       int revision)
{
    const QFileInfo destInfo(destDir);
    const QString parent = destInfo.absolutePath();
    // The staging folder is hidden, so no listing of the store takes it for a type.
    const QString staging = QDir(parent).filePath(QStringLiteral(".") + destInfo.fileName() + QStringLiteral(".~staging"));
    // Leftovers of an interrupted install would otherwise be swapped in with the new files.
    QDir(staging).removeRecursively();
    if (!LongPathForceDirectories(staging))
        throw EInnerError(QStringLiteral("can not create tmpl dir. (%1)").arg(destDir));
    auto dropStaging = qScopeGuard([&] { QDir(staging).removeRecursively(); });
    const QDir to(staging);

    // In overlay mode the old content is copied first and the fetched files second, so the fetched
    // ones win where names coincide. With no store folder yet, both modes give the same result.
    if (mode == timOverlay && destInfo.isDir()) {
        const QDir from(destDir);
        QDirIterator it(destDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = from.relativeFilePath(path);
            InstallStep(QStringLiteral("keep ") + relative);
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                if (!to.mkpath(relative))
                    throw EInnerError(QStringLiteral("copy file failed. (to %1)").arg(from.filePath(relative)));
            } else {
                CopyOver(path, to.filePath(relative), from.filePath(relative));
            }
        }
    }
    const QDir work(workDir);
    // Takes the top level only, which is where FetchTmplFiles puts its files; sorting by name
    // gives the steps a fixed order.
    for (const QString& name : work.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        InstallStep(QStringLiteral("copy ") + name);
        CopyOver(work.filePath(name), to.filePath(name), QDir(destDir).filePath(name));
    }
    // Written after both copy loops, so the given number replaces a revision file carried over
    // from the old folder.
    InstallStep(QStringLiteral("revision"));
    SaveFileBytes(to.filePath(kRevisionFile), QByteArray::number(revision));
    InstallStep(QStringLiteral("swap"));
    if (!ReplaceDirWith(staging, destDir))
        throw EInnerError(QStringLiteral("can not replace tmpl dir. (%1)").arg(destDir));
    // staging now holds the previous folder (if any); the guard removes it.
}

void TTmplDownloader::DownloadTmpl(TTargetAppType tat, TTmplCacheItem& item, const QString& workDir)
{
    FetchTmplFiles(tat, item, workDir);
    // Any type but tatDekigata, tatNone included, installs into the tatNormal folder.
    const QString dest = TKokubanTmpl::GetTmplDir(tat == tatDekigata ? tatDekigata : tatNormal, item.Id());
    InstallTmplFiles(workDir, dest, timReplace, item.Revision());
    // Reached only when fetch and install both returned; an exception leaves the flag as it was.
    item.SetDownloaded(true);
}

void TTmplDownloader::Report(TCallbackType type, int progress)
{
    // Stored even without a callback, because the retry notice reads it.
    FProgress = progress;
    if (!FCallback)
        return;
    SendToMain([this, type, progress] { FCallback(this, type, progress); });
}

void TTmplDownloader::Execute()
{
    Report(tdctStarted, 0);
    TRetryNotice retries([this](int retry) {
        if (FRetryCallback)
            SendToMain([this, retry, progress = FProgress] { FRetryCallback(this, retry, progress); });
    });
    const QString workDir = WorkDir();
    try {
        if (!LongPathForceDirectories(workDir))
            throw EInnerError(QStringLiteral("can not create work directory."));
        // The error is held back so that the work folder is emptied before the outer handler logs
        // and reports it.
        std::exception_ptr failure;
        try {
            const size_t n = FTmpls.size();
            for (size_t i = 0; i < n && !Terminated(); ++i) {
                if (FTmpls[i]) {
                    DownloadTmpl(FTargetAppType, *FTmpls[i], workDir);
                    ++FDLCount;
                }
                // Rounds to the nearest whole percent: with three entries the reports are 33, 67
                // and 100. A null entry moves the progress on but adds nothing to FDLCount.
                Report(tdctInterim, int(std::floor(double(i + 1) * 100 / double(n) + 0.5)));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        EmptyFolder(workDir);
        if (failure)
            std::rethrow_exception(failure);
        // The loop also ends early on a stop request, without an exception; entries installed
        // before it stay installed and counted.
        if (Terminated())
            Report(tdctAborted, 0);
        else
            Report(tdctCompleted, 100);
    } catch (...) {
        QString className;
        QString message;
        DescribeException(std::current_exception(), className, message);
        WriteLog(LogTag(), QStringLiteral("TTmplDownloader failed. (%1 raised : %2)").arg(className, message));
        Report(tdctFailed, 0);
    }
}
