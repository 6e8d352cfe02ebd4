#pragma once
// The as-built report wizard's window: the common wizard window with the page of the
// current step, the installation page's bitmap buttons, the progress overlay of its
// jobs and the merge dialog. Its decisions are TCreateChouhyouController's; the window
// builds the pages, forwards their choices and its buttons, and answers what the
// controller asks.

#include "asbuilt/CreateChouhyouController.h"
#include "shell/ui/WizardForm.h"

#include <memory>

class TCreateChouhyouForm : public TWizardForm, private ICreateChouhyouView {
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
    void DoBack() override;
    void DoNext() override;
    void CanCloseOnProcessExists(bool& CanClose) override;
    void FirstShown() override;
    void PageShown(QWidget* page) override;
    void ButtonClicked(int id) override;
    void CloseJobs() override;
    void CloseOverlays() override;

private:
    // ICreateChouhyouView
    void ShowPage(TCreateChouhyouController::TMainMode mode) override;
    void SetTitle(const QString& text) override { TBaseForm::SetTitle(text); }
    void SetBackEnabled(bool value) override { SetBtnBackEnabled(value); }
    void SetNextEnabled(bool value) override { SetBtnNextEnabled(value); }
    void UpdateButtons() override;
    void Ask(const QString& text, bool oneButton, int fontSize, TAnswer answer) override
    {
        TWizardForm::Ask(text, oneButton, fontSize, std::move(answer));
    }
    void ShowSerialIdInfo(std::function<void()> answered) override;
    void ConfirmMerge(TMergeAnswer answer) override;
    void ShowProgress(const QString& title) override { TBaseForm::ShowProgress(title); }
    void ShowDummyProgress(const QString& title, int step) override { TBaseForm::ShowDummyProgress(title, step); }
    void SetProgress(int value) override { TBaseForm::SetProgress(value); }
    void SetProgressWithTitle(int value, const QString& title) override { TBaseForm::SetProgressWithTitle(value, title); }
    void HideProgress() override { TBaseForm::HideProgress(); }
    bool TryBeginJob() override { return TBaseForm::TryBeginJob(); }
    void EndJob() override { TBaseForm::EndJob(); }
    void CloseWindow() override;
    void SetPageManageMode(bool value) override;

    QWidget* CreatePage(TCreateChouhyouController::TMainMode mode);

    std::unique_ptr<TCreateChouhyouController> FController;
};
