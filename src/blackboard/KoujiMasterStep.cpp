/*
 * Reads the photo-organisation tree with one importer at a time and decides what its result means.
 * Start launches the worker, whose accepted report leads to Finished; that keeps an organised tree
 * and calls the hook, or else asks whether to read the construction master, which starts a second
 * round. A master reading without organisation ends with a message, so the question cannot repeat
 * itself. Callbacks from an importer that is no longer the current one are ignored.
 */
#include "blackboard/KoujiMasterStep.h"

#include "album/KoujiMasterItem.h"
#include "blackboard/KokubanStepReports.h"
#include "blackboard/KoujiStep.h"

TKoujiMasterStep::TKoujiMasterStep(IKokubanStepView& view, TKokubanStepReports& reports, const TKoujiStep& kouji,
                                   QObject* owner, THooks hooks)
    : FView(view), FReports(reports), FKouji(kouji), FOwner(owner), FHooks(std::move(hooks))
{
}

TKoujiMasterStep::~TKoujiMasterStep() = default;

void TKoujiMasterStep::FreeTree()
{
    FKoujiMasterRoot.reset();
    FKoujiMasterRootIsPellaroMaster = false;
}

void TKoujiMasterStep::Start(bool usePellaroMaster)
{
    if (FKoujiMasterImporter2)
        return;
    const int number = FKouji.CalsReferenceNumber();
    // Taken from the tree still held, so it must come before the reset below; after it there would
    // be no node left to name the classification.
    const QString daibunruiName =
        TKokubanStepReports::MasterDaibunruiName(FKoujiMasterRoot.get(), number, usePellaroMaster);
    FKoujiMasterRoot.reset();
    auto* worker = new TKoujiMasterImporter2(FOwner);
    worker->SetKoujiId(FKouji.KoujiId());
    worker->SetKoujiName(FKouji.KoujiName());
    worker->SetReferenceNumber(number);
    worker->SetUsePellaroMaster(usePellaroMaster);
    worker->SetDaibunruiName(daibunruiName);
    worker->SetCallback([this](TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType type, int progress) {
        // Finished runs only when ImporterReport returns true; other reports end there.
        if (sender == FKoujiMasterImporter2 && FReports.ImporterReport(sender, type, progress))
            Finished(sender);
    });
    worker->SetWaitCallback([this](TKoujiMasterImporter2* sender, bool waiting) {
        if (sender == FKoujiMasterImporter2)
            FReports.ImporterWaiting(waiting);
    });
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender == FKoujiMasterImporter2)
            FKoujiMasterImporter2 = nullptr;
    });
    // Set before Start so that the first report already passes the sender test.
    FKoujiMasterImporter2 = worker;
    worker->Start();
}

void TKoujiMasterStep::Finished(TKoujiMasterImporter2* sender)
{
    FView.HideProgress();
    // The tree moves from the importer into this step, which owns it from here on and can outlive
    // the worker.
    FKoujiMasterRoot = sender->ReleaseResult();
    FKoujiMasterRootIsPellaroMaster = sender->UsePellaroMaster();
    // Two top nodes are enough, even without children. A single top node counts only with a
    // grandchild: one node with five childless children is not organised.
    if (FKoujiMasterRoot && (FKoujiMasterRoot->ChildCount() > 1 || FKoujiMasterRoot->HasGrandson())) {
        FHooks.Organised();
        return;
    }
    // A tree without organisation stays only for the construction-master question (its
    // one top node names the classification to read); otherwise it would stand in for
    // blackboards typed without it.
    if (FKoujiMasterRootIsPellaroMaster) {
        FreeTree();
        FReports.Message(QStringLiteral("工事マスターの読込みに失敗しました。"));
        return;
    }
    // The tree stays in place while the question is open, because a Yes needs it in Start; a No
    // frees it.
    FReports.Ask(QStringLiteral("写真整理情報が登録されていません。\r\n工事マスターから読み込みますか？"),
                 [this](bool yes) {
                     if (!yes) {
                         FreeTree();
                         return;
                     }
                     // The reading that asked may still be ending: it is let go (its
                     // last report is ignored) and the reading of the master starts.
                     FKoujiMasterImporter2 = nullptr;
                     // Start would return at once if the pointer were still set, so it is emptied
                     // first. FreeTree is not called on this path, as Start reads the
                     // classification name and then drops the tree itself.
                     Start(true);
                 });
}

void TKoujiMasterStep::Close(bool stop)
{
    // Terminate needs the pointer, so it precedes the emptying, which happens in both cases and
    // makes later callbacks fail the sender test.
    if (stop && FKoujiMasterImporter2)
        FKoujiMasterImporter2->Terminate();
    FKoujiMasterImporter2 = nullptr;
}
