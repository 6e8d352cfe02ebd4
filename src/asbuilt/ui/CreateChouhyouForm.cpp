#include "asbuilt/ui/CreateChouhyouForm.h"

#include "album/ui/SelectBksFrame2.h"
#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "asbuilt/ui/ConfirmMergeForm.h"
#include "blackboard/SelectSerialIdModel.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "blackboard/ui/SerialIdInfoForm.h"
#include "photo/ui/AlbumMessageFrames.h"
#include "platform/NestedEventLoop.h"
#include "shell/ArtResources.h"
#include "shell/ui/ConfilmDialogForm.h"

namespace {

using TMode = TCreateChouhyouController::TMainMode;
using C = TCreateChouhyouController;

QImage Art(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TCreateChouhyouForm")); }

struct TButtonArt {
    TChouhyouButton Button;
    const char* Normal;
    const char* Disabled;
};

const TButtonArt kButtonArt[] = {
    {TChouhyouButton::AddPairingKey, "BTN_MANAGE_SERIAL_ID_N", nullptr},
    {TChouhyouButton::SerialGroup, "SERIAL_BTN_GROUP_N", "SERIAL_BTN_GROUP_D"},
    {TChouhyouButton::SerialEdit, "SERIAL_BTN_EDIT_N", "SERIAL_BTN_EDIT_D"},
    {TChouhyouButton::SerialDelete, "SERIAL_BTN_DELETE_N", "SERIAL_BTN_DELETE_D"},
};

}  // namespace

TCreateChouhyouForm::TCreateChouhyouForm(QWidget* owner) : TWizardForm(owner)
{
    setObjectName(QStringLiteral("TCreateChouhyouForm"));
    FController = std::make_unique<TCreateChouhyouController>(static_cast<ICreateChouhyouView&>(*this), tatDekigata);
    for (const TButtonArt& art : kButtonArt) {
        const QImage normal = Art(QString::fromLatin1(art.Normal));
        const QImage disabled = art.Disabled ? Art(QString::fromLatin1(art.Disabled)) : normal;
        AddButton(int(art.Button), normal, disabled);
    }
    UpdateButtons();
}

TCreateChouhyouForm::~TCreateChouhyouForm()
{
    DeletePage();
    // The controller refers to this window: it goes before the window's parts.
    FController.reset();
}

void TCreateChouhyouForm::FirstShown()
{
    RunWhenIdle([this] { FController->FirstIdle(); });
}

// ---------------------------------------------------------------------------------
// Buttons

void TCreateChouhyouForm::UpdateButtons()
{
    const TCreateChouhyouController& c = *FController;
    for (const TButtonArt& art : kButtonArt) {
        TSkinButton* button = Button(art.Button);
        button->setVisible(c.ButtonShown(art.Button));
        button->setEnabled(c.ButtonEnabled(art.Button));
        button->SetDown(false);
    }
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
    QWidget* pairing = Button(TChouhyouButton::AddPairingKey);
    CentreOn(pairing, PBHelp, PBHelp->x() - 20 - pairing->width());
    int x = pairing->x();
    for (TChouhyouButton which : {TChouhyouButton::SerialDelete, TChouhyouButton::SerialEdit, TChouhyouButton::SerialGroup}) {
        TSkinButton* button = Button(which);
        x -= 16 + button->width();
        CentreOn(button, PBHelp, x);
    }
}

void TCreateChouhyouForm::ButtonClicked(int id)
{
    const auto button = TChouhyouButton(id);
    auto* serial = qobject_cast<TSelectSerialIdFrame*>(MainFrame());
    switch (button) {
    case TChouhyouButton::SerialGroup:
        if (serial)
            serial->CreateNewGroup();
        break;
    case TChouhyouButton::SerialEdit:
        if (serial)
            serial->EditSerialId();
        break;
    case TChouhyouButton::SerialDelete:
        if (serial)
            serial->DeleteSerialId();
        break;
    default: FController->ButtonClicked(button); break;
    }
}

void TCreateChouhyouForm::SetPageManageMode(bool value)
{
    if (auto* frame = qobject_cast<TSelectSerialIdFrame*>(MainFrame()))
        frame->SetManageMode(value);
}

// ---------------------------------------------------------------------------------
// Pages

void TCreateChouhyouForm::ShowPage(TMode mode)
{
    ReplacePage([&] { return CreatePage(mode); });
}

void TCreateChouhyouForm::PageShown(QWidget* page)
{
    if (auto* bks = qobject_cast<TSelectBksFrame2*>(page))
        bks->ShowSelected();
}

QWidget* TCreateChouhyouForm::CreatePage(TMode mode)
{
    TCreateChouhyouController& c = *FController;
    switch (mode) {
    case C::mmSelectPairingKey: {
        auto* frame = new TSelectSerialIdFrame(this);
        frame->SetTargetAppType(c.TargetAppType());
        frame->SetSingleSelect(true);
        connect(frame, &TSelectSerialIdFrame::Callback, this, [this](const TListItemArray&, TSerialIdActions actions) {
            Guarded([&] {
                FController->SerialIdActionsChanged(actions & siaGroup, actions & siaComment, actions & siaDelete);
            });
        });
        connect(frame, &TSelectSerialIdFrame::SelectIdChanged, this,
                [this](const TPairingInfoArray& infos) { Guarded([&] { FController->SelectIdChanged(infos); }); });
        frame->OnDeleteSerialId = [this](const TPairingInfoPtr& info) { FController->DeleteSerialId(info); };
        frame->SetPairingInfos(c.PairingInfos(), c.SelectedPairingInfos());
        frame->SetManageMode(c.ManageMode());
        return frame;
    }
    case C::mmSelectCloudKouji: {
        auto* frame = new TSelectCloudKoujiFrame(this);
        std::vector<TDekigataCloudKouji*> koujis = c.CloudKoujis();
        frame->SetKoujiList(koujis);
        frame->SetSelected(c.SelectedCloudKouji());
        connect(frame, &TSelectCloudKoujiFrame::OnSelectChanged, this,
                [this](QObject*, const QString&, TDekigataCloudKouji* kouji) {
                    Guarded([&] { FController->CloudKoujiSelected(kouji); });
                });
        return frame;
    }
    case C::mmConfirmFileBooks: {
        auto* frame = new TConfirmFileBookFrame(this);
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

void TCreateChouhyouForm::ShowSerialIdInfo(std::function<void()> answered)
{
    TSerialIdInfoForm::ShowSerialIdInfoForm(this, [answered = std::move(answered)] {
        if (answered)
            Guarded(answered);
    });
}

void TCreateChouhyouForm::ConfirmMerge(TMergeAnswer answer)
{
    TConfirmMergeForm::ShowConfirmMerge(this, [answer = std::move(answer)](TConfirmMergeForm*, bool ok, bool merge) {
        if (answer)
            Guarded([&] { answer(ok, merge); });
    });
}

// ---------------------------------------------------------------------------------
// Next, Back and closing

void TCreateChouhyouForm::DoBack() { FController->DoBack(); }

void TCreateChouhyouForm::DoNext() { FController->DoNext(); }

void TCreateChouhyouForm::CanCloseOnProcessExists(bool& CanClose) { CanClose = FController->CanCloseOnProcessExists(); }

void TCreateChouhyouForm::CloseWindow()
{
    // Closed once the caller's stack has unwound: the close handling leaves the steps.
    QPointer<TCreateChouhyouForm> self(this);
    RunWhenUnwound(this, [self] {
        if (self)
            self->close();
    });
}

void TCreateChouhyouForm::CloseJobs() { FController->CloseQuery(); }

void TCreateChouhyouForm::CloseOverlays()
{
    if (TConfirmMergeForm* merge = TConfirmMergeForm::Current(); merge && merge->OwnerForm() == this)
        TConfirmMergeForm::CloseConfirmMerge();
    if (TSerialIdInfoForm* info = TSerialIdInfoForm::Current(); info && info->parentWidget() == this)
        TSerialIdInfoForm::CloseSerialIdInfoForm();
    HideProgress();
}
