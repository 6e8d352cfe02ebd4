/*
 * Runs the data transfer of the wizard through the job slot FTransfer: Begin claims the slot, the
 * worker is filled from the inputs, and Run takes it over. Reports pass through Report, which
 * leaves progress to FReports and turns the last one into Delivered or Undelivered. The Ended hook
 * is separate and comes from the slot, so work that needs the semaphore belongs there and not in
 * the other two.
 */
#include "asbuilt/DekigataTransferStep.h"

#include "asbuilt/DekigataStepReports.h"
#include "blackboard/KoujiStep.h"
#include "blackboard/PairingStep.h"

const QString TDekigataTransferStep::kTransferTitle =
    QStringLiteral("黒板情報を出力しています。\r\nしばらくお待ちください。");
const QString TDekigataTransferStep::kTransferFailed = QStringLiteral("データの転送に失敗しました。");
const QString TDekigataTransferStep::kTransferAborted = QStringLiteral("データの転送は中止されました。");

TDekigataTransferStep::TDekigataTransferStep(TDekigataStepReports& reports, QObject* owner, THooks hooks)
    : FReports(reports), FOwner(owner), FHooks(std::move(hooks))
{
}

void TDekigataTransferStep::Start(const TInputs& inputs)
{
    // Claiming the slot comes before the recording below, so a refused start changes nothing in
    // the cache.
    if (!FTransfer.Begin(FReports.View()))
        return;
    // The construction is recorded for every chosen installation before the transfer
    // runs, and stays recorded when the transfer fails; the cache file is written at
    // once, so a crash later in the run keeps the record.
    inputs.Kouji.RecordInKoujiCache(inputs.PairingInfos);

    auto* worker = new TDekigataDataTransfer(FOwner);
    worker->SetTransferDataType(inputs.TransferDataType);
    worker->SetPairingInfos(inputs.PairingInfos);
    worker->SetConstructionName(inputs.Kouji.KoujiName());
    worker->SetReferenceNumber(inputs.Kouji.CalsReferenceNumber());
    worker->SetFileBookArray(inputs.Books);
    worker->SetCallback([this](TDekigataDataTransfer* sender, TDekigataTransferCallbackType type, int progress) {
        // A report from a worker the slot no longer holds is dropped before it can reach the view
        // or the hooks.
        if (FTransfer.Holds(sender))
            Report(sender, type, progress);
    });
    FTransfer.Run(worker, [this](TDekigataDataTransfer*) { FHooks.Ended(); });
}

void TDekigataTransferStep::Report(TDekigataDataTransfer* sender, TDekigataTransferCallbackType type, int progress)
{
    if (!FReports.Ended(sender, type, progress, kTransferTitle))
        return;
    switch (type) {
    case dtctFailed:
        // The hook runs before the message, so the wizard's state is already updated when the text
        // is put up.
        FHooks.Undelivered();
        FReports.Message(kTransferFailed);
        break;
    case dtctAborted:
        FHooks.Undelivered();
        FReports.Message(kTransferAborted);
        break;
    case dtctFinished: FHooks.Delivered(); break;
    default: break;
    }
}
