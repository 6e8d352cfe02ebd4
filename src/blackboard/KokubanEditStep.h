#pragma once
// The blackboards of the registration wizard's editors on their way to the export: the
// grid editor's changed blackboards collected (several templates in the partner-system
// mode), and the questions that count the blackboards before an export.

#include "blackboard/KokubanData.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IRegistStepView;
class TKokubanStepReports;
class TKoujiMasterItem;

class TKokubanEditStep {
public:
    inline static const QString kNoNewKokuban = QStringLiteral("新規に登録する黒板データがありません。");

    // The editor the current page shows.
    enum TEditor { keNoEditor, keGridEditor, keTreeEditor };

    // editor tells which editor the current page shows.
    TKokubanEditStep(IRegistStepView& view, TKokubanStepReports& reports, std::function<TEditor()> editor);

    const std::vector<std::unique_ptr<TKokubanData>>& KokubanDataList() const { return FKokubanDataList; }
    void Clear() { FKokubanDataList.clear(); }
    // Appends the grid editor's changed blackboards to the collected ones.
    void CollectGrid();

    // The question before exporting the blackboards of the tree (those already hung on
    // it and the tree editor's new ones); Yes hangs the editor's on the tree and runs
    // start.
    void AskTreeCount(const TKoujiMasterItem* tree, bool tcimUse, std::function<void()> start);
    // The question before exporting the collected blackboards and the grid editor's
    // changed ones; Yes collects the editor's and runs start.
    void AskGridCount(bool tcimUse, std::function<void()> start);

private:
    static QString CountQuestion(int n, bool tcimUse);

    IRegistStepView& FView;
    TKokubanStepReports& FReports;
    std::function<TEditor()> FEditor;
    std::vector<std::unique_ptr<TKokubanData>> FKokubanDataList;
};
