/*
 * Turns the report controller's steps into pages and passes the user's actions back to it.
 * ShowPage has CreatePage build a new frame for the mode, fill it from the controller and connect
 * its signal to a controller method. Button clicks go to the serial buttons first and then to the
 * controller, and UpdateButtons carries the controller's state back to the button row. The
 * controller holds a reference to this window as its view, which fixes the order of destruction.
 */
#include "asbuilt/ui/CreateChouhyouForm.h"

#include "album/ui/SelectBksFrame2.h"
#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "asbuilt/ui/ConfirmMergeForm.h"
#include "photo/ui/AlbumMessageFrames.h"
#include "platform/NestedEventLoop.h"
#include "shell/ArtResources.h"
#include "shell/ui/ConfilmDialogForm.h"

namespace {

using TMode = TCreateChouhyouController::TMainMode;
using C = TCreateChouhyouController;

QImage Art(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TCreateChouhyouForm")); }

}  // namespace

TCreateChouhyouForm::TCreateChouhyouForm(QWidget* owner) : TPairingWizardForm(owner)
{
    setObjectName(QStringLiteral("TCreateChouhyouForm"));
    // The view interface is a private base, so the conversion has to be made inside the class. The
    // controller must exist before UpdateButtons, which dereferences it.
    FController = std::make_unique<TCreateChouhyouController>(static_cast<ICreateChouhyouView&>(*this), tatDekigata);
    ServeController(*FController);
    AddSerialButtons({int(TChouhyouButton::AddPairingKey), int(TChouhyouButton::SerialGroup),
                      int(TChouhyouButton::SerialEdit), int(TChouhyouButton::SerialDelete)},
                     objectName());
    UpdateButtons();
}

TCreateChouhyouForm::~TCreateChouhyouForm()
{
    // The page's signals lead into FController, so the page goes while the controller still
    // exists.
    DeletePage();
    // The controller refers to this window: it goes before the window's parts.
    FController.reset();
}

// ---------------------------------------------------------------------------------
// Buttons

void TCreateChouhyouForm::UpdateButtons()
{
    const TCreateChouhyouController& c = *FController;
    UpdateWizardButtons([&](int id) { return c.ButtonShown(TChouhyouButton(id)); },
                        [&](int id) { return c.ButtonEnabled(TChouhyouButton(id)); });
    // The images stay on the button between steps, so the else branch has to put the normal pair
    // back.
    if (c.MainMode() == C::mmSelectPairingKey && c.ManageMode())
        PBNext->SetImages(Art(QStringLiteral("BTN_KANRYOU_N")), Art(QStringLiteral("BTN_KANRYOU_D")));
    else
        PBNext->SetImages(Art(QStringLiteral("NEXT_N_IMAGE")), Art(QStringLiteral("NEXT_D_IMAGE")));
    PBBack->setVisible(c.BackShown());
    LayoutButtons();
}

void TCreateChouhyouForm::LayoutButtons()
{
    TBaseForm::LayoutButtons();
    if (!HasButtons())
        return;
    LayoutSerialButtons();
}

void TCreateChouhyouForm::ButtonClicked(int id)
{
    // SerialButtonClicked returns true for an id it has dealt with; the remaining ids belong to
    // the controller.
    if (!SerialButtonClicked(id))
        FController->ButtonClicked(TChouhyouButton(id));
}

// ---------------------------------------------------------------------------------
// Pages

void TCreateChouhyouForm::ShowPage(TMode mode)
{
    // Passed as a function, so ReplacePage decides at which point the new page is built.
    ReplacePage([&] { return CreatePage(mode); });
}

QWidget* TCreateChouhyouForm::CreatePage(TMode mode)
{
    TCreateChouhyouController& c = *FController;
    switch (mode) {
    case C::mmSelectPairingKey: return CreatePairingPage(c, true);
    case C::mmSelectCloudKouji: {
        auto* frame = new TSelectCloudKoujiFrame(this);
        // SetKoujiList sorts the array it is given; this local copy keeps the controller's order
        // as it is.
        std::vector<TDekigataCloudKouji*> koujis = c.CloudKoujis();
        frame->SetKoujiList(koujis);
        // Set before the signal is connected, so restoring the earlier choice is not reported back
        // as a new one.
        frame->SetSelected(c.SelectedCloudKouji());
        connect(frame, &TSelectCloudKoujiFrame::OnSelectChanged, this,
                [this](QObject*, const QString&, TDekigataCloudKouji* kouji) {
                    Guarded([&] { FController->CloudKoujiSelected(kouji); });
                });
        return frame;
    }
    case C::mmConfirmFileBooks: {
        auto* frame = new TConfirmFileBookFrame(this);
        // With no construction chosen the page is still created, only without documents.
        if (TDekigataCloudKouji* kouji = c.SelectedCloudKouji())
            frame->SetDekigataData(kouji->DekigataDatas());
        return frame;
    }
    case C::mmConfirmRegistPellaroKouji: {
        auto* frame = new TConfirmRegistKoujiFrame(this);
        frame->SetNeedBookShelf(false);
        frame->SetIsDekigata(true);
        frame->SetRegistKoujiName(c.RegistPellaroKoujiName());
        connect(frame, &TConfirmRegistKoujiFrame::OnChangeKouji, this,
                [this](QWidget*) { Guarded([&] { FController->ChangeKoujiClicked(); }); });
        return frame;
    }
    case C::mmSelectRegistKouji: {
        auto* frame = new TSelectBksFrame2(this);
        // Connected before the groups are set, so a selection reported while they are filled in
        // would reach the controller.
        connect(frame, &TSelectBksFrame2::OnSelect, this, [this](TSelectBksFrame2*, TPellaroBookShelf* bks) {
            Guarded([&] { FController->BookShelfSelected(bks); });
        });
        frame->SetBookShelfGroups(TCreateChouhyouController::RegistKoujiGroups());
        return frame;
    }
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Dialogs

void TCreateChouhyouForm::ConfirmMerge(TMergeAnswer answer)
{
    // The choice is handed on after Cancel too, so the answer function must test ok before it uses
    // merge.
    TConfirmMergeForm::ShowConfirmMerge(this, [answer = std::move(answer)](TConfirmMergeForm*, bool ok, bool merge) {
        if (answer)
            Guarded([&] { answer(ok, merge); });
    });
}

// ---------------------------------------------------------------------------------
// Closing

void TCreateChouhyouForm::CloseWindow()
{
    // Closed once the caller's stack has unwound: the close handling leaves the steps.
    QPointer<TCreateChouhyouForm> self(this);
    // The window may be gone when the deferred call runs; the QPointer is then null and nothing is
    // closed.
    RunWhenUnwound(this, [self] {
        if (self)
            self->close();
    });
}

void TCreateChouhyouForm::CloseOverlays()
{
    // There is one merge dialog for all windows, so it is closed here only if this window owns it.
    // Its answer function is then not called.
    if (TConfirmMergeForm* merge = TConfirmMergeForm::Current(); merge && merge->OwnerForm() == this)
        TConfirmMergeForm::CloseConfirmMerge();
    CloseSerialIdInfo();
    HideProgress();
}
