/*
 * Runs the choice of tablet installations for a wizard. A listing fills FPairingInfos, the page
 * reports its selection back, and both decide whether Next is available. The view is told after
 * each change of state, and the wizard moves on through the FListed hook.
 */
#include "blackboard/PairingStep.h"

#include "blackboard/InstallationSource.h"
#include "blackboard/InstallationStores.h"

#include <set>

const QString TPairingStep::kTitleInitPairingInfos = QStringLiteral("登録情報を確認しています...");
const QString TPairingStep::kCommunicationRetry =
    QStringLiteral("通信エラーが発生しました。\r\nインターネット接続状態を確認してください。\r\nリトライしますか？");

TPairingStep::TPairingStep(IPairingStepView& view, TTargetAppType app, TWizardController& wizard,
                           std::function<void()> listed)
    : FView(view), FTargetAppType(app), FWizard(wizard), FListed(std::move(listed))
{
}

void TPairingStep::ListupPairingInfos()
{
    FView.ShowProgress(kTitleInitPairingInfos);
    // Cleared before the request, so a failed listing leaves no old installations or selection
    // behind.
    FPairingInfos.clear();
    FSelectedPairingInfos.clear();
    TInstallationList list;
    try {
        list = TInstallationSource::ListInstallations(FTargetAppType);
    } catch (...) {
        FView.HideProgress();
        throw;
    }
    FView.HideProgress();
    if (list.ResultCode >= 12001) {
        // The answer arrives through the callback, so this call returns first; yes starts the
        // whole listing again.
        FWizard.Ask(kCommunicationRetry, false, [this](bool yes) {
            if (yes)
                ListupPairingInfos();
            else
                FView.CloseWindow();
        });
        return;
    }
    FPairingInfos = list.Installations;
    if (list.CarriedOver)
        FView.ShowSerialIdInfo([answer = FWizard.Bound([listed = FListed](bool) { listed(); })] { answer(true); });
    else
        FListed();
}

bool TPairingStep::Next()
{
    if (FManageMode) {
        SetManageMode(false);
        return false;
    }
    return !FSelectedPairingInfos.isEmpty();
}

void TPairingStep::UpdateNextOnPairingPage()
{
    // Next stays enabled in the manage mode even with nothing selected, since it is the way out
    // while Back is disabled.
    FView.SetNextEnabled(FManageMode || !FSelectedPairingInfos.isEmpty());
}

void TPairingStep::SetManageMode(bool value)
{
    // Set first, because UpdateNextOnPairingPage reads it.
    FManageMode = value;
    UpdateNextOnPairingPage();
    FView.SetBackEnabled(!value);
    FView.UpdateButtons();
    FView.SetPageManageMode(value);
}

void TPairingStep::SerialIdActionsChanged(bool group, bool comment, bool del)
{
    FSerialGroupEnabled = group;
    FSerialEditEnabled = comment;
    FSerialDeleteEnabled = del;
    FView.UpdateButtons();
}

void TPairingStep::SelectIdChanged(const TPairingInfoArray& infos)
{
    FSelectedPairingInfos = infos;
    UpdateNextOnPairingPage();
}

void TPairingStep::DeleteSerialId(const TPairingInfoPtr& info)
{
    // A null or no longer listed installation changes nothing.
    if (!info || !FPairingInfos.removeOne(info))
        return;
    // Keeps the selection a subset of the listed installations.
    FSelectedPairingInfos.removeIf([this](const TPairingInfoPtr& p) { return !FPairingInfos.contains(p); });
    TInstallationStores::DeleteSerialId(FTargetAppType, info->SerialId());
    UpdateNextOnPairingPage();
}

std::vector<int> TPairingStep::PriorityKokubanTypes() const
{
    // The set merges and orders the ids: 3, 7 and 1, 7 give 1, 3, 7.
    std::set<int> types;
    for (const TPairingInfoPtr& info : FSelectedPairingInfos)
        types.insert(info->PriorityKokubanTypes().begin(), info->PriorityKokubanTypes().end());
    return {types.begin(), types.end()};
}

QStringList TPairingStep::SelectedPairingKeys() const
{
    QStringList keys;
    for (const TPairingInfoPtr& info : FSelectedPairingInfos)
        if (info)
            keys.append(info->PairingKey());
    return keys;
}
