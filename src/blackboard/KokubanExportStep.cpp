/*
 * Runs one package export at a time for the registration wizard and turns its outcome into
 * messages, questions or hooks. Start takes the view's job, records the construction, fills a new
 * exporter and starts it. While it runs, its callbacks drive the overlay through Progress and
 * Retrying, and WzbFileCreated lets the user pick where the created file is copied. Terminated
 * then gives the job back and decides what follows. FExporter ties these together: a callback
 * counts only while its sender is the exporter held there.
 */
#include "blackboard/KokubanExportStep.h"

#include "album/KoujiMasterItem.h"
#include "blackboard/JobStage.h"
#include "blackboard/KoujiStep.h"
#include "blackboard/PairingStep.h"
#include "blackboard/RegistStepView.h"
#include "platform/AtomicFile.h"
#include "shell/AppFolders.h"
#include "shell/Log.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kLogTag = QStringLiteral("TRegistKokubanForm");

// The process's remembered folder of the partner-system file (empty: not used yet).
QString& WzbFolderStore()
{
    static QString folder;
    return folder;
}

// Copies src over dst through a temporary file beside dst.
bool CopyReplacing(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    TAtomicFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk fails the copy only with a read error; otherwise the loop tests atEnd
        // again. An empty source skips the loop and is committed as an empty file.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

}  // namespace

TKokubanExportStep::TKokubanExportStep(IRegistStepView& view, TKokubanStepReports& reports, QObject* owner,
                                       THooks hooks)
    : FView(view), FReports(reports), FOwner(owner), FHooks(std::move(hooks))
{
}

QString TKokubanExportStep::WzbFolder()
{
    // The stored folder goes through ExistingFolderOrHome on each call, since it may have been
    // removed after the last save.
    if (WzbFolderStore().isEmpty())
        return ExistingFolderOrHome(GetDesktopPath());
    return ExistingFolderOrHome(WzbFolderStore());
}

void TKokubanExportStep::ResetFolder() { WzbFolderStore().clear(); }

void TKokubanExportStep::Start(const TInputs& inputs)
{
    // FExporter is tested first, so a second call during an export returns without trying to take
    // the job. Once taken here, the job is given back by Terminated.
    if (FExporter || !FView.TryBeginJob())
        return;
    // The construction is recorded for every chosen installation before the export runs,
    // and stays recorded when the export fails. The cache file is written at once, so a
    // crash later in the run keeps the record; the cache stays loaded for the next
    // registration of this run.
    inputs.Kouji.RecordInKoujiCache(inputs.PairingInfos);

    auto* worker = new TIPadKokubanExporter(FOwner);
    worker->SetDeviceSerial(QString());
    worker->SetKoujiId(inputs.Kouji.KoujiId());
    worker->SetKoujiName(inputs.Kouji.KoujiName());
    worker->SetReferenceNumber(inputs.Kouji.CalsReferenceNumber());
    worker->SetCompanyName(inputs.Kouji.CompanyName());
    worker->SetSelectedOrganizeInfoOnly(inputs.TreeIsPellaroMaster);
    if (inputs.Tree)
        worker->SetKokubanDatasCals(inputs.Tree);
    else
        worker->SetKokubanDatasNormal(inputs.KokubanDataList);
    worker->SetTCIMUse(inputs.TCIMUse);
    worker->SetPairingInfos(inputs.PairingInfos);
    // Each callback compares its sender with FExporter, so reports from an exporter that Close or
    // Terminated has let go are dropped.
    worker->SetCallback([this](TIPadKokubanExporter* sender, TIPadKokubanExporterCallbackType type, int progress) {
        if (sender == FExporter)
            Progress(type, progress);
    });
    worker->SetOnWzbFileCreated([this](TIPadKokubanExporter* sender, const QString& path, bool& copied) {
        // Set before the sender test, so a dropped call still answers that nothing was copied.
        copied = false;
        if (sender == FExporter)
            WzbFileCreated(path, copied);
    });
    worker->SetRetryCallback([this](TIPadKokubanExporter* sender, int retry, int progress) {
        if (sender == FExporter)
            Retrying(retry, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender == FExporter)
            Terminated(static_cast<TIPadKokubanExporter*>(sender));
    });
    // Terminated reads this value to recognise an abort; a kectAborted left from the previous
    // export would make the new one look aborted.
    FPreCallbackType = kectStarted;
    FRetried = false;
    // Must be set before Start, or the first callbacks would fail their sender test.
    FExporter = worker;
    worker->Start();
}

void TKokubanExportStep::Close()
{
    if (FExporter)
        FExporter->Terminate();
    // From here the sender tests fail, so the stopped exporter no longer reaches the view or the
    // hooks.
    FExporter = nullptr;
}

void TKokubanExportStep::Progress(TIPadKokubanExporterCallbackType type, int progress)
{
    // A phase's first report, and the first after a retry, give the overlay the phase's
    // title; its further reports only move the bar.
    const auto phase = [&](const QString& title) {
        // For example, the first kectCheckSize after kectStarted shows the stage with its title,
        // and the second only moves the bar. If Retrying comes between them, FRetried makes the
        // second show the title again.
        if (type != FPreCallbackType || FRetried)
            ShowJobStage(FView, jsInterim, progress, title);
        else
            FView.SetProgress(progress);
        FTitle = title;
        FRetried = false;
    };
    switch (type) {
    case kectStarted:
        FTitle = QStringLiteral("黒板情報を出力しています。\r\nしばらくお待ちください。");
        ShowJobStage(FView, jsStarted, progress, FTitle);
        break;
    case kectDataInterim: FView.SetProgress(progress); break;
    case kectCheckSize: phase(QStringLiteral("サイズをチェックしています。\r\nしばらくお待ちください。")); break;
    case kectZipInterim: phase(QStringLiteral("黒板情報を変換しています。\r\nしばらくお待ちください。")); break;
    case kectUploadInterim: phase(QStringLiteral("黒板情報をアップロードしています。\r\nしばらくお待ちください。")); break;
    case kectFinished:
        FView.HidePage();
        FView.HideProgress();
        break;
    // Unlike kectFinished, these leave the page visible.
    case kectAborted:
    case kectFailed: FView.HideProgress(); break;
    }
    // Stored after the switch, because phase compares the new type with the previous one.
    FPreCallbackType = type;
}

void TKokubanExportStep::Retrying(int retry, int progress)
{
    // FTitle still holds the interrupted phase's title, which is passed along with the retry
    // number.
    ShowJobStage(FView, jsRetrying, progress, FTitle, retry);
    FRetried = true;
}

void TKokubanExportStep::WzbFileCreated(const QString& path, bool& copied)
{
    const std::optional<QString> chosen = FView.ChooseWzbPath(WzbFolder(), QFileInfo(path).fileName());
    if (!chosen || chosen->isEmpty())
        return;
    // Remembered before the copy, so a failed copy keeps the chosen folder too. Saving to
    // D:/out/a.wzb stores D:/out/, as absolutePath gives no trailing slash there.
    WzbFolderStore() = QFileInfo(*chosen).absolutePath() + QLatin1Char('/');
    copied = CopyReplacing(path, *chosen);
    WriteLog(kLogTag, QStringLiteral("Save wzb : %1 (%2)").arg(*chosen, copied ? QStringLiteral("copied")
                                                                               : QStringLiteral("not copied")));
}

void TKokubanExportStep::Terminated(TIPadKokubanExporter* exporter)
{
    const TIPadKokubanExporterResult result = exporter->Result();
    // A terminated export reports nothing more: aborted here means it stopped itself
    // (the partner-system file was not saved).
    const bool aborted = FPreCallbackType == kectAborted;
    const QString needUpdate = exporter->NeedUpdateSerialIdsText();
    // Released before any question: a retry starts a new export through the guard.
    FExporter = nullptr;
    FView.EndJob();

    // The first matching branch wins, so a disk or communication error is reported as such even if
    // Failed is also set. The two disk branches only show a message and call no hook.
    if (result.DiskFreeSpaceErrorRaised) {
        FReports.Message(
            QStringLiteral("ディスク容量が不足しています。\r\nディスクの空容量を増やしてから\r\n再度実行してください。"));
    } else if (result.DiskWorkSpaceErrorRaised) {
        FReports.Message(QStringLiteral("ディスク容量が不足しています。\r\n登録する黒板の数を減らすか、ディスクの\r\n"
                                        "空容量を増やして実行してください。"));
    } else if (result.ServerAPIErrorRaised || result.NetworkErrorRaised) {
        FReports.Ask(TPairingStep::kCommunicationRetry, [this](bool yes) { yes ? FHooks.Retry() : FHooks.RetryDeclined(); });
    } else if (result.Failed) {
        // Filled before the hook runs, so its handler can read ErrorMessage.
        FErrorMessage = QStringLiteral("黒板情報の出力中に%1が発生しました。\r\n(%2)")
                            .arg(result.FailedClassName, result.FailedMessage);
        FHooks.Ended(keFailed);
    } else if (aborted) {
        FHooks.Ended(keAborted);
    } else if (!needUpdate.isEmpty()) {
        FReports.Message(QStringLiteral("以下のシリアルIDのTovelin工事黒板アプリを\r\n最新版にアップデートしてください。\r\n") +
                             needUpdate,
                         [this] { FHooks.Ended(keFinished); });
    } else {
        FHooks.Ended(keFinished);
    }
}
