/*
 * Translates the callbacks of client, cloud and transfer jobs into calls on the wizard's view and
 * tells the caller when a job is over. Each Ended overload maps its own callback type to a display
 * step; the caller returns while it gets false and picks a message for the outcome only after
 * true. For a client job that failed, CliFailure then chooses between a retry question and two
 * kinds of message, so the overlay is already hidden when the text appears.
 */
#include "asbuilt/DekigataStepReports.h"

#include "blackboard/JobStage.h"
#include "blackboard/PairingStep.h"

const QString TDekigataStepReports::kDekigataRunningRetry =
    QStringLiteral("出来形管理ソフトが既に起動してます。\r\n出来形管理ソフトを終了させてください。\r\nリトライしますか？");
const QString TDekigataStepReports::kCliNotInstalled =
    QStringLiteral("予期しないエラーが発生しました。\r\nTovelin☆オンラインへお問い合わせください。\r\n\r\n"
                   "（PELLAROCLI not exists.）");

QString TDekigataStepReports::CliErrorCodeText(int code, bool alwaysCode)
{
    const QString text = QStringLiteral("予期しないエラーが発生しました。\r\nTovelin☆オンラインへお問い合わせください。");
    // With alwaysCode false, 404 adds a line with the code 404, while 0 and 200 give the plain
    // text; with alwaysCode true even 0 is printed.
    if (alwaysCode || (code != 0 && code != 200))
        return text + QStringLiteral("\r\n\r\n（エラーコード：%1）").arg(code);
    return text;
}

bool TDekigataStepReports::Ended(TPellaroCliCallbackType type, int progress, const QString& title)
{
    switch (type) {
    case pccStarted: FView.ShowProgress(title); return false;
    case pccInterim: FView.SetProgress(progress); return false;
    // The three endings share one path here because the overlay goes away for each; the caller
    // tells them apart by type.
    case pccFailed:
    case pccAborted:
    case pccFinished: break;
    }
    FView.HideProgress();
    return true;
}

bool TDekigataStepReports::Ended(const TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int progress,
                                 const QString& title)
{
    switch (type) {
    case ckctStarted: return ShowJobStage(FView, jsStarted, progress, title, 0);
    case ckctInterim: return ShowJobStage(FView, jsInterim, progress, title, 0);
    // Only the retry stage reads sender, for its retry value; the other stages pass 0.
    case ckctRetrying: return ShowJobStage(FView, jsRetrying, progress, title, sender->Retry());
    case ckctFailed:
    case ckctAborted:
    case ckctFinished: break;
    }
    return ShowJobStage(FView, jsLast, progress, title, 0);
}

bool TDekigataStepReports::Ended(const TDekigataDataTransfer* sender, TDekigataTransferCallbackType type, int progress,
                                 const QString& title)
{
    switch (type) {
    case dtctStarted: return ShowJobStage(FView, jsStarted, progress, title, 0);
    case dtctInterim: return ShowJobStage(FView, jsInterim, progress, title, 0);
    case dtctRetrying: return ShowJobStage(FView, jsRetrying, progress, title, sender->Retry());
    case dtctFailed:
    case dtctAborted:
    case dtctFinished: break;
    }
    return ShowJobStage(FView, jsLast, progress, title, 0);
}

void TDekigataStepReports::CliFailure(const TCustomPellaroCliThread* sender, std::function<void()> retry,
                                      bool alwaysCode)
{
    // The running software is tested before the missing client, and the result code is used only
    // when neither applies. The retry is moved into the answer, since the question may be answered
    // after this call has returned; with an empty retry a yes does nothing.
    if (sender->DekigataAlreadyRunning())
        Ask(kDekigataRunningRetry, [retry = std::move(retry)](bool yes) {
            if (yes && retry)
                retry();
        });
    else if (sender->PellaroCliNotInstalled())
        LargeMessage(kCliNotInstalled);
    else
        LargeMessage(CliErrorCodeText(sender->ResultCode(), alwaysCode));
}
