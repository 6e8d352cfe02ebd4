/*
 * Runs the album wizard as a chain of modes. A page change is usually kept by RequestMainMode and
 * applied by ApplicationIdle, which leads to EnterStep: it prepares the state, shows the page, and
 * lets RunMode start whatever the mode does by itself. Page reports feed the choices into FKouji
 * and FSort, Next takes them over and asks for the following mode, and Back picks its target from
 * the current mode and, for the two target lists, from FPrevMode. Once FClosing is set, requests
 * are dropped, so late answers and job ends cannot move the wizard.
 */
#include "photo/CreateDaichouController.h"

#include "album/P2019.h"
#include "photo/IPadImporter.h"
#include "photo/WPDStorage.h"
#include "shell/Log.h"

#include <QMetaEnum>

namespace {

const QString kLogTag = QStringLiteral("TCreateDaichouForm");
// Shared by the kind, type and preview pages; PreviewChanged replaces it by the counts as soon as
// a tree exists.
const QString kSortTitle = QStringLiteral("写真を仕分ける方法を選択してください。");

}  // namespace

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
// Title of two pages: nothing new to register because of such photos, and a finished registration
// that left photos out.
const QString TCreateDaichouController::kSameHashTitle = QStringLiteral("台帳に登録できない写真があります。");

// Asked after a timeout of the state check as well as of the registration; yes runs the same job
// again, no closes the wizard.
QString TCreateDaichouController::RetryQuestion(const QString& koujiName)
{
    return QStringLiteral("『%1』の同期処理が\r\nタイムアウトによって失敗しました。\r\nリトライしますか？").arg(koujiName);
}

// Without paths the first sentence is the whole text. With paths, the list that the registration
// result uses is appended, with a failed count of 0 because nothing was attempted here.
QString TCreateDaichouController::NoRegistPhotoMessage(const QString& koujiName, const QStringList& sameHashPaths)
{
    if (sameHashPaths.isEmpty())
        return QStringLiteral("『%1』には全ての写真が登録済みです。").arg(koujiName);
    QStringList places;
    // The paths come in as local paths and are shortened to their place under the import root
    // before they are listed.
    for (const QString& path : sameHashPaths)
        places << ImportRelativePath(path);
    return QStringLiteral("『%1』には、登録できる写真は全て登録済みです。").arg(koujiName) + QStringLiteral("\r\n\r\n") +
           RegistResultMessage(0, places);
}

// Shown after an import with a count above 0; closing the message continues with the photos that
// were copied.
QString TCreateDaichouController::LeftPhotosMessage(int count)
{
    return QStringLiteral("%1枚の写真を端末から読み込めませんでした。\r\n読み込めなかった写真は端末に残っています。\r\n"
                          "次回の読み込みで、もう一度読み込みます。")
        .arg(count);
}

QString TCreateDaichouModes::ModeName(TMainMode mode)
{
    // valueToKey gives null for a number without an enumerator, so such a mode appears as its
    // number: 11, which the enum leaves out, becomes "11".
    const char* name = QMetaEnum::fromType<TMainMode>().valueToKey(mode);
    return name ? QString::fromLatin1(name) : QString::number(int(mode));
}

// FSort keeps working with FKouji, so FKouji must stay declared before it in the class. The jobs
// report their ends through the lambdas, which hold this object; the destructor therefore closes
// the jobs first.
TCreateDaichouController::TCreateDaichouController(ICreateDaichouView& view, QObject* parent)
    : TWizardSteps(view, kLogTag, parent),
      FView(view),
      FImport(view, this, [this](TPhotoImportStep::TEnd end) { ImportEnded(end); }),
      FKouji(view),
      FSort(FKouji),
      FStateCheck(view, this, [this](TAlbumJobEnd end) { RegistStateChecked(end); }),
      FRegist(view, this, [this](TAlbumJobEnd end) { AlbumRegistEnded(end); })
{
}

TCreateDaichouController::~TCreateDaichouController()
{
    // Workers still running keep what they read; their reports stop with this object.
    FImport.Close();
    FStateCheck.Close();
    FRegist.Close();
}

std::shared_ptr<TKoujiItem> TCreateDaichouController::KoujiItemRef() const
{
    // The construction lives in the collection: sharing the collection keeps it.
    TKoujiItem* item = FKouji.KoujiItem();
    // The aliasing constructor shares ownership of the collection while pointing at the item, so
    // the item is not deleted on its own. Without a chosen item the result is a plain null
    // pointer, not an owner of the collection.
    return item ? std::shared_ptr<TKoujiItem>(FImport.KoujiItemsRef(), item) : nullptr;
}

// Filters by the same target app as the count in NextAfterImport, which sends the wizard to
// mmNoKouji when there is none to list.
TKoujiItemArray TCreateDaichouController::TargetKoujiItems() const
{
    TKoujiItemArray items;
    FImport.KoujiItems().ListupKoujiItems(FTargetAppType, items);
    return items;
}

// The paths are those of the state check, not of the registration, because mmNoRegsitPhoto is
// reached before a registration starts.
QString TCreateDaichouController::AlertMessage() const
{
    switch (FMode) {
    case mmPellaroKoujiNotExists: return FKouji.NotExistsMessage();
    case mmNoRegsitPhoto: return NoRegistPhotoMessage(FKouji.RegistKoujiName(), FStateCheck.SameHashPaths());
    default: return QString();
    }
}

// ---------------------------------------------------------------------------------
// Pages

TCreateDaichouController::TStepPage TCreateDaichouController::PageOf(TMainMode mode) const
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
    case mmSelectKouji: return {QStringLiteral("工事を選択してください。"), false, true, FKouji.KoujiItem() != nullptr};
    case mmPellaroKoujiNotExists: return {QStringLiteral("登録先の工事がありません。"), false, true, false};
    case mmCheckRegsiterStateFailed: return {QStringLiteral("登録済み写真の確認に失敗しました。"), true, true, false};
    case mmNoRegsitPhoto:
        // Photos the album product cannot take are no photos registered.
        if (!FStateCheck.SameHashPaths().isEmpty())
            return {kSameHashTitle, false, true, false};
        return {QStringLiteral("新規に登録する写真がありません。"), false, true, false};
    case mmSelectAlbumRegistKind: return {kSortTitle, false, true, false};
    // On the same-type page Next is available at once, since keeping the earlier way is already a
    // choice; the other type pages wait for TypeChosen.
    case mmSelectAlbumRegistType: return {kSortTitle, false, true, TypePage() == tpSameType};
    case mmCustomizeAlbum: return {kSortTitle, false, true, true};
    case mmConfirmBookShelf: return {QStringLiteral("台帳を保存する工事を確認してください。"), false, true, true};
    case mmSelectRegistKouji: return {QStringLiteral("写真の保存先となる工事を選択してください。"), false, true, false};
    case mmSelectRegistBookShelf: return {QStringLiteral("写真の保存先となる本棚を選択してください。"), false, true, false};
    case mmRegistAlbum: return {QStringLiteral("台帳を作成しています．．．"), false, false, false};
    case mmRegistError:
        // A finished registration that left photos out: Next ends the wizard.
        if (FRegist.Done())
            return {kSameHashTitle, false, true, true};
        // The run itself failed: DoNext does nothing on this page, and Back leads to the
        // construction list.
        return {QStringLiteral("台帳の作成に失敗しました。"), true, true, false};
    case mmRegistAborted: return {QStringLiteral("台帳の作成は中止されました。"), true, true, false};
    case mmFinished: return {QStringLiteral("台帳の作成が完了しました。"), false, false, false};
    case mmBootPellaro: return {QStringLiteral("Pellaroを起動しています。"), false, false, false};
    case mmBootPellaroFailed: return {QStringLiteral("Pellaroの起動に失敗しました。"), false, false, false};
    case mmClose: return {};
    }
    return {};
}

// Lets the running handler finish before the page under it is replaced. The mode is kept first,
// then the idle call that will take it is queued.
void TCreateDaichouController::RequestMainMode(TMainMode mode)
{
    if (FClosing)
        return;
    KeepRequestedMode(mode);
    FView.RequestIdle();
}

void TCreateDaichouController::ApplicationIdle()
{
    // Left unset on purpose: it is read only when TakeRequestedMode has filled it and returned
    // true.
    TMainMode mode;
    if (TakeRequestedMode(mode))
        SetMainMode(mode);
}

// The order matters: PageOf and the view read FSort and FKouji, so their state is settled first.
// RunMode comes last because it may open a message, start a job or close the window, which should
// happen over the new page.
void TCreateDaichouController::EnterStep(TMainMode mode)
{
    // State the page is built from.
    switch (mode) {
    case mmSelectKouji: FImport.KoujiItems().ClearSelected(); break;
    case mmCustomizeAlbum: FSort.EnterPreview(); break;
    default: break;
    }
    FSort.ClearPage();
    FKouji.ClearPage();

    // The confirmation page without a sorting tree keeps the title and buttons of the page before
    // it.
    if (mode != mmConfirmBookShelf || FSort.Tree())
        ShowStepPage(PageOf(mode));
    FView.UpdateIncTree();
    FView.ShowPage(mode);
    RunMode(mode);
}

// Modes not listed here wait for the user. The check modes paint their page first and then request
// the next one, so the page is visible while the check runs.
void TCreateDaichouController::RunMode(TMainMode mode)
{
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
    case mmInport: StartImport(); break;
    case mmNoKouji: Message(kNoKoujiNotice, [this] { CloseWindow(); }); break;
    case mmRegistAlbum: StartAlbumRegist(); break;
    // The window may have been minimised during a long job, so it is brought back for the result.
    case mmRegistError:
    case mmRegistAborted: FView.RestoreWindow(); break;
    case mmFinished:
        // Set before the message opens, so the first menu learns that the albums exist even if the
        // start of the album product fails later.
        FCompleted = true;
        Message(kFinished, [this] { RequestMainMode(mmBootPellaro); });
        break;
    case mmBootPellaro: BootAlbumProduct(); break;
    case mmBootPellaroFailed: Message(kBootFailed, [this] { RequestMainMode(mmClose); }); break;
    case mmClose: CloseWindow(); break;
    default: break;
    }
}

void TCreateDaichouController::CloseQuery()
{
    // From now on no answer of a question still open and no worker's report reaches
    // the wizard. The workers hold what they read themselves.
    FClosing = true;
    // An idle call already queued then finds no mode to apply.
    DropRequestedMode();
    FImport.Close();
    FStateCheck.Close();
    FRegist.Close();
}

// Returning false keeps the wizard open. The registration and the bookshelf list fall back to the
// page they came from; the construction list does so only while no construction is chosen.
bool TCreateDaichouController::CanCloseOnProcessExists()
{
    switch (FMode) {
    case mmSelectKouji: return false;
    case mmSelectRegistKouji:
        if (!FKouji.RegistKoujiChosen())
            SetMainMode(FPrevMode);
        return false;
    case mmSelectRegistBookShelf:
    case mmRegistAlbum: SetMainMode(FPrevMode); return false;
    default: return true;
    }
}

bool TCreateDaichouController::CanCloseOnCloudUpdated()
{
    // The wizard does not close directly; it goes through the start of the album product, which
    // ends in mmClose or mmBootPellaroFailed.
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
    // A device that is gone is not held by another program, so the notice must use its plain
    // wording.
    FDeviceHeld = false;
    // No tablet at all leads to the notice, where the user can reconnect; a different tablet ends
    // the wizard. Either page is already requested when false is returned, so callers just stop.
    RequestMainMode(FindTabletDevicePnpId().isEmpty() ? mmDeviceError : mmAnotherDevice);
    return false;
}

void TCreateDaichouController::ShowDeviceNotice(bool held)
{
    // The answer can arrive after the controller is destroyed, so the lambda holds a guarded
    // pointer instead of this.
    QPointer<TCreateDaichouController> self(this);
    FView.ShowDeviceNotice(held, [self](bool connect) {
        if (!self || self->FClosing)
            return;
        if (!connect) {
            self->CloseWindow();
            return;
        }
        // A tablet is searched for only when none was known. With a known id, plugging in a
        // different tablet fails the check again instead of silently switching devices.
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
    if (FMode == mmRegistError) {
        if (FRegist.Done())
            RequestMainMode(mmFinished);
        return;
    }
    if (CheckTabletStillConnected())
        NextOnPage();
}

void TCreateDaichouController::NextOnPage()
{
    switch (FMode) {
    case mmSelectKouji:
        // When FindRegistKouji returns false it has already arranged what follows: the list after
        // a message for several matches, or the alert page for none.
        if (FKouji.KoujiItem() && FindRegistKouji())
            NextAfterKoujiChosen();
        break;
    case mmSelectAlbumRegistKind:
        if (FSort.TakeKind())
            RequestMainMode(mmSelectAlbumRegistType);
        break;
    case mmSelectAlbumRegistType: NextOnType(); break;
    case mmCustomizeAlbum: NextOnCustomize(); break;
    case mmConfirmBookShelf: RequestMainMode(mmRegistAlbum); break;
    case mmSelectRegistKouji: NextOnSelectRegistKouji(); break;
    case mmSelectRegistBookShelf:
        // The first two results stay on the list. A changed target needs the sorting tree rebuilt
        // before the confirmation page shows it; an unchanged one keeps the tree.
        switch (FKouji.TakeChosenBookShelf()) {
        case TAlbumKoujiStep::tkNone:
        case TAlbumKoujiStep::tkOtherKijun: return;
        case TAlbumKoujiStep::tkChanged: FSort.Rebuild(KoujiItemRef()); break;
        case TAlbumKoujiStep::tkSame: break;
        }
        RequestMainMode(mmConfirmBookShelf);
        break;
    default: break;
    }
}

void TCreateDaichouController::NextOnType()
{
    // Read before TakeType, which can switch the type page. The view is asked about a change only
    // while the same-type page is shown.
    const bool sameType = FSort.TypePage() == tpSameType;
    switch (FSort.TakeType(sameType && FView.PageNeedChangeRegistType())) {
    case TAlbumSortStep::tnNone: break;
    case TAlbumSortStep::tnNewChoice:
        // The page is built anew: now the choice of the level.
        FView.SetNextEnabled(false);
        // The mode stays the same, so the page is replaced directly and EnterStep does not run.
        FView.ShowPage(mmSelectAlbumRegistType);
        break;
    case TAlbumSortStep::tnTaken: RequestMainMode(mmCustomizeAlbum); break;
    }
}

void TCreateDaichouController::NextOnCustomize()
{
    // The release is passed as a function, so the page gives up its tree only when the step calls
    // for it; if TakePreview returns false, the wizard stays on the preview.
    if (FSort.TakePreview([this] { return FView.ReleasePreviewTree(); }))
        RequestMainMode(mmConfirmBookShelf);
}

void TCreateDaichouController::DoBack()
{
    switch (FMode) {
    case mmSelectAlbumRegistKind:
    case mmSelectAlbumRegistType:
    case mmCustomizeAlbum:
    case mmRegistError:
    case mmRegistAborted:
        // These pages lead back into steps that still need the tablet. On failure an error page is
        // already requested, and going on would compete with it.
        if (!CheckTabletStillConnected())
            return;
        break;
    default: break;
    }
    switch (FMode) {
    case mmDeviceError:
    case mmNoPellaro:
    case mmAborted:
    case mmSelectKouji:
    case mmCheckRegsiterStateFailed: CloseWindow(); break;
    case mmPellaroKoujiNotExists:
    case mmNoRegsitPhoto: RequestMainMode(mmSelectKouji); break;
    case mmSelectAlbumRegistKind: SetMainMode(mmSelectKouji); break;
    // The kind page exists only for constructions where KoujiIsCals() holds; for others Back goes
    // straight to the construction list.
    case mmSelectAlbumRegistType: RequestMainMode(KoujiIsCals() ? mmSelectAlbumRegistKind : mmSelectKouji); break;
    case mmCustomizeAlbum: SetMainMode(mmSelectAlbumRegistType); break;
    case mmConfirmBookShelf:
        // For art2Album Back passes over the preview to the type page.
        RequestMainMode(FSort.Type() == art2Album ? mmSelectAlbumRegistType : mmCustomizeAlbum);
        break;
    case mmSelectRegistKouji:
    case mmSelectRegistBookShelf:
        // Both lists can be opened from several pages. From the nothing-new alert Back returns
        // there, from the missing-construction alert it goes on to the construction list, and
        // otherwise to the confirmation page.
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
    // A selection reported while another mode is current must not replace the construction in use.
    if (FMode != mmSelectKouji)
        return;
    // Also loads the sorting settings of the item; nullptr clears the choice and disables Next.
    SelectKoujiItem(item);
    FView.SetNextEnabled(item != nullptr);
}

void TCreateDaichouController::KindChosen(TAlbumRegistKind kind)
{
    // Only notes the choice; TakeKind takes it over when Next is pressed.
    FSort.KindChosen(kind);
    FView.SetNextEnabled(kind != arkNone);
}

void TCreateDaichouController::TypeChosen(TAlbumRegistType2 type)
{
    FSort.TypeChosen(type);
    // The choice is noted in every mode, but Next belongs to the current page and is touched only
    // on the type page.
    if (FMode == mmSelectAlbumRegistType)
        FView.SetNextEnabled(type != art2None || TypePage() == tpSameType);
}

void TCreateDaichouController::PreviewChanged(TAlbumRegistType2 type, TAlbumRegistNode* tree, bool canExpand)
{
    FSort.PreviewChanged(type, canExpand);
    FView.SetNextEnabled(tree != nullptr);
    FView.UpdateIncTree();
    // Without a tree Next is disabled and the title stays as it was.
    if (!tree)
        return;
    TAlbumRegistNodeArray albums;
    tree->ListupChilds(arntAlbum, albums, true);
    int photos = 0;
    // Albums of 12, 8 and 5 photos add up to 25, so the title speaks of 25 photos in 3 albums.
    for (TAlbumRegistNode* album : albums)
        photos += album->PhotoCount();
    FView.SetTitle(QStringLiteral("%1枚の写真を%2冊に仕分けます。").arg(photos).arg(albums.size()), false);
}

void TCreateDaichouController::IncTreeClicked()
{
    // The level can rise only on the preview page and while the sorting allows a further one.
    if (FMode == mmCustomizeAlbum && FSort.CanIncTree())
        FView.IncPreviewLevel();
}

void TCreateDaichouController::ChangeKoujiClicked() { RequestMainMode(mmSelectRegistKouji); }

void TCreateDaichouController::ChangeBookShelfClicked() { RequestMainMode(mmSelectRegistBookShelf); }

void TCreateDaichouController::RegistKoujiSelected(const TPellaroBookShelf* bks)
{
    FKouji.RegistKoujiSelected(bks);
    // Asks the step rather than testing bks, so Next follows what the step accepted as chosen.
    FView.SetNextEnabled(FKouji.RegistKoujiChosen());
}

void TCreateDaichouController::BookShelfSelected(const QString& name)
{
    FKouji.BookShelfSelected(name);
    FView.SetNextEnabled(!name.isEmpty());
}
