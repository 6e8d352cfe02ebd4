/*
 * Drives the registration wizard as a state machine: DoNext and DoBack choose the following step
 * from FMode, the kind of construction and FTCIMUse, and EnterStep prepares the state, shows the
 * page and starts the step's job. Questions and workers get lambdas that continue the flow later,
 * so some of these check the step again when they run. Blackboards come from one of two sources,
 * the photo-organisation tree or the grid editor, and both end in StartExport, whose outcome picks
 * one of the three closing steps.
 */
#include "blackboard/RegistKokubanController.h"

#include "album/KoujiCache.h"
#include "album/KoujiMasterItem.h"
#include "album/KoujiRegistValues.h"
#include "album/P2019.h"
#include "shell/Compat.h"
#include "shell/Log.h"

#include <exception>

namespace {

const QString kLogTag = QStringLiteral("TRegistKokubanForm");

// The process's remembered folder of the last saved PDF (empty: not used yet).
QString& PdfFolderStore()
{
    // Created on the first call and shared by every wizard of the process. It is handed out by
    // reference, so a folder remembered by the PDF step is stored here directly.
    static QString folder;
    return folder;
}

}  // namespace

QString TRegistKokubanModes::ModeName(TMainMode mode)
{
    // Indexed by the enum's value, so the order and number of names must follow TMainMode exactly:
    // mmSelectKijun is 4 and finds the fifth name. A step added to the enum needs its name at the
    // same place here.
    static const char* const names[] = {
        "mmNone",         "mmInitPairingInfos", "mmSelectPairingKey",   "mmSelectTCIMUse",
        "mmSelectKijun",  "mmSelectPadKouji",   "mmSelectPellaroKouji", "mmInitializeKokuban",
        "mmSelectKokuban", "mmAddKokuban",      "mmNoPellaro",          "mmSelectOrganizeInfo",
        "mmCalsData",     "mmNormalData",       "mmConfirmRegistKokuban", "mmAborted",
        "mmFailed",       "mmFinished",
    };
    return QString::fromLatin1(names[mode]);
}

// The base class is built first, so FReports exists when FEdit and FExport take it. The lambdas
// given to the base only capture this; they lead to EnterStep, which uses FEdit and FExport, so
// they may run only once construction is complete.
TRegistKokubanController::TRegistKokubanController(IRegistKokubanView& view, TTargetAppType app, QObject* parent)
    : TKokubanWizardSteps(view, app, kLogTag, PdfFolderStore(),
                          {[this] { SetMainMode(mmSelectPairingKey); },
                           {[this] { SetMainMode(mmSelectKokuban); }, [this] { SetMainMode(mmSelectKokuban); }},
                           {[this] { SetMainMode(mmSelectOrganizeInfo); }}},
                          parent),
      FView(view),
      FEdit(view, FReports, [this] { return Editor(); }),
      FExport(view, FReports, this,
              {[this] { StartExport(); },
               [this] {
                   // The editor's blackboards are collected again by the next Next.
                   if (FMode == mmNormalData)
                       FEdit.Clear();
               },
               [this](TKokubanExportStep::TEnd end) { ExportEnded(end); }})
{
}

TRegistKokubanController::~TRegistKokubanController()
{
    // Workers still running keep their own copies; their reports stop with this object.
    FTmpl.Close(false);
    FExport.Close();
}

void TRegistKokubanController::SetSupportNewKokubanColor(bool value)
{
    FSupportNewKokubanColor = value;
    // Black and Yellow are shown on the template page only with this flag, so the buttons have to
    // be worked out again.
    FView.UpdateButtons();
}

// ---------------------------------------------------------------------------------
// Steps

TRegistKokubanController::TStepPage TRegistKokubanController::PageOf(TMainMode mode) const
{
    // The two editor pages carry the construction's name as their title, which must not contain
    // line breaks.
    const QString koujiTitle = RemoveLineBreaks(FKouji.KoujiName());
    switch (mode) {
    case mmNone: return {QString(), false, false, false};
    case mmInitPairingInfos: return {kTitleInitPairingInfos, false, false, false};
    case mmSelectPairingKey: return {QStringLiteral("シリアルIDを選んでください"), false, true, FPairing.ManageMode()};
    case mmSelectTCIMUse: return {QString(), false, true, false};
    case mmSelectKijun: return {QStringLiteral("対象工事の要領を選択してください"), false, true, false};
    case mmSelectPadKouji:
    case mmSelectPellaroKouji: return {QStringLiteral("黒板を作成する工事を選択してください。"), false, true, false};
    case mmInitializeKokuban: return {QStringLiteral("黒板を初期化しています..."), false, false, false};
    case mmSelectKokuban: return {QStringLiteral("黒板を選択してください"), false, true, true};
    case mmAddKokuban: return {QStringLiteral("ダウンロードする黒板を選択してください"), false, true, false};
    case mmNoPellaro: return {QStringLiteral("「Pellaro」の2020が必要です。"), true, true, false};
    case mmSelectOrganizeInfo: return {QStringLiteral("撮影する写真情報を選択してください"), false, true, false};
    case mmCalsData:
    case mmNormalData: return {koujiTitle, false, true, true};
    case mmConfirmRegistKokuban: return {QStringLiteral("作成した黒板を確認してください。"), false, true, true};
    case mmAborted: return {QStringLiteral("作業はキャンセルされました"), true, true, false};
    case mmFailed: return {QStringLiteral("黒板情報の出力に失敗しました。"), true, true, false};
    case mmFinished: return {QStringLiteral("黒板の作成が完了しました。"), false, true, true};
    }
    return {};
}

// The order matters: first the state the page reads, then the buttons and the page, and last the
// job of the step, which may itself move on to another step.
void TRegistKokubanController::EnterStep(TMainMode mode)
{
    // State the page is built from.
    switch (mode) {
    case mmSelectKijun: FKouji.EnterKijunPage(); break;
    case mmSelectPadKouji:
    // Returning to either construction list discards the tree and the collected blackboards, so
    // none of them is carried over to another construction.
    case mmSelectPellaroKouji: FreeKokubans(); break;
    // The saved colour passes through the same range check as a click, so one that is not offered
    // now falls back to green.
    case mmSelectKokuban: SetKokubanColor(FKouji.SavedKokubanColor()); break;
    default: break;
    }

    FView.UpdateButtons();
    ShowStepPage(PageOf(mode));
    try {
        FView.ShowPage(mode);
    } catch (const Exception& e) {
        // A tablet's storage error while a page is built has no step of its own in
        // this wizard: the failed page shows its text.
        if (e.className() != QLatin1String("EWPDStorageError") || mode == mmFailed)
            throw;
        // Stored before the step changes, because the failed page reads the text while it is being
        // built.
        FExport.SetErrorMessage(e.message());
        SetMainMode(mmFailed);
        // The wizard is already on mmFailed here, so the job of the step that could not be shown
        // must not start.
        return;
    }

    switch (mode) {
    case mmInitPairingInfos: InitPairingInfos(); break;
    case mmSelectPairingKey: FPairing.UpdateNextOnPairingPage(); break;
    case mmInitializeKokuban: FTmpl.StartInitializer(); break;
    default: break;
    }
}

void TRegistKokubanController::InitPairingInfos()
{
    // A failed look-up of the start-up construction does not leave the wizard on this
    // step without a page: the installations are listed all the same, and the failure
    // is reported afterwards.
    std::exception_ptr failure;
    // An id of 0 or below means that no construction was given at start-up, and the look-up is
    // skipped.
    if (FCommandKoujiId > 0 && IsPellaroInstalled()) {
        try {
            FKouji.LoadCommandBookShelf(FCommandKoujiId);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    ListupPairingInfos();
    if (failure)
        std::rethrow_exception(failure);
}

void TRegistKokubanController::FreeKokubans()
{
    FMaster.FreeTree();
    FEdit.Clear();
}

// FEdit calls this through a lambda whenever it needs the editor, so the answer follows the
// current step and is not stored anywhere.
TKokubanEditStep::TEditor TRegistKokubanController::Editor() const
{
    switch (FMode) {
    case mmNormalData: return TKokubanEditStep::keGridEditor;
    case mmCalsData: return TKokubanEditStep::keTreeEditor;
    default: return TKokubanEditStep::keNoEditor;
    }
}

bool TRegistKokubanController::ButtonShown(TRegistButton button) const
{
    // The pairing part answers first for its own buttons; an empty result means the button is not
    // one of them and the switch decides.
    if (const std::optional<bool> shown = PairingButtonShown(button))
        return *shown;
    const bool editor = FMode == mmCalsData || FMode == mmNormalData;
    switch (button) {
    case TRegistButton::SelectPellaroKouji: return FMode == mmSelectPadKouji;
    case TRegistButton::AddPellaroKouji: return FMode == mmSelectPellaroKouji;
    case TRegistButton::AddKokuban:
    case TRegistButton::Green:
    case TRegistButton::White: return FMode == mmSelectKokuban;
    case TRegistButton::Black:
    case TRegistButton::Yellow: return FMode == mmSelectKokuban && FSupportNewKokubanColor;
    case TRegistButton::AddMamezu: return editor && FTCIMUse != tcimUse;
    case TRegistButton::AddPhotoInfo:
        // Photo information can be added only before blackboards have been collected: once FEdit
        // holds some, the button disappears until they are cleared.
        return FMode == mmNormalData && FKouji.KijunKind() == pkkCals && FEdit.KokubanDataList().empty();
    case TRegistButton::Pdf:
    case TRegistButton::Text: return editor;
    default: return false;
    }
}

bool TRegistKokubanController::ButtonEnabled(TRegistButton button) const
{
    // A button the pairing part has no answer for counts as enabled; whether it can be seen at all
    // is decided by ButtonShown.
    return PairingButtonEnabled(button).value_or(true);
}

bool TRegistKokubanController::TCIMMarkShown() const
{
    // Relies on the order of TMainMode: every step from mmSelectKijun on has the mark, including
    // the aborted, failed and finished pages, with mmNoPellaro as the one exception. A step
    // inserted into the enum falls under this comparison too.
    return FTCIMUse == tcimUse && FMode >= mmSelectKijun && FMode != mmNoPellaro;
}

QString TRegistKokubanController::NoPellaroText() const
{
    return FPrevMode == mmSelectKijun
               ? QStringLiteral("電子納品対応の黒板を作成するためには「Pellaro」の2020以上がインストールされている必要があります。")
               : QStringLiteral("黒板を作成するためには「Pellaro」の2020以上がインストールされている必要があります。");
}

QString TRegistKokubanController::FinishedText() const
{
    return FTCIMUse == tcimUse ? QStringLiteral("作成したファイルをシステムで読み込んでください。\r\n\r\n\r\n"
                                                "システム連携に関するお問い合わせは\r\n所管の各部門担当までお願いします。")
                               : QString();
}

// ---------------------------------------------------------------------------------
// Next and Back

void TRegistKokubanController::DoNext()
{
    switch (FMode) {
    case mmSelectPairingKey:
        // When the pairing step returns false the wizard stays on this page.
        if (FPairing.Next())
            SetMainMode(mmSelectTCIMUse);
        break;
    case mmSelectTCIMUse:
        if (FKouji.TakeCommandKouji()) {
            // The construction of the start-up command, once per window: its bookshelf
            // is taken as if the user had chosen it, and Back returns to the list.
            SetMainMode(mmSelectPellaroKouji);
            // Handles the step just entered, mmSelectPellaroKouji, so the construction goes
            // through the same check as one chosen by hand.
            DoNext();
        } else {
            SetMainMode(mmSelectKijun);
        }
        break;
    case mmSelectKijun:
        // Electronic delivery always takes its construction from the bookshelf. A normal one does
        // so only if the cache has no normal construction: with one cached the flag is false and
        // mmSelectPadKouji follows.
        FKouji.SetUsePellaroKouji(FKouji.KijunKind() == pkkCals || !KoujiCache()->HasNormalKouji());
        if (!FKouji.UsePellaroKouji())
            SetMainMode(mmSelectPadKouji);
        else
            SetMainMode(IsPellaroInstalled() ? mmSelectPellaroKouji : mmNoPellaro);
        break;
    case mmSelectPadKouji:
        FKouji.SetUsePellaroKouji(false);
        FKouji.LookupBookShelf();
        // The step changes only when Check calls the continuation; until then the list stays on
        // screen.
        FKouji.Check([this] { SetMainMode(mmSelectKokuban); });
        break;
    case mmSelectPellaroKouji: FKouji.Check([this] { SetMainMode(mmSelectKokuban); }); break;
    case mmSelectKokuban: ConfirmKokubanChoice(); break;
    case mmAddKokuban: StartTmplDownloader(); break;
    case mmSelectOrganizeInfo:
        if (FMaster.Root() && FMaster.Root()->HasChild())
            SetMainMode(mmCalsData);
        else
            Message(QStringLiteral("撮影する写真情報が選択されていません。"));
        break;
    case mmCalsData:
        // In partner-system mode the blackboards are put into the tree and shown for confirmation
        // first; otherwise the question about their number leads straight to the export.
        if (FTCIMUse == tcimUse) {
            FView.TreeRegistKokubanData();
            SetMainMode(mmConfirmRegistKokuban);
        } else {
            AskTreeCount();
        }
        break;
    case mmNormalData: NormalDataNext(); break;
    case mmConfirmRegistKokuban:
        // The blackboards hang on the tree when one is held, else they are collected.
        if (FMaster.Root())
            AskTreeCount();
        else
            AskGridCount();
        break;
    // Starts another round without asking for the partner-system choice again, as FTCIMUse keeps
    // its value.
    case mmFinished: SetMainMode(mmSelectKijun); break;
    default: break;
    }
}

void TRegistKokubanController::DoBack()
{
    switch (FMode) {
    case mmSelectPairingKey:
    case mmAborted:
    case mmFailed:
    case mmFinished: CloseWindow(); break;
    case mmSelectTCIMUse: SetMainMode(mmSelectPairingKey); break;
    case mmSelectKijun: SetMainMode(mmSelectTCIMUse); break;
    case mmSelectPadKouji: SetMainMode(mmSelectKijun); break;
    case mmSelectPellaroKouji:
        // With normal constructions in the cache, this list was reached by the button on
        // mmSelectPadKouji, so Back returns there. Without any, DoNext skipped that page and Back
        // skips it as well.
        SetMainMode(FKouji.KijunKind() == pkkNormal && FKouji.UsePellaroKouji() && KoujiCache()->HasNormalKouji()
                        ? mmSelectPadKouji
                        : mmSelectKijun);
        break;
    case mmSelectKokuban:
        // Read before the step changes, since the type and colour come from the page that is about
        // to be replaced.
        StoreKokubanChoice();
        SetMainMode(FKouji.KijunKind() == pkkNormal && !FKouji.UsePellaroKouji() ? mmSelectPadKouji
                                                                                 : mmSelectPellaroKouji);
        break;
    case mmSelectOrganizeInfo: SetMainMode(mmSelectPellaroKouji); break;
    case mmNoPellaro:
        // These are the three steps that lead to mmNoPellaro: Next on the kind page, the bookshelf
        // button on the pad list and the photo information button of the grid editor.
        if (FPrevMode == mmSelectKijun || FPrevMode == mmSelectPadKouji || FPrevMode == mmNormalData)
            SetMainMode(FPrevMode);
        else
            CloseWindow();
        break;
    case mmCalsData:
        // In partner-system mode a tree that already holds blackboards is entered from the
        // template page, as KokubanChoiceConfirmed decides, so Back leads there and not to the
        // selection of photo information.
        SetMainMode(FTCIMUse == tcimUse && FMaster.Root() && FMaster.Root()->GetTotalDataCount(true) > 0
                        ? mmSelectKokuban
                        : mmSelectOrganizeInfo);
        break;
    case mmAddKokuban:
    case mmNormalData:
    case mmConfirmRegistKokuban: SetMainMode(mmSelectKokuban); break;
    default: break;
    }
}

void TRegistKokubanController::NormalDataNext()
{
    if (FView.GridModifiedCount() == 0) {
        Message(kNoNewKokuban);
    } else if (FTCIMUse == tcimUse) {
        // The rows are collected while the grid is still shown, because the confirmation page
        // takes its place.
        FEdit.CollectGrid();
        SetMainMode(mmConfirmRegistKokuban);
    } else {
        AskGridCount();
    }
}

// ---------------------------------------------------------------------------------
// Choices of the pages

void TRegistKokubanController::SelectUse(TTCIMUse value)
{
    FTCIMUse = value;
    // Next stays disabled until one of the two real choices is made.
    FView.SetNextEnabled(value != tcimUnknown);
}

void TRegistKokubanController::OrganizeInfoChanged(bool selected) { FView.SetNextEnabled(selected); }

void TRegistKokubanController::SetKokubanColor(int value)
{
    // Checked as a plain number before the cast, so a value outside the enum never becomes a
    // colour. Colours above kcWhite also need the support flag: kcYellow with the flag off becomes
    // kcGreen.
    if (value > kcYellow || value < kcGreen || (value > kcWhite && !FSupportNewKokubanColor))
        value = kcGreen;
    FTmpl.SetKokubanColor(TKokubanColor(value), FMode == mmSelectKokuban);
}

void TRegistKokubanController::ButtonClicked(TRegistButton button)
{
    // Colour buttons are dealt with here and do not reach the switch.
    if (const std::optional<TKokubanColor> color = ButtonColor(button)) {
        SetKokubanColor(*color);
        return;
    }
    switch (button) {
    case TRegistButton::AddPairingKey: FPairing.SetManageMode(true); break;
    case TRegistButton::SelectPellaroKouji:
        if (IsPellaroInstalled()) {
            FKouji.LookupBookShelf();
            FKouji.SetUsePellaroKouji(true);
            SetMainMode(mmSelectPellaroKouji);
        } else {
            SetMainMode(mmNoPellaro);
        }
        break;
    case TRegistButton::AddPellaroKouji: AddPellaroKouji(); break;
    case TRegistButton::AddKokuban: SetMainMode(mmAddKokuban); break;
    case TRegistButton::AddPhotoInfo: AddPhotoInfo(); break;
    case TRegistButton::Pdf: PdfClicked(); break;
    default: break;  // the window's own dialogs and the installation page's operations
    }
}

// ---------------------------------------------------------------------------------
// Template

void TRegistKokubanController::StoreKokubanChoice()
{
    FTmpl.StoreChoice(FView.PageKokubanType(), FView.PageKokubanColor());
}

void TRegistKokubanController::ConfirmKokubanChoice()
{
    StoreKokubanChoice();
    // The continuation may run after a question has been answered, so KokubanChoiceConfirmed
    // relies on nothing that was checked here.
    FTmpl.ConfirmChoice([this] { KokubanChoiceConfirmed(); });
}

void TRegistKokubanController::KokubanChoiceConfirmed()
{
    // If the wizard has left the template page in the meantime, the late answer is dropped.
    if (FMode != mmSelectKokuban)
        return;
    // Read once more, as the page's choice may differ from the one stored before the question.
    StoreKokubanChoice();
    // A negative type means that no template is chosen: nothing is saved and the page stays.
    if (FTmpl.KokubanType() < 0)
        return;
    FKouji.SaveKokubanChoice(FTmpl.KokubanType(), FTmpl.KokubanColor());
    const bool treeHoldsKokubans = FMaster.Root() && FMaster.Root()->GetTotalDataCount(true) > 0;
    // The tree editor opens only in partner-system mode with at least one blackboard in the tree;
    // every other combination opens the grid editor.
    SetMainMode(FTCIMUse == tcimUse && treeHoldsKokubans ? mmCalsData : mmNormalData);
}

void TRegistKokubanController::StartTmplDownloader()
{
    if (FMode == mmAddKokuban)
        FTmpl.StartDownloader();
}

// ---------------------------------------------------------------------------------
// Editors and export

void TRegistKokubanController::AskTreeCount()
{
    // StartExport is passed on as the continuation, so the export begins only when FEdit calls it
    // after its question.
    FEdit.AskTreeCount(FMaster.Root(), FTCIMUse == tcimUse, [this] { StartExport(); });
}

void TRegistKokubanController::AskGridCount()
{
    FEdit.AskGridCount(FTCIMUse == tcimUse, [this] { StartExport(); });
}

void TRegistKokubanController::AddPhotoInfo()
{
    if (!IsPellaroInstalled()) {
        SetMainMode(mmNoPellaro);
        return;
    }
    // With no filled-in row there is nothing to lose and the import starts at once; with three,
    // the user is asked first, and a no leaves the grid as it is.
    if (FView.GridModifiedCount() == 0) {
        StartKoujiMasterImport(false);
        return;
    }
    Ask(QStringLiteral("「写真整理情報付与」を行う場合、\r\nすでに入力した黒板の文字は削除されますが\r\nよろしいですか？"),
        false, [this](bool yes) {
            if (yes)
                StartKoujiMasterImport(false);
        });
}

void TRegistKokubanController::StartExport()
{
    // Both sources go into one request: the tree's root, which is null when no tree is held, and
    // the list collected from the grid. The state is taken at this moment, after the questions
    // have been answered.
    FExport.Start({FKouji, FMaster.Root(), FMaster.RootIsPellaroMaster(), FEdit.KokubanDataList(),
                   FTCIMUse == tcimUse, FPairing.SelectedPairingInfos()});
}

void TRegistKokubanController::ExportEnded(TKokubanExportStep::TEnd end)
{
    switch (end) {
    case TKokubanExportStep::keFailed: SetMainMode(mmFailed); break;
    case TKokubanExportStep::keAborted: SetMainMode(mmAborted); break;
    case TKokubanExportStep::keFinished: SetMainMode(mmFinished); break;
    }
}

// Of the three steps that answer false, only mmSelectPellaroKouji changes the step, going back to
// the one before. The grid editor does nothing more, so its typed rows remain.
bool TRegistKokubanController::CanCloseOnProcessExists()
{
    switch (FMode) {
    case mmSelectPadKouji: FView.UpdateButtons(); return false;
    case mmSelectPellaroKouji: SetMainMode(FPrevMode); return false;
    case mmNormalData: return false;
    default: return true;
    }
}

void TRegistKokubanController::CloseQuery()
{
    // From now on no answer of a question or notice still open reaches the wizard.
    FClosing = true;
    // The template preparation and the export stop; the others run on with their own
    // copies and their reports are ignored from now on.
    FTmpl.Close(false);
    FExport.Close();
    FMaster.Close(false);
    FPdf.Close(false);
    // Comes last, when the phases have let their workers go, because entering mmNone also takes
    // the page away.
    SetMainMode(mmNone);
}

// ---------------------------------------------------------------------------------
// PDF

QString TRegistKokubanController::PdfFolder() { return TPdfStep::StartFolder(PdfFolderStore()); }

void TRegistKokubanController::ResetFolders()
{
    // An empty folder makes the next save start in the Pictures folder again. Open wizards hold a
    // reference to this string and see the change too.
    PdfFolderStore().clear();
    TKokubanExportStep::ResetFolder();
}

void TRegistKokubanController::PdfClicked()
{
    if (!FPdf.CanStart())
        return;
    // Each editor counts its own blackboards; on any other step the count is 0 and ends in the
    // message below.
    const int n = FMode == mmCalsData ? FView.TreeKokubanCount() : FMode == mmNormalData ? FView.GridModifiedCount() : 0;
    if (n == 0) {
        Message(QStringLiteral("黒板内容を入力してください。"));
        return;
    }
    if (const std::optional<QString> path = FPdf.ChoosePath(n))
        StartPdfCreator(*path);
}

void TRegistKokubanController::StartPdfCreator(const QString& path)
{
    // Checked here as well, so that the grid is not gathered for a PDF that Start would refuse.
    if (FPdf.Creator())
        return;
    // Owns the grid's data, while items holds bare pointers into it. It has to live until
    // FPdf.Start returns, by which time the creator has its own copies.
    std::vector<std::unique_ptr<TKokubanData>> modified;
    std::vector<const TKokubanDataItem*> items;
    if (FMode == mmNormalData) {
        FView.GridListupModified(&modified);
        // An empty entry is passed on as null and not skipped, so the blackboards after it keep
        // their places in the list.
        for (const auto& data : modified)
            items.push_back(data ? data->KokubanDataItem() : nullptr);
    } else if (FMode == mmCalsData) {
        items = FView.TreeKokubanItems();
    }
    FPdf.Start(items, FKouji.CompanyName(), path);
}
