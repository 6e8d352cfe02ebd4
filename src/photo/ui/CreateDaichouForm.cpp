/*
 * Joins the wizard's controller to its window. The controller names a mode, ShowPage has the page
 * replaced, and the CreatePage functions build the frame for that mode, fill it from the
 * controller's values and turn its signals into controller calls run through Guarded. The window
 * owns the controller, which calls back through the view interface. The preview tree and the
 * keep-or-change answer are not pushed to the controller as choices but fetched from the current
 * page on request, so they must be asked for while that page is still up.
 */
#include "photo/ui/CreateDaichouForm.h"

#include "album/ui/NoPellaroFrame.h"
#include "album/ui/SelectBksFrame2.h"
#include "blackboard/ui/RegistMessageFrames.h"
#include "photo/ui/AlbumMessageFrames.h"
#include "photo/ui/ConfirmSameRegistTypeFrame.h"
#include "photo/ui/SelectAlbumRegistKindFrame.h"
#include "photo/ui/SelectAlbumRegistType2Frame.h"
#include "photo/ui/SelectKoujiFrame.h"
#include "photo/ui/SelectRegistTypeKFrame.h"
#include "photo/ui/SelectRegistBookShelfFrame.h"
#include "photo/ui/SelectRegistTypeOFrame.h"
#include "shell/ArtResources.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/DisConnectForm.h"

#include <QLabel>
#include <QTimer>

namespace {

using C = TCreateDaichouController;

QImage Art(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TCreateDaichouForm")); }

}  // namespace

TCreateDaichouForm::TCreateDaichouForm(QWidget* owner) : TWizardForm(owner)
{
    setObjectName(QStringLiteral("TCreateDaichouForm"));
    // The view interface is a private base, so the conversion has to be written here, inside the
    // class; make_unique, which constructs the controller, has no access to it.
    FController = std::make_unique<TCreateDaichouController>(static_cast<ICreateDaichouView&>(*this));
    ServeController(*FController);
    PBIncTree = new TSkinButton(Art(QStringLiteral("BTN_INC_TREE_N")), Art(QStringLiteral("BTN_INC_TREE_D")), this);
    PBIncTree->setCursor(Qt::PointingHandCursor);
    PBIncTree->hide();
    connect(PBIncTree, &TSkinButton::clicked, this, [this] { Guarded([&] { FController->IncTreeClicked(); }); });
    LayoutButtons();
}

TCreateDaichouForm::~TCreateDaichouForm()
{
    // The page goes first, while the controller still stands, because the page's signals call
    // straight into FController.
    DeletePage();
    // The controller refers to this window: it goes before the window's parts.
    FController.reset();
}

// The application type is read here rather than in the constructor, and handed over before
// FirstIdle so that the controller's first step already has it.
void TCreateDaichouForm::FirstShown()
{
    FController->SetTargetAppType(TargetAppType());
    FController->FirstIdle();
}

void TCreateDaichouForm::LayoutButtons()
{
    // The button is null until the constructor has made it; a layout that comes earlier places
    // only the base window's buttons. The constructor calls this function again once the button
    // exists.
    TBaseForm::LayoutButtons();
    if (!PBIncTree)
        return;
    // Left of the Help button, 20 pixels between them, centred on it vertically.
    PBIncTree->move(PBHelp->x() - 20 - PBIncTree->width(), PBHelp->y() + (PBHelp->height() - PBIncTree->height()) / 2);
}

void TCreateDaichouForm::RequestIdle()
{
    // The next idle: once the stack has unwound and no nested event loop turns.
    RunWhenIdle([this] {
        // The call runs later than the request, and by then the destructor may have reset the
        // controller.
        if (FController)
            FController->ApplicationIdle();
    });
}

void TCreateDaichouForm::UpdateIncTree()
{
    PBIncTree->setVisible(FController->IncTreeVisible());
    PBIncTree->setEnabled(FController->IncTreeEnabled());
    PBIncTree->SetDown(false);
}

// ---------------------------------------------------------------------------------
// Pages

void TCreateDaichouForm::ShowPage(C::TMainMode mode)
{
    // Hands over a way to build the page rather than a finished one, so ReplacePage decides when
    // the building runs and a page under construction can already call HostPage.
    ReplacePage([&] { return CreatePage(mode); });
}

void TCreateDaichouForm::PageShown(QWidget* page)
{
    // The cast gives null for the other kinds of page, which need no step after they are shown.
    if (auto* bks = qobject_cast<TSelectBksFrame2*>(page))
        bks->ShowSelected();
}

QWidget* TCreateDaichouForm::CreatePage(C::TMainMode mode)
{
    // Splits the modes by subject. What is not listed here falls to CreateChoicePage, whose own
    // default returns null, so a new mode without a case in one of these functions gets no page.
    switch (mode) {
    case C::mmSelectAlbumRegistType: return CreateTypePage();
    case C::mmCustomizeAlbum:
    case C::mmConfirmBookShelf:
    case C::mmSelectRegistKouji:
    case C::mmSelectRegistBookShelf:
    case C::mmRegistError:
    case C::mmRegistAborted: return CreateRegistPage(mode);
    default: return CreateChoicePage(mode);
    }
}

// The messages, the construction and the registration kind.
QWidget* TCreateDaichouForm::CreateChoicePage(C::TMainMode mode)
{
    TCreateDaichouController& c = *FController;
    switch (mode) {
    case C::mmNoPellaro: return new TNoPellaroFrame(this);
    case C::mmAborted: return new TAbortedFrame(this);
    case C::mmCheckRegsiterStateFailed: {
        auto* frame = new TAbortedFrame(this);
        frame->LBNotInstalled->setText(c.ErrorMessage());
        return frame;
    }
    case C::mmSelectKouji: {
        auto* frame = new TSelectKoujiFrame(this);
        frame->SetKoujiItems(c.TargetKoujiItems());
        frame->SetKoujiItem(c.KoujiItem());
        // Connected after the items and the current choice are set, so filling the page cannot
        // come back as KoujiSelected.
        connect(frame, &TSelectKoujiFrame::OnSelected, this,
                [this](QWidget*, TKoujiItem* item) { Guarded([&] { FController->KoujiSelected(item); }); });
        return frame;
    }
    case C::mmPellaroKoujiNotExists:
    case C::mmNoRegsitPhoto: {
        auto* frame = new TAlertFrame(this);
        frame->SetAlertMessage(c.AlertMessage());
        connect(frame, &TAlertFrame::OnChangeKouji, this,
                [this](QWidget*) { Guarded([&] { FController->ChangeKoujiClicked(); }); });
        return frame;
    }
    case C::mmSelectAlbumRegistKind: {
        auto* frame = new TSelectAlbumRegistKindFrame(this);
        connect(frame, &TSelectAlbumRegistKindFrame::Callback, this,
                [this](QWidget*, TAlbumRegistKind kind) { Guarded([&] { FController->KindChosen(kind); }); });
        // The order is the reverse of the construction page: this setter emits Callback, which is
        // already connected, so building the page calls KindChosen at once with the controller's
        // own current kind.
        frame->SetAlbumRegistkind(c.AlbumRegistKind());
        return frame;
    }
    default: return nullptr;
    }
}

// The registration type: by blackboard, by organisation item, or the same as before.
QWidget* TCreateDaichouForm::CreateTypePage()
{
    TCreateDaichouController& c = *FController;
    switch (c.TypePage()) {
    case C::tpKokuban: {
        auto* frame = new TSelectRegistTypeKFrame(this);
        // Connected before the type is set, so a change that SetRegistType itself reports would
        // also reach TypeChosen.
        connect(frame, &TSelectRegistTypeKFrame::OnChange, this,
                [this](QWidget*, TAlbumRegistType2 type) { Guarded([&] { FController->TypeChosen(type); }); });
        frame->SetRegistType(c.AlbumRegistType2());
        return frame;
    }
    case C::tpOrganize: {
        auto* frame = new TSelectRegistTypeOFrame(this);
        connect(frame, &TSelectRegistTypeOFrame::OnChange, this,
                [this](QWidget*, TAlbumRegistType2 type) { Guarded([&] { FController->TypeChosen(type); }); });
        frame->SetReferenceNumber(c.RegistPellaroReferenceNumber());
        frame->SetRegistType(c.AlbumRegistType2());
        return frame;
    }
    case C::tpSameType: {
        // Nothing is connected here: a click only changes the answer inside the frame, and the
        // controller fetches it through PageNeedChangeRegistType.
        auto* frame = new TConfirmSameRegistTypeFrame(this);
        frame->SetRegistType(c.AlbumRegistType2(), c.RegistPellaroReferenceNumber());
        return frame;
    }
    }
    return nullptr;
}

// The preview, the registration's construction and bookshelf, and its failure pages.
QWidget* TCreateDaichouForm::CreatePreviewPage()
{
    const TCreateDaichouController& c = *FController;
    auto* frame = new TSelectAlbumRegistType2Frame(this);
    connect(frame, &TSelectAlbumRegistType2Frame::OnChange, this,
            [this](QWidget*, TAlbumRegistType2 type, TAlbumRegistNode* tree, bool canExpand) {
                // The tree arrives as a plain pointer; shared ownership is had through
                // ReleasePreviewTree.
                Guarded([&] { FController->PreviewChanged(type, tree, canExpand); });
            });
    frame->SetRegistKoujiName(c.RegistPellaroKoujiName());
    frame->SetRegistBookShelfName(c.RegistPellaroBookShelfName());
    frame->SetAlbumRegistKind(c.AlbumRegistKind());
    frame->SetAlbumRegistType2(c.AlbumRegistType2());
    // Last: the preview is built once, with everything set.
    frame->SetKoujiItem(c.KoujiItemRef());
    return frame;
}

QWidget* TCreateDaichouForm::CreateRegistPage(C::TMainMode mode)
{
    TCreateDaichouController& c = *FController;
    switch (mode) {
    case C::mmCustomizeAlbum: return CreatePreviewPage();
    case C::mmConfirmBookShelf: {
        // The confirmation needs a registration tree; without one the null goes back through
        // CreatePage and no frame is made.
        if (!c.RootAlbumRegistNode())
            return nullptr;
        auto* frame = new TConfirmRegistKoujiFrame(this);
        frame->SetRegistKoujiName(c.RegistPellaroKoujiName());
        frame->SetRegistBookShelfName(c.RegistPellaroBookShelfName());
        // Also settles whether the bookshelf row takes up space. IsDekigata is not set here, so
        // the message is composed with its default, false.
        frame->SetNeedBookShelf(c.NeedBookShelf());
        connect(frame, &TConfirmRegistKoujiFrame::OnChangeKouji, this,
                [this](QWidget*) { Guarded([&] { FController->ChangeKoujiClicked(); }); });
        connect(frame, &TConfirmRegistKoujiFrame::OnChangeBookShelf, this,
                [this](QWidget*) { Guarded([&] { FController->ChangeBookShelfClicked(); }); });
        return frame;
    }
    case C::mmSelectRegistKouji: {
        auto* frame = new TSelectBksFrame2(this);
        connect(frame, &TSelectBksFrame2::OnSelect, this, [this](TSelectBksFrame2*, TPellaroBookShelf* bks) {
            Guarded([&] { FController->RegistKoujiSelected(bks); });
        });
        // A listing that fails leaves the page without constructions; the error goes on.
        HostPage(frame);
        frame->SetBookShelfGroups(c.RegistKoujiGroups());
        return frame;
    }
    case C::mmSelectRegistBookShelf: {
        auto* frame = new TSelectRegistBookShelfFrame(this);
        connect(frame, &TSelectRegistBookShelfFrame::OnSelectBookShelf, this,
                [this](QWidget*, const QString& name) { Guarded([&] { FController->BookShelfSelected(name); }); });
        // Hosted before it is filled, as with the construction list above, so an error thrown by a
        // setter below finds the page already in place.
        HostPage(frame);
        frame->SetKoujiId(c.RegistPellaroKoujiId());
        frame->SetKoujiName(c.RegistPellaroKoujiName());
        frame->SetReferenceNumber(c.RegistPellaroReferenceNumber());
        frame->SetBookShelfName(c.RegistPellaroBookShelfName());
        return frame;
    }
    case C::mmRegistError:
    case C::mmRegistAborted: {
        auto* frame = new TRegistAlbumErrorFrame(this);
        // Only the error mode passes a text. After an abort the frame keeps its own caption, and
        // it does so too when the error message is empty, since SetInfoText ignores an empty text.
        if (mode == C::mmRegistError)
            frame->SetInfoText(c.ErrorMessage());
        return frame;
    }
    default: return nullptr;
    }
}

// Works on the page now showing: null when that is not the preview, so the caller must ask before
// the page is replaced.
std::shared_ptr<TAlbumRegistNode> TCreateDaichouForm::ReleasePreviewTree()
{
    auto* frame = qobject_cast<TSelectAlbumRegistType2Frame*>(MainFrame());
    return frame ? frame->ReleaseKoujiNode() : nullptr;
}

void TCreateDaichouForm::IncPreviewLevel()
{
    if (auto* frame = qobject_cast<TSelectAlbumRegistType2Frame*>(MainFrame()))
        frame->IncAlbumRegistType();
}

// False means "keep the type", and it is also the answer when another page is showing.
bool TCreateDaichouForm::PageNeedChangeRegistType() const
{
    auto* frame = qobject_cast<TConfirmSameRegistTypeFrame*>(MainFrame());
    return frame && frame->NeedChangeRegistType();
}

// ---------------------------------------------------------------------------------
// Dialogs and the window

void TCreateDaichouForm::ShowDeviceNotice(bool held, TAnswer answer)
{
    // The answer is moved into the callback, so it stays alive for as long as the callback does,
    // even after this function has returned.
    ShowDisConnect(
        this,
        [answer = std::move(answer)](TDisConnectForm*, TConfirmDisConnectResult result) {
            // Only cdcRetry answers true; each other result counts as a refusal. An empty answer
            // is allowed and simply drops the result.
            if (answer)
                Guarded([&] { answer(result == cdcRetry); });
        },
        held);
}

void TCreateDaichouForm::RestoreWindow()
{
    // Clears just the minimised and maximised bits; other state bits, such as full screen, stay as
    // they were.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    QPointer<TCreateDaichouForm> self(this);
    // After half a second the window is brought forward only if it has not become active by
    // itself. The timer is tied to this window and ends with it.
    QTimer::singleShot(500, this, [self] {
        if (self && !self->isActiveWindow()) {
            self->raise();
            self->activateWindow();
        }
    });
}


void TCreateDaichouForm::CanCloseOnCloudUpdated(bool& CanClose) { CanClose = FController->CanCloseOnCloudUpdated(); }

void TCreateDaichouForm::CanCloseOnCloudBusy(bool& CanClose) { CanClose = FController->CanCloseOnCloudBusy(); }

void TCreateDaichouForm::CloseOverlays() { CloseDisConnect(); }
