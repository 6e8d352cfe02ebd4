#include "blackboard/RegistKokubanController.h"

#include "album/KoujiCache.h"
#include "album/KoujiMasterItem.h"
#include "album/KoujiRegistValues.h"
#include "album/P2019.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/MaxCountChecker.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/BusyCursor.h"
#include "shell/Compat.h"
#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace {

const QString kLogTag = QStringLiteral("TRegistKokubanForm");

// The process's remembered save folders (empty: not used yet).
QString& PdfFolderStore()
{
    static QString folder;
    return folder;
}
QString& WzbFolderStore()
{
    static QString folder;
    return folder;
}

// Copies src over dst through a temporary file beside dst.
bool CopyReplacing(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    TAtomicFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

}  // namespace

const QString TRegistKokubanController::kTitleInitPairingInfos = QStringLiteral("登録情報を確認しています...");
const QString TRegistKokubanController::kCommunicationRetry =
    QStringLiteral("通信エラーが発生しました。\r\nインターネット接続状態を確認してください。\r\nリトライしますか？");
const QString TRegistKokubanController::kNoNewKokuban = QStringLiteral("新規に登録する黒板データがありません。");
const QString TRegistKokubanController::kNoKokubanToSelect =
    QStringLiteral("選択できる黒板がありません。\r\n「黒板を追加」から\r\n黒板をダウンロードしてください。");

QString TRegistKokubanController::ModeName(TMainMode mode)
{
    static const char* const names[] = {
        "mmNone",         "mmInitPairingInfos", "mmSelectPairingKey",   "mmSelectTCIMUse",
        "mmSelectKijun",  "mmSelectPadKouji",   "mmSelectPellaroKouji", "mmInitializeKokuban",
        "mmSelectKokuban", "mmAddKokuban",      "mmNoPellaro",          "mmSelectOrganizeInfo",
        "mmCalsData",     "mmNormalData",       "mmConfirmRegistKokuban", "mmAborted",
        "mmFailed",       "mmFinished",
    };
    return QString::fromLatin1(names[mode]);
}

TRegistKokubanController::TRegistKokubanController(IRegistKokubanView& view, TTargetAppType app, QObject* parent)
    : QObject(parent),
      FView(view),
      FTargetAppType(app),
      FPairing(view, app,
               {[this](const QString& text, TPairingStep::TAnswer answer) { Ask(text, false, std::move(answer)); },
                [this](TPairingStep::TAnswer answer) { return Bound(std::move(answer)); },
                [this] { SetMainMode(mmSelectPairingKey); }}),
      FReports(view,
               {[this](const QString& text, std::function<void()> after) { Message(text, std::move(after)); },
                [this](const QString& text, TPairingStep::TAnswer answer) { Ask(text, false, std::move(answer)); }})
{
}

TRegistKokubanController::~TRegistKokubanController()
{
    // Workers still running keep their own copies; their reports stop with this object.
    if (FInitializer)
        FInitializer->Terminate();
    if (FExporter)
        FExporter->Terminate();
}

void TRegistKokubanController::SetSupportNewKokubanColor(bool value)
{
    FSupportNewKokubanColor = value;
    FView.UpdateButtons();
}

void TRegistKokubanController::FirstIdle()
{
    if (FFirstInitialized)
        return;
    FFirstInitialized = true;
    SetMainMode(mmInitPairingInfos);
}

TPellaroKijunGroups TRegistKokubanController::KijunGroups() const { return KijunKindToGroups(FKijunKind); }

// ---------------------------------------------------------------------------------
// Steps

TRegistKokubanController::TStepPage TRegistKokubanController::PageOf(TMainMode mode) const
{
    const QString koujiTitle = RemoveLineBreaks(FKoujiName);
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

void TRegistKokubanController::SetMainMode(TMainMode mode)
{
    if (mode == FMode)
        return;
    FPrevMode = FMode;
    if (mode == mmSelectKokuban && !FKokubanInitialized)
        mode = mmInitializeKokuban;
    FMode = mode;
    WriteLog(kLogTag, QStringLiteral("Page : %1").arg(ModeName(mode)));
    EnterStep(mode);
    emit ModeChanged(mode);
}

void TRegistKokubanController::EnterStep(TMainMode mode)
{
    // State the page is built from.
    switch (mode) {
    case mmSelectKijun: FCalsReferenceNumber = 0; break;
    case mmSelectPadKouji:
    case mmSelectPellaroKouji: FreeKokubans(); break;
    case mmSelectKokuban: SetKokubanColor(ReadRegistKokubanColors(FKoujiName, FCalsReferenceNumber)); break;
    default: break;
    }

    const TStepPage page = PageOf(mode);
    FView.UpdateButtons();
    FView.SetTitle(page.Title, page.Alert);
    FView.SetBackEnabled(page.Back);
    FView.SetNextEnabled(page.Next);
    try {
        FView.ShowPage(mode);
    } catch (const Exception& e) {
        // A tablet's storage error while a page is built has no step of its own in
        // this wizard: the failed page shows its text.
        if (e.className() != QLatin1String("EWPDStorageError") || mode == mmFailed)
            throw;
        FErrorMessage = e.message();
        SetMainMode(mmFailed);
        return;
    }

    switch (mode) {
    case mmInitPairingInfos: {
        // A failed look-up of the start-up construction does not leave the wizard on
        // this step without a page: the installations are listed all the same, and the
        // failure is reported afterwards.
        std::exception_ptr failure;
        if (FCommandKoujiId > 0 && IsPellaroInstalled()) {
            try {
                FCommandBks = TPellaroBookShelf::CreateBookShelf(FCommandKoujiId);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        ListupPairingInfos();
        if (failure)
            std::rethrow_exception(failure);
        break;
    }
    case mmSelectPairingKey: UpdateNextOnPairingPage(); break;
    case mmInitializeKokuban: StartTmplInitializer(); break;
    default: break;
    }
}

void TRegistKokubanController::FreeKokubans()
{
    FreeKokubanTree();
    FKokubanDataList.clear();
}

void TRegistKokubanController::FreeKokubanTree()
{
    FKoujiMasterRoot.reset();
    FKoujiMasterRootIsPellaroMaster = false;
}

bool TRegistKokubanController::ButtonShown(TRegistButton button) const
{
    const bool editor = FMode == mmCalsData || FMode == mmNormalData;
    switch (button) {
    case TRegistButton::AddPairingKey: return FMode == mmSelectPairingKey && !FPairing.ManageMode();
    case TRegistButton::SerialGroup:
    case TRegistButton::SerialEdit:
    case TRegistButton::SerialDelete: return FMode == mmSelectPairingKey && FPairing.ManageMode();
    case TRegistButton::SelectPellaroKouji: return FMode == mmSelectPadKouji;
    case TRegistButton::AddPellaroKouji: return FMode == mmSelectPellaroKouji;
    case TRegistButton::AddKokuban:
    case TRegistButton::Green:
    case TRegistButton::White: return FMode == mmSelectKokuban;
    case TRegistButton::Black:
    case TRegistButton::Yellow: return FMode == mmSelectKokuban && FSupportNewKokubanColor;
    case TRegistButton::AddMamezu: return editor && FTCIMUse != tcimUse;
    case TRegistButton::AddPhotoInfo:
        return FMode == mmNormalData && FKijunKind == pkkCals && FKokubanDataList.empty();
    case TRegistButton::Pdf:
    case TRegistButton::Text: return editor;
    }
    return false;
}

bool TRegistKokubanController::ButtonEnabled(TRegistButton button) const
{
    switch (button) {
    case TRegistButton::SerialGroup: return FPairing.SerialGroupEnabled();
    case TRegistButton::SerialEdit: return FPairing.SerialEditEnabled();
    case TRegistButton::SerialDelete: return FPairing.SerialDeleteEnabled();
    default: return true;
    }
}

bool TRegistKokubanController::TCIMMarkShown() const
{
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

void TRegistKokubanController::Message(const QString& text, std::function<void()> after)
{
    Ask(text, true, [after = std::move(after)](bool) {
        if (after)
            after();
    });
}

IRegistKokubanView::TAnswer TRegistKokubanController::Bound(IRegistKokubanView::TAnswer answer)
{
    QPointer<TRegistKokubanController> self(this);
    return [self, answer = std::move(answer)](bool value) {
        if (self && !self->FClosing && answer)
            answer(value);
    };
}

void TRegistKokubanController::Ask(const QString& text, bool oneButton, IRegistKokubanView::TAnswer answer)
{
    FView.Ask(text, oneButton, Bound(std::move(answer)));
}

void TRegistKokubanController::CloseWindow() { FView.CloseWindow(); }

// ---------------------------------------------------------------------------------
// Next and Back

void TRegistKokubanController::DoNext()
{
    switch (FMode) {
    case mmSelectPairingKey:
        if (FPairing.Next())
            SetMainMode(mmSelectTCIMUse);
        break;
    case mmSelectTCIMUse:
        if (FCommandBks) {
            // The construction of the start-up command, once per window: its bookshelf
            // is taken as if the user had chosen it, and Back returns to the list.
            const std::unique_ptr<TPellaroBookShelf> bks = std::move(FCommandBks);
            FKijunKind = TPellaroBookShelf::IsCals(bks->KijunNo()) ? pkkCals : pkkNormal;
            FKoujiId = bks->KoiujiID();
            FKoujiName = bks->BookShelfName();
            FCompanyName = bks->Hachusha();
            FBookShelfDirectory = bks->DataFolderPath();
            FCalsReferenceNumber = bks->KijunNo();
            FUsePellaroKouji = true;
            SetMainMode(mmSelectPellaroKouji);
            DoNext();
        } else {
            SetMainMode(mmSelectKijun);
        }
        break;
    case mmSelectKijun:
        FUsePellaroKouji = FKijunKind == pkkCals || !KoujiCache()->HasNormalKouji();
        if (!FUsePellaroKouji)
            SetMainMode(mmSelectPadKouji);
        else
            SetMainMode(IsPellaroInstalled() ? mmSelectPellaroKouji : mmNoPellaro);
        break;
    case mmSelectPadKouji:
        FUsePellaroKouji = false;
        LookupBookShelf();
        CheckKouji();
        break;
    case mmSelectPellaroKouji: CheckKouji(); break;
    case mmSelectKokuban: ConfirmKokubanChoice(); break;
    case mmAddKokuban: StartTmplDownloader(); break;
    case mmSelectOrganizeInfo:
        if (FKoujiMasterRoot && FKoujiMasterRoot->HasChild())
            SetMainMode(mmCalsData);
        else
            Message(QStringLiteral("撮影する写真情報が選択されていません。"));
        break;
    case mmCalsData:
        if (FTCIMUse == tcimUse) {
            FView.TreeRegistKokubanData();
            SetMainMode(mmConfirmRegistKokuban);
        } else {
            AskTreeCount();
        }
        break;
    case mmNormalData:
        if (FView.GridModifiedCount() == 0) {
            Message(kNoNewKokuban);
        } else if (FTCIMUse == tcimUse) {
            std::vector<std::unique_ptr<TKokubanData>> modified;
            FView.GridListupModified(&modified);
            for (auto& data : modified)
                FKokubanDataList.push_back(std::move(data));
            SetMainMode(mmConfirmRegistKokuban);
        } else {
            AskGridCount();
        }
        break;
    case mmConfirmRegistKokuban:
        // The blackboards hang on the tree when one is held, else they are collected.
        if (FKoujiMasterRoot)
            AskTreeCount();
        else
            AskGridCount();
        break;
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
        SetMainMode(FKijunKind == pkkNormal && FUsePellaroKouji && KoujiCache()->HasNormalKouji() ? mmSelectPadKouji
                                                                                                  : mmSelectKijun);
        break;
    case mmSelectKokuban:
        StoreKokubanChoice();
        SetMainMode(FKijunKind == pkkNormal && !FUsePellaroKouji ? mmSelectPadKouji : mmSelectPellaroKouji);
        break;
    case mmSelectOrganizeInfo: SetMainMode(mmSelectPellaroKouji); break;
    case mmNoPellaro:
        if (FPrevMode == mmSelectKijun || FPrevMode == mmSelectPadKouji || FPrevMode == mmNormalData)
            SetMainMode(FPrevMode);
        else
            CloseWindow();
        break;
    case mmCalsData:
        SetMainMode(FTCIMUse == tcimUse && FKoujiMasterRoot && FKoujiMasterRoot->GetTotalDataCount(true) > 0
                        ? mmSelectKokuban
                        : mmSelectOrganizeInfo);
        break;
    case mmAddKokuban:
    case mmNormalData:
    case mmConfirmRegistKokuban: SetMainMode(mmSelectKokuban); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------
// Choices of the pages

void TRegistKokubanController::SelectUse(TTCIMUse value)
{
    FTCIMUse = value;
    FView.SetNextEnabled(value != tcimUnknown);
}

void TRegistKokubanController::SelectKijun(TPellaroKijunKind value)
{
    FKijunKind = value;
    FView.SetNextEnabled(value != pkkUnknown);
}

void TRegistKokubanController::KoujiCacheSelected(const TKoujiCacheItem* item)
{
    FKoujiId = 0;
    FBookShelfDirectory.clear();
    FKoujiName = item ? item->KoujiName() : QString();
    FCalsReferenceNumber = item ? item->ReferenceNumber() : 0;
    FCompanyName = item ? item->CompanyName() : QString();
    FView.SetNextEnabled(!FKoujiName.isEmpty());
}

void TRegistKokubanController::BookShelfSelected(const TPellaroBookShelf* bks)
{
    FKoujiId = bks ? bks->KoiujiID() : 0;
    FKoujiName = bks ? bks->BookShelfName() : QString();
    FBookShelfDirectory = bks ? bks->DataFolderPath() : QString();
    FCalsReferenceNumber = bks ? bks->KijunNo() : 0;
    FCompanyName = bks ? bks->Juchuusha() : QString();
    FView.SetNextEnabled(!FKoujiName.isEmpty());
}

void TRegistKokubanController::KokubanSelected(int kokubanType)
{
    if (kokubanType >= 0)
        FView.SetNextEnabled(true);
}

void TRegistKokubanController::TmplsSelected(const TTmplCacheItemArray& tmpls)
{
    FView.SetNextEnabled(!tmpls.empty());
}

void TRegistKokubanController::OrganizeInfoChanged(bool selected) { FView.SetNextEnabled(selected); }

void TRegistKokubanController::SetKokubanColor(int value)
{
    if (value > kcYellow || value < kcGreen || (value > kcWhite && !FSupportNewKokubanColor))
        value = kcGreen;
    FKokubanColor = TKokubanColor(value);
    FView.UpdateButtons();
    if (FMode == mmSelectKokuban)
        FView.SetPageKokubanColor(FKokubanColor);
}

int TRegistKokubanController::SavedKokubanType() const
{
    return ReadRegistKokubanTypes(FKoujiName, FCalsReferenceNumber);
}

TKoujiCacheItemList TRegistKokubanController::KoujiCacheItems() const
{
    TKoujiCacheItemList items;
    KoujiCache()->ListupKouji(QString(), items);
    const TPellaroKijunGroups groups = KijunGroups();
    std::erase_if(items, [&](const TKoujiCacheItem* item) {
        return !groups.count(TPellaroBookShelf::NumberToKijunGroup(item->ReferenceNumber()));
    });
    return items;
}

TKoujiCacheItem* TRegistKokubanController::SelectedKoujiCacheItem() const
{
    return KoujiCache()->FindKoujiCacheItem(FKoujiName, FCalsReferenceNumber);
}

void TRegistKokubanController::ButtonClicked(TRegistButton button)
{
    switch (button) {
    case TRegistButton::AddPairingKey: SetManageMode(true); break;
    case TRegistButton::SelectPellaroKouji:
        if (IsPellaroInstalled()) {
            LookupBookShelf();
            FUsePellaroKouji = true;
            SetMainMode(mmSelectPellaroKouji);
        } else {
            SetMainMode(mmNoPellaro);
        }
        break;
    case TRegistButton::AddPellaroKouji:
        if (IsPellaroInstalled()) {
            TP2019::Boot();
            FPellaroBooted = true;
            CloseWindow();
        } else {
            SetMainMode(mmNoPellaro);
        }
        break;
    case TRegistButton::AddKokuban: SetMainMode(mmAddKokuban); break;
    case TRegistButton::Green: SetKokubanColor(kcGreen); break;
    case TRegistButton::White: SetKokubanColor(kcWhite); break;
    case TRegistButton::Black: SetKokubanColor(kcJetBlack); break;
    case TRegistButton::Yellow: SetKokubanColor(kcYellow); break;
    case TRegistButton::AddPhotoInfo: AddPhotoInfo(); break;
    case TRegistButton::Pdf: PdfClicked(); break;
    default: break;  // the window's own dialogs and the installation page's operations
    }
}

// ---------------------------------------------------------------------------------
// Construction

void TRegistKokubanController::LookupBookShelf()
{
    TPellaroBookShelfList list;
    {
        TBusyCursor busy;
        if (FKijunKind == pkkCals)
            TPellaroBookShelf::ListupBookShelfByKijunAndName(FCalsReferenceNumber, FKoujiName, list);
        else
            TPellaroBookShelf::ListupBookShelfByGroupAndName(pkgNormal, FKoujiName, list);
    }
    if (!list.empty()) {
        FKoujiId = list.front()->KoiujiID();
        FBookShelfDirectory = list.front()->DataFolderPath();
    }
}

void TRegistKokubanController::CheckKouji()
{
    if (TPellaroBookShelf::IsOldEizen(FCalsReferenceNumber)) {
        Message(QStringLiteral("『営繕工事電子納品要領(案)H14.11』は\r\n電子納品機能に対応していません。\r\n"
                               "【一般工事】で作成してください。"));
        return;
    }
    if (!TMaxCountChecker::CheckCharCount(FKoujiName, TMaxCountChecker::MaxKoujiNameCount)) {
        Message(QStringLiteral("工事名が127文字以上あるため\r\n工事黒板に取り込むことが出来ません。\r\n"
                               "Pellaroで工事名称を短く変更してください。"));
        return;
    }
    const bool cals = FKijunKind == pkkCals;
    TKoujiCacheItemList cached;
    KoujiCache()->ListupKouji(QString(), cached);
    const bool otherKind = std::any_of(cached.begin(), cached.end(), [&](const TKoujiCacheItem* item) {
        return item->KoujiName() == FKoujiName && TPellaroBookShelf::IsCals(item->ReferenceNumber()) != cals;
    });
    if (!otherKind) {
        SetMainMode(mmSelectKokuban);
        return;
    }
    const QString text = cals ? QStringLiteral("※同じ名称で一般工事がすでに\r\n登録されている場合、正常に黒板が\r\n"
                                               "登録できない可能性がございます。")
                              : QStringLiteral("※同じ名称で電子納品工事がすでに\r\n登録されている場合、正常に黒板が\r\n"
                                               "登録できない可能性がございます。");
    Ask(text, false, [this](bool yes) {
        if (yes)
            SetMainMode(mmSelectKokuban);
    });
}

// ---------------------------------------------------------------------------------
// Template

void TRegistKokubanController::StoreKokubanChoice()
{
    FKokubanType = FView.PageKokubanType();
    FKokubanColor = FView.PageKokubanColor();
}

void TRegistKokubanController::ConfirmKokubanChoice()
{
    StoreKokubanChoice();
    // The page selects a template whenever it shows one; nothing chosen means nothing
    // to choose from (no template prepared, or none in this colour): the user is told
    // where templates come from instead of Next doing nothing.
    if (FKokubanType < 0) {
        Message(kNoKokubanToSelect);
        return;
    }
    const QImage image = TKokubanTmpl::GetKokubanMiddleImage(FTargetAppType, FKokubanType, FKokubanColor);
    FView.ConfirmKokuban(image, Bound([this](bool yes) {
        if (!yes || FMode != mmSelectKokuban)
            return;
        StoreKokubanChoice();
        if (FKokubanType < 0)
            return;
        WriteRegistKokubanTypes(FKoujiName, FCalsReferenceNumber, FKokubanType);
        WriteRegistKokubanColors(FKoujiName, FCalsReferenceNumber, quint8(FKokubanColor));
        const bool treeHoldsKokubans = FKoujiMasterRoot && FKoujiMasterRoot->GetTotalDataCount(true) > 0;
        SetMainMode(FTCIMUse == tcimUse && treeHoldsKokubans ? mmCalsData : mmNormalData);
    }));
}

// ---------------------------------------------------------------------------------
// Count questions

void TRegistKokubanController::AskTreeCount()
{
    int n = FKoujiMasterRoot ? FKoujiMasterRoot->GetTotalDataCount(true) : 0;
    if (FMode == mmCalsData)
        n += FView.TreeNewKokubanCount();
    const QString text = FTCIMUse == tcimUse ? QStringLiteral("%1枚の黒板を作成します。\r\nよろしいですか？")
                                             : QStringLiteral("工事黒板に%1枚の黒板情報を登録します。\r\nよろしいですか？");
    Ask(text.arg(n), false, [this](bool yes) {
        if (!yes)
            return;
        if (FMode == mmCalsData)
            FView.TreeRegistKokubanData();
        StartExport();
    });
}

void TRegistKokubanController::AskGridCount()
{
    // The grid editor asks here only outside the partner-system mode, where the list can
    // hold nothing but copies of this editor's blackboards left by an export that did
    // not run or did not end well (refused by the job guard, short of disk space): the
    // editor still holds them as changed, so they are counted and collected afresh, once.
    if (FMode == mmNormalData)
        FKokubanDataList.clear();
    int n = int(FKokubanDataList.size());
    if (FMode == mmNormalData)
        n += FView.GridModifiedCount();
    if (n == 0) {
        Message(kNoNewKokuban);
        return;
    }
    const QString text = FTCIMUse == tcimUse ? QStringLiteral("%1枚の黒板を作成します。\r\nよろしいですか？")
                                             : QStringLiteral("工事黒板に%1枚の黒板情報を登録します。\r\nよろしいですか？");
    Ask(text.arg(n), false, [this](bool yes) {
        if (!yes)
            return;
        if (FMode == mmNormalData) {
            std::vector<std::unique_ptr<TKokubanData>> modified;
            FView.GridListupModified(&modified);
            for (auto& data : modified)
                FKokubanDataList.push_back(std::move(data));
        }
        StartExport();
    });
}

void TRegistKokubanController::AddPhotoInfo()
{
    if (!IsPellaroInstalled()) {
        SetMainMode(mmNoPellaro);
        return;
    }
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
    if (FInitializer)
        FInitializer->Terminate();
    if (FExporter)
        FExporter->Terminate();
    FInitializer = nullptr;
    FExporter = nullptr;
    FTmplDownloader = nullptr;
    FKoujiMasterImporter2 = nullptr;
    FPDFCreator = nullptr;
    SetMainMode(mmNone);
}

// ---------------------------------------------------------------------------------
// Template preparation

void TRegistKokubanController::StartTmplInitializer()
{
    if (FInitializer)
        return;
    auto* worker = new TKokubanTmplInitializer(this);
    worker->SetTargetAppType(FTargetAppType);
    worker->SetCallback([this](TKokubanTmplInitializer* sender, TKokubanTmplInitializerState state, int progress) {
        InitializerProgress(sender, state, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) { InitializerTerminated(sender); });
    FInitializer = worker;
    worker->Start();
}

void TRegistKokubanController::InitializerProgress(TKokubanTmplInitializer* sender, TKokubanTmplInitializerState state,
                                                   int progress)
{
    if (sender != FInitializer)
        return;
    FReports.InitializerReport(state, progress);
}

void TRegistKokubanController::InitializerTerminated(TWorker* sender)
{
    if (sender != FInitializer)
        return;
    FKokubanInitialized = true;
    FInitializedKokubanTypes = FInitializer->InitializedTypes();
    FInitializer = nullptr;
    SetMainMode(mmSelectKokuban);
}

// ---------------------------------------------------------------------------------
// Template download

void TRegistKokubanController::StartTmplDownloader()
{
    if (FMode != mmAddKokuban || FTmplDownloader)
        return;
    const TTmplCacheItemArray tmpls = FView.PageSelectedTmpls();
    if (tmpls.empty())
        return;
    auto* worker = new TTmplDownloader(this);
    worker->SetTargetAppType(FTargetAppType);
    worker->SetDLTmpls(tmpls);
    worker->SetCallback([this](TTmplDownloader* sender, TTmplDownloader::TCallbackType type, int progress) {
        DownloaderProgress(sender, type, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) { DownloaderTerminated(sender); });
    FTmplDownloader = worker;
    worker->Start();
}

void TRegistKokubanController::DownloaderProgress(TTmplDownloader* sender, TTmplDownloader::TCallbackType type,
                                                  int progress)
{
    if (sender != FTmplDownloader)
        return;
    FReports.DownloaderReport(
        sender, type, progress, [this] { FKokubanInitialized = false; }, [this] { SetMainMode(mmSelectKokuban); });
}

void TRegistKokubanController::DownloaderTerminated(TWorker* sender)
{
    if (sender == FTmplDownloader)
        FTmplDownloader = nullptr;
}

// ---------------------------------------------------------------------------------
// Photo-organisation import

void TRegistKokubanController::StartKoujiMasterImport(bool usePellaroMaster)
{
    if (FKoujiMasterImporter2)
        return;
    const QString daibunruiName =
        TKokubanStepReports::MasterDaibunruiName(FKoujiMasterRoot.get(), FCalsReferenceNumber, usePellaroMaster);
    FKoujiMasterRoot.reset();
    auto* worker = new TKoujiMasterImporter2(this);
    worker->SetKoujiId(FKoujiId);
    worker->SetKoujiName(FKoujiName);
    worker->SetReferenceNumber(FCalsReferenceNumber);
    worker->SetUsePellaroMaster(usePellaroMaster);
    worker->SetDaibunruiName(daibunruiName);
    worker->SetCallback([this](TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType type, int progress) {
        ImporterProgress(sender, type, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) { ImporterTerminated(sender); });
    FKoujiMasterImporter2 = worker;
    worker->Start();
}

void TRegistKokubanController::ImporterProgress(TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType type,
                                                int progress)
{
    if (sender != FKoujiMasterImporter2)
        return;
    if (FReports.ImporterReport(sender, type, progress))
        ImportFinished(sender);
}

void TRegistKokubanController::ImportFinished(TKoujiMasterImporter2* sender)
{
    FView.HideProgress();
    FKoujiMasterRoot = sender->ReleaseResult();
    FKoujiMasterRootIsPellaroMaster = sender->UsePellaroMaster();
    if (FKoujiMasterRoot && (FKoujiMasterRoot->ChildCount() > 1 || FKoujiMasterRoot->HasGrandson())) {
        SetMainMode(mmSelectOrganizeInfo);
        return;
    }
    // A tree without organisation stays only for the construction-master question (its
    // one top node names the classification to read); otherwise it would stand in for
    // the grid's blackboards at the export and on the confirmation page.
    if (sender->UsePellaroMaster()) {
        FreeKokubanTree();
        Message(QStringLiteral("工事マスターの読込みに失敗しました。"));
        return;
    }
    Ask(QStringLiteral("写真整理情報が登録されていません。\r\n工事マスターから読み込みますか？"), false,
              [this](bool yes) {
                  if (!yes) {
                      FreeKokubanTree();
                      return;
                  }
                  FKoujiMasterImporter2 = nullptr;
                  StartKoujiMasterImport(true);
              });
}

void TRegistKokubanController::ImporterTerminated(TWorker* sender)
{
    if (sender == FKoujiMasterImporter2)
        FKoujiMasterImporter2 = nullptr;
}

// ---------------------------------------------------------------------------------
// Export

void TRegistKokubanController::StartExport()
{
    if (FExporter || !FView.TryBeginJob())
        return;
    // The construction is recorded for every chosen installation before the export runs,
    // and stays recorded when the export fails. The cache file is written at once, so a
    // crash later in the run keeps the record; the cache stays loaded for the next
    // registration of this run.
    RecordKoujiDeliveries(FKoujiName, FCompanyName, FCalsReferenceNumber, NowDateTime(), FPairing.SelectedPairingKeys());

    auto* worker = new TIPadKokubanExporter(this);
    worker->SetDeviceSerial(QString());
    worker->SetKoujiId(FKoujiId);
    worker->SetKoujiName(FKoujiName);
    worker->SetReferenceNumber(FCalsReferenceNumber);
    worker->SetCompanyName(FCompanyName);
    worker->SetSelectedOrganizeInfoOnly(FKoujiMasterRootIsPellaroMaster);
    if (FKoujiMasterRoot)
        worker->SetKokubanDatasCals(FKoujiMasterRoot.get());
    else
        worker->SetKokubanDatasNormal(FKokubanDataList);
    worker->SetTCIMUse(FTCIMUse == tcimUse);
    worker->SetPairingInfos(FPairing.SelectedPairingInfos());
    worker->SetCallback([this](TIPadKokubanExporter* sender, TIPadKokubanExporterCallbackType type, int progress) {
        ExporterProgress(sender, type, progress);
    });
    worker->SetOnWzbFileCreated([this](TIPadKokubanExporter* sender, const QString& path, bool& copied) {
        ExporterWzbFileCreated(sender, path, copied);
    });
    worker->SetOnTerminate([this](TWorker* sender) { ExporterTerminated(sender); });
    FPreCallbackType = kectStarted;
    FExporter = worker;
    worker->Start();
}

void TRegistKokubanController::ExporterProgress(TIPadKokubanExporter* sender, TIPadKokubanExporterCallbackType type,
                                                int progress)
{
    if (sender != FExporter)
        return;
    const auto phase = [&](const QString& title) {
        if (type != FPreCallbackType)
            FView.SetProgressWithTitle(progress, title);
        else
            FView.SetProgress(progress);
    };
    switch (type) {
    case kectStarted: FView.ShowProgress(QStringLiteral("黒板情報を出力しています。\r\nしばらくお待ちください。")); break;
    case kectDataInterim: FView.SetProgress(progress); break;
    case kectCheckSize: phase(QStringLiteral("サイズをチェックしています。\r\nしばらくお待ちください。")); break;
    case kectZipInterim: phase(QStringLiteral("黒板情報を変換しています。\r\nしばらくお待ちください。")); break;
    case kectUploadInterim: phase(QStringLiteral("黒板情報をアップロードしています。\r\nしばらくお待ちください。")); break;
    case kectFinished:
        FView.HidePage();
        FView.HideProgress();
        break;
    case kectAborted:
    case kectFailed: FView.HideProgress(); break;
    }
    FPreCallbackType = type;
}

void TRegistKokubanController::ExporterWzbFileCreated(TIPadKokubanExporter* sender, const QString& path, bool& copied)
{
    copied = false;
    if (sender != FExporter)
        return;
    const std::optional<QString> chosen = FView.ChooseWzbPath(WzbFolder(), QFileInfo(path).fileName());
    if (!chosen || chosen->isEmpty())
        return;
    WzbFolderStore() = QFileInfo(*chosen).absolutePath() + QLatin1Char('/');
    copied = CopyReplacing(path, *chosen);
    WriteLog(kLogTag, QStringLiteral("Save wzb : %1 (%2)").arg(*chosen, copied ? QStringLiteral("copied")
                                                                               : QStringLiteral("not copied")));
}

void TRegistKokubanController::ExporterTerminated(TWorker* sender)
{
    if (sender != FExporter)
        return;
    auto* exporter = static_cast<TIPadKokubanExporter*>(sender);
    const TIPadKokubanExporterResult result = exporter->Result();
    // A terminated export reports nothing more: aborted here means it stopped itself
    // (the partner-system file was not saved).
    const bool aborted = FPreCallbackType == kectAborted;
    const QString needUpdate = exporter->NeedUpdateSerialIdsText();
    // Released before any question: a retry starts a new export through the guard.
    FExporter = nullptr;
    FView.EndJob();

    if (result.DiskFreeSpaceErrorRaised) {
        Message(QStringLiteral("ディスク容量が不足しています。\r\nディスクの空容量を増やしてから\r\n再度実行してください。"));
    } else if (result.DiskWorkSpaceErrorRaised) {
        Message(QStringLiteral("ディスク容量が不足しています。\r\n登録する黒板の数を減らすか、ディスクの\r\n"
                               "空容量を増やして実行してください。"));
    } else if (result.ServerAPIErrorRaised || result.NetworkErrorRaised) {
        Ask(kCommunicationRetry, false, [this](bool yes) {
            if (yes)
                StartExport();
            else if (FMode == mmNormalData)
                FKokubanDataList.clear();  // the editor's blackboards are collected again by the next Next
        });
    } else if (result.Failed) {
        FErrorMessage = QStringLiteral("黒板情報の出力中に%1が発生しました。\r\n(%2)")
                            .arg(result.FailedClassName, result.FailedMessage);
        SetMainMode(mmFailed);
    } else if (aborted) {
        SetMainMode(mmAborted);
    } else if (!needUpdate.isEmpty()) {
        FNextMainMode = mmFinished;
        Message(QStringLiteral("以下のシリアルIDのTovelin工事黒板アプリを\r\n最新版にアップデートしてください。\r\n") +
                    needUpdate,
                [this] { SetMainMode(FNextMainMode); });
    } else {
        SetMainMode(mmFinished);
    }
}

// ---------------------------------------------------------------------------------
// PDF

QString TRegistKokubanController::PdfFolder()
{
    if (PdfFolderStore().isEmpty())
        return ExistingFolderOrHome(QDir::cleanPath(GetMyPicturesPath()));
    return ExistingFolderOrHome(PdfFolderStore());
}

QString TRegistKokubanController::WzbFolder()
{
    if (WzbFolderStore().isEmpty())
        return ExistingFolderOrHome(GetDesktopPath());
    return ExistingFolderOrHome(WzbFolderStore());
}

void TRegistKokubanController::ResetFolders()
{
    PdfFolderStore().clear();
    WzbFolderStore().clear();
}

QString TRegistKokubanController::DefaultPdfFileName(const QDateTime& now)
{
    return QStringLiteral("黒板プレビュー_") + now.toString(QStringLiteral("MMddHHmmss")) + QStringLiteral(".pdf");
}

void TRegistKokubanController::PdfClicked()
{
    if (!FView.CheckPdfViewer()) {
        FView.ShowNoPdfInfo();
        return;
    }
    if (FPDFCreator)
        return;
    const int n = FMode == mmCalsData ? FView.TreeKokubanCount() : FMode == mmNormalData ? FView.GridModifiedCount() : 0;
    if (n == 0) {
        Message(QStringLiteral("黒板内容を入力してください。"));
        return;
    }
    const std::optional<QString> path =
        FView.ChoosePdfPath(PdfFolder(), DefaultPdfFileName(TClock::Instance().Now()), n);
    if (!path || path->isEmpty())
        return;
    PdfFolderStore() = QFileInfo(*path).absolutePath();
    StartPdfCreator(*path);
}

void TRegistKokubanController::StartPdfCreator(const QString& path)
{
    if (FPDFCreator)
        return;
    std::vector<std::unique_ptr<TKokubanData>> modified;
    std::vector<const TKokubanDataItem*> items;
    if (FMode == mmNormalData) {
        FView.GridListupModified(&modified);
        for (const auto& data : modified)
            items.push_back(data ? data->KokubanDataItem() : nullptr);
    } else if (FMode == mmCalsData) {
        items = FView.TreeKokubanItems();
    }
    if (items.empty())
        return;
    auto* worker = new TPDFCreator(this);
    worker->SetKokubanDataItems(items);
    worker->SetCompanyName(FCompanyName);
    // The path as the user chose it: any character of a file name stays.
    worker->SetPDFFilePath(path);
    worker->SetCallback([this](TPDFCreator* sender, TPDFCreatorCallbackType type, int progress) {
        PdfProgress(sender, type, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) { PdfTerminated(sender); });
    FPDFCreator = worker;
    worker->Start();
}

void TRegistKokubanController::PdfProgress(TPDFCreator* sender, TPDFCreatorCallbackType type, int progress)
{
    if (sender != FPDFCreator)
        return;
    FReports.PdfReport(sender, type, progress);
}

void TRegistKokubanController::PdfTerminated(TWorker* sender)
{
    if (sender == FPDFCreator)
        FPDFCreator = nullptr;
}
