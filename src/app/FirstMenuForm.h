#pragma once
// The first menu: the program's main window and the hub that opens every wizard. Its
// decisions live in TFirstMenuController; the window shows the pages, forwards its
// frames' choices, buttons, idle calls and close, and takes the hand-overs of a second
// start of the program: it restores and raises itself and passes the handed-over
// start-up command on.

#include "app/FirstMenuController.h"
#include "shell/ui/BaseForm.h"

#include <QPointer>
#include <memory>

class THandOverServer;
class TSelectChoiceFrame;
class TWizardFactory;

class TFirstMenuForm : public TBaseForm, public IFirstMenuView {
    Q_OBJECT
public:
    // Missing services are the real ones (album product, devices, wizards) or do
    // nothing (update check, notices).
    explicit TFirstMenuForm(TFirstMenuServices services = {}, QWidget* parent = nullptr);
    ~TFirstMenuForm() override;

    static QString ProgramTitle();

    // Starts taking hand-overs from a second start; false (logged) when it cannot.
    bool ListenForHandOver();
    // One hand-over block: an empty block activates the window, a copy-data block
    // also carries a start-up command, a notice is logged. Always answers 1 at once;
    // the block is acted on from a queued call when no nested event loop turns.
    int HandOverReceived(const QByteArray& block);

    TFirstMenuController& Controller() { return *FController; }
    // The page's frame, or nullptr.
    TSelectChoiceFrame* MainFrame() const;
    // The factory of the real wizards (they register themselves here).
    TWizardFactory* Wizards() const { return FWizards.get(); }

    // IFirstMenuView
    void SetTitle(const QString& text) override { TBaseForm::SetTitle(text); }
    void SetBackEnabled(bool value) override { SetBtnBackEnabled(value); }
    void SetNextEnabled(bool value) override { SetBtnNextEnabled(value); }
    void ShowPage(TMainMode mode, TTargetAppType app, TRenkeiMode renkeiMode) override;
    void Ask(const QString& text, bool oneButton, TAnswer answer) override;
    void ShowNotice(const TNoticeRecord& notice, std::function<void()> closed) override;
    bool RequestProxyAuth() override;
    void ShowProgress(const QString& title) override { TBaseForm::ShowProgress(title); }
    void SetProgress(int value) override { TBaseForm::SetProgress(value); }
    void SetProgressWithTitle(int value, const QString& title) override
    {
        TBaseForm::SetProgressWithTitle(value, title);
    }
    void HideProgress() override { TBaseForm::HideProgress(); }
    void RequestIdle() override;
    // The menu steps aside while a wizard shows in its place and comes back where it
    // was: a window manager places a window that is mapped again as a new one unless
    // its position is given.
    void HideMenu() override;
    void ShowMenu() override;
    void CloseMenu() override;

protected:
    void DoNext() override;
    void DoBack() override;
    void CloseWindow() override { CloseMenu(); }
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DeliverHandOver(const QByteArray& block);
    QByteArray FMenuGeometry;  // saved while a wizard shows
    void RestoreAndRaise();

    std::unique_ptr<THandOverServer> FHandOver;
    std::shared_ptr<TWizardFactory> FWizards;
    std::unique_ptr<TFirstMenuController> FController;
    QPointer<TSelectChoiceFrame> FMainFrame;
    bool FProgramClose = false;
    bool FFirstShown = false;
};
