/*
 * Runs one update check on a worker: Execute reads the program information, then handles an
 * offered update or refreshes the installed templates, and gathers the outcome as flags in
 * FResult. ReadAppInfo has to come first, since it fills the download address, the registry flag
 * and the list revisions that the later steps use. Failures that end the check travel as
 * exceptions to Execute, while a failure inside a single template stays with that template. The
 * download and the template loop watch Terminated, so a stop ends them early. DecideUpdateOutcome
 * reduces the flags to one action.
 */
#include "app/AppUpdater.h"

#include "app/AppInfoReply.h"
#include "blackboard/KokubanTmpl.h"
#include "platform/CancelScope.h"
#include "blackboard/TmplCaches.h"
#include "blackboard/TmplDownloader.h"
#include "shell/AppFolders.h"
#include "shell/AppServices.h"
#include "shell/ConnectInfoList.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"
#include "shell/WinInetUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>

namespace {

const QString kTag = QStringLiteral("TAppUpdater");

// Rounds to the nearest whole percent: 1 of 3 gives 33, 2 of 3 gives 67. The total must not be 0;
// the template loop calls this only when it has items.
int Percent(size_t done, size_t total) { return int(std::floor(double(done) * 100 / double(total) + 0.5)); }

}  // namespace

// The order matters because several flags can be set together. Execute sets Failed along with each
// specific error, so the specific ones are tested first, and a run that was both stopped and
// failed counts as failed.
TUpdateOutcomeAction DecideUpdateOutcome(const TAppUpdaterResult& r)
{
    if (r.NetworkErrorRaised)
        return TUpdateOutcomeAction::AskRetry;
    if (r.ServerApiErrorRaised)
        return TUpdateOutcomeAction::ServerApiError;
    if (r.ProxyAuthErrorRaised)
        return TUpdateOutcomeAction::ProxyAuth;
    if (r.Failed)
        return TUpdateOutcomeAction::Failed;
    if (r.Terminated)
        return TUpdateOutcomeAction::Terminated;
    if (r.NeedUpdateMsgOnly)
        return TUpdateOutcomeAction::NeedUpdateMsgOnly;
    // A download that brought no installer leaves NeedUpdateApp false and so ends here too.
    if (r.SkipUpdateApp || !r.NeedUpdateApp)
        return TUpdateOutcomeAction::CarryOn;
    return r.NeedCanNotSkipMsg ? TUpdateOutcomeAction::RunUpdaterCanNotSkip : TUpdateOutcomeAction::RunUpdater;
}

TAppUpdater::TAppUpdater(QObject* owner) : TWorker(owner) {}

QString TAppUpdater::WorkDir() { return QDir(GetAppDataDir()).filePath(QStringLiteral("Update")); }
QString TAppUpdater::TmplWorkDir() { return QDir(WorkDir()).filePath(QStringLiteral("TmplWork")); }

void TAppUpdater::Report(TCallbackType type, int progress)
{
    if (FCallback)
        SendToMain([this, type, progress] { FCallback(this, type, progress); });
}

void TAppUpdater::Execute()
{
    Report(auctStarted, 0);
    try {
        SendStartupAnalytics();
        if (!LongPathForceDirectories(WorkDir()))
            throw EInnerError(QStringLiteral("can not create work directory."));
        ReadAppInfo();
        if (TAppServices::NeedAutoUpdate() && FResult.HasUpdate) {
            const int mode = TAppServices::AutoUpdateMode();
            // Without the registry parameter the mode cannot prevent the download; any mode but 0
            // merely adds the message that the update cannot be skipped. With it, mode 1 only
            // informs the user, mode 2 skips the update and any other value downloads.
            if (!FRegistryParamEnabled) {
                DownloadUpdater();
                FResult.NeedCanNotSkipMsg = mode != 0;
            } else if (mode == 1) {
                FResult.NeedUpdateMsgOnly = true;
            } else if (mode == 2) {
                FResult.SkipUpdateApp = true;
            } else {
                DownloadUpdater();
            }
        }
        // An offered update holds back the template refresh even when it is skipped or automatic
        // updating is off.
        if (!FResult.HasUpdate) {
            RefreshTmpls(tatNormal);
            RefreshTmpls(tatDekigata);
        }
        FResult.Terminated = Terminated();
        Report(Terminated() ? auctAborted : auctFinished, 0);
    } catch (...) {
        // The exception is kept so that the failure can be reported first, then rethrown for
        // sorting and finally logged. The flags are set after the report, so a callback for
        // auctFailed does not see them yet.
        const std::exception_ptr error = std::current_exception();
        Report(auctFailed, 0);
        FResult.Failed = true;
        FResult.Terminated = Terminated();
        try {
            // A plain EInnerError, like any unlisted type, reaches the last handler and leaves
            // only Failed set.
            std::rethrow_exception(error);
        } catch (const EApiError&) {
            FResult.ServerApiErrorRaised = true;
        } catch (const ENetworkError&) {
            FResult.NetworkErrorRaised = true;
        } catch (const EProxyAuthError&) {
            FResult.ProxyAuthErrorRaised = true;
        } catch (...) {
        }
        WriteLogFailed(kTag, error);
    }
}

void TAppUpdater::ReadAppInfo()
{
    const TAppInfoReply reply = ReadAppInfoReply(TAppServices::GetAppInfo2());
    switch (reply.Kind) {
    // A reply that is not JSON is raised as an API error and so ends up as ServerApiErrorRaised.
    case aiNotJson:
    case aiApiError: throw EApiError(reply.Message);
    case aiNetworkError: throw ENetworkError(reply.Message);
    case aiInnerError: throw EInnerError(reply.Message);
    case aiOk: break;
    }
    // Without connect_info HasUpdate stays false, so the check goes on to the templates.
    if (reply.HasConnectInfo) {
        FResult.LatestVersion = reply.LatestVersion;
        FResult.HasUpdate = reply.HasUpdate;
        FDLExeUrl = reply.DLExeUrl;
        FRegistryParamEnabled = reply.RegistryParamEnabled;
    }
    for (const TAppInfoCatalogue& catalogue : reply.Catalogues) {
        // Each app keeps its own list revision: its refresh compares with that one.
        FTmplListRevision[size_t(catalogue.App)] = catalogue.ListRevision;
        for (const TAppInfoTmplEntry& e : catalogue.Entries) {
            // An entry that cannot be registered is logged and passed over; the remaining entries
            // and the notices are still taken in.
            try {
                FindTargetTmplCacheItem(catalogue.App, e.Id, e.Revision, e.TemplateUrl, e.ThumbnailUrl, true);
            } catch (...) {
                QString className;
                QString message;
                DescribeException(std::current_exception(), className, message);
                WriteLog(kTag, QStringLiteral("%1 raised in RegistTmplCacheItem2 : %2").arg(className, message));
            }
        }
    }
    // Root can be dereferenced because every kind but aiOk has thrown above.
    TConnectInfoList::UpdateFromApiJson(*reply.Root);
}

void TAppUpdater::DownloadUpdater()
{
    if (Terminated())
        return;
    const QString path = QDir(WorkDir()).filePath(UpdaterFileName());
    // An installer of an earlier check must not pass for this one's.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw EInnerError(QStringLiteral("can not delete old updater. (%1)").arg(path));
    // Starts at -1 so that a first progress of 0 is reported. Repeated values are dropped, because
    // the worker waits for the main thread on each report.
    int last = -1;
    const bool ok = TWinInetUtils::UrlDownloadToFile(FDLExeUrl, path, [this, &last](int progress, bool& canContinue) {
        if (progress != last) {
            last = progress;
            Report(auctDLExe, progress);
        }
        // Asks the download to stop at its next progress call once the worker is terminated.
        canContinue = !Terminated();
    });
    // The download lands through a temporary file renamed into place only when
    // complete, so a failed one leaves no installer.
    if (ok && LongPathFileExists(path)) {
        FResult.UpdaterPath = path;
        FResult.NeedUpdateApp = true;
    }
}

void TAppUpdater::RefreshTmpls(TTargetAppType tat)
{
    if (Terminated())
        return;
    const QString root = TKokubanTmpl::GetTmplsRootDir(tat);
    if (!LongPathDirectoryExists(root))
        return;
    const int listRevision = FTmplListRevision[size_t(tat)];
    // Compares the revision stored for the whole folder with the one in the reply: 4 against 5 is
    // newer, 5 against 5 is not.
    const bool newer = TKokubanTmpl::ReadFolderRevision(root) < listRevision;
    const QString work = TmplWorkDir();
    if (!LongPathForceDirectories(work))
        throw EInnerError(QStringLiteral("can not create tmpl work directory."));
    // Files left by an interrupted run would otherwise be installed with the first template.
    TTmplDownloader::EmptyFolder(work);

    const TTmplCacheItemArray items = GetTargetTmplCacheItems(tat);
    const size_t n = items.size();
    size_t succeeded = 0;
    int last = -1;
    // A stop with items still to do leaves succeeded below n, so the list revision is not
    // recorded.
    for (size_t i = 0; i < n && !Terminated(); ++i) {
        const int progress = Percent(i + 1, n);
        if (progress != last) {
            last = progress;
            Report(auctDLTmpls, progress);
        }
        if (UpdateTmpl(tat, items[i], work, root, newer))
            ++succeeded;
    }
    // The list revision is recorded only when every entry is at its revision, so a
    // failed template is tried again at the next start. A reply without this app's
    // catalogue records nothing.
    if (succeeded == n && listRevision >= 0) {
        // A failed write is logged without failing the check, since the templates are already in
        // place.
        try {
            SaveFileBytes(QDir(root).filePath(QStringLiteral("revision")), QByteArray::number(listRevision));
        } catch (...) {
            WriteLogFailed(kTag + QStringLiteral(".RefreshTmpls"), std::current_exception());
        }
    }
}

bool TAppUpdater::UpdateTmpl(TTargetAppType tat, TTmplCacheItem* item, const QString& workDir, const QString& root,
                             bool newer)
{
    // A null item or a cancelled run counts as a failure, which keeps RefreshTmpls from recording
    // the list revision.
    if (!item || TCancelScope::Cancelled())
        return false;
    const QString folder = QDir(root).filePath(QString::number(item->Id()));
    try {
        const int revision = TKokubanTmpl::ReadFolderRevision(folder);
        // Stays true when nothing has to be fetched, so a type that is not installed does not
        // block the list revision. With folder revision 3 and entry revision 5 the files are
        // fetched only if newer is set; a folder at revision 0 is fetched either way.
        bool result = true;
        // A type that is not installed is never created here.
        if (LongPathDirectoryExists(folder) && (revision == 0 || (newer && revision < item->Revision()))) {
            // Empties the work folder on success and on an exception alike, so the next template
            // starts clean. Errors are swallowed because an exception leaving the guard's
            // destructor would end the program.
            auto emptyWork = qScopeGuard([&] {
                try {
                    TTmplDownloader::EmptyFolder(workDir);
                } catch (...) {
                }
            });
            // All files are fetched into the work folder before the installed one is touched, so a
            // failed download leaves the template as it was.
            TTmplDownloader::FetchTmplFiles(tat, *item, workDir);
            TTmplDownloader::InstallTmplFiles(workDir, folder, timOverlay, item->Revision());
            // Success is judged by the revision read back from the folder, not by the calls having
            // returned.
            result = TKokubanTmpl::ReadFolderRevision(folder) == item->Revision();
        }
        // Also runs when nothing was fetched, so the flag follows what is on disk. After an
        // exception it keeps its earlier value.
        item->SetDownloaded(TKokubanTmpl::ReadFolderRevision(folder) > 0);
        return result;
    } catch (...) {
        QString className;
        QString message;
        DescribeException(std::current_exception(), className, message);
        qDebug().noquote() << QStringLiteral("UpdateTmpl failed. (%1 : %2)").arg(className, message);
        return false;
    }
}
