#include "blackboard/KokubanEditStep.h"

#include "album/KoujiMasterItem.h"
#include "blackboard/RegistStepView.h"

TKokubanEditStep::TKokubanEditStep(IRegistStepView& view, TKokubanStepReports& reports,
                                   std::function<TEditor()> editor)
    : FView(view), FReports(reports), FEditor(std::move(editor))
{
}

void TKokubanEditStep::CollectGrid()
{
    std::vector<std::unique_ptr<TKokubanData>> modified;
    FView.GridListupModified(&modified);
    for (auto& data : modified)
        FKokubanDataList.push_back(std::move(data));
}

QString TKokubanEditStep::CountQuestion(int n, bool tcimUse)
{
    const QString text = tcimUse ? QStringLiteral("%1枚の黒板を作成します。\r\nよろしいですか？")
                                 : QStringLiteral("工事黒板に%1枚の黒板情報を登録します。\r\nよろしいですか？");
    return text.arg(n);
}

void TKokubanEditStep::AskTreeCount(const TKoujiMasterItem* tree, bool tcimUse, std::function<void()> start)
{
    int n = tree ? tree->GetTotalDataCount(true) : 0;
    if (FEditor() == keTreeEditor)
        n += FView.TreeNewKokubanCount();
    FReports.Ask(CountQuestion(n, tcimUse), [this, start = std::move(start)](bool yes) {
        if (!yes)
            return;
        if (FEditor() == keTreeEditor)
            FView.TreeRegistKokubanData();
        start();
    });
}

void TKokubanEditStep::AskGridCount(bool tcimUse, std::function<void()> start)
{
    // The grid editor asks here only outside the partner-system mode, where the list can
    // hold nothing but copies of this editor's blackboards left by an export that did
    // not run or did not end well (refused by the job guard, short of disk space): the
    // editor still holds them as changed, so they are counted and collected afresh, once.
    if (FEditor() == keGridEditor)
        FKokubanDataList.clear();
    int n = int(FKokubanDataList.size());
    if (FEditor() == keGridEditor)
        n += FView.GridModifiedCount();
    if (n == 0) {
        FReports.Message(kNoNewKokuban);
        return;
    }
    FReports.Ask(CountQuestion(n, tcimUse), [this, start = std::move(start)](bool yes) {
        if (!yes)
            return;
        if (FEditor() == keGridEditor)
            CollectGrid();
        start();
    });
}
