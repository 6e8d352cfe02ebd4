/*
 * Declares a window that faces two ways. Its opener constructs it, sets the inputs, shows it and
 * reads Completed() afterwards; these calls go directly to the controller, which exists from the
 * constructor on. In the other direction the controller drives the window through the private
 * overrides, many of which hand over to the TBaseForm function of the same name while others act
 * on the current page.
 */
#pragma once
// The album creation wizard's window: the common wizard window with the page of the
// current mode and the preview's extra level button. Its decisions are
// TCreateDaichouController's; the window builds the pages, forwards their choices and
// its buttons, and answers what the controller asks.

#include "photo/CreateDaichouController.h"
#include "shell/ui/WizardForm.h"

#include <memory>

// The view is a private base, so outside code cannot treat the window as one; the controller can,
// because it receives the interface reference from the constructor.
class TCreateDaichouForm : public TWizardForm, private ICreateDaichouView {
    Q_OBJECT
public:
    explicit TCreateDaichouForm(QWidget* owner = nullptr);
    ~TCreateDaichouForm() override;

    // Inputs of the first menu.
    void SetDevicePnpId(const QString& value) { FController->SetDevicePnpId(value); }
    void SetCommandKoujiId(int value) { FController->SetCommandKoujiId(value); }
    void SetAcceptDekigataPhoto(bool value) { FController->SetAcceptDekigataPhoto(value); }
    // Result read by the first menu.
    bool Completed() const { return FController->Completed(); }

    // The reference is good only while the window lives. Being const does not protect the
    // controller: the caller may change it.
    TCreateDaichouController& Controller() const { return *FController; }
    // Null until the constructor body creates it, a state LayoutButtons checks for. The window is
    // its parent and deletes it.
    TSkinButton* PBIncTree = nullptr;

protected:
    void LayoutButtons() override;
    void CanCloseOnCloudUpdated(bool& CanClose) override;
    void CanCloseOnCloudBusy(bool& CanClose) override;
    void FirstShown() override;
    void PageShown(QWidget* page) override;
    void CloseOverlays() override;

private:
    // ICreateDaichouView
    void RequestIdle() override;
    void ShowPage(TCreateDaichouController::TMainMode mode) override;
    void UpdateIncTree() override;
    // Paints at once, where update() would wait for the event loop to turn.
    void Repaint() override { repaint(); }
    void ShowDeviceNotice(bool held, TAnswer answer) override;
    // The TBaseForm:: prefix here and below is needed: an unqualified call would find this
    // override again and recurse without end.
    void ShowProgress(const QString& title) override { TBaseForm::ShowProgress(title); }
    void ShowDummyProgress(const QString& title, int step) override { TBaseForm::ShowDummyProgress(title, step); }
    void SetProgressWithTitle(int value, const QString& title) override { TBaseForm::SetProgressWithTitle(value, title); }
    void SetProgress(int value) override { TBaseForm::SetProgress(value); }
    void HideProgress() override { TBaseForm::HideProgress(); }
    void ShowLockBusyError(const QString& name) override { TBaseForm::ShowLockBusyError(name); }
    void ShowProcessExistsError() override { TBaseForm::ShowProcessExistsError(); }
    void ShowCloudUpdatedError() override { TBaseForm::ShowCloudUpdatedError(); }
    void ShowCloudBusyError() override { TBaseForm::ShowCloudBusyError(); }
    void ShowRenkeiVersionError() override { TBaseForm::ShowRenkeiVersionError(); }
    void ShowCommandError() override { TBaseForm::ShowCommandError(); }
    void ShowDiskSpaceError() override { TBaseForm::ShowDiskSpaceError(); }
    bool TryBeginJob() override { return TBaseForm::TryBeginJob(); }
    void EndJob() override { TBaseForm::EndJob(); }
    void RestoreWindow() override;
    std::shared_ptr<TAlbumRegistNode> ReleasePreviewTree() override;
    void IncPreviewLevel() override;
    bool PageNeedChangeRegistType() const override;

    QWidget* CreatePage(TCreateDaichouController::TMainMode mode);
    QWidget* CreateChoicePage(TCreateDaichouController::TMainMode mode);
    QWidget* CreateTypePage();
    QWidget* CreateRegistPage(TCreateDaichouController::TMainMode mode);
    QWidget* CreatePreviewPage();

    // Refers back to this window as its view, so it must not outlive it.
    std::unique_ptr<TCreateDaichouController> FController;
};
