/*
 * Hosts one wizard page at a time and passes the window's events on to the controller. ReplacePage
 * swaps the page in FMainFrame, and resizeEvent keeps it on the content rectangle. Back, Next and
 * the close query go to FController, a guarded pointer tested at each use because the controller
 * can go before the window. Work that must not run inside the current call, such as the first
 * idle, goes through RunWhenIdle.
 */
#include "shell/ui/WizardForm.h"

#include "platform/NestedEventLoop.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/DialogScope.h"

#include <QApplication>
#include <QKeyEvent>

TWizardForm::TWizardForm(QWidget* owner) : TBaseForm(owner)
{
    SetBtnBackEnabled(false);
    SetBtnNextEnabled(false);
    // Installed on the application because key events go to the focused child and not to this
    // window.
    qApp->installEventFilter(this);
}

TWizardForm::~TWizardForm()
{
    qApp->removeEventFilter(this);
    DeletePage();
}

void TWizardForm::DeletePage()
{
    // Deleting the page also clears the QPointer, so a derived destructor may call this early and
    // the base destructor again.
    if (FMainFrame)
        delete FMainFrame.data();
}

void TWizardForm::ReplacePage(const std::function<QWidget*()>& create)
{
    PageLeaving();
    if (FMainFrame) {
        QWidget* old = FMainFrame;
        // Cleared before create runs, so that MainFrame and resizeEvent no longer reach the old
        // page while the new one is built.
        FMainFrame = nullptr;
        old->hide();
        ReleaseWhenDialogsReturn(old);
    }
    QWidget* page = create();
    if (!page)
        return;
    FMainFrame = page;
    page->setGeometry(ContentRect());
    page->show();
    PageShown(page);
    BringCmdReceivedFormToFront();
}

TSkinButton* TWizardForm::AddButton(int id, const QImage& image, const QImage& disabledImage)
{
    auto* button = new TSkinButton(image, disabledImage, this);
    button->hide();
    connect(button, &TSkinButton::clicked, this, [this, id] { Guarded([&] { ButtonClicked(id); }); });
    // Ids must be unique: a second button under the same id takes the first one's place in the
    // map, while the first stays a child of the window.
    FButtons[id] = button;
    return button;
}

void TWizardForm::UpdateWizardButtons(const std::function<bool(int)>& shown, const std::function<bool(int)>& enabled)
{
    for (const auto& [id, button] : FButtons) {
        button->setVisible(shown(id));
        button->setEnabled(enabled(id));
        button->SetDown(false);
    }
}

void TWizardForm::CentreOn(QWidget* w, const QWidget* ref, int x)
{
    // Both widgets need the same parent, as y counts from it. A 24 px widget beside a 40 px one at
    // y = 500 goes to 508.
    w->move(x, ref->y() + (ref->height() - w->height()) / 2);
}

void TWizardForm::Ask(const QString& text, bool oneButton, int fontSize, std::function<void(bool)> answer)
{
    ShowConfirmDialog(this, text, oneButton, fontSize, [answer = std::move(answer)](TConfilmDialogForm*, bool value) {
        if (answer)
            Guarded([&] { answer(value); });
    });
}

void TWizardForm::RunWhenIdle(std::function<void()> fn)
{
    // Tested when the call finally comes, since fn may capture this window and must not run after
    // its destruction.
    QPointer<TWizardForm> self(this);
    RunWhenUnwound(this, [self, fn = std::move(fn)] {
        if (self)
            Guarded(fn);
    });
}

void TWizardForm::SetTitle(const QString& text, bool alert)
{
    if (alert)
        SetAlertTitle(text);
    else
        TBaseForm::SetTitle(text);
}

void TWizardForm::FirstShown()
{
    RunWhenIdle([this] {
        if (FController)
            FController->FirstIdle();
    });
}

void TWizardForm::DoBack()
{
    if (FController)
        FController->DoBack();
}

void TWizardForm::DoNext()
{
    if (FController)
        FController->DoNext();
}

void TWizardForm::CanCloseOnProcessExists(bool& CanClose)
{
    // A controller already gone holds nothing that the album product could need.
    if (FServed)
        CanClose = !FController || FController->CanCloseOnProcessExists();
}

void TWizardForm::CloseQuery()
{
    TBaseForm::CloseQuery();
    if (FController)
        FController->CloseQuery();
    CloseOverlays();
}

void TWizardForm::showEvent(QShowEvent* event)
{
    TBaseForm::showEvent(event);
    if (FFirstShown)
        return;
    // Set before the call, so that a show event arriving during it, or a later hide and show, does
    // not start the wizard again.
    FFirstShown = true;
    FirstShown();
}

void TWizardForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    if (FMainFrame)
        FMainFrame->setGeometry(ContentRect());
}

bool TWizardForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the keys of every window of the application, a standard dialog
    // running its own loop over this one included: only those meant for a widget of
    // this window are the wizard's.
    if (event->type() == QEvent::KeyPress) {
        auto* target = qobject_cast<QWidget*>(watched);
        // Returning true stops the key before its widget gets it. A key the widget ignores is
        // offered to its parents and passes here again, so WizardKeyPressed can see one key more
        // than once when it returns false.
        if (target && target->window() == this && WizardKeyPressed(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return TBaseForm::eventFilter(watched, event);
}
