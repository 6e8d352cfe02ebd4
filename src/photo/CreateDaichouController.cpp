#include "photo/CreateDaichouController.h"

#include "album/KoujiRegistValues.h"
#include "album/OldPellaroBookShelf.h"
#include "album/P2019.h"
#include "photo/AlbumRegistPlan.h"
#include "photo/IPadImporter.h"
#include "photo/WPDStorage.h"
#include "shell/BusyCursor.h"
#include "shell/Compat.h"
#include "shell/Log.h"

#include <QDir>

namespace {

const QString kLogTag = QStringLiteral("TCreateDaichouForm");
const QString kSortTitle = QStringLiteral("写真を仕分ける方法を選択してください。");

// A stored kind or type read back from the settings: anything out of range is none.
TAlbumRegistKind KindOf(int value) { return value >= arkNone && value <= arkOrganizeInfo ? TAlbumRegistKind(value) : arkNone; }
TAlbumRegistType2 TypeOf(int value)
{
    return value >= art2None && value <= art2BookShelf ? TAlbumRegistType2(value) : art2None;
}

// Hides the dummy progress overlay at the end of a scope, also on an error.
class TProgressScope {
public:
    TProgressScope(ICreateDaichouView& view, const QString& title, bool show) : FView(view), FShown(show)
    {
        if (FShown)
            FView.ShowDummyProgress(title, 20);
    }
    ~TProgressScope()
    {
        if (!FShown)
            return;
        FView.SetProgress(100);
        FView.HideProgress();
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    ICreateDaichouView& FView;
    bool FShown;
};

}  // namespace

const QString TCreateDaichouController::kImportTitle = QStringLiteral("読み込み中...端末の接続を外さないでください。");
const QString TCreateDaichouController::kAnotherDevice =
    QStringLiteral("別の端末が接続されています。\r\n最初からやり直してください。");
const QString TCreateDaichouController::kDCIMFolderError =
    QStringLiteral("端末でこのパソコンを信頼していません。\r\n端末の画面で信頼するを選択した後、\r\n"
                   "もう一度ケーブルを繋ぎ直してください。");
const QString TCreateDaichouController::kNoKoujiNotice =
    QStringLiteral("端末の写真に、台帳にできる工事の写真がありません。\r\n"
                   "黒板アプリで撮影した写真があることを確認してください。");
const QString TCreateDaichouController::kNotSupportInfo =
    QStringLiteral("未対応の写真があるため、TovelinConnectを\r\n最新版にする必要があります。\r\n"
                   "TovelinConnectをアップデートしてください。");
const QString TCreateDaichouController::kNoPhotoTaken =
    QStringLiteral("まだ写真が1枚も撮影されていません。\r\n端末で写真を撮影したあとに、\r\n"
                   "写真の自動仕分け・台帳の作成が可能です。");
const QString TCreateDaichouController::kSeveralKouji =
    QStringLiteral("同じ名前の工事が複数見つかりました。\r\n工事一覧から選択してください。");
const QString TCreateDaichouController::kOldPellaroQuestion =
    QStringLiteral("旧バージョンのPellaroに\r\n同じ名称の工事があります。\r\n"
                   "この工事の写真をもう一度すべて読み込みますが\r\nよろしいですか？");
const QString TCreateDaichouController::kFinished = QStringLiteral("台帳の作成が完了しました。\r\nTovelinConnectを終了します。");
const QString TCreateDaichouController::kBootFailed =
    QStringLiteral("Pellaroの起動に失敗しました。\r\n手動でPellaroを起動してください。");
const QString TCreateDaichouController::kSameHashTitle = QStringLiteral("台帳に登録できない写真があります。");

namespace {
// The result page names this many photos at most; the log names every one.
constexpr int kSameHashNamesShown = 10;
}  // namespace

QString TCreateDaichouController::ImportRelativePath(const QString& path)
{
    const QString root = GetImportRootDir() + QLatin1Char('/');
    return QDir::toNativeSeparators(path.startsWith(root) ? path.mid(root.size()) : path);
}

QString TCreateDaichouController::RegistResultMessage(int failedCount, const QStringList& sameHashPaths)
{
    QStringList parts;
    if (failedCount > 0)
        parts << QStringLiteral("台帳への登録に失敗した写真があります。\r\n\r\n失敗した写真：%1 枚\r\n\r\n再度実行してみてください。")
                     .arg(failedCount);
    if (!sameHashPaths.isEmpty()) {
        QStringList names = sameHashPaths.mid(0, kSameHashNamesShown);
        if (sameHashPaths.size() > kSameHashNamesShown)
            names << QStringLiteral("ほか %1 枚").arg(sameHashPaths.size() - kSameHashNamesShown);
        parts << QStringLiteral("撮影日時とファイルサイズが同じ別の写真が台帳に登録済みのため、\r\n"
                                "登録できなかった写真：%1 枚\r\n\r\n%2\r\n\r\n（保存先：%3）")
                     .arg(sameHashPaths.size())
                     .arg(names.join(QStringLiteral("\r\n")), QDir::toNativeSeparators(GetImportRootDir()));
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

QString TCreateDaichouController::RetryQuestion(const QString& koujiName)
{
    return QStringLiteral("『%1』の同期処理が\r\nタイムアウトによって失敗しました。\r\nリトライしますか？").arg(koujiName);
}

QString TCreateDaichouController::NoRegistPhotoMessage(const QString& koujiName)
{
    return QStringLiteral("『%1』には全ての写真が登録済みです。").arg(koujiName);
}

QString TCreateDaichouController::ModeName(TMainMode mode)
{
    switch (mode) {
    case mmNone: return QStringLiteral("mmNone");
    case mmCheckDevice: return QStringLiteral("mmCheckDevice");
    case mmDeviceError: return QStringLiteral("mmDeviceError");
    case mmAnotherDevice: return QStringLiteral("mmAnotherDevice");
    case mmCheckDCIMFolder: return QStringLiteral("mmCheckDCIMFolder");
    case mmDCIMFolderError: return QStringLiteral("mmDCIMFolderError");
    case mmCheckPellaro: return QStringLiteral("mmCheckPellaro");
    case mmNoPellaro: return QStringLiteral("mmNoPellaro");
    case mmInport: return QStringLiteral("mmInport");
    case mmAborted: return QStringLiteral("mmAborted");
    case mmNoKouji: return QStringLiteral("mmNoKouji");
    case mmSelectKouji: return QStringLiteral("mmSelectKouji");
    case mmPellaroKoujiNotExists: return QStringLiteral("mmPellaroKoujiNotExists");
    case mmCheckRegsiterStateFailed: return QStringLiteral("mmCheckRegsiterStateFailed");
    case mmNoRegsitPhoto: return QStringLiteral("mmNoRegsitPhoto");
    case mmSelectAlbumRegistKind: return QStringLiteral("mmSelectAlbumRegistKind");
    case mmSelectAlbumRegistType: return QStringLiteral("mmSelectAlbumRegistType");
    case mmCustomizeAlbum: return QStringLiteral("mmCustomizeAlbum");
    case mmConfirmBookShelf: return QStringLiteral("mmConfirmBookShelf");
    case mmSelectRegistKouji: return QStringLiteral("mmSelectRegistKouji");
    case mmSelectRegistBookShelf: return QStringLiteral("mmSelectRegistBookShelf");
    case mmRegistAlbum: return QStringLiteral("mmRegistAlbum");
    case mmRegistError: return QStringLiteral("mmRegistError");
    case mmRegistAborted: return QStringLiteral("mmRegistAborted");
    case mmFinished: return QStringLiteral("mmFinished");
    case mmBootPellaro: return QStringLiteral("mmBootPellaro");
    case mmBootPellaroFailed: return QStringLiteral("mmBootPellaroFailed");
    case mmClose: return QStringLiteral("mmClose");
    }
    return QString::number(int(mode));
}

TCreateDaichouController::TCreateDaichouController(ICreateDaichouView& view, QObject* parent)
    : QObject(parent), FView(view), FKoujiItems(std::make_shared<TKoujiItems>())
{
}

TCreateDaichouController::~TCreateDaichouController()
{
    // Workers still running keep what they read; their reports stop with this object.
    for (TWorker* worker : {static_cast<TWorker*>(FImporter.data()), static_cast<TWorker*>(FRegistStateChecker.data()),
                            static_cast<TWorker*>(FAlbumRegistor.data())})
        if (worker)
            worker->Terminate();
}

std::shared_ptr<TKoujiItem> TCreateDaichouController::KoujiItemRef() const
{
    // The construction lives in the collection: sharing the collection keeps it.
    return FKoujiItem ? std::shared_ptr<TKoujiItem>(FKoujiItems, FKoujiItem) : nullptr;
}

TKoujiItemArray TCreateDaichouController::TargetKoujiItems() const
{
    TKoujiItemArray items;
    FKoujiItems->ListupKoujiItems(FTargetAppType, items);
    return items;
}

bool TCreateDaichouController::KoujiIsCals() const
{
    return FKoujiItem && TPellaroBookShelf::IsCals(FKoujiItem->ReferenceNumber());
}

QString TCreateDaichouController::PhotosKoujiName() const { return FKoujiItem ? FKoujiItem->KoujiName() : QString(); }

int TCreateDaichouController::PhotosReferenceNumber() const { return FKoujiItem ? FKoujiItem->ReferenceNumber() : 0; }

TCreateDaichouController::TTypePage TCreateDaichouController::TypePage() const
{
    if (FAlbumRegistKind == arkKokuban)
        return tpKokuban;
    return FNeedChangeAlbumRegistType || FAlbumRegistType2 == art2None ? tpOrganize : tpSameType;
}

QString TCreateDaichouController::AlertMessage() const
{
    switch (FMainMode) {
    case mmPellaroKoujiNotExists:
        if (KoujiIsCals())
            return QStringLiteral("電子納品工事の写真を取り込む場合は、先にPellaroで工事を作成してください。");
        return QStringLiteral("Pellaroに『%1』という名前の工事が登録されていません。\r\n（%2）")
            .arg(FRegistPellaroKoujiName, TPellaroBookShelf::NumberToKijunName(FRegistPellaroReferenceNumber));
    case mmNoRegsitPhoto: return NoRegistPhotoMessage(FRegistPellaroKoujiName);
    default: return QString();
    }
}

TPellaroKijunGroups TCreateDaichouController::RegistKoujiGroups() const
{
    return KoujiIsCals() ? TPellaroKijunGroups{pkgKokudo, pkgNourin, pkgKousoku} : TPellaroKijunGroups{pkgNormal};
}

// ---------------------------------------------------------------------------------
// Pages

TCreateDaichouController::TPageState TCreateDaichouController::PageOf(TMainMode mode) const
{
    switch (mode) {
    case mmNone: return {};
    case mmCheckDevice: return {QStringLiteral("端末に接続中..."), false, false, false};
    case mmDeviceError: return {QStringLiteral("端末に接続できません。"), true, true, false};
    case mmAnotherDevice: return {QStringLiteral("別の端末が接続されています。"), true, true, false};
    case mmCheckDCIMFolder: return {QStringLiteral("写真に接続中..."), false, false, false};
    case mmDCIMFolderError: return {QStringLiteral("写真にアクセスできません"), true, false, false};
    case mmCheckPellaro: return {QStringLiteral("Pellaroを確認しています..."), false, false, false};
    case mmNoPellaro:
        return {QStringLiteral("このパソコンには「Pellaro」がインストールされていません。"), true, true, false};
    case mmInport: return {kImportTitle, false, false, false};
    case mmAborted: return {QStringLiteral("作業はキャンセルされました。"), true, true, false};
    case mmNoKouji: return {QStringLiteral("台帳にできる工事がありません。"), true, true, false};
    case mmSelectKouji: return {QStringLiteral("工事を選択してください。"), false, true, FKoujiItem != nullptr};
    case mmPellaroKoujiNotExists: return {QStringLiteral("登録先の工事がありません。"), false, true, false};
    case mmCheckRegsiterStateFailed: return {QStringLiteral("登録済み写真の確認に失敗しました。"), true, true, false};
    case mmNoRegsitPhoto: return {QStringLiteral("新規に登録する写真がありません。"), false, true, false};
    case mmSelectAlbumRegistKind: return {kSortTitle, false, true, false};
    case mmSelectAlbumRegistType: return {kSortTitle, false, true, TypePage() == tpSameType};
    case mmCustomizeAlbum: return {kSortTitle, false, true, true};
    case mmConfirmBookShelf: return {QStringLiteral("台帳を保存する工事を確認してください。"), false, true, true};
    case mmSelectRegistKouji: return {QStringLiteral("写真の保存先となる工事を選択してください。"), false, true, false};
    case mmSelectRegistBookShelf: return {QStringLiteral("写真の保存先となる本棚を選択してください。"), false, true, false};
    case mmRegistAlbum: return {QStringLiteral("台帳を作成しています．．．"), false, false, false};
    case mmRegistError:
        // A finished registration that left photos out: Next ends the wizard.
        if (FRegistDone)
            return {kSameHashTitle, false, true, true};
        return {QStringLiteral("台帳の作成に失敗しました。"), true, true, false};
    case mmRegistAborted: return {QStringLiteral("台帳の作成は中止されました。"), true, true, false};
    case mmFinished: return {QStringLiteral("台帳の作成が完了しました。"), false, false, false};
    case mmBootPellaro: return {QStringLiteral("Pellaroを起動しています。"), false, false, false};
    case mmBootPellaroFailed: return {QStringLiteral("Pellaroの起動に失敗しました。"), false, false, false};
    case mmClose: return {};
    }
    return {};
}

void TCreateDaichouController::FormShow()
{
    if (FShown)
        return;
    FShown = true;
    // The wizard starts at the tablet check, unless a page is shown already.
    if (FMainMode == mmNone)
        RequestMainMode(mmCheckDevice);
}

void TCreateDaichouController::RequestMainMode(TMainMode mode)
{
    if (FClosing)
        return;
    FNextMode = mode;
    FNextModeExists = true;
    FView.RequestIdle();
}

void TCreateDaichouController::ApplicationIdle()
{
    if (!FNextModeExists || FClosing)
        return;
    FNextModeExists = false;
    SetMainMode(FNextMode);
}

void TCreateDaichouController::SetMainMode(TMainMode mode)
{
    if (mode == FMainMode || FClosing)
        return;
    FPrevMode = FMainMode;
    FMainMode = mode;
    WriteLog(kLogTag, QStringLiteral("Page : %1").arg(ModeName(mode)));
    EnterMode(mode);
    emit ModeChanged(mode);
}

void TCreateDaichouController::EnterMode(TMainMode mode)
{
    // State the page is built from.
    switch (mode) {
    case mmSelectKouji: FKoujiItems->ClearSelected(); break;
    case mmCustomizeAlbum: FCanIncTree = false; break;
    default: break;
    }
    FPageKind = arkNone;
    FPageType = art2None;
    FPageBks = {};
    FPageBookShelfName.clear();

    const TPageState page = PageOf(mode);
    if (mode != mmConfirmBookShelf || FRootAlbumRegistNode) {
        FView.SetTitle(page.Title, page.Alert);
        FView.SetBackEnabled(page.Back);
        FView.SetNextEnabled(page.Next);
    }
    FView.UpdateIncTree();
    FView.ShowPage(mode);

    switch (mode) {
    case mmCheckDevice:
        FView.Repaint();
        RequestMainMode(IsTabletDevice(FDevicePnpId) ? mmCheckDCIMFolder : mmDeviceError);
        break;
    case mmDeviceError: ShowDeviceNotice(FDeviceHeld); break;
    case mmAnotherDevice: Message(kAnotherDevice, [this] { CloseWindow(); }); break;
    case mmCheckDCIMFolder:
        FView.Repaint();
        RequestMainMode(IsTabletDevice(FDevicePnpId) ? mmCheckPellaro : mmDCIMFolderError);
        break;
    case mmDCIMFolderError: Message(kDCIMFolderError, [this] { CloseWindow(); }); break;
    case mmCheckPellaro:
        FView.Repaint();
        RequestMainMode(IsPellaroInstalled() ? mmInport : mmNoPellaro);
        break;
    case mmInport:
        FCommandBks.reset();
        if (FCommandKoujiId > 0)
            FCommandBks = TPellaroBookShelf::CreateBookShelf(FCommandKoujiId);
        SelectKoujiItem(nullptr);
        // A new collection: a worker that still reads the old one keeps it.
        FKoujiItems = std::make_shared<TKoujiItems>();
        FImportedPaths.clear();
        FImportedPhotoCount = 0;
        StartImport();
        break;
    case mmNoKouji: Message(kNoKoujiNotice, [this] { CloseWindow(); }); break;
    case mmRegistAlbum: StartAlbumRegist(); break;
    case mmRegistError:
    case mmRegistAborted: FView.RestoreWindow(); break;
    case mmFinished:
        FCompleted = true;
        Message(kFinished, [this] { RequestMainMode(mmBootPellaro); });
        break;
    case mmBootPellaro: BootAlbumProduct(); break;
    case mmBootPellaroFailed: Message(kBootFailed, [this] { RequestMainMode(mmClose); }); break;
    case mmClose: CloseWindow(); break;
    default: break;
    }
}

void TCreateDaichouController::Message(const QString& text, std::function<void()> after)
{
    Ask(text, true, [after = std::move(after)](bool) {
        if (after)
            after();
    });
}

void TCreateDaichouController::Ask(const QString& text, bool oneButton, std::function<void(bool)> answer)
{
    QPointer<TCreateDaichouController> self(this);
    FView.Ask(text, oneButton, [self, answer = std::move(answer)](bool value) {
        if (self && !self->FClosing && answer)
            answer(value);
    });
}

void TCreateDaichouController::CloseWindow() { FView.CloseWindow(); }

void TCreateDaichouController::CloseQuery()
{
    // From now on no answer of a question still open and no worker's report reaches
    // the wizard. The workers hold what they read themselves.
    FClosing = true;
    FNextModeExists = false;
    for (TWorker* worker : {static_cast<TWorker*>(FImporter.data()), static_cast<TWorker*>(FRegistStateChecker.data()),
                            static_cast<TWorker*>(FAlbumRegistor.data())})
        if (worker)
            worker->Terminate();
    FImporter = nullptr;
    FRegistStateChecker = nullptr;
    FAlbumRegistor = nullptr;
}

bool TCreateDaichouController::CanCloseOnProcessExists()
{
    switch (FMainMode) {
    case mmSelectKouji: return false;
    case mmSelectRegistKouji:
        if (!FPageBks.Chosen)
            SetMainMode(FPrevMode);
        return false;
    case mmSelectRegistBookShelf:
    case mmRegistAlbum: SetMainMode(FPrevMode); return false;
    default: return true;
    }
}

bool TCreateDaichouController::CanCloseOnCloudUpdated()
{
    RequestMainMode(mmBootPellaro);
    return false;
}

bool TCreateDaichouController::CanCloseOnCloudBusy()
{
    RequestMainMode(mmClose);
    return false;
}

// ---------------------------------------------------------------------------------
// The tablet

bool TCreateDaichouController::CheckTabletStillConnected()
{
    if (IsTabletDevice(FDevicePnpId))
        return true;
    FDeviceHeld = false;
    RequestMainMode(FindTabletDevicePnpId().isEmpty() ? mmDeviceError : mmAnotherDevice);
    return false;
}

void TCreateDaichouController::ShowDeviceNotice(bool held)
{
    QPointer<TCreateDaichouController> self(this);
    FView.ShowDeviceNotice(held, [self](bool connect) {
        if (!self || self->FClosing)
            return;
        if (!connect) {
            self->CloseWindow();
            return;
        }
        if (self->FDevicePnpId.isEmpty())
            self->FDevicePnpId = FindTabletDevicePnpId();
        self->FDeviceHeld = false;
        self->RequestMainMode(mmCheckDevice);
    });
}

// ---------------------------------------------------------------------------------
// Next and Back

void TCreateDaichouController::DoNext()
{
    // The result page of a finished registration needs the tablet no more.
    if (FMainMode == mmRegistError) {
        if (FRegistDone)
            RequestMainMode(mmFinished);
        return;
    }
    if (!CheckTabletStillConnected())
        return;
    const QString photosName = PhotosKoujiName();
    const int photosNumber = PhotosReferenceNumber();
    switch (FMainMode) {
    case mmSelectKouji:
        if (FKoujiItem && FindRegistKouji())
            NextAfterKoujiChosen();
        break;
    case mmSelectAlbumRegistKind:
        if (FPageKind != arkNone) {
            FAlbumRegistKind = FPageKind;
            WriteAlbumRegistKind(photosName, photosNumber, quint8(FAlbumRegistKind));
            RequestMainMode(mmSelectAlbumRegistType);
        }
        break;
    case mmSelectAlbumRegistType: {
        TAlbumRegistType2 type = FPageType;
        if (TypePage() == tpSameType) {
            FNeedChangeAlbumRegistType = FView.PageNeedChangeRegistType();
            if (FNeedChangeAlbumRegistType) {
                // The page is built anew: now the choice of the level.
                FView.SetNextEnabled(false);
                FView.ShowPage(mmSelectAlbumRegistType);
                return;
            }
            type = FAlbumRegistType2;
        }
        if (type != art2None) {
            FAlbumRegistType2 = type;
            WriteAlbumRegistType2(photosName, photosNumber, quint8(type));
            RequestMainMode(mmCustomizeAlbum);
        }
        break;
    }
    case mmCustomizeAlbum: {
        FRootAlbumRegistNode.reset();
        const TAlbumRegistType2 type = FPageType;
        std::shared_ptr<TAlbumRegistNode> tree = FView.ReleasePreviewTree();
        FAlbumRegistType2 = type;
        if (tree) {
            FRootAlbumRegistNode = std::move(tree);
            WriteAlbumRegistType2(photosName, photosNumber, quint8(type));
            RequestMainMode(mmConfirmBookShelf);
        }
        break;
    }
    case mmConfirmBookShelf: RequestMainMode(mmRegistAlbum); break;
    case mmSelectRegistKouji: NextOnSelectRegistKouji(); break;
    case mmSelectRegistBookShelf:
        if (!FPageBookShelfName.isEmpty()) {
            if (FPageBookShelfName != FRegistPellaroBookShelfName) {
                FRegistPellaroBookShelfName = FPageBookShelfName;
                RebuildTree();
            }
            RequestMainMode(mmConfirmBookShelf);
        }
        break;
    default: break;
    }
}

void TCreateDaichouController::DoBack()
{
    switch (FMainMode) {
    case mmSelectAlbumRegistKind:
    case mmSelectAlbumRegistType:
    case mmCustomizeAlbum:
    case mmRegistError:
    case mmRegistAborted:
        if (!CheckTabletStillConnected())
            return;
        break;
    default: break;
    }
    switch (FMainMode) {
    case mmDeviceError:
    case mmNoPellaro:
    case mmAborted:
    case mmSelectKouji:
    case mmCheckRegsiterStateFailed: CloseWindow(); break;
    case mmPellaroKoujiNotExists:
    case mmNoRegsitPhoto: RequestMainMode(mmSelectKouji); break;
    case mmSelectAlbumRegistKind: SetMainMode(mmSelectKouji); break;
    case mmSelectAlbumRegistType: RequestMainMode(KoujiIsCals() ? mmSelectAlbumRegistKind : mmSelectKouji); break;
    case mmCustomizeAlbum: SetMainMode(mmSelectAlbumRegistType); break;
    case mmConfirmBookShelf:
        RequestMainMode(FAlbumRegistType2 == art2Album ? mmSelectAlbumRegistType : mmCustomizeAlbum);
        break;
    case mmSelectRegistKouji:
    case mmSelectRegistBookShelf:
        if (FPrevMode == mmNoRegsitPhoto)
            RequestMainMode(mmNoRegsitPhoto);
        else if (FPrevMode == mmPellaroKoujiNotExists)
            RequestMainMode(mmSelectKouji);
        else
            RequestMainMode(mmConfirmBookShelf);
        break;
    case mmRegistError:
    case mmRegistAborted: RequestMainMode(mmSelectKouji); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------
// Page reports

void TCreateDaichouController::KoujiSelected(TKoujiItem* item)
{
    if (FMainMode != mmSelectKouji)
        return;
    SelectKoujiItem(item);
    FView.SetNextEnabled(FKoujiItem != nullptr);
}

void TCreateDaichouController::KindChosen(TAlbumRegistKind kind)
{
    FPageKind = kind;
    FView.SetNextEnabled(kind != arkNone);
}

void TCreateDaichouController::TypeChosen(TAlbumRegistType2 type)
{
    FPageType = type;
    if (FMainMode == mmSelectAlbumRegistType)
        FView.SetNextEnabled(type != art2None || TypePage() == tpSameType);
}

void TCreateDaichouController::PreviewChanged(TAlbumRegistType2 type, TAlbumRegistNode* tree, bool canExpand)
{
    FPageType = type;
    FCanIncTree = canExpand;
    FView.SetNextEnabled(tree != nullptr);
    FView.UpdateIncTree();
    if (!tree)
        return;
    TAlbumRegistNodeArray albums;
    tree->ListupChilds(arntAlbum, albums, true);
    int photos = 0;
    for (TAlbumRegistNode* album : albums)
        photos += album->PhotoCount();
    FView.SetTitle(QStringLiteral("%1枚の写真を%2冊に仕分けます。").arg(photos).arg(albums.size()), false);
}

void TCreateDaichouController::IncTreeClicked()
{
    if (FMainMode == mmCustomizeAlbum && FCanIncTree)
        FView.IncPreviewLevel();
}

void TCreateDaichouController::ChangeKoujiClicked() { RequestMainMode(mmSelectRegistKouji); }

void TCreateDaichouController::ChangeBookShelfClicked() { RequestMainMode(mmSelectRegistBookShelf); }

void TCreateDaichouController::RegistKoujiSelected(const TPellaroBookShelf* bks)
{
    FPageBks = {};
    if (bks)
        FPageBks = {true, bks->KoiujiID(), bks->BookShelfName(), bks->KijunNo()};
    FView.SetNextEnabled(FPageBks.Chosen);
}

void TCreateDaichouController::BookShelfSelected(const QString& name)
{
    FPageBookShelfName = name;
    FView.SetNextEnabled(!name.isEmpty());
}

// ---------------------------------------------------------------------------------
// The construction

void TCreateDaichouController::SelectKoujiItem(TKoujiItem* item)
{
    FKoujiItem = item;
    if (item) {
        const QString name = item->KoujiName();
        const int number = item->ReferenceNumber();
        FAlbumRegistKind = TPellaroBookShelf::IsCals(number) ? KindOf(ReadAlbumRegistKind(name, number)) : arkKokuban;
        FAlbumRegistType2 = TypeOf(ReadAlbumRegistType2(name, number));
        FRegistPellaroReferenceNumber = number;
        const QString storedKouji = ReadRegistKoujiName(name, number);
        FRegistPellaroKoujiName = storedKouji.isEmpty() ? name : storedKouji;
        const QString storedBks = ReadRegistBksName(name, number);
        FRegistPellaroBookShelfName = storedBks.isEmpty() ? TAlbumRegistPlan::DefaultBookShelfName() : storedBks;
    } else {
        FAlbumRegistKind = arkNone;
        FAlbumRegistType2 = art2None;
        FRegistPellaroReferenceNumber = 0;
        FRegistPellaroKoujiName.clear();
        FRegistPellaroBookShelfName.clear();
    }
    FNeedChangeAlbumRegistType = false;
    FRegistPellaroKoujiId = 0;
}

void TCreateDaichouController::SelectCommandKouji()
{
    if (!FCommandBks) {
        RequestMainMode(mmSelectKouji);
        return;
    }
    const std::unique_ptr<TPellaroBookShelf> bks = std::move(FCommandBks);
    TKoujiItem* item = FKoujiItems->FindKoujiItem(QString(), bks->BookShelfName(), false, bks->KijunNo());
    if (!item && !TPellaroBookShelf::IsCals(bks->KijunNo()))
        item = FKoujiItems->FindNormalKouji(NormalizeKoujiName(bks->BookShelfName()));
    SelectKoujiItem(item);
    if (!item) {
        Message(kNoPhotoTaken, [this] { CloseWindow(); });
        return;
    }
    FRegistPellaroKoujiName = bks->BookShelfName();
    FRegistPellaroKoujiId = bks->KoiujiID();
    FRegistPellaroReferenceNumber = bks->KijunNo();
    FRegistPellaroBookShelfName = GetRegistBookShelfName(FRegistPellaroKoujiId, false);
    NextAfterKoujiChosen();
}

bool TCreateDaichouController::FindRegistKouji()
{
    if (FRegistPellaroKoujiId != 0)
        return true;
    TBusyCursor busy;
    TPellaroBookShelfList list;
    {
        TProgressScope progress(FView, QStringLiteral("Pellaroの工事を確認しています..."), true);
        const int number = FRegistPellaroReferenceNumber;
        if (KoujiIsCals())
            TPellaroBookShelf::ListupBookShelfByKijunAndName(number, FRegistPellaroKoujiName, list);
        else if (FTargetAppType == tatDekigata && number > 0)
            TPellaroBookShelf::ListupBookShelfByKijunAndTrimedName(number, FRegistPellaroKoujiName, list);
        else
            TPellaroBookShelf::ListupBookShelfByGroupAndName(pkgNormal, FRegistPellaroKoujiName, list);
    }
    if (list.size() == 1) {
        const TPellaroBookShelf& bks = *list.front();
        FRegistPellaroKoujiName = bks.BookShelfName();
        FRegistPellaroKoujiId = bks.KoiujiID();
        FRegistPellaroReferenceNumber = bks.KijunNo();
        FRegistPellaroBookShelfName = GetRegistBookShelfName(FRegistPellaroKoujiId, false);
        return true;
    }
    if (list.size() > 1) {
        Message(kSeveralKouji);
        SetMainMode(mmSelectRegistKouji);
        return false;
    }
    if (KoujiIsCals()) {
        RequestMainMode(mmPellaroKoujiNotExists);
        return false;
    }
    // The registration creates the construction.
    FRegistPellaroBookShelfName = GetRegistBookShelfName(0, false);
    return true;
}

QString TCreateDaichouController::GetRegistBookShelfName(int koujiId, bool showProgress)
{
    TBusyCursor busy;
    TProgressScope progress(FView, QStringLiteral("Pellaroの本棚情報を確認しています。"), showProgress);
    QString name;
    const QString photosName = PhotosKoujiName();
    const int photosNumber = PhotosReferenceNumber();
    if (SameText(FRegistPellaroKoujiName, ReadRegistKoujiName(photosName, photosNumber)))
        name = ReadRegistBksName(photosName, photosNumber);
    if (koujiId > 0)
        name = TPellaroBookShelf::CheckAndGetLastShowBookrackName(koujiId, name);
    return name.isEmpty() ? TAlbumRegistPlan::DefaultBookShelfName() : name;
}

void TCreateDaichouController::NextAfterKoujiChosen()
{
    if (FAlbumRegistKind == arkNone)
        StartRegistStateCheck(mmSelectAlbumRegistKind);
    else if (FAlbumRegistType2 == art2None)
        StartRegistStateCheck(mmSelectAlbumRegistType);
    else
        StartRegistStateCheck(mmCustomizeAlbum);
}

void TCreateDaichouController::NextOnSelectRegistKouji()
{
    if (!FPageBks.Chosen)
        return;
    if (KoujiIsCals() && FPageBks.KijunNo != FKoujiItem->ReferenceNumber()) {
        Message(QStringLiteral("黒板作成時の要領と、選択している\r\n工事の要領が異なります。\r\n「%1」\r\nの要領の工事を選択してください。")
                    .arg(TPellaroBookShelf::NumberToKijunName(FKoujiItem->ReferenceNumber())));
        return;
    }
    const bool changed = FPageBks.Id != FRegistPellaroKoujiId;
    if (changed) {
        FRegistPellaroBookShelfName = GetRegistBookShelfName(FPageBks.Id, true);
        FRegistPellaroKoujiId = FPageBks.Id;
        FRegistPellaroKoujiName = FPageBks.Name;
        FRegistPellaroReferenceNumber = FPageBks.KijunNo;
    }
    if (FPrevMode == mmSelectKouji || FPrevMode == mmPellaroKoujiNotExists || FPrevMode == mmNoRegsitPhoto)
        NextAfterKoujiChosen();
    else if (!changed)
        RequestMainMode(mmConfirmBookShelf);
    else
        StartRegistStateCheck(mmConfirmBookShelf);
}

void TCreateDaichouController::RebuildTree()
{
    if (!FRootAlbumRegistNode)
        return;
    FRootAlbumRegistNode = BuildAlbumRegistTree(KoujiItemRef(), FRegistPellaroKoujiName, FRegistPellaroBookShelfName,
                                                FAlbumRegistKind, FAlbumRegistType2);
}
