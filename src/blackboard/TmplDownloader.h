#pragma once
// The worker that downloads the catalogue entries the user picked into the template
// store of one tablet app, and the one fetch-and-install routine it shares with the
// update check's template refresh.
//
// A template's files are fetched into a work folder first; only when every one of
// them is there is the template built in a staging folder beside its store folder
// and swapped in with a rename. A failed or interrupted download or copy therefore
// leaves the previous template whole (or no folder, when there was none).

#include "blackboard/KokubanTypes.h"
#include "blackboard/TmplCacheItem.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"
#include "shell/Worker.h"

#include <QString>
#include <functional>

enum TTmplInstallMode {
    timReplace,  // the store folder ends up holding exactly the fetched files
    timOverlay,  // the fetched files are laid over what the store folder held
};

class TTmplDownloader : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    enum TCallbackType { tdctStarted, tdctInterim, tdctCompleted, tdctAborted, tdctFailed };
    // Runs on the main thread while the worker waits.
    using TCallback = std::function<void(TTmplDownloader* Sender, TCallbackType CallbackType, int AProgress)>;
    // A file is out of reach and the HTTP client waits to retry it: runs on the main
    // thread while the worker waits, right before each pause, with the retry that
    // follows (1 to 4) and the progress last reported.
    using TRetryCallback = std::function<void(TTmplDownloader* Sender, int ARetry, int AProgress)>;

    explicit TTmplDownloader(QObject* owner);

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    void SetTargetAppType(TTargetAppType value) { FTargetAppType = value; }
    // The entries to fetch; catalogue entries live for the whole run.
    const TTmplCacheItemArray& DLTmpls() const { return FTmpls; }
    void SetDLTmpls(const TTmplCacheItemArray& value) { FTmpls = value; }
    void SetCallback(const TCallback& value) { FCallback = value; }
    void SetRetryCallback(const TRetryCallback& value) { FRetryCallback = value; }
    // Templates downloaded; complete when tdctCompleted is reported.
    int DLCount() const { return FDLCount; }

    // The downloader's work folder: "DLTmpls" in the per-user data folder.
    static QString WorkDir();

    // Fetches and installs one entry into the store of tat, replacing its folder;
    // sets Item.Downloaded. Raises EInnerError (or EAbort when the job was asked to
    // stop) and then leaves the store folder as it was.
    static void DownloadTmpl(TTargetAppType tat, TTmplCacheItem& item, const QString& workDir);

    // --- The shared routine ---
    // Empties workDir, then downloads the entry's "template.xml", the foreground and
    // background images of every colour the template supports and its thumbnail
    // ("web.png") into it. The first failing file raises EInnerError.
    static void FetchTmplFiles(TTargetAppType tat, const TTmplCacheItem& item, const QString& workDir);
    // Builds the store folder destDir from the files of workDir (over a copy of what
    // destDir held, for timOverlay) with "revision" holding revision, in a staging
    // folder beside it, and swaps it in. Raises EInnerError; destDir is then as it was.
    static void InstallTmplFiles(const QString& workDir, const QString& destDir, TTmplInstallMode mode, int revision);
    // Deletes every file and subfolder of dir; dir stays. A missing dir is left alone.
    static void EmptyFolder(const QString& dir);

    // Called with a step name before each step of an install (each file copied, the
    // revision, the swap); a test raises from it to break the install there.
    using TInstallStepHook = std::function<void(const QString& step)>;
    static void SetInstallStepHookForTesting(TInstallStepHook hook);

    // Foreground and background image names of a colour in a template folder.
    static QString FrontImageName(TKokubanColor color);
    static QString BackImageName(TKokubanColor color);

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TTmplDownloader"); }

private:
    void Report(TCallbackType type, int progress);

    TTargetAppType FTargetAppType = tatNone;
    TTmplCacheItemArray FTmpls;
    TCallback FCallback;
    TRetryCallback FRetryCallback;
    int FDLCount = 0;
    int FProgress = 0;  // the progress last reported
};
