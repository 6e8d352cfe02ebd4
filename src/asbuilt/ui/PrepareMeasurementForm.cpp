/*
 * Builds the pages and the button row of the measurement wizard from the controller's state and
 * sends the user's choices back to the controller. CreatePage splits the modes between
 * CreateTemplatePage and CreateChoicePage, and each new frame is connected to a controller method.
 * The table kButtonArt drives both the creation of the bitmap buttons and the later change of the
 * colour buttons' faces. UpdateButtons sets visibility and images first and then calls
 * LayoutButtons, which places the buttons by their widths.
 */
#include "asbuilt/ui/PrepareMeasurementForm.h"

#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "shell/ArtResources.h"

namespace {

using C = TPrepareMeasurementController;

QImage Art(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TPrepareMeasurementForm")); }

// Colour decides how Other is read: at -1 it is the disabled face or absent, otherwise the
// selected face.
struct TButtonArt {
    TMeasureButton Button;
    const char* Normal;
    const char* Other;  // disabled (PDF) or selected (colours)
    int Colour = -1;    // the colour a colour button chooses
};

// An entry with a colour needs both images, because UpdateButtons reads Other whenever that colour
// is selected.
const TButtonArt kButtonArt[] = {
    {TMeasureButton::AddKokuban, "BTN_DL_KOKUBAN_N", nullptr},
    {TMeasureButton::Green, "BTN_GREEN_N", "BTN_GREEN_S", kcGreen},
    {TMeasureButton::White, "BTN_WHITE_N", "BTN_WHITE_S", kcWhite},
    {TMeasureButton::Black, "BTN_BLACK_N", "BTN_BLACK_S", kcJetBlack},
    {TMeasureButton::Yellow, "BTN_YELLOW_N", "BTN_YELLOW_S", kcYellow},
    {TMeasureButton::Pdf, "BTN_PREVIEW_N", "BTN_PREVIEW_D"},
    {TMeasureButton::AddPellaroKouji, "ADD_PELLARO_KOUJI_N", nullptr},
};

}  // namespace

TPrepareMeasurementForm::TPrepareMeasurementForm(QWidget* owner) : TKokubanWizardForm(owner)
{
    setObjectName(QStringLiteral("TPrepareMeasurementForm"));
    FController = std::make_unique<TPrepareMeasurementController>(static_cast<IPrepareMeasurementView&>(*this));
    ServeController(*FController);
    AddSerialButtons({int(TMeasureButton::AddPairingKey), int(TMeasureButton::SerialGroup),
                      int(TMeasureButton::SerialEdit), int(TMeasureButton::SerialDelete)},
                     objectName());
    for (const TButtonArt& art : kButtonArt) {
        const QImage normal = Art(QString::fromLatin1(art.Normal));
        // Pdf has an Other image and no colour, so it gets BTN_PREVIEW_D as its disabled face. The
        // colour buttons keep the normal image in both places, as their Other means selected and
        // is put on by UpdateButtons.
        const QImage disabled = art.Other && art.Colour < 0 ? Art(QString::fromLatin1(art.Other)) : normal;
        AddButton(int(art.Button), normal, disabled);
    }
    UpdateButtons();
}

TPrepareMeasurementForm::~TPrepareMeasurementForm()
{
    // The page's signals lead into FController, so the page goes first.
    DeletePage();
    // The controller refers to this window: it goes before the window's parts.
    FController.reset();
}

TSkinButton* TPrepareMeasurementForm::Button(TMeasureButton button) const { return WizardButton(int(button)); }

// ---------------------------------------------------------------------------------
// Buttons and layout

void TPrepareMeasurementForm::UpdateButtons()
{
    const C& c = *FController;
    UpdateWizardButtons([&](int id) { return c.ButtonShown(TMeasureButton(id)); },
                        [&](int id) { return c.ButtonEnabled(TMeasureButton(id)); });
    for (const TButtonArt& art : kButtonArt) {
        if (art.Colour >= 0) {
            const bool selected = c.ColorSelected(TKokubanColor(art.Colour));
            const QImage image = Art(QString::fromLatin1(selected ? art.Other : art.Normal));
            // The same image for both states: the face of a colour button tells only whether its
            // colour is selected.
            Button(art.Button)->SetImages(image, image);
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
    // Back also keeps its images between steps, so the usual face is put back on every other page.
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
    // The buttons looked up below are dereferenced without a check, so nothing is placed until
    // they exist.
    if (!HasButtons())
        return;
    const auto b = [this](TMeasureButton which) { return Button(which); };
    QWidget* ref = PBHelp;
    LayoutSerialButtons();
    // AddPellaroKouji and AddKokuban take the same place, 20 px left of Help, so they must not be
    // shown together.
    CentreOn(b(TMeasureButton::AddPellaroKouji), ref, ref->x() - 20 - b(TMeasureButton::AddPellaroKouji)->width());
    QWidget* add = b(TMeasureButton::AddKokuban);
    CentreOn(add, ref, ref->x() - 20 - add->width());
    int x = add->x();
    // Placed from right to left, which reads Green, White, Black, Yellow on screen. With
    // AddKokuban at x 600 and buttons 40 px wide, Yellow lands at 544, Black at 488, White at 432
    // and Green at 376.
    for (TMeasureButton which : {TMeasureButton::Yellow, TMeasureButton::Black, TMeasureButton::White,
                                 TMeasureButton::Green}) {
        x -= 16 + b(which)->width();
        CentreOn(b(which), add, x);
    }
    // Measured from Next and not from Help, so it follows Next.
    CentreOn(b(TMeasureButton::Pdf), PBNext, PBNext->x() - 20 - b(TMeasureButton::Pdf)->width());
}

void TPrepareMeasurementForm::ButtonClicked(int id)
{
    if (!SerialButtonClicked(id))
        FController->ButtonClicked(TMeasureButton(id));
}

// ---------------------------------------------------------------------------------
// Pages

void TPrepareMeasurementForm::ShowPage(C::TMainMode mode)
{
    ReplacePage([&] { return CreatePage(mode); });
}

QWidget* TPrepareMeasurementForm::CreatePage(C::TMainMode mode)
{
    // This list has to agree with the cases of CreateTemplatePage: a mode that is in only one of
    // the two ends in a default branch and gives no page.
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
    case C::mmSelectPairingKey: return CreatePairingPage(c, false);
    case C::mmNoPellaro: return CreateNoPellaroPage(c.NoPellaroText());
    case C::mmSelectKijun: return CreateKijunPage(c);
    case C::mmSelectPellaroKouji: return CreateBookShelfPage(c);
    case C::mmSelectTransferType: {
        auto* frame = new TSelectTransferTypeFrame(this);
        connect(frame, &TSelectTransferTypeFrame::OnTransferDataTypeChanged, this,
                [this](QObject*, TTransferDataType type) { Guarded([&] { FController->TransferTypeChanged(type); }); });
        // Set after connecting, so a type other than the frame's initial tdtNone is reported to
        // the controller as the page opens.
        frame->SetTransferDataType(c.TransferDataType());
        return frame;
    }
    case C::mmSelectFileBook: {
        auto* frame = new TSelectFileBookFrame(this);
        connect(frame, &TSelectFileBookFrame::OnSelectFileBookChanged, this,
                [this](QObject*, int count) { Guarded([&] { FController->FileBookSelectionChanged(count); }); });
        frame->SetTransferDataType(c.TransferDataType());
        frame->SetFileBooks(c.FileBookPointers());
        // Only a positive document id from the first menu preselects a book.
        if (c.CommandDocumentId() > 0)
            frame->SelectDocumentId(c.CommandDocumentId());
        // Reports the starting count directly, so the controller also learns of a page that opens
        // with nothing selected and may have raised no signal. It has to follow the preselection
        // to count it.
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
    case C::mmSelectKokuban: return CreateSelectKokubanPage(c);
    case C::mmAddKokuban: return CreateAddKokubanPage(c);
    case C::mmSelectOrganizeInfo: return CreateOrganizeInfoPage(c, false, true);
    case C::mmConfirmRegistKokuban: {
        auto* frame = new TConfirmRegistKokubanFrame(this);
        WatchHint(frame);
        connect(frame, &TConfirmRegistKokubanFrame::SelectChanged, this,
                [this](int count) { Guarded([&] { FController->ConfirmSelectionChanged(count); }); });
        // The books go in after the connection, so a selection change raised while filling the
        // page reaches the controller.
        frame->SetDekigataFileBooks(c.RegistedFileBooks());
        return frame;
    }
    // The end page has no choice to report, so nothing is connected.
    case C::mmFinished: return new TFinishedRegistDekigataDataFrame(this);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Closing

void TPrepareMeasurementForm::CloseOverlays()
{
    CloseKokubanOverlays();
}
