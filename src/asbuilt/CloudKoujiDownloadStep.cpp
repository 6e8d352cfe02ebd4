/*
 * Runs one download worker at a time in a job slot and turns its end into a hook call or a
 * message. Start fills the slot, the worker's callback leads to Report, and Report frees the slot
 * and the window's job before it tells the outcome. A retry goes out through the Retry hook, where
 * the controller decides whether to start again.
 */
#include "asbuilt/CloudKoujiDownloadStep.h"

#include "asbuilt/DekigataStepReports.h"
#include "blackboard/PairingStep.h"

TCloudKoujiDownloadStep::TCloudKoujiDownloadStep(TDekigataStepReports& reports, QObject* owner, THooks hooks)
    : FReports(reports), FOwner(owner), FHooks(std::move(hooks))
{
}

void TCloudKoujiDownloadStep::Start(const TDekigataCloudKoujiPtr& kouji)
{
    // The slot is asked last, so a null construction takes neither the slot nor the job semaphore.
    if (!kouji || !FDownloader.Begin(FReports.View()))
        return;
    auto* worker = new TCloudKoujiDownloader(FOwner);
    worker->SetCloudKouji(kouji);
    worker->SetCallback([this](TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int progress) {
        if (FDownloader.Holds(sender))
            Report(static_cast<TCloudKoujiDownloader*>(sender), type, progress);
    });
    FDownloader.Run(worker, [this](TCloudKoujiDownloader*) { FReports.View().EndJob(); });
}

void TCloudKoujiDownloadStep::Report(TCloudKoujiDownloader* downloader, TCloudKoujiCallbackType type, int progress)
{
    if (!FReports.Ended(downloader, type, progress, QStringLiteral("出来形データを取得しています...")))
        return;
    // The last report: the job is released before any question, so a retry starts a
    // new one.
    FDownloader.Release();
    FReports.View().EndJob();
    if (type == ckctFailed) {
        if (downloader->NetworkErrorRaised())
            FReports.Ask(TPairingStep::kCommunicationRetry, [this](bool yes) {
                if (yes)
                    FHooks.Retry();
            });
        else
            FReports.Message(QStringLiteral("出来形データの取得に失敗しました。"));
    } else if (type == ckctAborted) {
        FReports.Message(QStringLiteral("出来形データの取得は中止されました。"));
    } else if (downloader->CloudKouji() && downloader->CloudKouji()->DekigataDataCount() > 0) {
        // A download that succeeded but brought no document ends in the message below instead.
        FHooks.Downloaded();
    } else {
        FReports.Message(QStringLiteral("有効な出来形情報が含まれていません。"));
    }
}
