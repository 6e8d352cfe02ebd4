#pragma once
// The as-built report wizard's window: the common wizard window with the page of the
// current step, the installation page's bitmap buttons, the progress overlay of its
// jobs and the merge dialog. Its decisions are TCreateChouhyouController's; the window
// builds the pages, forwards their choices and its buttons, and answers what the
// controller asks.

#include "asbuilt/CreateChouhyouController.h"
#include "blackboard/ui/PairingWizardForm.h"

#include <memory>

class TCreateChouhyouForm : public TPairingWizardForm, private ICreateChouhyouView {
    Q_OBJECT
public:
    explicit TCreateChouhyouForm(QWidget* owner = nullptr);
    ~TCreateChouhyouForm() override;

    // Result read by the first menu.
    bool Completed() const { return FController->Completed(); }

    TCreateChouhyouController& Controller() const { return *FController; }
    TSkinButton* Button(TChouhyouButton button) const { return WizardButton(int(button)); }

protected:
    void LayoutButtons() override;
    void ButtonClicked(int id) override;
    void CloseOverlays() override;

private:
    // ICreateChouhyouView
    void ShowPage(TCreateChouhyouController::TMainMode mode) override;
    void UpdateButtons() override;
    void ConfirmMerge(TMergeAnswer answer) override;
    void ShowDummyProgress(const QString& title, int step) override { TBaseForm::ShowDummyProgress(title, step); }
    void CloseWindow() override;

    QWidget* CreatePage(TCreateChouhyouController::TMainMode mode);

    std::unique_ptr<TCreateChouhyouController> FController;
};
