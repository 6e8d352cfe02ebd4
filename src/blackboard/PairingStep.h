#pragma once
// The installation page that the wizards (blackboard registration, measurement
// preparation, as-built report) open with: the listing of the tablet installations of
// one app with its retry question, the choice of installations, the manage mode and the
// deletion of an installation. Each wizard holds one and keeps its own steps, questions
// and page changes: the step reaches the wizard only through its hooks.

#include "blackboard/PairingInfo.h"
#include "shell/AppTypes.h"
#include "shell/WizardController.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// What the installation step asks of the wizard's window, besides what every wizard
// window answers. The views of the phases inherit it, and each other, virtually, so that
// one window class answers each shared part once for every wizard that has it.
class IPairingStepView : public virtual IWizardView {
public:
    virtual ~IPairingStepView() = default;

    virtual void ShowProgress(const QString& title) = 0;
    virtual void SetProgress(int value) = 0;
    // The overlay's value and title at once; nothing while it is hidden.
    virtual void SetProgressWithTitle(int value, const QString& title) = 0;
    virtual void HideProgress() = 0;
    // The bitmap buttons and the Back button's visibility from the wizard's state.
    virtual void UpdateButtons() = 0;
    virtual void SetPageManageMode(bool value) = 0;
    // The notice that the installations were carried over; closed calls answered.
    virtual void ShowSerialIdInfo(std::function<void()> answered) = 0;
    // The common window's job semaphore.
    virtual bool TryBeginJob() = 0;
    virtual void EndJob() = 0;
};

class TPairingStep {
public:
    using TAnswer = std::function<void(bool)>;
    static const QString kTitleInitPairingInfos;
    static const QString kCommunicationRetry;

    // The questions are the wizard's own (their answers reach it only while it is
    // open); listed runs once the installations are listed: the wizard goes to its
    // installation page.
    TPairingStep(IPairingStepView& view, TTargetAppType app, TWizardController& wizard, std::function<void()> listed);

    // Lists the app's installations. The cloud out of reach asks whether to retry (yes
    // lists again, no closes the window); what the listing raises passes on after the
    // progress is hidden. Listed runs after the notice of carried-over installations
    // when there is one.
    void ListupPairingInfos();
    // Next on the installation page: leaves the manage mode, or tells whether the wizard
    // goes on with the chosen installations.
    bool Next();
    void SetManageMode(bool value);
    void UpdateNextOnPairingPage();

    // Page reports.
    void SerialIdActionsChanged(bool group, bool comment, bool del);
    void SelectIdChanged(const TPairingInfoArray& infos);
    void DeleteSerialId(const TPairingInfoPtr& info);

    const TPairingInfoArray& PairingInfos() const { return FPairingInfos; }
    const TPairingInfoArray& SelectedPairingInfos() const { return FSelectedPairingInfos; }
    // The pairing keys of the chosen installations, in their order.
    QStringList SelectedPairingKeys() const;
    bool ManageMode() const { return FManageMode; }
    bool SerialGroupEnabled() const { return FSerialGroupEnabled; }
    bool SerialEditEnabled() const { return FSerialEditEnabled; }
    bool SerialDeleteEnabled() const { return FSerialDeleteEnabled; }
    // The union of the chosen installations' preferred template types, ascending.
    std::vector<int> PriorityKokubanTypes() const;

private:
    IPairingStepView& FView;
    TTargetAppType FTargetAppType;
    TWizardController& FWizard;
    std::function<void()> FListed;
    TPairingInfoArray FPairingInfos;
    TPairingInfoArray FSelectedPairingInfos;
    bool FManageMode = false;
    bool FSerialGroupEnabled = false;
    bool FSerialEditEnabled = false;
    bool FSerialDeleteEnabled = false;
};
