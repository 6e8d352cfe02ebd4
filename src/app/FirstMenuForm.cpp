/*
 * Gives the menu controller its window: it registers the wizards and fills in missing services,
 * then carries out the controller's view calls and passes choices, buttons and closing back to it.
 * Idle calls and handed-over blocks are first queued with RunWhenUnwound. FProgramClose tells
 * closeEvent whether the program or the user is closing. A command from another start is stored as
 * the command line before the controller hears of it.
 */
#include "app/FirstMenuForm.h"

#include "app/SelectChoiceFrame.h"
#include "app/WizardFactory.h"
#include "asbuilt/ui/CreateChouhyouForm.h"
#include "asbuilt/ui/PrepareMeasurementForm.h"
#include "blackboard/ui/RegistKokubanForm.h"
#include "photo/ui/CreateDaichouForm.h"
#include "photo/WPDUtils.h"
#include "platform/HandOver.h"
#include "platform/NestedEventLoop.h"
#include "shell/BootUtils.h"
#include "shell/CopyData.h"
#include "shell/Log.h"
#include "shell/Worker.h"
#include "shell/ui/InformationWebForm.h"
#include "shell/ui/ProxyAuthForm.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {
const QString kLogTag = QStringLiteral("TFirstMenuForm");
// How long closing the menu waits for the workers in all.
constexpr int kWorkerStopBoundMs = 5000;
}

TFirstMenuForm::TFirstMenuForm(TFirstMenuServices services, QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("TFirstMenuForm"));
    setWindowTitle(ProgramTitle());
    // The fixed size of the menu: 1024 x 700.
    setMaximumSize(1024, 700);
    SetTitle(QString());
    SetBtnBackEnabled(false);
    SetBtnNextEnabled(false);
    // Tablets are only read from.
    SetWPDReadOnlyAccess(true);

    // Each registration pairs a function that builds and fills the wizard with one that reads its
    // results. The static_cast in the second holds only because the first made an object of that
    // type, so the two must be changed together.
    FWizards = std::make_shared<TWizardFactory>(this);
    FWizards->Register(TWizardKind::RegistKokuban,
                       {[](QWidget* owner, const TWizardInputs& inputs) -> TBaseForm* {
                            auto* wizard = new TRegistKokubanForm(owner);
                            wizard->SetSupportNewKokubanColor(inputs.SupportNewKokubanColor);
                            wizard->SetCommandKoujiId(inputs.CommandKoujiId);
                            return wizard;
                        },
                        [](TBaseForm* wizard) {
                            TWizardResults results;
                            results.NeedUpdateConnect = wizard->NeedUpdateConnect();
                            // This kind and PrepareMeasurement report PellaroBooted, the other two
                            // Completed, matching the flags that DecideWizardResult tests for each
                            // kind.
                            results.PellaroBooted = static_cast<TRegistKokubanForm*>(wizard)->PellaroBooted();
                            return results;
                        }});
    FWizards->Register(TWizardKind::CreateDaichou,
                       {[](QWidget* owner, const TWizardInputs& inputs) -> TBaseForm* {
                            auto* wizard = new TCreateDaichouForm(owner);
                            wizard->SetDevicePnpId(inputs.DevicePnpId);
                            wizard->SetCommandKoujiId(inputs.CommandKoujiId);
                            wizard->SetAcceptDekigataPhoto(inputs.AcceptDekigataPhoto);
                            return wizard;
                        },
                        [](TBaseForm* wizard) {
                            TWizardResults results;
                            results.NeedUpdateConnect = wizard->NeedUpdateConnect();
                            results.Completed = static_cast<TCreateDaichouForm*>(wizard)->Completed();
                            return results;
                        }});
    FWizards->Register(TWizardKind::PrepareMeasurement,
                       {[](QWidget* owner, const TWizardInputs& inputs) -> TBaseForm* {
                            auto* wizard = new TPrepareMeasurementForm(owner);
                            wizard->SetCommandKoujiId(inputs.CommandKoujiId);
                            wizard->SetCommandDocumentId(inputs.CommandDocumentId);
                            return wizard;
                        },
                        [](TBaseForm* wizard) {
                            TWizardResults results;
                            results.NeedUpdateConnect = wizard->NeedUpdateConnect();
                            results.PellaroBooted = static_cast<TPrepareMeasurementForm*>(wizard)->PellaroBooted();
                            return results;
                        }});
    FWizards->Register(TWizardKind::CreateChouhyou,
                       {[](QWidget* owner, const TWizardInputs&) -> TBaseForm* { return new TCreateChouhyouForm(owner); },
                        [](TBaseForm* wizard) {
                            TWizardResults results;
                            results.NeedUpdateConnect = wizard->NeedUpdateConnect();
                            results.Completed = static_cast<TCreateChouhyouForm*>(wizard)->Completed();
                            return results;
                        }});
    // Services given by the caller win. Wizards, Album and Devices are completed here; the
    // controller itself replaces missing Updates and Notices with null objects.
    if (!services.Wizards)
        services.Wizards = FWizards;
    if (!services.Album)
        services.Album = SystemAlbumProduct();
    if (!services.Devices)
        services.Devices = SystemTabletDevices();
    FController = std::make_unique<TFirstMenuController>(*this, std::move(services));
}

TFirstMenuForm::~TFirstMenuForm()
{
    // The controller refers to this window: it goes first.
    FController.reset();
}

QString TFirstMenuForm::ProgramTitle() { return GetAppTitle(); }

TSelectChoiceFrame* TFirstMenuForm::MainFrame() const { return FMainFrame.data(); }

void TFirstMenuForm::showEvent(QShowEvent* event)
{
    TBaseForm::showEvent(event);
    // Only the first show starts the controller; showing the menu again after a wizard queues
    // nothing here.
    if (!FFirstShown) {
        FFirstShown = true;
        RequestIdle();
    }
}

void TFirstMenuForm::RequestIdle()
{
    // The call runs later, when the window may be gone, so it goes through a QPointer rather than
    // a bare this.
    QPointer<TFirstMenuForm> self(this);
    RunWhenUnwound(this, [self] {
        if (self)
            Guarded([&] { self->FController->OnIdle(); });
    });
}

void TFirstMenuForm::ShowPage(TMainMode mode, TTargetAppType app, TRenkeiMode renkeiMode)
{
    // The old frame is hidden at once but deleted from the event loop, so it outlives any signal
    // of its own that is still being delivered.
    if (FMainFrame) {
        FMainFrame->hide();
        FMainFrame->deleteLater();
        FMainFrame = nullptr;
    }
    TSelectChoiceFrame* frame = nullptr;
    if (mode == mmSelectApp) {
        auto* appFrame = new TSelectTargetAppFrame(this);
        // Preselect before connecting, so this value is not reported as a user's choice; the
        // controller sets its own state for it.
        appFrame->SetTargetAppType(app);
        connect(appFrame, &TSelectChoiceFrame::valueChanged, this,
                [this](int value) { Guarded([&] { FController->TargetAppChanged(TTargetAppType(value)); }); });
        frame = appFrame;
    } else if (mode == mmReady && (app == tatNormal || app == tatDekigata)) {
        TSelectRenkeiFrame* renkei = app == tatNormal ? static_cast<TSelectRenkeiFrame*>(new TSelectRenkeiNormalFrame(this))
                                                      : new TSelectRenkeiDekigataFrame(this);
        renkei->SetRenkeiMode(renkeiMode);
        connect(renkei, &TSelectChoiceFrame::valueChanged, this,
                [this](int value) { Guarded([&] { FController->RenkeiModeChanged(TRenkeiMode(value)); }); });
        frame = renkei;
    }
    FMainFrame = frame;
    if (frame) {
        frame->setGeometry(ContentRect());
        frame->show();
    }
    update();
}

void TFirstMenuForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    if (FMainFrame)
        FMainFrame->setGeometry(ContentRect());
}

void TFirstMenuForm::Ask(const QString& text, bool oneButton, TAnswer answer)
{
    // The answer arrives only through the callback, so whatever depends on it has to sit there. An
    // empty answer makes a plain message.
    ShowConfirmDialog(this, text, oneButton, 0, [answer = std::move(answer)](TConfilmDialogForm*, bool value) {
        if (answer)
            answer(value);
    });
}

void TFirstMenuForm::ShowNotice(const TNoticeRecord& notice, std::function<void()> closed)
{
    // The controller shows the next notice or goes on to the start mode from this callback;
    // without it the menu would stop at the first notice.
    ShowInformation(this, notice, [closed = std::move(closed)](QObject*) {
        if (closed)
            Guarded(closed);
    });
}

bool TFirstMenuForm::RequestProxyAuth() { return TProxyAuthForm::RequestProxyAuthInfo(this); }

void TFirstMenuForm::DoNext() { FController->DoNext(); }
void TFirstMenuForm::DoBack() { FController->DoBack(); }

void TFirstMenuForm::CloseMenu()
{
    // Set before close(), which runs closeEvent: it tells that handler not to ask the return
    // question. Otherwise a yes to that question would only ask it again.
    FProgramClose = true;
    close();
    // The program ends. A menu hidden behind a wizard that has just closed is no last
    // window closing, so the event loop is told to end here (nothing while none runs).
    QCoreApplication::quit();
}

void TFirstMenuForm::closeEvent(QCloseEvent* event)
{
    // Only the user's close asks whether to return to the album product.
    if (!FProgramClose && !FController->UserCloseRequested()) {
        // The window stays open while the question is pending. A yes comes back through CloseMenu,
        // with FProgramClose set, and then passes this test.
        event->ignore();
        return;
    }
    FProgramClose = false;
    TBaseForm::closeEvent(event);
    // Stops the update check first, with its own bound, and the remaining workers after it. The
    // two bounds of 5000 ms add up, so these waits can take about 10 seconds.
    FController->Closed();
    // The program ends with the menu: no wizard's worker outlives it. Each is told to
    // stop and waited for, within a bound.
    if (!TWorker::TerminateAll(kWorkerStopBoundMs))
        WriteLog(kLogTag, QStringLiteral("%1 worker(s) did not end in time.").arg(TWorker::LiveCount()));
}

// ---------------------------------------------------------------------------------
// Hand-over

bool TFirstMenuForm::ListenForHandOver()
{
    // Made once and kept, so a repeated call after a failed Listen reuses the same server and
    // name.
    if (!FHandOver)
        FHandOver = std::make_unique<THandOverServer>(
            HandOverNameOf(QStringLiteral("TFirstMenuForm"), ProgramTitle()),
            [this](const QByteArray& block) { return qint32(HandOverReceived(block)); });
    if (!FHandOver->Listen())
        return false;
    WriteLog(kLogTag, QStringLiteral("Listening for hand-overs."));
    return true;
}

int TFirstMenuForm::HandOverReceived(const QByteArray& block)
{
    // Answered at once; acted on from a queued call once no nested event loop turns
    // (an album product command, a sleep, a dialog), so a command that closes a wizard
    // never closes it under its own stack.
    RunWhenUnwound(this, [this, block] { Guarded([&] { DeliverHandOver(block); }); });
    // The reply is 1 for every block, since decoding happens later; it confirms receipt, not
    // success.
    return 1;
}

void TFirstMenuForm::DeliverHandOver(const QByteArray& block)
{
    QString notice;
    // A notice is only logged: it neither raises the window nor touches the command line.
    if (DecodeHandOverNotice(block, notice)) {
        WriteLog(kLogTag, QStringLiteral("Another start : %1").arg(notice));
        return;
    }
    RestoreAndRaise();
    if (block.isEmpty()) {
        WriteLog(kLogTag, QStringLiteral("Activated by another start."));
        return;
    }
    const QString text = DecodeCopyDataBlock(block);
    // Stored before the controller is told, because CommandHandedOver tests for a pending command.
    // Text that decodes to nothing leaves the stored command line as it was.
    if (!text.isEmpty())
        TBootUtils::SetCmdLineData(text);
    WriteLog(kLogTag, QStringLiteral("Command handed over.(%1)").arg(GetCommandLogText()));
    FController->CommandHandedOver();
}

void TFirstMenuForm::HideMenu()
{
    // Saved before hiding, so ShowMenu can put the window back where it was after the wizard.
    FMenuGeometry = saveGeometry();
    hide();
}

void TFirstMenuForm::ShowMenu()
{
    if (!FMenuGeometry.isEmpty())
        restoreGeometry(FMenuGeometry);
    show();
    raise();
    activateWindow();
}

// Clears only the minimized bit, so a state such as maximized survives. raise() does not show a
// hidden window.
void TFirstMenuForm::RestoreAndRaise()
{
    // A hidden menu (a wizard is in front) stays hidden.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}
