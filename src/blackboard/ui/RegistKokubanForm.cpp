/*
 * Runs the window of the blackboard registration wizard as the view of TRegistKokubanController.
 * The controller decides the mode, the buttons shown and the data; the window builds the page for
 * each mode, lays out the buttons and passes clicks and selections back. For the controller's
 * queries about entered data it looks at the page on show, which may be the grid editor, the tree
 * editor or neither. Button changes run in a fixed order: faces and visibility, then positions,
 * then the title, which takes the room left over.
 */
#include "blackboard/ui/RegistKokubanForm.h"

#include "blackboard/KokubanTextInfoPack.h"
#include "blackboard/ui/AddMamezuAnyForm.h"
#include "blackboard/ui/CalsKokubanDataFrame.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/KokubanDataFrame.h"
#include "blackboard/ui/PdfSaveDialog.h"
#include "blackboard/ui/RegistMessageFrames.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKoujiCacheFrame.h"
#include "blackboard/ui/TextAlignDialog.h"
#include "shell/ArtResources.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/DisConnectForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>

namespace {

using TMode = TRegistKokubanController::TMainMode;

// The space between the end of the title's text and the partner-system mark.
constexpr int kTCIMMarkGap = 32;

QImage Art(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TRegistKokubanForm")); }

// The last parameter is there for the TSaveChooser signature and is not used.
std::optional<QString> DefaultWzbChooser(QWidget* owner, const QString& folder, const QString& fileName, int)
{
    QFileDialog dialog(owner);
    dialog.setNameFilter(QStringLiteral("wzb (*.wzb)"));
    dialog.setDefaultSuffix(QStringLiteral("wzb"));
    return RunSaveDialog(dialog, folder, fileName);
}

// One chooser serves every window of this class; it stays in force until SetWzbChooser replaces
// it.
TRegistKokubanForm::TSaveChooser& WzbChooser()
{
    static TRegistKokubanForm::TSaveChooser chooser = DefaultWzbChooser;
    return chooser;
}

// Colour doubles as the mark of a colour button: -1 means none, and the value is otherwise passed
// to the controller as a TKokubanColor.
struct TButtonArt {
    TRegistButton Button;
    const char* Normal;
    const char* Other;  // selected (colours); none else
    int Colour = -1;    // the colour a colour button chooses
};

// The constructor creates a button for each entry, and UpdateButtons uses the colour entries again
// to swap faces. The installation buttons are not listed, because AddSerialButtons creates them. A
// new entry also needs a place in LayoutButtons.
const TButtonArt kButtonArt[] = {
    {TRegistButton::AddMamezu, "BTN_ADD_MAMEZU_ANY_N", nullptr},
    {TRegistButton::AddPhotoInfo, "BTN_ADD_PHOTOINFO_N", nullptr},
    {TRegistButton::AddKokuban, "BTN_DL_KOKUBAN_N", nullptr},
    {TRegistButton::Green, "BTN_GREEN_N", "BTN_GREEN_S", kcGreen},
    {TRegistButton::White, "BTN_WHITE_N", "BTN_WHITE_S", kcWhite},
    {TRegistButton::Black, "BTN_BLACK_N", "BTN_BLACK_S", kcJetBlack},
    {TRegistButton::Yellow, "BTN_YELLOW_N", "BTN_YELLOW_S", kcYellow},
    {TRegistButton::Pdf, "BTN_PREVIEW_N", nullptr},
    {TRegistButton::Text, "BTN_TEXT_ALIGN", nullptr},
    {TRegistButton::SelectPellaroKouji, "SELECT_PELLARO_KOUJI_N", nullptr},
    {TRegistButton::AddPellaroKouji, "ADD_PELLARO_KOUJI_N", nullptr},
};

}  // namespace

void TRegistKokubanForm::SetWzbChooser(TSaveChooser chooser)
{
    // An empty function brings the default dialog back, so the stored chooser can be called
    // without a check.
    WzbChooser() = chooser ? std::move(chooser) : TSaveChooser(DefaultWzbChooser);
}

TRegistKokubanForm::TRegistKokubanForm(QWidget* owner) : TKokubanWizardForm(owner)
{
    setObjectName(QStringLiteral("TRegistKokubanForm"));
    // The controller has to exist before the rest of the constructor: ServeController takes it,
    // and UpdateButtons reads its state.
    FController = std::make_unique<TRegistKokubanController>(static_cast<IRegistKokubanView&>(*this), tatNormal);
    ServeController(*FController);
    AddSerialButtons({int(TRegistButton::AddPairingKey), int(TRegistButton::SerialGroup),
                      int(TRegistButton::SerialEdit), int(TRegistButton::SerialDelete)},
                     objectName());
    for (const TButtonArt& art : kButtonArt) {
        const QImage normal = Art(QString::fromLatin1(art.Normal));
        // For a colour button Other is the selected face and must not appear as the disabled one,
        // so the normal face serves both states.
        const QImage disabled = art.Other && art.Colour < 0 ? Art(QString::fromLatin1(art.Other)) : normal;
        AddButton(int(art.Button), normal, disabled);
    }
    FImageTCIM = new QLabel(this);
    FImageTCIM->setPixmap(QPixmap::fromImage(Art(QStringLiteral("TCIM_MARK"))));
    FImageTCIM->adjustSize();
    FImageTCIM->hide();
    // This comes last, since it needs the controller, all buttons and the mark.
    UpdateButtons();
}

TRegistKokubanForm::~TRegistKokubanForm()
{
    // The page goes first, because its callbacks and signal handlers use the controller.
    DeletePage();
    // The controller refers to this window: it goes before the window's parts.
    FController.reset();
}

TSkinButton* TRegistKokubanForm::Button(TRegistButton button) const { return WizardButton(int(button)); }

void TRegistKokubanForm::SetSupportNewKokubanColor(bool value)
{
    // The controller shows the buttons again, which lays them out.
    FController->SetSupportNewKokubanColor(value);
}

bool TRegistKokubanForm::WizardKeyPressed(QKeyEvent* event)
{
    // Escape in this window closes its small-diagram dialog.
    if (event->key() != Qt::Key_Escape)
        return false;
    // The dialog may belong to another window; Escape here closes it only when this window is its
    // parent. Without such a dialog the result is false and the key counts as not handled.
    if (TAddMamezuAnyForm* dialog = TAddMamezuAnyForm::Current(); dialog && dialog->parentWidget() == this) {
        TAddMamezuAnyForm::CloseDialog();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------
// Buttons and layout

void TRegistKokubanForm::UpdateButtons()
{
    const TRegistKokubanController& c = *FController;
    // The wizard window knows buttons by plain ids, which are the TRegistButton values; they are
    // turned back here to ask the controller.
    UpdateWizardButtons([&](int id) { return c.ButtonShown(TRegistButton(id)); },
                        [&](int id) { return c.ButtonEnabled(TRegistButton(id)); });
    for (const TButtonArt& art : kButtonArt) {
        if (art.Colour >= 0) {
            // The same face is set for both states, so a disabled colour button still shows
            // whether its colour is chosen.
            const bool selected = c.ColorSelected(TKokubanColor(art.Colour));
            const QImage image = Art(QString::fromLatin1(selected ? art.Other : art.Normal));
            Button(art.Button)->SetImages(image, image);
        }
    }
    // Next and Back show other faces on the management mode and the confirmation page.
    const TMode mode = c.MainMode();
    // Both conditions are needed: on the installation page outside the management mode, Next keeps
    // its usual face.
    if (mode == TRegistKokubanController::mmSelectPairingKey && c.ManageMode())
        PBNext->SetImages(Art(QStringLiteral("BTN_KANRYOU_N")), Art(QStringLiteral("BTN_KANRYOU_N")));
    else if (mode == TRegistKokubanController::mmConfirmRegistKokuban)
        PBNext->SetImages(Art(QStringLiteral("BTN_CONFIRMDATA_N")), Art(QStringLiteral("BTN_CONFIRMDATA_D")));
    else
        PBNext->SetImages(Art(QStringLiteral("NEXT_N_IMAGE")), Art(QStringLiteral("NEXT_D_IMAGE")));
    if (mode == TRegistKokubanController::mmConfirmRegistKokuban)
        PBBack->SetImages(Art(QStringLiteral("BTN_CONTINUE_N")), Art(QStringLiteral("BTN_CONTINUE_D")));
    else
        PBBack->SetImages(Art(QStringLiteral("BACK_IMAGE")), QImage());
    PBBack->setVisible(c.BackShown());
    FImageTCIM->setVisible(c.TCIMMarkShown());
    SetNeedSepalate(false);
    // The layout comes after the visibility changes, because it asks which buttons and whether the
    // mark are visible.
    LayoutButtons();
}

void TRegistKokubanForm::LayoutButtons()
{
    TBaseForm::LayoutButtons();
    // Below this point the buttons are looked up by id, so they have to exist.
    if (!HasButtons())
        return;
    QWidget* ref = PBHelp;
    const auto b = [this](TRegistButton which) { return Button(which); };
    // Both buttons take the same place, with their right edge 20 pixels left of Help. With Help at
    // 800 and a width of 120, the button starts at 660.
    for (TRegistButton which : {TRegistButton::AddMamezu, TRegistButton::AddKokuban})
        CentreOn(b(which), ref, ref->x() - 20 - b(which)->width());
    // This is placed from AddMamezu's position, so AddMamezu has to be placed before it.
    CentreOn(b(TRegistButton::AddPhotoInfo), PBHelp,
             b(TRegistButton::AddMamezu)->x() - 20 - b(TRegistButton::AddPhotoInfo)->width());
    LayoutSerialButtons();
    CentreOn(b(TRegistButton::SelectPellaroKouji), PBHelp, PBHelp->x() - 16 - b(TRegistButton::SelectPellaroKouji)->width());
    CentreOn(b(TRegistButton::AddPellaroKouji), PBHelp, PBHelp->x() - 20 - b(TRegistButton::AddPellaroKouji)->width());
    // Text closes the gap when AddPhotoInfo is not visible. With AddMamezu at 660, AddPhotoInfo at
    // 540 and a Text button 80 wide, Text starts at 440, or at 560 without AddPhotoInfo.
    QWidget* textRef = b(TRegistButton::AddPhotoInfo)->isVisible() ? b(TRegistButton::AddPhotoInfo)
                                                                   : b(TRegistButton::AddMamezu);
    CentreOn(b(TRegistButton::Text), PBHelp, textRef->x() - 20 - b(TRegistButton::Text)->width());
    CentreOn(b(TRegistButton::Pdf), PBNext, PBNext->x() - 20 - b(TRegistButton::Pdf)->width());
    // The colours from right to left, left of the download button.
    QWidget* add = b(TRegistButton::AddKokuban);
    // The row starts from the download button's position, whether or not that button is visible.
    int x = add->x();
    std::vector<TRegistButton> colours;
    // The list runs from right to left, so on screen the order is green, white, black, yellow.
    // With the download button at 660 and buttons 40 wide, yellow starts at 604, black at 548,
    // white at 492 and green at 436. Without the new colours white moves to 604 and green to 548,
    // leaving no gap.
    if (FController->SupportNewKokubanColor())
        colours = {TRegistButton::Yellow, TRegistButton::Black};
    colours.push_back(TRegistButton::White);
    colours.push_back(TRegistButton::Green);
    for (TRegistButton which : colours) {
        x -= 16 + b(which)->width();
        CentreOn(b(which), add, x);
    }
    // The title is cut to the space before the leftmost button, so the buttons need their final
    // places first.
    LayoutTitle();
}

void TRegistKokubanForm::LayoutTitle()
{
    TBaseForm::LayoutTitle();
    if (!HasButtons())
        return;
    // The title ends 16 pixels before the leftmost button of the title row. The
    // partner-system mark stands 32 pixels after the title's text: its room comes out
    // of the title's, so that the mark too ends 16 pixels before the buttons.
    int left = PBHelp->x();
    for (const auto& [id, button] : WizardButtons()) {
        // Only the title row counts: Pdf stands beside Next, and buttons in the lower half of the
        // window do not limit the title. isVisibleTo also works before the window itself is shown.
        if (button->isVisibleTo(this) && id != int(TRegistButton::Pdf) && button->y() < height() / 2)
            left = std::min(left, button->x());
    }
    // With the leftmost button at 436 and the title at 20, the title gets 400 pixels. A visible
    // mark 48 wide leaves 400 - 32 - 48 = 320; the mark then covers 372 to 420 at most, 16 before
    // the button.
    int width = left - 16 - LabelTitle->x();
    if (FImageTCIM && FImageTCIM->isVisibleTo(this))
        width -= kTCIMMarkGap + FImageTCIM->width();
    // Buttons that reach over the title's start would give a negative width.
    width = std::max(0, width);
    // The title is only ever narrowed here; a label that already fits keeps its size and text.
    if (width < LabelTitle->width()) {
        LabelTitle->resize(width, LabelTitle->height());
        // The text is shortened from the fullText property, not from the label's present text,
        // which an earlier pass may have shortened already.
        const QString full = LabelTitle->property("fullText").toString();
        LabelTitle->setText(LabelTitle->fontMetrics().elidedText(full, Qt::ElideRight, width));
    }
    // The mark follows the text as shown, so it is placed after the shortening.
    PlaceTCIMMark();
}

void TRegistKokubanForm::PlaceTCIMMark()
{
    if (!FImageTCIM || !FImageTCIM->isVisibleTo(this))
        return;
    // The end is measured from the text itself, because the label can be wider than its text.
    const int textEnd = LabelTitle->x() + LabelTitle->fontMetrics().horizontalAdvance(LabelTitle->text());
    // The mark is centred on the title's height: a mark 24 high beside a title 40 high sits 8
    // pixels below the title's top.
    FImageTCIM->move(textEnd + kTCIMMarkGap, LabelTitle->y() + (LabelTitle->height() - FImageTCIM->height()) / 2);
}

void TRegistKokubanForm::ButtonClicked(int id)
{
    // The installation buttons are tried first. The management button is not taken there and
    // reaches the controller through the default case below.
    if (SerialButtonClicked(id))
        return;
    switch (const auto button = TRegistButton(id)) {
    // These two buttons open dialogs that work on the editor page, so the window handles them
    // without the controller.
    case TRegistButton::AddMamezu: ShowMamezuDialog(); break;
    case TRegistButton::Text: ShowTextAlignDialog(); break;
    default: FController->ButtonClicked(button); break;
    }
}

void TRegistKokubanForm::ShowMamezuDialog()
{
    // The dialog answers through a callback, by which time the window may be gone; the QPointer is
    // then null.
    QPointer<TRegistKokubanForm> self(this);
    TAddMamezuAnyForm::ShowDialog(this, [self](bool ok, const QStringList& files) {
        // Cancelling, or confirming without files, leaves the editor's files as they are.
        if (!self || !ok || files.isEmpty())
            return;
        // The page is looked up when the answer arrives, not when the dialog opens, since another
        // page may be on show by then. If it is not an editor, the files are dropped.
        if (TKokubanDataFrame* grid = self->GridEditor())
            grid->SetMamezuFiles(files);
        else if (TCalsKokubanDataFrame* tree = self->TreeEditor())
            tree->SetMamezuFiles(files);
    });
}

void TRegistKokubanForm::ShowTextAlignDialog()
{
    // The dialog starts from the settings of the editor on show; without an editor there is
    // nothing to align and no dialog opens.
    TKokubanTextInfo info;
    if (TKokubanDataFrame* grid = GridEditor())
        info = grid->KokubanTextInfo();
    else if (TCalsKokubanDataFrame* tree = TreeEditor())
        info = tree->KokubanTextInfo();
    else
        return;
    QPointer<TRegistKokubanForm> self(this);
    TTextAlignDialog::ShowDialog(
        this,
        [self](bool ok, uint32_t value) {
            // As with the small-diagram dialog, the window is checked first and the editor is
            // looked up afresh.
            if (!self || !ok)
                return;
            // The settings travel through the dialog as one packed 32-bit value:
            // PackKokubanTextInfo makes the starting value below, and the answer is unpacked here.
            if (TKokubanDataFrame* grid = self->GridEditor())
                grid->SetKokubanTextInfo(UnpackKokubanTextInfo(value));
            else if (TCalsKokubanDataFrame* tree = self->TreeEditor())
                tree->SetKokubanTextInfo(UnpackKokubanTextInfo(value));
        },
        PackKokubanTextInfo(info));
}

// ---------------------------------------------------------------------------------
// Pages

void TRegistKokubanForm::ShowPage(TMode mode)
{
    // The page is passed as a function that builds it, so ReplacePage chooses the moment at which
    // it is created.
    ReplacePage([&] { return CreatePage(mode); });
    // The mark's place depends on the title's text, so it is worked out again after the page
    // change.
    PlaceTCIMMark();
}

// Modes are sorted into four groups, each with its own switch. A new mode needs a case here and in
// its group's method; otherwise it falls through to CreateResultPage and yields no page.
QWidget* TRegistKokubanForm::CreatePage(TMode mode)
{
    switch (mode) {
    case TRegistKokubanController::mmSelectPairingKey:
    case TRegistKokubanController::mmSelectTCIMUse:
    case TRegistKokubanController::mmSelectKijun:
    case TRegistKokubanController::mmSelectPadKouji:
    case TRegistKokubanController::mmSelectPellaroKouji: return CreateChoicePage(mode);
    case TRegistKokubanController::mmSelectKokuban:
    case TRegistKokubanController::mmAddKokuban:
    case TRegistKokubanController::mmNoPellaro:
    case TRegistKokubanController::mmSelectOrganizeInfo: return CreateTemplatePage(mode);
    case TRegistKokubanController::mmCalsData:
    case TRegistKokubanController::mmNormalData:
    case TRegistKokubanController::mmConfirmRegistKokuban: return CreateDataPage(mode);
    default: return CreateResultPage(mode);
    }
}

// The installation, partner-system, standard and construction pages.
QWidget* TRegistKokubanForm::CreateChoicePage(TMode mode)
{
    TRegistKokubanController& c = *FController;
    switch (mode) {
    // False leaves the page's single selection off, so it keeps its default way of selecting.
    case TRegistKokubanController::mmSelectPairingKey: return CreatePairingPage(c, false);
    case TRegistKokubanController::mmSelectTCIMUse: {
        auto* frame = new TSelectTCIMFrame(this);
        connect(frame, &TSelectTCIMFrame::OnSelectUse, this,
                [this](TTCIMUse use) { Guarded([&] { FController->SelectUse(use); }); });
        frame->SetTCIMUse(c.TCIMUse());
        return frame;
    }
    case TRegistKokubanController::mmSelectKijun: return CreateKijunPage(c);
    case TRegistKokubanController::mmSelectPadKouji: {
        auto* frame = new TSelectKoujiCacheFrame(this);
        connect(frame, &TSelectKoujiCacheFrame::OnSelected, this,
                [this](TKoujiCacheItem* item) { Guarded([&] { FController->KoujiCacheSelected(item); }); });
        // The list is filled before the selection, which refers to one of its items.
        frame->SetKoujiCacheItems(c.KoujiCacheItems());
        frame->SetKoujiCacheItem(c.SelectedKoujiCacheItem());
        return frame;
    }
    case TRegistKokubanController::mmSelectPellaroKouji: return CreateBookShelfPage(c);
    default: return nullptr;
    }
}

// The template, download, missing album product and organisation item pages.
QWidget* TRegistKokubanForm::CreateTemplatePage(TMode mode)
{
    TRegistKokubanController& c = *FController;
    switch (mode) {
    case TRegistKokubanController::mmSelectKokuban: return CreateSelectKokubanPage(c);
    case TRegistKokubanController::mmAddKokuban: return CreateAddKokubanPage(c);
    case TRegistKokubanController::mmNoPellaro: return CreateNoPellaroPage(c.NoPellaroText());
    case TRegistKokubanController::mmSelectOrganizeInfo: return CreateOrganizeInfoPage(c, c.TCIMUse() != tcimUse, false);
    default: return nullptr;
    }
}

// The two editors and the confirmation.
QWidget* TRegistKokubanForm::CreateDataPage(TMode mode)
{
    TRegistKokubanController& c = *FController;
    switch (mode) {
    case TRegistKokubanController::mmCalsData: {
        auto* frame = new TCalsKokubanDataFrame(this);
        frame->setGeometry(ContentRect());
        // The callback is set before SetData, so that progress reported while the data is being
        // prepared reaches this window's progress display.
        frame->Callback = [this](TCalsKokubanDataFrame*, TCalsKokubanDataCallbackType type, int progress) {
            switch (type) {
            case ckdctStarted: TBaseForm::ShowProgress(QStringLiteral("黒板データを準備しています...")); break;
            case ckdctInterim: TBaseForm::SetProgress(progress); break;
            case ckdctFinished: TBaseForm::HideProgress(); break;
            }
        };
        frame->SetData(c.TargetAppType(), c.KoujiMasterRoot(), c.KokubanColor(),
                       c.KokubanType(), c.TCIMUse() == tcimUse, TPellaroBookShelf::IsEizen(c.CalsReferenceNumber()));
        return frame;
    }
    case TRegistKokubanController::mmNormalData: {
        auto* frame = new TKokubanDataFrame(this);
        frame->SetKokubanData(c.TargetAppType(), c.KoujiName(), c.KokubanColor(),
                              c.KokubanType());
        return frame;
    }
    case TRegistKokubanController::mmConfirmRegistKokuban: {
        auto* frame = new TConfirmRegistKokubanFrame(this);
        WatchHint(frame);
        // A construction tree, when the controller has one, is what gets confirmed; the plain list
        // of blackboards is used only without it.
        if (c.KoujiMasterRoot())
            frame->SetKoujiMasterItem(c.KoujiMasterRoot());
        else
            frame->SetKokubanDatas(c.KokubanDataList());
        return frame;
    }
    default: return nullptr;
    }
}

// The end pages.
QWidget* TRegistKokubanForm::CreateResultPage(TMode mode)
{
    const TRegistKokubanController& c = *FController;
    switch (mode) {
    case TRegistKokubanController::mmAborted: {
        auto* frame = new TFinishedRegistKokubanFrame(this);
        // An aborted run ends on the same page as a failed one, but with no message.
        frame->SetMessageText(QString(), Qt::white);
        return frame;
    }
    case TRegistKokubanController::mmFailed: {
        auto* frame = new TFinishedRegistKokubanFrame(this);
        frame->SetMessageText(c.ErrorMessage(), QColor(255, 204, 0));
        return frame;
    }
    case TRegistKokubanController::mmFinished: {
        // With the partner system in use the end page carries the controller's text; otherwise a
        // separate page without a text from here is shown.
        if (c.TCIMUse() == tcimUse) {
            auto* frame = new TFinishedRegistKokubanFrame(this);
            frame->SetMessageText(c.FinishedText(), Qt::white);
            return frame;
        }
        return new TFinishedRegistKokubanFrame2(this);
    }
    default: return nullptr;
    }
}

void TRegistKokubanForm::HidePage()
{
    // The page is hidden but not deleted, so it remains MainFrame and GridEditor and TreeEditor
    // still find it.
    if (QWidget* page = MainFrame())
        page->hide();
}

TKokubanDataFrame* TRegistKokubanForm::GridEditor() const
{
    // The cast gives null when there is no page or the page is of another kind. The Grid and Tree
    // methods below rely on this and answer with 0, an empty list or no action.
    return qobject_cast<TKokubanDataFrame*>(MainFrame());
}

TCalsKokubanDataFrame* TRegistKokubanForm::TreeEditor() const
{
    return qobject_cast<TCalsKokubanDataFrame*>(MainFrame());
}

TKokubanColor TRegistKokubanForm::PageKokubanColor() const
{
    // The colour buttons are the choice; the page shows it.
    return FController->KokubanColor();
}

int TRegistKokubanForm::GridModifiedCount() const
{
    TKokubanDataFrame* grid = GridEditor();
    return grid ? grid->ModifiedDataCount() : 0;
}

void TRegistKokubanForm::GridListupModified(std::vector<std::unique_ptr<TKokubanData>>* list)
{
    // Without a grid the caller's list is left untouched.
    if (TKokubanDataFrame* grid = GridEditor())
        grid->ListupModifiedKokubanData(list);
}

int TRegistKokubanForm::TreeKokubanCount() const
{
    TCalsKokubanDataFrame* tree = TreeEditor();
    return tree ? tree->KokubanCount() : 0;
}

int TRegistKokubanForm::TreeNewKokubanCount() const
{
    TCalsKokubanDataFrame* tree = TreeEditor();
    return tree ? tree->NewKokubanCount() : 0;
}

void TRegistKokubanForm::TreeRegistKokubanData()
{
    if (TCalsKokubanDataFrame* tree = TreeEditor())
        tree->RegistKokubanData();
}

std::vector<const TKokubanDataItem*> TRegistKokubanForm::TreeKokubanItems()
{
    std::vector<const TKokubanDataItem*> items;
    if (TCalsKokubanDataFrame* tree = TreeEditor()) {
        std::vector<TKokubanDataItem*> list;
        tree->LitupKokubanData(list);
        // A vector of plain pointers does not convert to one of const pointers, so the pointers
        // are copied one by one. The items themselves are not copied.
        items.assign(list.begin(), list.end());
    }
    return items;
}

// ---------------------------------------------------------------------------------
// Dialogs

std::optional<QString> TRegistKokubanForm::ChooseWzbPath(const QString& folder, const QString& fileName)
{
    // The count of 0 only fills the chooser's last parameter.
    return WzbChooser()(this, folder, fileName, 0);
}

// ---------------------------------------------------------------------------------
// Closing

void TRegistKokubanForm::CloseOverlays()
{
    CloseKokubanOverlays();
    CloseDisConnect();
    // Each of these dialogs has one current instance for the whole program. The parent check keeps
    // this window from closing a dialog opened by another.
    if (TAddMamezuAnyForm* dialog = TAddMamezuAnyForm::Current(); dialog && dialog->parentWidget() == this)
        TAddMamezuAnyForm::CloseDialog();
    if (TTextAlignDialog* dialog = TTextAlignDialog::Current(); dialog && dialog->parentWidget() == this)
        TTextAlignDialog::CloseDialog();
}
