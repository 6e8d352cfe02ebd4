#pragma once
// The window of a wizard that opens with the tablet installations (blackboard
// registration, measurement preparation, as-built report): the wizard window that also
// answers the installation step (progress, Back and Next, the notice of carried-over
// installations, the manage mode of its page, the job semaphore), builds the
// installation page and runs the page's bitmap buttons (installation management, new
// group, edit, delete).

#include "blackboard/PairingStep.h"
#include "blackboard/SelectSerialIdModel.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "shell/ui/WizardForm.h"

class TPairingWizardForm : public TWizardForm, protected virtual IPairingStepView {
    Q_OBJECT
public:
    explicit TPairingWizardForm(QWidget* owner = nullptr);

protected:
    // IPairingStepView, answered by the common window.
    void ShowProgress(const QString& title) override { TBaseForm::ShowProgress(title); }
    void SetProgress(int value) override { TBaseForm::SetProgress(value); }
    void SetProgressWithTitle(int value, const QString& title) override { TBaseForm::SetProgressWithTitle(value, title); }
    void HideProgress() override { TBaseForm::HideProgress(); }
    bool TryBeginJob() override { return TBaseForm::TryBeginJob(); }
    void EndJob() override { TBaseForm::EndJob(); }
    void SetPageManageMode(bool value) override;
    void ShowSerialIdInfo(std::function<void()> answered) override;

    // The installation page's four bitmap buttons under the wizard's ids (management,
    // new group, edit, delete), with art of the window named logTag.
    struct TSerialButtonIds {
        int AddPairingKey;
        int Group;
        int Edit;
        int Delete;
    };
    void AddSerialButtons(const TSerialButtonIds& ids, const QString& logTag);
    // The management button left of Help, the other three left of it.
    void LayoutSerialButtons();
    // A click on new group, edit or delete acts on the installation page; false for
    // any other button.
    bool SerialButtonClicked(int id);

    // The installation page, filled from and reporting to the wizard's controller.
    template <class TController>
    QWidget* CreatePairingPage(TController& c, bool singleSelect);

    // The bookshelf list shows its selected row once it is on screen.
    void PageShown(QWidget* page) override;
    // The notice of carried-over installations closed with the window.
    void CloseSerialIdInfo();

private:
    TSerialButtonIds FSerialIds{-1, -1, -1, -1};
};

template <class TController>
QWidget* TPairingWizardForm::CreatePairingPage(TController& c, bool singleSelect)
{
    auto* frame = new TSelectSerialIdFrame(this);
    frame->SetTargetAppType(c.TargetAppType());
    if (singleSelect)
        frame->SetSingleSelect(true);
    TController* controller = &c;
    connect(frame, &TSelectSerialIdFrame::Callback, this, [controller](const TListItemArray&, TSerialIdActions actions) {
        Guarded([&] { controller->SerialIdActionsChanged(actions & siaGroup, actions & siaComment, actions & siaDelete); });
    });
    connect(frame, &TSelectSerialIdFrame::SelectIdChanged, this,
            [controller](const TPairingInfoArray& infos) { Guarded([&] { controller->SelectIdChanged(infos); }); });
    frame->OnDeleteSerialId = [controller](const TPairingInfoPtr& info) { controller->DeleteSerialId(info); };
    frame->SetPairingInfos(c.PairingInfos(), c.SelectedPairingInfos());
    frame->SetManageMode(c.ManageMode());
    return frame;
}
