#pragma once
// The update check of the first menu: one worker that sends the start-up analytics,
// asks the maker's API for the program information, keeps the template catalogues of
// both tablet apps and the server's notices from it, and then either downloads the
// offered installer into the "Update" folder or refreshes the installed templates
// whose revision changed.
//
// The first menu starts it through TAppUpdaterHost (one updater at a time, reports
// only from the current one) and reads the outcome when it has ended.

#include "platform/Exception.h"
#include "shell/AppTypes.h"
#include "shell/Worker.h"

#include <QString>
#include <array>
#include <functional>

class TTmplCacheItem;

// What one update check ended with.
struct TAppUpdaterResult {
    bool NetworkErrorRaised = false;
    bool ServerApiErrorRaised = false;
    bool ProxyAuthErrorRaised = false;
    bool Failed = false;
    bool Terminated = false;
    bool HasUpdate = false;
    QString LatestVersion;
    bool NeedUpdateMsgOnly = false;
    bool SkipUpdateApp = false;
    bool NeedUpdateApp = false;  // an installer lies at UpdaterPath
    QString UpdaterPath;
    bool NeedCanNotSkipMsg = false;
};

// What the first menu does with an outcome, in the order it tests them.
enum class TUpdateOutcomeAction {
    AskRetry,                // network failure: ask whether to try again
    ServerApiError,          // the API's error message
    ProxyAuth,               // the proxy credentials dialog, then a new check
    Failed,                  // carry on without the update
    Terminated,              // nothing
    NeedUpdateMsgOnly,       // tell the user to ask the system administrator
    CarryOn,                 // no update to install
    RunUpdater,              // run the installer after exit
    RunUpdaterCanNotSkip,    // the same, after the unskippable question
};
TUpdateOutcomeAction DecideUpdateOutcome(const TAppUpdaterResult& result);

class TAppUpdater : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);
    TC_DECLARE_EXCEPTION(ENetworkError, EInnerError);
    TC_DECLARE_EXCEPTION(EApiError, EInnerError);

    enum TCallbackType { auctStarted, auctGetApiInfo, auctDLExe, auctDLTmpls, auctAborted, auctFailed, auctFinished };
    // Runs on the main thread while the worker waits; only while not terminated.
    using TCallback = std::function<void(TAppUpdater* Sender, TCallbackType auct, int AProgress)>;

    // The installer's name in the "Update" folder.
    static QString UpdaterFileName() { return QStringLiteral("ConnectUpdater.exe"); }

    explicit TAppUpdater(QObject* owner);

    void SetCallback(const TCallback& value) { FCallback = value; }

    // The outcome; complete once the worker has ended (its termination report).
    const TAppUpdaterResult& Result() const { return FResult; }
    bool NeedUpdateApp() const { return FResult.NeedUpdateApp; }
    QString UpdaterPath() const { return FResult.UpdaterPath; }
    bool NeedUpdateMsgOnly() const { return FResult.NeedUpdateMsgOnly; }
    bool SkipUpdateApp() const { return FResult.SkipUpdateApp; }
    bool NeedCanNotSkipMsg() const { return FResult.NeedCanNotSkipMsg; }
    bool NetworkErrorRaised() const { return FResult.NetworkErrorRaised; }
    bool ServerApiErrorRaised() const { return FResult.ServerApiErrorRaised; }
    bool ProxyAuthErrorRaised() const { return FResult.ProxyAuthErrorRaised; }
    // Whether the check failed (the worker itself always ends normally).
    bool UpdateFailed() const { return FResult.Failed; }

    // "Update" in the per-user data folder, and its "TmplWork".
    static QString WorkDir();
    static QString TmplWorkDir();

    // Refreshes one installed template folder below root from its catalogue entry when
    // it has no revision, or when newer and its revision is below the entry's; sets
    // the entry's Downloaded. Whether the folder now holds the entry's revision (true
    // when nothing needed doing); a failure gives false and leaves the folder whole.
    static bool UpdateTmpl(TTargetAppType tat, TTmplCacheItem* item, const QString& workDir, const QString& root,
                           bool newer);

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TAppUpdater"); }

private:
    void Report(TCallbackType type, int progress);
    void ReadAppInfo();
    void DownloadUpdater();
    void RefreshTmpls(TTargetAppType tat);

    TCallback FCallback;
    TAppUpdaterResult FResult;
    QString FDLExeUrl;
    bool FRegistryParamEnabled = false;
    // The catalogue revision of each app's list in the reply; -1 when it had none.
    std::array<int, 3> FTmplListRevision{-1, -1, -1};
};
