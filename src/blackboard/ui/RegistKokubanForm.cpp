#include "blackboard/ui/RegistKokubanForm.h"

#include "album/PellaroBookShelf.h"
#include "album/ui/NoPellaroFrame.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"
#include "blackboard/KokubanTextInfoPack.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/SelectSerialIdModel.h"
#include "blackboard/ui/AddKokubanFrame.h"
#include "blackboard/ui/AddMamezuAnyForm.h"
#include "blackboard/ui/CalsKokubanDataFrame.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/KokubanDataFrame.h"
#include "blackboard/ui/KokubanHint.h"
#include "blackboard/ui/PdfSaveDialog.h"
#include "blackboard/ui/RegistMessageFrames.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/SelectKoujiCacheFrame.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "blackboard/ui/SerialIdInfoForm.h"
#include "blackboard/ui/TextAlignDialog.h"
#include "platform/Clock.h"
#include "shell/ArtResources.h"
#include "shell/FileFunctions.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/DisConnectForm.h"
#include "shell/ui/NoPdfViewerForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>

namespace {

using TMode = TRegistKokubanController::TMainMode;

QImage Art(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TRegistKokubanForm")); }

std::optional<QString> DefaultWzbChooser(QWidget* owner, const QString& folder, const QString& fileName, int)
{
    QFileDialog dialog(owner);
    dialog.setNameFilter(QStringLiteral("wzb (*.wzb)"));
    dialog.setDefaultSuffix(QStringLiteral("wzb"));
    return RunSaveDialog(dialog, folder, fileName);
}

TRegistKokubanForm::TSaveChooser& WzbChooser()
{
    static TRegistKokubanForm::TSaveChooser chooser = DefaultWzbChooser;
    return chooser;
}

TRegistKokubanForm::TSaveChooser& PdfChooser()
{
    static TRegistKokubanForm::TSaveChooser chooser = ChoosePdfSavePath;
    return chooser;
}

std::function<void(const QString&)>& FileOpener()
{
    static std::function<void(const QString&)> opener = [](const QString& path) { ShellExecuteOpen(path); };
    return opener;
}

struct TButtonArt {
    TRegistButton Button;
    const char* Normal;
    const char* Other;  // disabled (serial buttons) or selected (colours); none else
    int Colour = -1;    // the colour a colour button chooses
};

const TButtonArt kButtonArt[] = {
    {TRegistButton::AddMamezu, "BTN_ADD_MAMEZU_ANY_N", nullptr},
    {TRegistButton::AddPhotoInfo, "BTN_ADD_PHOTOINFO_N", nullptr},
    {TRegistButton::AddKokuban, "BTN_DL_KOKUBAN_N", nullptr},
    {TRegistButton::Green, "BTN_GREEN_N", "BTN_GREEN_S", kcGreen},
    {TRegistButton::White, "BTN_WHITE_N", "BTN_WHITE_S", kcWhite},
    {TRegistButton::Black, "BTN_BLACK_N", "BTN_BLACK_S", kcJetBlack},
    {TRegistButton::Yellow, "BTN_YELLOW_N", "BTN_YELLOW_S", kcYellow},
    {TRegistButton::AddPairingKey, "BTN_MANAGE_SERIAL_ID_N", nullptr},
    {TRegistButton::Pdf, "BTN_PREVIEW_N", nullptr},
    {TRegistButton::Text, "BTN_TEXT_ALIGN", nullptr},
    {TRegistButton::SelectPellaroKouji, "SELECT_PELLARO_KOUJI_N", nullptr},
    {TRegistButton::AddPellaroKouji, "ADD_PELLARO_KOUJI_N", nullptr},
    {TRegistButton::SerialGroup, "SERIAL_BTN_GROUP_N", "SERIAL_BTN_GROUP_D"},
    {TRegistButton::SerialEdit, "SERIAL_BTN_EDIT_N", "SERIAL_BTN_EDIT_D"},
    {TRegistButton::SerialDelete, "SERIAL_BTN_DELETE_N", "SERIAL_BTN_DELETE_D"},
};

}  // namespace

void TRegistKokubanForm::SetWzbChooser(TSaveChooser chooser)
{
    WzbChooser() = chooser ? std::move(chooser) : TSaveChooser(DefaultWzbChooser);
}

void TRegistKokubanForm::SetPdfChooser(TSaveChooser chooser)
{
    PdfChooser() = chooser ? std::move(chooser) : TSaveChooser(ChoosePdfSavePath);
}

void TRegistKokubanForm::SetFileOpener(std::function<void(const QString&)> opener)
{
    FileOpener() = opener ? std::move(opener) : [](const QString& path) { ShellExecuteOpen(path); };
}

TRegistKokubanForm::TRegistKokubanForm(QWidget* owner) : TWizardForm(owner)
{
    setObjectName(QStringLiteral("TRegistKokubanForm"));
    FController = std::make_unique<TRegistKokubanController>(static_cast<IRegistKokubanView&>(*this), tatNormal);

    for (const TButtonArt& art : kButtonArt) {
        const QImage normal = Art(QString::fromLatin1(art.Normal));
        const QImage disabled = art.Other && art.Colour < 0 ? Art(QString::fromLatin1(art.Other)) : normal;
        AddButton(int(art.Button), normal, disabled);
    }
    FImageTCIM = new QLabel(this);
    FImageTCIM->setPixmap(QPixmap::fromImage(Art(QStringLiteral("TCIM_MARK"))));
    FImageTCIM->adjustSize();
    FImageTCIM->hide();
    FHint = new TKokubanHint(this);
    FHint->hide();
    UpdateButtons();
}

TRegistKokubanForm::~TRegistKokubanForm()
{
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

void TRegistKokubanForm::FirstShown()
{
    // The first idle starts the wizard, once the window shows.
    RunWhenIdle([this] { FController->FirstIdle(); });
}

bool TRegistKokubanForm::WizardKeyPressed(QKeyEvent* event)
{
    // Escape in this window closes its small-diagram dialog.
    if (event->key() != Qt::Key_Escape)
        return false;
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
    // Next and Back show other faces on the management mode and the confirmation page.
    const TMode mode = c.MainMode();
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
    LayoutButtons();
}

void TRegistKokubanForm::LayoutButtons()
{
    TBaseForm::LayoutButtons();
    if (!HasButtons())
        return;
    QWidget* ref = PBHelp;
    const auto b = [this](TRegistButton which) { return Button(which); };
    for (TRegistButton which : {TRegistButton::AddMamezu, TRegistButton::AddKokuban, TRegistButton::AddPairingKey})
        CentreOn(b(which), ref, ref->x() - 20 - b(which)->width());
    CentreOn(b(TRegistButton::AddPhotoInfo), PBHelp,
             b(TRegistButton::AddMamezu)->x() - 20 - b(TRegistButton::AddPhotoInfo)->width());
    QWidget* pairing = b(TRegistButton::AddPairingKey);
    int serialX = pairing->x();
    for (TRegistButton which : {TRegistButton::SerialDelete, TRegistButton::SerialEdit, TRegistButton::SerialGroup}) {
        serialX -= 16 + b(which)->width();
        CentreOn(b(which), pairing, serialX);
    }
    CentreOn(b(TRegistButton::SelectPellaroKouji), PBHelp, PBHelp->x() - 16 - b(TRegistButton::SelectPellaroKouji)->width());
    CentreOn(b(TRegistButton::AddPellaroKouji), PBHelp, PBHelp->x() - 20 - b(TRegistButton::AddPellaroKouji)->width());
    QWidget* textRef = b(TRegistButton::AddPhotoInfo)->isVisible() ? b(TRegistButton::AddPhotoInfo)
                                                                   : b(TRegistButton::AddMamezu);
    CentreOn(b(TRegistButton::Text), PBHelp, textRef->x() - 20 - b(TRegistButton::Text)->width());
    CentreOn(b(TRegistButton::Pdf), PBNext, PBNext->x() - 20 - b(TRegistButton::Pdf)->width());
    // The colours from right to left, left of the download button.
    QWidget* add = b(TRegistButton::AddKokuban);
    int x = add->x();
    std::vector<TRegistButton> colours;
    if (FController->SupportNewKokubanColor())
        colours = {TRegistButton::Yellow, TRegistButton::Black};
    colours.push_back(TRegistButton::White);
    colours.push_back(TRegistButton::Green);
    for (TRegistButton which : colours) {
        x -= 16 + b(which)->width();
        CentreOn(b(which), add, x);
    }
    LayoutTitle();
    PlaceTCIMMark();
}

void TRegistKokubanForm::LayoutTitle()
{
    TBaseForm::LayoutTitle();
    if (!HasButtons())
        return;
    // The title ends 16 pixels before the leftmost button of the title row.
    int left = PBHelp->x();
    for (const TButtonArt& art : kButtonArt) {
        const TSkinButton* button = Button(art.Button);
        if (button->isVisibleTo(this) && art.Button != TRegistButton::Pdf && button->y() < height() / 2)
            left = std::min(left, button->x());
    }
    const int width = std::max(0, left - 16 - LabelTitle->x());
    if (width < LabelTitle->width()) {
        LabelTitle->resize(width, LabelTitle->height());
        const QString full = LabelTitle->property("fullText").toString();
        LabelTitle->setText(LabelTitle->fontMetrics().elidedText(full, Qt::ElideRight, width));
    }
}

void TRegistKokubanForm::PlaceTCIMMark()
{
    if (!FImageTCIM || !FImageTCIM->isVisibleTo(this))
        return;
    const int textEnd = LabelTitle->x() + LabelTitle->fontMetrics().horizontalAdvance(LabelTitle->text());
    FImageTCIM->move(textEnd + 32, LabelTitle->y() + (LabelTitle->height() - FImageTCIM->height()) / 2);
}

void TRegistKokubanForm::SetTitle(const QString& text, bool alert)
{
    if (alert)
        SetAlertTitle(text);
    else
        TBaseForm::SetTitle(text);
    PlaceTCIMMark();
}

void TRegistKokubanForm::ButtonClicked(int id)
{
    const auto button = TRegistButton(id);
    auto* serial = qobject_cast<TSelectSerialIdFrame*>(MainFrame());
    switch (button) {
    case TRegistButton::AddMamezu: ShowMamezuDialog(); break;
    case TRegistButton::Text: ShowTextAlignDialog(); break;
    case TRegistButton::SerialGroup:
        if (serial)
            serial->CreateNewGroup();
        break;
    case TRegistButton::SerialEdit:
        if (serial)
            serial->EditSerialId();
        break;
    case TRegistButton::SerialDelete:
        if (serial)
            serial->DeleteSerialId();
        break;
    default: FController->ButtonClicked(button); break;
    }
}

void TRegistKokubanForm::ShowMamezuDialog()
{
    QPointer<TRegistKokubanForm> self(this);
    TAddMamezuAnyForm::ShowDialog(this, [self](bool ok, const QStringList& files) {
        if (!self || !ok || files.isEmpty())
            return;
        if (TKokubanDataFrame* grid = self->GridEditor())
            grid->SetMamezuFiles(files);
        else if (TCalsKokubanDataFrame* tree = self->TreeEditor())
            tree->SetMamezuFiles(files);
    });
}

void TRegistKokubanForm::ShowTextAlignDialog()
{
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
            if (!self || !ok)
                return;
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
    ReplacePage([&] { return CreatePage(mode); });
    PlaceTCIMMark();
}

void TRegistKokubanForm::PageLeaving()
{
    FHint->hide();
    FSelectedTmpls.clear();
}

void TRegistKokubanForm::PageShown(QWidget* page)
{
    if (auto* bks = qobject_cast<TSelectBksFrame2*>(page))
        bks->ShowSelected();
}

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
    case TRegistKokubanController::mmSelectPairingKey: {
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
    case TRegistKokubanController::mmSelectTCIMUse: {
        auto* frame = new TSelectTCIMFrame(this);
        connect(frame, &TSelectTCIMFrame::OnSelectUse, this,
                [this](TTCIMUse use) { Guarded([&] { FController->SelectUse(use); }); });
        frame->SetTCIMUse(c.TCIMUse());
        return frame;
    }
    case TRegistKokubanController::mmSelectKijun: {
        auto* frame = new TSelectKijunKindFrame(this);
        connect(frame, &TSelectKijunKindFrame::OnSelectKijun, this,
                [this](TPellaroKijunKind kind) { Guarded([&] { FController->SelectKijun(kind); }); });
        frame->SetSelectedKijunKind(c.KijunKind());
        return frame;
    }
    case TRegistKokubanController::mmSelectPadKouji: {
        auto* frame = new TSelectKoujiCacheFrame(this);
        connect(frame, &TSelectKoujiCacheFrame::OnSelected, this,
                [this](TKoujiCacheItem* item) { Guarded([&] { FController->KoujiCacheSelected(item); }); });
        frame->SetKoujiCacheItems(c.KoujiCacheItems());
        frame->SetKoujiCacheItem(c.SelectedKoujiCacheItem());
        return frame;
    }
    case TRegistKokubanController::mmSelectPellaroKouji: {
        auto* frame = new TSelectBksFrame2(this);
        connect(frame, &TSelectBksFrame2::OnSelect, this, [this](TSelectBksFrame2*, TPellaroBookShelf* bks) {
            Guarded([&] { FController->BookShelfSelected(bks); });
        });
        frame->SetBookShelfGroups(c.KijunGroups());
        frame->SelectBks(c.KoujiName(), c.BookShelfDirectory(), c.CalsReferenceNumber());
        // The row selected for the wizard's construction is taken as a click takes it:
        // the listed bookshelf's fields replace the wizard's and Next is enabled.
        if (TPellaroBookShelf* bks = frame->SelectedBookShelf())
            FController->BookShelfSelected(bks);
        return frame;
    }
    default: return nullptr;
    }
}

// The template, download, missing album product and organisation item pages.
QWidget* TRegistKokubanForm::CreateTemplatePage(TMode mode)
{
    TRegistKokubanController& c = *FController;
    switch (mode) {
    case TRegistKokubanController::mmSelectKokuban: {
        auto* frame = new TSelectKokubanFrame(this);
        connect(frame, &TSelectKokubanFrame::OnSelectKokuban, this,
                [this](int type, TKokubanColor) { Guarded([&] { FController->KokubanSelected(type); }); });
        frame->InitKokubans(c.TargetAppType(), c.InitializedKokubanTypes(),
                            c.KokubanColor(), c.PriorityKokubanTypes());
        frame->SetKokubanType(c.SavedKokubanType());
        return frame;
    }
    case TRegistKokubanController::mmAddKokuban: {
        auto* frame = new TAddKokubanFrame(this);
        connect(frame, &TAddKokubanFrame::OnSelect, this, [this](const TTmplCacheItemArray& tmpls) {
            FSelectedTmpls = tmpls;
            Guarded([&] { FController->TmplsSelected(tmpls); });
        });
        frame->SetTargetAppType(c.TargetAppType());
        return frame;
    }
    case TRegistKokubanController::mmNoPellaro: {
        auto* frame = new TNoPellaroFrame(this);
        frame->LBTitle->setText(c.NoPellaroText());
        frame->LBTitle->adjustSize();
        return frame;
    }
    case TRegistKokubanController::mmSelectOrganizeInfo: {
        auto* frame = new TSelectOrganizeInfoFrame(this);
        connect(frame, &TSelectOrganizeInfoFrame::OnChanged, this, [this](TSelectOrganizeInfoFrame*, bool selected) {
            Guarded([&] { FController->OrganizeInfoChanged(selected); });
        });
        frame->SetMultiSelect(c.TCIMUse() != tcimUse);
        frame->SetKoujiMasterRoot(c.KoujiMasterRoot(), c.KijunKind() == pkkCals,
                                  TPellaroBookShelf::IsEizen(c.CalsReferenceNumber()));
        FController->OrganizeInfoChanged(frame->HasSelected());
        return frame;
    }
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
        connect(frame, &TConfirmRegistKokubanFrame::HintChanged, this, [this] { UpdateHint(); });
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
        frame->SetMessageText(QString(), Qt::white);
        return frame;
    }
    case TRegistKokubanController::mmFailed: {
        auto* frame = new TFinishedRegistKokubanFrame(this);
        frame->SetMessageText(c.ErrorMessage(), QColor(255, 204, 0));
        return frame;
    }
    case TRegistKokubanController::mmFinished: {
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
    if (QWidget* page = MainFrame())
        page->hide();
}

void TRegistKokubanForm::UpdateHint()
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

TKokubanDataFrame* TRegistKokubanForm::GridEditor() const
{
    return qobject_cast<TKokubanDataFrame*>(MainFrame());
}

TCalsKokubanDataFrame* TRegistKokubanForm::TreeEditor() const
{
    return qobject_cast<TCalsKokubanDataFrame*>(MainFrame());
}

int TRegistKokubanForm::PageKokubanType() const
{
    auto* frame = qobject_cast<TSelectKokubanFrame*>(MainFrame());
    return frame ? frame->KokubanType() : FController->KokubanType();
}

TKokubanColor TRegistKokubanForm::PageKokubanColor() const
{
    // The colour buttons are the choice; the page shows it.
    return FController->KokubanColor();
}

void TRegistKokubanForm::SetPageKokubanColor(TKokubanColor color)
{
    if (auto* frame = qobject_cast<TSelectKokubanFrame*>(MainFrame()))
        frame->SetKokubanColor(color);
}

void TRegistKokubanForm::SetPageManageMode(bool value)
{
    if (auto* frame = qobject_cast<TSelectSerialIdFrame*>(MainFrame()))
        frame->SetManageMode(value);
}

int TRegistKokubanForm::GridModifiedCount() const
{
    TKokubanDataFrame* grid = GridEditor();
    return grid ? grid->ModifiedDataCount() : 0;
}

void TRegistKokubanForm::GridListupModified(std::vector<std::unique_ptr<TKokubanData>>* list)
{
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
        items.assign(list.begin(), list.end());
    }
    return items;
}

// ---------------------------------------------------------------------------------
// Dialogs

void TRegistKokubanForm::ShowSerialIdInfo(std::function<void()> answered)
{
    TSerialIdInfoForm::ShowSerialIdInfoForm(this, [answered = std::move(answered)] {
        if (answered)
            Guarded(answered);
    });
}

void TRegistKokubanForm::ConfirmKokuban(const QImage& image, TAnswer answer)
{
    ShowConfirmKokuban(this, image, [answer = std::move(answer)](TConfirmKokubanForm2*, bool value) {
        if (answer)
            Guarded([&] { answer(value); });
    });
}

std::optional<QString> TRegistKokubanForm::ChooseWzbPath(const QString& folder, const QString& fileName)
{
    return WzbChooser()(this, folder, fileName, 0);
}

std::optional<QString> TRegistKokubanForm::ChoosePdfPath(const QString& folder, const QString& fileName, int count)
{
    return PdfChooser()(this, folder, fileName, count);
}

bool TRegistKokubanForm::CheckPdfViewer() { return TNoPdfViewerForm::CheckPdfViewer(); }

void TRegistKokubanForm::ShowNoPdfInfo() { TNoPdfViewerForm::ShowNoPdfInfo(this); }

void TRegistKokubanForm::OpenFiles(const QStringList& paths)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i > 0)
            TClock::Instance().Sleep(100);
        FileOpener()(paths.at(i));
    }
}

// ---------------------------------------------------------------------------------
// Next, Back and closing

void TRegistKokubanForm::DoBack() { FController->DoBack(); }

void TRegistKokubanForm::DoNext() { FController->DoNext(); }

void TRegistKokubanForm::CanCloseOnProcessExists(bool& CanClose) { CanClose = FController->CanCloseOnProcessExists(); }

void TRegistKokubanForm::CloseWindow() { close(); }

void TRegistKokubanForm::CloseJobs() { FController->CloseQuery(); }

void TRegistKokubanForm::CloseOverlays()
{
    CloseConfirmKokuban();
    CloseDisConnect();
    if (TAddMamezuAnyForm* dialog = TAddMamezuAnyForm::Current(); dialog && dialog->parentWidget() == this)
        TAddMamezuAnyForm::CloseDialog();
    if (TTextAlignDialog* dialog = TTextAlignDialog::Current(); dialog && dialog->parentWidget() == this)
        TTextAlignDialog::CloseDialog();
}
