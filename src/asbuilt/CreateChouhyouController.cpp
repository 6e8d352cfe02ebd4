#include "asbuilt/CreateChouhyouController.h"

#include "shell/BusyCursor.h"
#include "shell/HttpRetry.h"
#include "shell/Log.h"

#include <algorithm>

namespace {

const QString kLogTag = QStringLiteral("TCreateChouhyouForm");

}  // namespace

const QString TCreateChouhyouController::kCommunicationRetry =
    QStringLiteral("通信エラーが発生しました。\r\nインターネット接続状態を確認してください。\r\nリトライしますか？");
const QString TCreateChouhyouController::kDekigataRunningRetry =
    QStringLiteral("出来形管理ソフトが既に起動してます。\r\n出来形管理ソフトを終了させてください。\r\nリトライしますか？");
const QString TCreateChouhyouController::kCliNotInstalled =
    QStringLiteral("予期しないエラーが発生しました。\r\nTovelin☆オンラインへお問い合わせください。\r\n\r\n（PELLAROCLI not exists.）");
const QString TCreateChouhyouController::kSeveralKouji =
    QStringLiteral("同じ名前の工事が複数見つかりました。\r\n工事一覧から選択してください。");
const QString TCreateChouhyouController::kCompleted =
    QStringLiteral("帳票の作成が完了しました。\r\nTovelinConnectを終了します。");
const QString TCreateChouhyouController::kBootFailed =
    QStringLiteral("Pellaroの起動に失敗しました。\r\n手動でPellaroを起動してください。");

QString TCreateChouhyouController::CliErrorCodeText(int code)
{
    return QStringLiteral("予期しないエラーが発生しました。\r\nTovelin☆オンラインへお問い合わせください。\r\n\r\n（エラーコード：%1）")
        .arg(code);
}

QString TCreateChouhyouController::ModeName(TMainMode mode)
{
    static const char* const names[] = {
        "mmNone",           "mmInitPairingInfos",         "mmSelectPairingKey",  "mmSelectCloudKouji",
        "mmConfirmFileBooks", "mmConfirmRegistPellaroKouji", "mmSelectRegistKouji", "mmFinished",
        "mmBootDekigata",   "mmBootDekigataFailed",       "mmClose",
    };
    return QString::fromLatin1(names[mode]);
}

TCreateChouhyouController::TCreateChouhyouController(ICreateChouhyouView& view, TTargetAppType app, QObject* parent)
    : QObject(parent),
      FView(view),
      FTargetAppType(app),
      FPairing(view, app,
               {[this](const QString& text, TPairingStep::TAnswer answer) { Ask(text, false, 0, std::move(answer)); },
                [this](TPairingStep::TAnswer answer) { return Bound(std::move(answer)); },
                [this] { SetMainMode(mmSelectPairingKey); }})
{
}

TCreateChouhyouController::~TCreateChouhyouController()
{
    // Workers still running hold their own share of the cloud construction; they are
    // told to stop with this object and report nothing more.
}

void TCreateChouhyouController::FirstIdle()
{
    if (FFirstInitialized)
        return;
    FFirstInitialized = true;
    SetMainMode(mmInitPairingInfos);
}

TPellaroKijunGroups TCreateChouhyouController::RegistKoujiGroups()
{
    return {pkgNormal, pkgKokudo, pkgNourin, pkgKousoku};
}

bool TCreateChouhyouController::Busy() const
{
    return FKoujiListGetter || FKoujiDownloader || FExistsFileBookChecker || FChouhyouCreator || FDekigataShower;
}

std::vector<TDekigataCloudKouji*> TCreateChouhyouController::CloudKoujis() const
{
    std::vector<TDekigataCloudKouji*> koujis;
    for (const TDekigataCloudKoujiPtr& kouji : FCloudKoujiArray)
        koujis.push_back(kouji.get());
    return koujis;
}

// ---------------------------------------------------------------------------------
// Steps

TCreateChouhyouController::TStepPage TCreateChouhyouController::PageOf(TMainMode mode) const
{
    switch (mode) {
    case mmNone:
    case mmClose: return {};
    case mmInitPairingInfos: return {QStringLiteral("登録情報を確認しています..."), false, false};
    case mmSelectPairingKey: return {QStringLiteral("シリアルIDを選んでください"), true, FPairing.ManageMode()};
    case mmSelectCloudKouji: return {QStringLiteral("帳票を作成する工事を選択してください。"), true, false};
    case mmConfirmFileBooks: {
        const int count = FSelectedCloudKouji ? FSelectedCloudKouji->DekigataDataCount() : 0;
        return {QStringLiteral("データを%1冊のファイルブックとして取り込みます。").arg(count), true, true};
    }
    case mmConfirmRegistPellaroKouji: return {QStringLiteral("帳票を作成する工事を確認してください。"), true, true};
    case mmSelectRegistKouji: return {QStringLiteral("帳票を作成する工事を選択してください。"), true, false};
    case mmFinished: return {QStringLiteral("帳票のの作成が完了しました。"), false, false};
    case mmBootDekigata: return {QStringLiteral("出来形管理ソフトを起動しています。"), false, false};
    case mmBootDekigataFailed: return {QStringLiteral("出来形管理ソフトの起動に失敗しました。"), false, false};
    }
    return {};
}

void TCreateChouhyouController::SetMainMode(TMainMode mode)
{
    if (mode == FMode)
        return;
    FPrevMode = FMode;
    FMode = mode;
    WriteLog(kLogTag, QStringLiteral("Page : %1").arg(ModeName(mode)));
    EnterStep(mode);
    emit ModeChanged(mode);
    // Closing runs the window's close handling, which leaves the steps: last.
    if (mode == mmClose && FMode == mmClose)
        CloseWindow();
}

void TCreateChouhyouController::EnterStep(TMainMode mode)
{
    switch (mode) {
    case mmSelectCloudKouji: FPageCloudKouji = FSelectedCloudKouji.get(); break;
    case mmSelectRegistKouji:
        FSelectRegistKoujiFrom = FPrevMode == mmConfirmFileBooks ? mmConfirmFileBooks : mmConfirmRegistPellaroKouji;
        FPageKoujiId = 0;
        FPageKoujiName.clear();
        break;
    case mmFinished: FCompleted = true; break;
    default: break;
    }

    const TStepPage page = PageOf(mode);
    FView.UpdateButtons();
    FView.SetTitle(page.Title);
    FView.SetBackEnabled(page.Back);
    FView.SetNextEnabled(page.Next);
    FView.ShowPage(mode);

    switch (mode) {
    case mmInitPairingInfos: ListupPairingInfos(); break;
    case mmSelectPairingKey: UpdateNextOnPairingPage(); break;
    case mmSelectCloudKouji: FView.SetNextEnabled(FPageCloudKouji != nullptr); break;
    case mmFinished: Message(kCompleted, 0, [this] { SetMainMode(mmBootDekigata); }); break;
    case mmBootDekigata: BootDekigata(); break;
    case mmBootDekigataFailed: Message(kBootFailed, 0, [this] { SetMainMode(mmClose); }); break;
    default: break;
    }
}

bool TCreateChouhyouController::ButtonShown(TChouhyouButton button) const
{
    switch (button) {
    case TChouhyouButton::AddPairingKey: return FMode == mmSelectPairingKey && !FPairing.ManageMode();
    case TChouhyouButton::SerialGroup:
    case TChouhyouButton::SerialEdit:
    case TChouhyouButton::SerialDelete: return FMode == mmSelectPairingKey && FPairing.ManageMode();
    }
    return false;
}

bool TCreateChouhyouController::ButtonEnabled(TChouhyouButton button) const
{
    switch (button) {
    case TChouhyouButton::SerialGroup: return FPairing.SerialGroupEnabled();
    case TChouhyouButton::SerialEdit: return FPairing.SerialEditEnabled();
    case TChouhyouButton::SerialDelete: return FPairing.SerialDeleteEnabled();
    default: return true;
    }
}

void TCreateChouhyouController::ButtonClicked(TChouhyouButton button)
{
    if (button == TChouhyouButton::AddPairingKey && FMode == mmSelectPairingKey)
        SetManageMode(true);
}

void TCreateChouhyouController::Message(const QString& text, int fontSize, std::function<void()> after)
{
    Ask(text, true, fontSize, [after = std::move(after)](bool) {
        if (after)
            after();
    });
}

std::function<void(bool)> TCreateChouhyouController::Bound(std::function<void(bool)> answer)
{
    QPointer<TCreateChouhyouController> self(this);
    return [self, answer = std::move(answer)](bool value) {
        if (self && !self->FClosing && answer)
            answer(value);
    };
}

void TCreateChouhyouController::Ask(const QString& text, bool oneButton, int fontSize, std::function<void(bool)> answer)
{
    FView.Ask(text, oneButton, fontSize, Bound(std::move(answer)));
}

void TCreateChouhyouController::CloseWindow() { FView.CloseWindow(); }

// ---------------------------------------------------------------------------------
// Next and Back

void TCreateChouhyouController::DoNext()
{
    switch (FMode) {
    case mmSelectPairingKey:
        if (FPairing.Next())
            StartKoujiListGet();
        break;
    case mmSelectCloudKouji: {
        if (!FPageCloudKouji)
            break;
        const auto chosen = std::find_if(FCloudKoujiArray.begin(), FCloudKoujiArray.end(),
                                         [&](const TDekigataCloudKoujiPtr& k) { return k.get() == FPageCloudKouji; });
        if (chosen == FCloudKoujiArray.end())
            break;
        if (*chosen != FSelectedCloudKouji) {
            // Another construction: the album construction is looked up again by its name.
            FSelectedCloudKouji = *chosen;
            FRegistPellaroKoujiId = 0;
            FRegistPellaroKoujiName = FSelectedCloudKouji->ConstructionName();
        }
        StartKoujiDownload();
        break;
    }
    case mmConfirmFileBooks: FindRegistKouji(); break;
    case mmConfirmRegistPellaroKouji:
        if (FRegistPellaroKoujiId <= 0) {
            // A new construction holds no file book to overwrite.
            FMergeFileBook = false;
            StartChouhyouCreate();
        } else {
            StartExistsFileBookCheck();
        }
        break;
    case mmSelectRegistKouji:
        if (FPageKoujiId > 0) {
            FRegistPellaroKoujiId = FPageKoujiId;
            FRegistPellaroKoujiName = FPageKoujiName;
            SetMainMode(mmConfirmRegistPellaroKouji);
        }
        break;
    default: break;
    }
}

void TCreateChouhyouController::DoBack()
{
    switch (FMode) {
    case mmSelectPairingKey: CloseWindow(); break;
    case mmSelectCloudKouji: SetMainMode(mmSelectPairingKey); break;
    case mmConfirmFileBooks: SetMainMode(mmSelectCloudKouji); break;
    case mmConfirmRegistPellaroKouji: SetMainMode(mmConfirmFileBooks); break;
    case mmSelectRegistKouji: SetMainMode(FSelectRegistKoujiFrom); break;
    default: break;
    }
}

bool TCreateChouhyouController::CanCloseOnProcessExists()
{
    switch (FMode) {
    case mmConfirmFileBooks: return false;
    case mmSelectRegistKouji: SetMainMode(FPrevMode); return false;
    default: return true;
    }
}

void TCreateChouhyouController::CloseQuery()
{
    // From now on no answer of a question still open and no report of a worker reaches
    // the wizard. The workers stop; each keeps its share of what it writes into.
    FClosing = true;
    for (TWorker* worker : std::initializer_list<TWorker*>{FKoujiListGetter, FKoujiDownloader, FExistsFileBookChecker,
                                                           FChouhyouCreator, FDekigataShower})
        if (worker)
            worker->Terminate();
    FKoujiListGetter = nullptr;
    FKoujiDownloader = nullptr;
    FExistsFileBookChecker = nullptr;
    FChouhyouCreator = nullptr;
    FDekigataShower = nullptr;
    SetMainMode(mmNone);
}

// ---------------------------------------------------------------------------------
// Installations

// ---------------------------------------------------------------------------------
// Page choices

void TCreateChouhyouController::CloudKoujiSelected(TDekigataCloudKouji* kouji)
{
    const auto listed = std::find_if(FCloudKoujiArray.begin(), FCloudKoujiArray.end(),
                                     [&](const TDekigataCloudKoujiPtr& k) { return k.get() == kouji; });
    FPageCloudKouji = listed != FCloudKoujiArray.end() ? kouji : nullptr;
    if (FMode == mmSelectCloudKouji)
        FView.SetNextEnabled(FPageCloudKouji != nullptr);
}

void TCreateChouhyouController::BookShelfSelected(const TPellaroBookShelf* bks)
{
    FPageKoujiId = bks ? bks->KoiujiID() : 0;
    FPageKoujiName = bks ? bks->BookShelfName() : QString();
    if (FMode == mmSelectRegistKouji)
        FView.SetNextEnabled(FPageKoujiId > 0);
}

void TCreateChouhyouController::ChangeKoujiClicked()
{
    if (FMode == mmConfirmRegistPellaroKouji)
        SetMainMode(mmSelectRegistKouji);
}

// ---------------------------------------------------------------------------------
// Cloud list

void TCreateChouhyouController::ReleaseCloudKoujis()
{
    // The chosen construction belongs to the list: it is forgotten with it, so a
    // construction of an earlier list is never compared with or used again.
    FPageCloudKouji = nullptr;
    FSelectedCloudKouji.reset();
    FCloudKoujiArray.clear();
}

void TCreateChouhyouController::StartKoujiListGet()
{
    ReleaseCloudKoujis();
    if (FKoujiListGetter || FPairing.SelectedPairingInfos().isEmpty() || !FView.TryBeginJob())
        return;
    auto* worker = new TCloudKoujiListGetter(this);
    worker->SetSerialId(FPairing.SelectedPairingInfos().first()->SerialId());
    worker->SetCallback([this](TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int progress) {
        KoujiListGetCallback(sender, type, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender != FKoujiListGetter)
            return;
        FKoujiListGetter = nullptr;
        FView.EndJob();
    });
    FKoujiListGetter = worker;
    worker->Start();
}

void TCreateChouhyouController::KoujiListGetCallback(TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type,
                                                     int progress)
{
    if (sender != FKoujiListGetter)
        return;
    auto* getter = static_cast<TCloudKoujiListGetter*>(sender);
    if (CloudJobProgress(sender, type, progress, QStringLiteral("工事情報を取得しています...")))
        return;
    // The last report: the job is released before any question, so a retry starts a
    // new one.
    FView.HideProgress();
    FKoujiListGetter = nullptr;
    FView.EndJob();
    if (type == ckctFailed) {
        switch (getter->ResultKind()) {
        case clrkNetworkError:
            Ask(kCommunicationRetry, false, 0, [this](bool yes) {
                if (yes && FMode == mmSelectPairingKey)
                    StartKoujiListGet();
            });
            break;
        case clrkServiceRefused:
            Message(QStringLiteral("工事情報の取得に失敗しました。\r\n(code=%1)").arg(getter->ResultCode()));
            break;
        default: Message(QStringLiteral("出来形データの取得に失敗しました。")); break;
        }
    } else if (type == ckctAborted) {
        Message(QStringLiteral("工事情報の取得は中止されました。"));
    } else {
        FCloudKoujiArray = getter->ReleaseAllKouji();
        std::stable_sort(FCloudKoujiArray.begin(), FCloudKoujiArray.end(),
                         [](const TDekigataCloudKoujiPtr& a, const TDekigataCloudKoujiPtr& b) {
                             return TDekigataCloudKoujiInsertDTComparer()(a.get(), b.get());
                         });
        if (FCloudKoujiArray.empty())
            Message(QStringLiteral("工事情報が登録されていません。"));
        else
            SetMainMode(mmSelectCloudKouji);
    }
}

bool TCreateChouhyouController::CloudJobProgress(const TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type,
                                                 int progress, const QString& title)
{
    switch (type) {
    case ckctStarted: FView.ShowProgress(title); return true;
    // A progress after a retry gives the overlay its own title back.
    case ckctInterim: FView.SetProgressWithTitle(progress, title); return true;
    case ckctRetrying: FView.SetProgressWithTitle(progress, ReconnectingTitle(title, sender->Retry())); return true;
    case ckctFailed:
    case ckctAborted:
    case ckctFinished: break;
    }
    return false;
}

// ---------------------------------------------------------------------------------
// Download

void TCreateChouhyouController::StartKoujiDownload()
{
    if (FKoujiDownloader || !FSelectedCloudKouji || !FView.TryBeginJob())
        return;
    auto* worker = new TCloudKoujiDownloader(this);
    worker->SetCloudKouji(FSelectedCloudKouji);
    worker->SetCallback([this](TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int progress) {
        KoujiDownloadCallback(sender, type, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender != FKoujiDownloader)
            return;
        FKoujiDownloader = nullptr;
        FView.EndJob();
    });
    FKoujiDownloader = worker;
    worker->Start();
}

void TCreateChouhyouController::KoujiDownloadCallback(TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type,
                                                      int progress)
{
    if (sender != FKoujiDownloader)
        return;
    auto* downloader = static_cast<TCloudKoujiDownloader*>(sender);
    if (CloudJobProgress(sender, type, progress, QStringLiteral("出来形データを取得しています...")))
        return;
    FView.HideProgress();
    FKoujiDownloader = nullptr;
    FView.EndJob();
    if (type == ckctFailed) {
        if (downloader->NetworkErrorRaised())
            Ask(kCommunicationRetry, false, 0, [this](bool yes) {
                if (yes && FMode == mmSelectCloudKouji)
                    StartKoujiDownload();
            });
        else
            Message(QStringLiteral("出来形データの取得に失敗しました。"));
    } else if (type == ckctAborted) {
        Message(QStringLiteral("出来形データの取得は中止されました。"));
    } else if (downloader->CloudKouji() && downloader->CloudKouji()->DekigataDataCount() > 0) {
        SetMainMode(mmConfirmFileBooks);
    } else {
        Message(QStringLiteral("有効な出来形情報が含まれていません。"));
    }
}

// ---------------------------------------------------------------------------------
// The album construction

void TCreateChouhyouController::FindRegistKouji()
{
    if (FRegistPellaroKoujiId != 0) {
        SetMainMode(mmConfirmRegistPellaroKouji);
        return;
    }
    TPellaroBookShelfList list;
    FView.ShowDummyProgress(QStringLiteral("Pellaroの工事を確認しています..."), 20);
    try {
        TBusyCursor busy;
        TPellaroBookShelf::ListupBookShelfByName(FRegistPellaroKoujiName, list);
    } catch (...) {
        FView.HideProgress();
        throw;
    }
    FView.HideProgress();
    if (list.size() == 1) {
        FRegistPellaroKoujiId = list.front()->KoiujiID();
        FRegistPellaroKoujiName = list.front()->BookShelfName();
        SetMainMode(mmConfirmRegistPellaroKouji);
    } else if (list.empty()) {
        // A new construction of that name is registered with the report.
        SetMainMode(mmConfirmRegistPellaroKouji);
    } else {
        Message(kSeveralKouji, 0, [this] {
            if (FMode == mmConfirmFileBooks)
                SetMainMode(mmSelectRegistKouji);
        });
    }
}

// ---------------------------------------------------------------------------------
// Client jobs

void TCreateChouhyouController::ShowCliFailure(TCustomPellaroCliThread* sender, std::function<void()> retry)
{
    if (sender->DekigataAlreadyRunning())
        Ask(kDekigataRunningRetry, false, 0, [retry = std::move(retry)](bool yes) {
            if (yes)
                retry();
        });
    else if (sender->PellaroCliNotInstalled())
        Message(kCliNotInstalled, 14);
    else
        Message(CliErrorCodeText(sender->ResultCode()), 14);
}

void TCreateChouhyouController::StartExistsFileBookCheck()
{
    if (FExistsFileBookChecker || !FSelectedCloudKouji || !FView.TryBeginJob())
        return;
    FMergeFileBook = false;
    TExistsFileBookChecker* worker = nullptr;
    try {
        worker = new TExistsFileBookChecker(this);
        worker->SetConstructionId(FRegistPellaroKoujiId);
        worker->SetCloudKouji(FSelectedCloudKouji);
        worker->SetCallback([this](TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress) {
            ExistsFileBookCheckCallback(sender, type, progress);
        });
        worker->SetOnTerminate([this](TWorker* sender) {
            if (sender == FExistsFileBookChecker)
                FExistsFileBookChecker = nullptr;
        });
        FExistsFileBookChecker = worker;
        worker->Start();
    } catch (...) {
        FExistsFileBookChecker = nullptr;
        FView.EndJob();
        throw;
    }
}

void TCreateChouhyouController::ExistsFileBookCheckCallback(TCustomPellaroCliThread* sender,
                                                            TPellaroCliCallbackType type, int progress)
{
    if (sender != FExistsFileBookChecker)
        return;
    auto* checker = static_cast<TExistsFileBookChecker*>(sender);
    switch (type) {
    case pccStarted: FView.ShowProgress(QStringLiteral("既存のファイルブックを確認しています...")); return;
    case pccInterim: FView.SetProgress(progress); return;
    default: break;
    }
    FView.HideProgress();
    FExistsFileBookChecker = nullptr;
    FView.EndJob();
    if (type == pccFailed) {
        ShowCliFailure(checker, [this] {
            if (FMode == mmConfirmRegistPellaroKouji)
                StartExistsFileBookCheck();
        });
    } else if (type == pccAborted) {
        Message(QStringLiteral("確認処理は中止されました。"));
    } else if (checker->HasExistsFileBook()) {
        FView.ConfirmMerge([answer = Bound([this](bool merge) {
                                if (FMode != mmConfirmRegistPellaroKouji)
                                    return;
                                FMergeFileBook = merge;
                                StartChouhyouCreate();
                            })](bool ok, bool merge) {
            if (ok)
                answer(merge);
        });
    } else {
        StartChouhyouCreate();
    }
}

void TCreateChouhyouController::StartChouhyouCreate()
{
    if (FChouhyouCreator || !FSelectedCloudKouji || !FView.TryBeginJob())
        return;
    auto* worker = new TChouhyouCreator(this);
    worker->SetConstructionId(FRegistPellaroKoujiId);
    worker->SetConstructionName(FRegistPellaroKoujiName);
    worker->SetMergeFileBook(FMergeFileBook);
    worker->SetCloudKouji(FSelectedCloudKouji);
    worker->SetCallback([this](TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress) {
        ChouhyouCreateCallback(sender, type, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender != FChouhyouCreator)
            return;
        FChouhyouCreator = nullptr;
        FView.EndJob();
    });
    FChouhyouCreator = worker;
    worker->Start();
}

void TCreateChouhyouController::ChouhyouCreateCallback(TCustomPellaroCliThread* sender, TPellaroCliCallbackType type,
                                                       int progress)
{
    if (sender != FChouhyouCreator)
        return;
    auto* creator = static_cast<TChouhyouCreator*>(sender);
    switch (type) {
    case pccStarted: FView.ShowProgress(QStringLiteral("帳票を作成しています...")); return;
    case pccInterim: FView.SetProgress(progress); return;
    default: break;
    }
    FView.HideProgress();
    // A construction the job registered is kept, also when a later step failed: the
    // retry updates that construction instead of registering another one.
    FRegistPellaroKoujiId = creator->ConstructionId();
    FChouhyouCreator = nullptr;
    FView.EndJob();
    if (type == pccFailed) {
        ShowCliFailure(creator, [this] {
            if (FMode == mmConfirmRegistPellaroKouji)
                StartChouhyouCreate();
        });
    } else if (type == pccAborted) {
        Message(QStringLiteral("帳票の作成処理は中止されました。"));
    } else {
        SetMainMode(mmFinished);
    }
}

// ---------------------------------------------------------------------------------
// The as-built software

void TCreateChouhyouController::BootDekigata()
{
    if (FDekigataShower)
        return;
    FView.ShowProgress(QStringLiteral("出来形管理ソフトを起動しています。"));
    auto* worker = new TShowDekigataThread(this);
    worker->SetConstructionId(FRegistPellaroKoujiId);
    worker->SetOnTerminate([this](TWorker* sender) { DekigataShown(sender); });
    FDekigataShower = worker;
    worker->Start();
}

void TCreateChouhyouController::DekigataShown(TWorker* sender)
{
    if (sender != FDekigataShower)
        return;
    auto* shower = static_cast<TShowDekigataThread*>(sender);
    FDekigataShower = nullptr;
    FView.SetProgress(100);
    FView.HideProgress();
    if (shower->DekigataAlreadyRunning()) {
        Ask(kDekigataRunningRetry, false, 0, [this](bool yes) {
            if (yes)
                BootDekigata();
            else
                CloseWindow();
        });
    } else if (shower->ResultCode() == 200) {
        SetMainMode(mmClose);
    } else {
        SetMainMode(mmBootDekigataFailed);
    }
}
