#pragma once
// The steps of the wizards that open with the tablet installations (blackboard
// registration, measurement preparation, as-built report): the installation step
// (TPairingStep) with its page's reports and state, Back hidden in its manage mode, and
// the installation page's four bitmap buttons, for a wizard whose steps include
// mmSelectPairingKey and whose buttons include AddPairingKey, SerialGroup, SerialEdit
// and SerialDelete.

#include "blackboard/PairingStep.h"
#include "shell/WizardController.h"

#include <optional>

template <typename TModes>
class TPairingWizardSteps : public TWizardSteps<TModes> {
public:
    // The installation page's reports.
    void SerialIdActionsChanged(bool group, bool comment, bool del)
    {
        FPairing.SerialIdActionsChanged(group, comment, del);
    }
    void SelectIdChanged(const TPairingInfoArray& infos) { FPairing.SelectIdChanged(infos); }
    void DeleteSerialId(const TPairingInfoPtr& info) { FPairing.DeleteSerialId(info); }

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    const TPairingInfoArray& PairingInfos() const { return FPairing.PairingInfos(); }
    const TPairingInfoArray& SelectedPairingInfos() const { return FPairing.SelectedPairingInfos(); }
    bool ManageMode() const { return FPairing.ManageMode(); }
    bool BackShown() const { return !(OnPairingPage() && FPairing.ManageMode()); }

    void ListupPairingInfos() { FPairing.ListupPairingInfos(); }

protected:
    // listed: the installations are listed (the wizard goes to the installation page).
    TPairingWizardSteps(IPairingStepView& view, TTargetAppType app, QString logTag, std::function<void()> listed,
                        QObject* parent)
        : TWizardSteps<TModes>(view, std::move(logTag), parent),
          FTargetAppType(app),
          FPairing(view, app, *this, std::move(listed))
    {
    }

    // The wizard starts by listing the installations.
    void StartSteps() override { this->SetMainMode(TModes::mmInitPairingInfos); }
    bool OnPairingPage() const { return this->FMode == TModes::mmSelectPairingKey; }
    // The installation page's buttons: Add outside the manage mode, the other three in
    // it; none for the wizard's other buttons.
    template <typename TButton>
    std::optional<bool> PairingButtonShown(TButton button) const
    {
        switch (button) {
        case TButton::AddPairingKey: return OnPairingPage() && !FPairing.ManageMode();
        case TButton::SerialGroup:
        case TButton::SerialEdit:
        case TButton::SerialDelete: return OnPairingPage() && FPairing.ManageMode();
        default: return std::nullopt;
        }
    }
    template <typename TButton>
    std::optional<bool> PairingButtonEnabled(TButton button) const
    {
        switch (button) {
        case TButton::SerialGroup: return FPairing.SerialGroupEnabled();
        case TButton::SerialEdit: return FPairing.SerialEditEnabled();
        case TButton::SerialDelete: return FPairing.SerialDeleteEnabled();
        default: return std::nullopt;
        }
    }

    TTargetAppType FTargetAppType;
    TPairingStep FPairing;
};
