#pragma once
// The wizard window over the common window, shared by every wizard: the page host (the
// page of the current step inside the content rectangle, replaced at every step and
// released once the standard dialogs it opened have returned), the wizard's own bitmap
// buttons, the questions through the overlay confirm dialog, the first idle, the close
// with the controller's running jobs, and the wizard's own keys. A wizard is its page
// factory and its controller's view.

#include "shell/WizardController.h"
#include "shell/ui/BaseForm.h"

#include <QPointer>
#include <functional>
#include <map>

class QKeyEvent;

class TWizardForm : public TBaseForm, protected virtual IWizardView {
    Q_OBJECT
public:
    explicit TWizardForm(QWidget* owner = nullptr);
    ~TWizardForm() override;

    // The page of the current step, or none.
    QWidget* MainFrame() const { return FMainFrame.data(); }

protected:
    // Replaces the page: the old one is hidden and released (once its dialogs have
    // returned), then create builds the new one (none leaves the window without a
    // page), which is laid into the content rectangle and shown.
    void ReplacePage(const std::function<QWidget*()>& create);
    // Makes a page being built the current one before it is filled (a filling that
    // fails leaves it in place).
    void HostPage(QWidget* page) { FMainFrame = page; }
    // Before the old page goes, and once the new one shows.
    virtual void PageLeaving() {}
    virtual void PageShown(QWidget* page) { Q_UNUSED(page); }

    // A bitmap button of the wizard under an id of its own (hidden until shown); a
    // click runs ButtonClicked(id) guarded.
    TSkinButton* AddButton(int id, const QImage& image, const QImage& disabledImage);
    TSkinButton* WizardButton(int id) const { return FButtons.at(id); }
    bool HasButtons() const { return !FButtons.empty(); }
    const std::map<int, TSkinButton*>& WizardButtons() const { return FButtons; }
    // Each bitmap button shown and enabled as the wizard says (by id), none held down.
    void UpdateWizardButtons(const std::function<bool(int id)>& shown, const std::function<bool(int id)>& enabled);
    virtual void ButtonClicked(int id) { Q_UNUSED(id); }
    // Moves w to x, centred vertically on ref.
    static void CentreOn(QWidget* w, const QWidget* ref, int x);

    // What every wizard controller asks of its window. Ask: a question or notice
    // through the overlay confirm dialog; the answer runs guarded.
    using TBaseForm::SetTitle;
    void SetTitle(const QString& text, bool alert) override;
    void SetBackEnabled(bool value) override { SetBtnBackEnabled(value); }
    void SetNextEnabled(bool value) override { SetBtnNextEnabled(value); }
    void Ask(const QString& text, bool oneButton, int fontSize, std::function<void(bool)> answer) override;
    void CloseWindow() override { close(); }

    // Runs once, when the window first shows: the controller's first idle, once the
    // window has shown.
    virtual void FirstShown();
    // Runs fn guarded from the event loop once the stack has unwound and no nested
    // event loop turns (the wizard's idle); nothing runs once the window is gone.
    void RunWhenIdle(std::function<void()> fn);

    // Keys pressed in this window (not those of a standard dialog or another window);
    // true takes the key.
    virtual bool WizardKeyPressed(QKeyEvent* event)
    {
        Q_UNUSED(event);
        return false;
    }

    // Next, Back, whether the window may close while the album product runs, and the
    // close of the running jobs are the wizard controller's; none once it is gone.
    void ServeController(TWizardController& controller)
    {
        FController = &controller;
        FServed = true;
    }
    void DoBack() override;
    void DoNext() override;
    void CanCloseOnProcessExists(bool& CanClose) override;
    // The close query: the common window's overlays, the controller's jobs, then
    // CloseOverlays.
    void CloseQuery() override;
    // The wizard's own overlays closed with the window.
    virtual void CloseOverlays() {}

    // Releases the page before the window's parts (call it first in a destructor
    // whose controller the page may still reach).
    void DeletePage();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FMainFrame;
    QPointer<TWizardController> FController;
    bool FServed = false;
    std::map<int, TSkinButton*> FButtons;
    bool FFirstShown = false;
};
