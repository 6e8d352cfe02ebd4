/*
 * Fetches a package as a zip, unpacks it and has the cloud construction read the JSON inside. Run
 * takes these steps in order, each needing the result of the one before; a failure leaves as an
 * exception, and scope guards remove the folders made so far. SetStage and StageProgress map the
 * percentages of the two transfers onto one overall scale. Both transfers look at Terminated() at
 * each progress report, which is where a stop request takes hold.
 */
#include "asbuilt/CloudKoujiDownloader.h"

#include "asbuilt/DekigataDataTransfer.h"
#include "asbuilt/DekigataWorkDir.h"
#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"
#include "shell/WinInetUtils.h"
#include "shell/ZipUtils.h"

#include <QScopeGuard>
#include <cmath>

namespace {

QString TimeStamp() { return FormatDateTime(QStringLiteral("yyyymmdd_hhnnss_zzz"), TClock::Instance().Now()); }

}  // namespace

TCloudKoujiDownloader::TCloudKoujiDownloader(QObject* owner) : TCustomCloudKoujiThread(owner) {}

TCloudKoujiDownloader::~TCloudKoujiDownloader() = default;

void TCloudKoujiDownloader::SetStage(int base, int range)
{
    FProgressBase = base;
    FProgressRange = range;
    FPreProgress = 0;
}

void TCloudKoujiDownloader::StageProgress(int progress)
{
    if (progress == FPreProgress)
        return;
    FPreProgress = progress;
    // Rounds to the nearest whole: 33 percent of the download gives 16.5 + 0.5 = 17, and 33
    // percent of the extraction gives 13.2 + 50 + 0.5 = 63.7, cut to 63.
    DoCallback(ckctInterim, int(std::trunc(double(progress) * FProgressRange / 100.0 + FProgressBase + 0.5)));
}

void TCloudKoujiDownloader::DoExecute()
{
    try {
        Run();
    } catch (const ENetworkError&) {
        // Set before the exception passes on, since the download step reads it after the failure
        // to choose between the retry question and a plain message.
        FNetworkErrorRaised = true;
        throw;
    }
}

void TCloudKoujiDownloader::Run()
{
    if (!FCloudKouji)
        throw EInnerError(QStringLiteral("FCloudKouji is not assigned."));
    if (FCloudKouji->DownloadUrl().isEmpty())
        throw EInnerError(QStringLiteral("download url is empty."));

    FWorkDir = NewDekigataWorkDir();
    // A folder of that name belongs to another job started in the same millisecond.
    if (LongPathDirectoryExists(FWorkDir) || !LongPathForceDirectories(FWorkDir))
        throw EInnerError(QStringLiteral("create work directory failed. (%1)").arg(FWorkDir));
    // Armed only after this job made the folder, so a folder that was already there is left alone.
    auto removeWork = qScopeGuard([this] { DeletePathByShell(FWorkDir, false); });

    const QString zipPath = FWorkDir + QStringLiteral("/DekigataData.zip");
    SetStage(0, 50);
    DownloadZip(zipPath);
    if (!LongPathFileExists(zipPath))
        throw EInnerError(QStringLiteral("zip file not found. (%1)").arg(zipPath));

    SetStage(50, 40);
    ExtractToDataDir(zipPath);
    // A half-extracted or unusable package is no construction: its folder goes with
    // the failure.
    auto removeData = qScopeGuard([this] { DeletePathByShell(FDataDir, false); });
    const QString jsonPath = FDataDir + QStringLiteral("/DekigataData.json");
    if (!LongPathFileExists(jsonPath))
        throw EInnerError(QStringLiteral("DekigataData.json is not exists."));
    FCloudKouji->LoadDekigataJson(jsonPath);
    removeData.dismiss();
    DoCallback(ckctInterim, 100);
}

void TCloudKoujiDownloader::DownloadZip(const QString& zipPath)
{
    const QString url = FCloudKouji->DownloadUrl();
    // The signed address is a credential: only its path goes into the message.
    const QString shown = TWinInetUtils::LoggableUrl(url);
    bool downloaded = false;
    try {
        // A work file: its folder goes when the job ends, so it is not synced.
        downloaded = TWinInetUtils::UrlDownloadToFile(
            url, zipPath,
            [this](int percent, bool& canContinue) {
                StageProgress(percent);
                canContinue = !Terminated();
            },
            TFileSync::None);
    } catch (const EAbort&) {
        downloaded = false;  // stopped by a termination request: the download failed
    }
    // A failed transfer and one stopped by Terminated() both end here, so either sets the network
    // flag in DoExecute.
    if (!downloaded)
        throw ENetworkError(QStringLiteral("download file failed. (%1)").arg(shown));
}

void TCloudKoujiDownloader::ExtractToDataDir(const QString& zipPath)
{
    FDataDir = GetDekigataDataDir() + QLatin1Char('/') + TimeStamp() + QStringLiteral("(CloudKouji)");
    // Never into the folder of another package.
    if (LongPathDirectoryExists(FDataDir) || !LongPathForceDirectories(FDataDir)) {
        const QString path = FDataDir;
        // Cleared so that DataDir() does not name a folder this job did not fill.
        FDataDir.clear();
        throw EInnerError(QStringLiteral("create data directory failed. (%1)").arg(path));
    }
    try {
        ExtractArchive(zipPath, FDataDir, TDekigataDataTransfer::DipPassword(), [this](int percent, bool& abort) {
            StageProgress(percent);
            abort = Terminated();
        });
    } catch (...) {
        // Run arms its own guard only after this method returns, so the folder must go here.
        DeletePathByShell(FDataDir, false);
        throw;
    }
}
