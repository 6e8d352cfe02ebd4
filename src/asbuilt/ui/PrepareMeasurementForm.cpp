#include "asbuilt/ui/PrepareMeasurementForm.h"

#include "album/PellaroBookShelf.h"
#include "album/ui/NoPellaroFrame.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"
#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/ui/AddKokubanFrame.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/KokubanHint.h"
#include "blackboard/ui/PdfSaveDialog.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "blackboard/ui/SerialIdInfoForm.h"
#include "platform/Clock.h"
#include "shell/ArtResources.h"
#include "shell/FileFunctions.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/NoPdfViewerForm.h"

#include <QLabel>

namespace {

using C = TPrepareMeasurementController;

QImage Art(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TPrepareMeasurementForm")); }

TPrepareMeasurementForm::TSaveChooser& PdfChooser()
{
    static TPrepareMeasurementForm::TSaveChooser chooser = ChoosePdfSavePath;
    return chooser;
}

std::function<void(const QString&)>& FileOpener()
{
    static std::function<void(const QString&)> opener = [](const QString& path) { ShellExecuteOpen(path); };
    return opener;
}

struct TButtonArt {
    TMeasureButton Button;
    const char* Normal;
    const char* Other;  // disabled (serial buttons, PDF) or selected (colours)
    int Colour = -1;    // the colour a colour button chooses
};

const TButtonArt kButtonArt[] = {
    {TMeasureButton::SerialGroup, "SERIAL_BTN_GROUP_N", "SERIAL_BTN_GROUP_D"},
    {TMeasureButton::SerialEdit, "SERIAL_BTN_EDIT_N", "SERIAL_BTN_EDIT_D"},
    {TMeasureButton::SerialDelete, "SERIAL_BTN_DELETE_N", "SERIAL_BTN_DELETE_D"},
    {TMeasureButton::AddPairingKey, "BTN_MANAGE_SERIAL_ID_N", nullptr},
    {TMeasureButton::AddKokuban, "BTN_DL_KOKUBAN_N", nullptr},
    {TMeasureButton::Green, "BTN_GREEN_N", "BTN_GREEN_S", kcGreen},
    {TMeasureButton::White, "BTN_WHITE_N", "BTN_WHITE_S", kcWhite},
    {TMeasureButton::Black, "BTN_BLACK_N", "BTN_BLACK_S", kcJetBlack},
    {TMeasureButton::Yellow, "BTN_YELLOW_N", "BTN_YELLOW_S", kcYellow},
    {TMeasureButton::Pdf, "BTN_PREVIEW_N", "BTN_PREVIEW_D"},
    {TMeasureButton::AddPellaroKouji, "ADD_PELLARO_KOUJI_N", nullptr},
};

}  // namespace

void TPrepareMeasurementForm::SetPdfChooser(TSaveChooser chooser)
{
    PdfChooser() = chooser ? std::move(chooser) : TSaveChooser(ChoosePdfSavePath);
}

void TPrepareMeasurementForm::SetFileOpener(std::function<void(const QString&)> opener)
{
    FileOpener() = opener ? std::move(opener) : [](const QString& path) { ShellExecuteOpen(path); };
}

TPrepareMeasurementForm::TPrepareMeasurementForm(QWidget* owner) : TWizardForm(owner)
{
    setObjectName(QStringLiteral("TPrepareMeasurementForm"));
    FController = std::make_unique<TPrepareMeasurementController>(static_cast<IPrepareMeasurementView&>(*this));
    for (const TButtonArt& art : kButtonArt) {
        const QImage normal = Art(QString::fromLatin1(art.Normal));
        const QImage disabled = art.Other && art.Colour < 0 ? Art(QString::fromLatin1(art.Other)) : normal;
        AddButton(int(art.Button), normal, disabled);
    }
    FHint = new TKokubanHint(this);
    FHint->hide();
    UpdateButtons();
}

TPrepareMeasurementForm::~TPrepareMeasurementForm()
{
    DeletePage();
    // The controller refers to this window: it goes before the window's parts.
    FController.reset();
}

TSkinButton* TPrepareMeasurementForm::Button(TMeasureButton button) const { return WizardButton(int(button)); }

void TPrepareMeasurementForm::FirstShown()
{
    RunWhenIdle([this] { FController->FirstIdle(); });
}

// ---------------------------------------------------------------------------------
// Buttons and layout

void TPrepareMeasurementForm::UpdateButtons()
{
    const C& c = *FController;
    for (const TButtonArt& art : kButtonArt) {
        TSkinButton* button = Button(art.Button);
        button->setVisible(c.ButtonShown(art.Button));
        button->setEnabled(c.ButtonEnabled(art.Button));
        button->SetDown(false);
        if (art.Colour >= 0) {
            const bool selected = c.ColorSelected(TKokubanColor(art.Colour));
            const QImage image = Art(QString::fromLatin1(selected ? art.Other : art.Normal));
            button->SetImages(image, image);
        }
    }
    // Next and Back show other faces in the management view, on the organisation
    // item page and on the confirmation page.
    const C::TMainMode mode = c.MainMode();
    if (mode == C::mmSelectPairingKey && c.ManageMode())
        PBNext->SetImages(Art(QStringLiteral("BTN_KANRYOU_N")), Art(QStringLiteral("BTN_KANRYOU_D")));
    else if (mode == C::mmSelectOrganizeInfo)
        PBNext->SetImages(Art(QStringLiteral("BTN_KETTEI_N")), Art(QStringLiteral("BTN_KETTEI_D")));
    else if (mode == C::mmConfirmRegistKokuban)
        PBNext->SetImages(Art(QStringLiteral("BTN_SUBMIT")), Art(QStringLiteral("BTN_SUBMIT")));
    else
        PBNext->SetImages(Art(QStringLiteral("NEXT_N_IMAGE")), Art(QStringLiteral("NEXT_D_IMAGE")));
    if (mode == C::mmConfirmRegistKokuban)
        PBBack->SetImages(Art(QStringLiteral("BTN_CONTINUE_N")), Art(QStringLiteral("BTN_CONTINUE_D")));
    else
        PBBack->SetImages(Art(QStringLiteral("BACK_IMAGE")), QImage());
    PBBack->setVisible(c.BackShown());
    SetNeedSepalate(false);
    LayoutButtons();
}

void TPrepareMeasurementForm::LayoutButtons()
{
    TBaseForm::LayoutButtons();
    if (!HasButtons())
        return;
    const auto b = [this](TMeasureButton which) { return Button(which); };
    QWidget* ref = PBHelp;
    CentreOn(b(TMeasureButton::AddPairingKey), ref, ref->x() - 20 - b(TMeasureButton::AddPairingKey)->width());
    QWidget* pairing = b(TMeasureButton::AddPairingKey);
    int x = pairing->x();
    for (TMeasureButton which : {TMeasureButton::SerialDelete, TMeasureButton::SerialEdit, TMeasureButton::SerialGroup}) {
        x -= 16 + b(which)->width();
        CentreOn(b(which), pairing, x);
    }
    CentreOn(b(TMeasureButton::AddPellaroKouji), ref, ref->x() - 20 - b(TMeasureButton::AddPellaroKouji)->width());
    QWidget* add = b(TMeasureButton::AddKokuban);
    CentreOn(add, ref, ref->x() - 20 - add->width());
    x = add->x();
    for (TMeasureButton which : {TMeasureButton::Yellow, TMeasureButton::Black, TMeasureButton::White,
                                 TMeasureButton::Green}) {
        x -= 16 + b(which)->width();
        CentreOn(b(which), add, x);
    }
    CentreOn(b(TMeasureButton::Pdf), PBNext, PBNext->x() - 20 - b(TMeasureButton::Pdf)->width());
}

void TPrepareMeasurementForm::SetTitle(const QString& text, bool alert)
{
    if (alert)
        SetAlertTitle(text);
    else
        TBaseForm::SetTitle(text);
}

void TPrepareMeasurementForm::ButtonClicked(int id)
{
    const auto button = TMeasureButton(id);
    auto* serial = qobject_cast<TSelectSerialIdFrame*>(MainFrame());
    switch (button) {
    case TMeasureButton::SerialGroup:
        if (serial)
            serial->CreateNewGroup();
        break;
    case TMeasureButton::SerialEdit:
        if (serial)
            serial->EditSerialId();
        break;
    case TMeasureButton::SerialDelete:
        if (serial)
            serial->DeleteSerialId();
        break;
    default: FController->ButtonClicked(button); break;
    }
}

// ---------------------------------------------------------------------------------
// Pages

void TPrepareMeasurementForm::ShowPage(C::TMainMode mode)
{
    ReplacePage([&] { return CreatePage(mode); });
}

void TPrepareMeasurementForm::PageLeaving()
{
    FHint->hide();
    FSelectedTmpls.clear();
}

void TPrepareMeasurementForm::PageShown(QWidget* page)
{
    if (auto* bks = qobject_cast<TSelectBksFrame2*>(page))
        bks->ShowSelected();
}

QWidget* TPrepareMeasurementForm::CreatePage(C::TMainMode mode)
{
    switch (mode) {
    case C::mmSelectKokuban:
    case C::mmAddKokuban:
    case C::mmSelectOrganizeInfo:
    case C::mmConfirmRegistKokuban:
    case C::mmFinished: return CreateTemplatePage(mode);
    default: return CreateChoicePage(mode);
    }
}

// The installation, album product, standard, construction, transfer and file-book pages.
QWidget* TPrepareMeasurementForm::CreateChoicePage(C::TMainMode mode)
{
    C& c = *FController;
    switch (mode) {
    case C::mmSelectPairingKey: {
        auto* frame = new TSelectSerialIdFrame(this);
        frame->SetTargetAppType(c.TargetAppType());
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
    case C::mmNoPellaro: {
        auto* frame = new TNoPellaroFrame(this);
        frame->LBTitle->setText(c.NoPellaroText());
        frame->LBTitle->adjustSize();
        return frame;
    }
    case C::mmSelectKijun: {
        auto* frame = new TSelectKijunKindFrame(this);
        connect(frame, &TSelectKijunKindFrame::OnSelectKijun, this,
                [this](TPellaroKijunKind kind) { Guarded([&] { FController->SelectKijun(kind); }); });
        frame->SetSelectedKijunKind(c.KijunKind());
        return frame;
    }
    case C::mmSelectPellaroKouji: {
        auto* frame = new TSelectBksFrame2(this);
        connect(frame, &TSelectBksFrame2::OnSelect, this, [this](TSelectBksFrame2*, TPellaroBookShelf* bks) {
            Guarded([&] { FController->BookShelfSelected(bks); });
        });
        frame->SetBookShelfGroups(c.KijunGroups());
        frame->SelectBks(c.KoujiName(), c.BookShelfDirectory(), c.CalsReferenceNumber());
        if (TPellaroBookShelf* bks = frame->SelectedBookShelf())
            FController->BookShelfSelected(bks);
        return frame;
    }
    case C::mmSelectTransferType: {
        auto* frame = new TSelectTransferTypeFrame(this);
        connect(frame, &TSelectTransferTypeFrame::OnTransferDataTypeChanged, this,
                [this](QObject*, TTransferDataType type) { Guarded([&] { FController->TransferTypeChanged(type); }); });
        frame->SetTransferDataType(c.TransferDataType());
        return frame;
    }
    case C::mmSelectFileBook: {
        auto* frame = new TSelectFileBookFrame(this);
        connect(frame, &TSelectFileBookFrame::OnSelectFileBookChanged, this,
                [this](QObject*, int count) { Guarded([&] { FController->FileBookSelectionChanged(count); }); });
        frame->SetTransferDataType(c.TransferDataType());
        frame->SetFileBooks(c.FileBookPointers());
        if (c.CommandDocumentId() > 0)
            frame->SelectDocumentId(c.CommandDocumentId());
        FController->FileBookSelectionChanged(frame->SelectedCount());
        return frame;
    }
    default: return nullptr;
    }
}

// The template, download, organisation item, confirmation and end pages.
QWidget* TPrepareMeasurementForm::CreateTemplatePage(C::TMainMode mode)
{
    C& c = *FController;
    switch (mode) {
    case C::mmSelectKokuban: {
        auto* frame = new TSelectKokubanFrame(this);
        connect(frame, &TSelectKokubanFrame::OnSelectKokuban, this,
                [this](int type, TKokubanColor) { Guarded([&] { FController->KokubanSelected(type); }); });
        frame->InitKokubans(c.TargetAppType(), c.InitializedKokubanTypes(), c.KokubanColor(), c.PriorityKokubanTypes());
        frame->SetKokubanType(c.SavedKokubanType());
        return frame;
    }
    case C::mmAddKokuban: {
        auto* frame = new TAddKokubanFrame(this);
        connect(frame, &TAddKokubanFrame::OnSelect, this, [this](const TTmplCacheItemArray& tmpls) {
            FSelectedTmpls = tmpls;
            Guarded([&] { FController->TmplsSelected(tmpls); });
        });
        frame->SetTargetAppType(c.TargetAppType());
        return frame;
    }
    case C::mmSelectOrganizeInfo: {
        auto* frame = new TSelectOrganizeInfoFrame(this);
        connect(frame, &TSelectOrganizeInfoFrame::OnChanged, this, [this](TSelectOrganizeInfoFrame*, bool selected) {
            Guarded([&] { FController->OrganizeInfoChanged(selected); });
        });
        frame->SetMultiSelect(false);
        frame->SetLastItemOnly(true);
        frame->SetKoujiMasterRoot(c.KoujiMasterRoot(), c.KijunKind() == pkkCals,
                                  TPellaroBookShelf::IsEizen(c.CalsReferenceNumber()));
        FController->OrganizeInfoChanged(frame->HasSelected());
        return frame;
    }
    case C::mmConfirmRegistKokuban: {
        auto* frame = new TConfirmRegistKokubanFrame(this);
        connect(frame, &TConfirmRegistKokubanFrame::HintChanged, this, [this] { UpdateHint(); });
        connect(frame, &TConfirmRegistKokubanFrame::SelectChanged, this,
                [this](int count) { Guarded([&] { FController->ConfirmSelectionChanged(count); }); });
        frame->SetDekigataFileBooks(c.RegistedFileBooks());
        return frame;
    }
    case C::mmFinished: return new TFinishedRegistDekigataDataFrame(this);
    default: return nullptr;
    }
}

void TPrepareMeasurementForm::UpdateHint()
{
    auto* frame = qobject_cast<TConfirmRegistKokubanFrame*>(MainFrame());
    if (!frame || frame->HintText().isEmpty()) {
        FHint->hide();
        return;
    }
    delete FHint;
    FHint = new TKokubanHint(this, frame->viewport()->width());
    FHint->SetText(frame->HintText());
    const QRect cell = frame->HintRect();
    QPoint at = frame->viewport()->mapTo(this, cell.bottomLeft());
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - FHint->width())));
    if (at.y() + FHint->height() > height())
        at.setY(frame->viewport()->mapTo(this, cell.topLeft()).y() - FHint->height());
    FHint->move(at);
    FHint->show();
    FHint->raise();
}

int TPrepareMeasurementForm::PageKokubanType() const
{
    auto* frame = qobject_cast<TSelectKokubanFrame*>(MainFrame());
    return frame ? frame->KokubanType() : FController->KokubanType();
}

void TPrepareMeasurementForm::SetPageKokubanColor(TKokubanColor color)
{
    if (auto* frame = qobject_cast<TSelectKokubanFrame*>(MainFrame()))
        frame->SetKokubanColor(color);
}

void TPrepareMeasurementForm::SetPageManageMode(bool value)
{
    if (auto* frame = qobject_cast<TSelectSerialIdFrame*>(MainFrame()))
        frame->SetManageMode(value);
}

// ---------------------------------------------------------------------------------
// Dialogs

void TPrepareMeasurementForm::ShowSerialIdInfo(std::function<void()> answered)
{
    TSerialIdInfoForm::ShowSerialIdInfoForm(this, [answered = std::move(answered)] {
        if (answered)
            Guarded(answered);
    });
}

void TPrepareMeasurementForm::ConfirmKokuban(const QImage& image, TAnswer answer)
{
    ShowConfirmKokuban(this, image, [answer = std::move(answer)](TConfirmKokubanForm2*, bool value) {
        if (answer)
            Guarded([&] { answer(value); });
    });
}

std::optional<QString> TPrepareMeasurementForm::ChoosePdfPath(const QString& folder, const QString& fileName, int count)
{
    return PdfChooser()(this, folder, fileName, count);
}

bool TPrepareMeasurementForm::CheckPdfViewer() { return TNoPdfViewerForm::CheckPdfViewer(); }

void TPrepareMeasurementForm::ShowNoPdfInfo() { TNoPdfViewerForm::ShowNoPdfInfo(this); }

void TPrepareMeasurementForm::OpenFiles(const QStringList& paths)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i > 0)
            TClock::Instance().Sleep(100);
        FileOpener()(paths.at(i));
    }
}

// ---------------------------------------------------------------------------------
// Next, Back and closing

void TPrepareMeasurementForm::DoBack() { FController->DoBack(); }

void TPrepareMeasurementForm::DoNext() { FController->DoNext(); }

void TPrepareMeasurementForm::CanCloseOnProcessExists(bool& CanClose)
{
    CanClose = FController->CanCloseOnProcessExists();
}

void TPrepareMeasurementForm::CloseWindow() { close(); }

void TPrepareMeasurementForm::CloseJobs() { FController->CloseQuery(); }

void TPrepareMeasurementForm::CloseOverlays()
{
    CloseConfirmKokuban();
    if (TSerialIdInfoForm* info = TSerialIdInfoForm::Current(); info && info->parentWidget() == this)
        TSerialIdInfoForm::CloseSerialIdInfoForm();
}
