/*
 * Drives the report wizard as a state machine over FMode: pairing key, cloud construction, file
 * books, album construction, report creation, then the start of the as-built software. Step
 * objects do the work of their part and answer through hooks, which this class turns into
 * SetMainMode calls. EnterStep prepares a step, shows its page and starts what the step does by
 * itself; DoNext and DoBack handle the buttons. Answers can arrive after the step has changed, so
 * the retries and the several-found message check FMode again before they act.
 */
#include "asbuilt/CreateChouhyouController.h"

#include "shell/Log.h"

namespace {

const QString kLogTag = QStringLiteral("TCreateChouhyouForm");

}  // namespace

const QString TCreateChouhyouController::kSeveralKouji =
    QStringLiteral("同じ名前の工事が複数見つかりました。\r\n工事一覧から選択してください。");
const QString TCreateChouhyouController::kCompleted =
    QStringLiteral("帳票の作成が完了しました。\r\nTovelinConnectを終了します。");
const QString TCreateChouhyouController::kBootFailed =
    QStringLiteral("Pellaroの起動に失敗しました。\r\n手動でPellaroを起動してください。");

QString TCreateChouhyouModes::ModeName(TMainMode mode)
{
    // Indexed by the enum value, so the names must stand in the order of TMainMode, and a new mode
    // needs its name at the same place.
    static const char* const names[] = {
        "mmNone",           "mmInitPairingInfos",         "mmSelectPairingKey",  "mmSelectCloudKouji",
        "mmConfirmFileBooks", "mmConfirmRegistPellaroKouji", "mmSelectRegistKouji", "mmFinished",
        "mmBootDekigata",   "mmBootDekigataFailed",       "mmClose",
    };
    return QString::fromLatin1(names[mode]);
}

TCreateChouhyouController::TCreateChouhyouController(ICreateChouhyouView& view, TTargetAppType app, QObject* parent)
    : TPairingWizardSteps(view, app, kLogTag, [this] { SetMainMode(mmSelectPairingKey); }, parent),
      FView(view),
      FReports(view, *this),
      FCloudList(FReports, this,
                 {[this] { SetMainMode(mmSelectCloudKouji); },
                  [this] {
                      // The answer can come after the user left the page, so the listing is
                      // repeated only while its page is still current. The download's retry below
                      // follows the same rule.
                      if (FMode == mmSelectPairingKey)
                          StartKoujiListGet();
                  }}),
      FDownload(FReports, this,
                {[this] { SetMainMode(mmConfirmFileBooks); },
                 [this] {
                     if (FMode == mmSelectCloudKouji)
                         StartKoujiDownload();
                 }}),
      FKouji(view),
      FCreate(view, FReports, {FKouji, FCloudList}, this,
              {[this] { return FMode == mmConfirmRegistPellaroKouji; }, [this] { SetMainMode(mmFinished); }}),
      FBoot(FReports, this,
            {[this](bool started) { SetMainMode(started ? mmClose : mmBootDekigataFailed); }, [this] { CloseWindow(); }})
{
}

TCreateChouhyouController::~TCreateChouhyouController()
{
    // Workers still running hold their own share of the cloud construction; they are
    // told to stop with this object and report nothing more.
}

TPellaroKijunGroups TCreateChouhyouController::RegistKoujiGroups()
{
    return {pkgNormal, pkgKokudo, pkgNourin, pkgKousoku};
}

bool TCreateChouhyouController::Busy() const
{
    return KoujiListGetter() || KoujiDownloader() || ExistsFileBookChecker() || ChouhyouCreator() || DekigataShower();
}

// ---------------------------------------------------------------------------------
// Steps

TCreateChouhyouController::TStepPage TCreateChouhyouController::PageOf(TMainMode mode) const
{
    switch (mode) {
    case mmNone:
    case mmClose: return {};
    case mmInitPairingInfos: return {QStringLiteral("登録情報を確認しています..."), false, false, false};
    case mmSelectPairingKey: return {QStringLiteral("シリアルIDを選んでください"), false, true, FPairing.ManageMode()};
    case mmSelectCloudKouji: return {QStringLiteral("帳票を作成する工事を選択してください。"), false, true, false};
    case mmConfirmFileBooks: {
        const int count = SelectedCloudKouji() ? SelectedCloudKouji()->DekigataDataCount() : 0;
        return {QStringLiteral("データを%1冊のファイルブックとして取り込みます。").arg(count), false, true, true};
    }
    case mmConfirmRegistPellaroKouji: return {QStringLiteral("帳票を作成する工事を確認してください。"), false, true, true};
    case mmSelectRegistKouji: return {QStringLiteral("帳票を作成する工事を選択してください。"), false, true, false};
    case mmFinished: return {QStringLiteral("帳票のの作成が完了しました。"), false, false, false};
    case mmBootDekigata: return {QStringLiteral("出来形管理ソフトを起動しています。"), false, false, false};
    case mmBootDekigataFailed: return {QStringLiteral("出来形管理ソフトの起動に失敗しました。"), false, false, false};
    }
    return {};
}

void TCreateChouhyouController::EnterStep(TMainMode mode)
{
    // This first switch only sets state, before the view is told to show the page; actions that
    // can lead on to another step wait for the second switch.
    switch (mode) {
    case mmSelectCloudKouji: FCloudList.EnterPage(); break;
    case mmSelectRegistKouji:
        // Remembers where Back leads. After several matches the list is reached from the file book
        // page and Back returns there; through ChangeKoujiClicked it is reached from the
        // confirmation page.
        FSelectRegistKoujiFrom = FPrevMode == mmConfirmFileBooks ? mmConfirmFileBooks : mmConfirmRegistPellaroKouji;
        FKouji.EnterListPage();
        break;
    case mmFinished: FCompleted = true; break;
    default: break;
    }

    FView.UpdateButtons();
    ShowStepPage(PageOf(mode));
    FView.ShowPage(mode);

    // These calls may enter the next step at once, so nothing may follow that still counts on mode
    // being the current one.
    switch (mode) {
    case mmInitPairingInfos: ListupPairingInfos(); break;
    case mmSelectPairingKey: UpdateNextOnPairingPage(); break;
    case mmSelectCloudKouji: FView.SetNextEnabled(PageCloudKouji() != nullptr); break;
    // The end runs as a chain: this message leads to mmBootDekigata, and FBoot's hook then to
    // mmClose, or to mmBootDekigataFailed, whose message leads to mmClose.
    case mmFinished: Message(kCompleted, [this] { SetMainMode(mmBootDekigata); }); break;
    case mmBootDekigata: BootDekigata(); break;
    case mmBootDekigataFailed: Message(kBootFailed, [this] { SetMainMode(mmClose); }); break;
    // Closing runs the window's close handling, which leaves the steps: last.
    case mmClose: CloseWindow(); break;
    default: break;
    }
}

bool TCreateChouhyouController::ButtonShown(TChouhyouButton button) const
{
    // A button the pairing steps give no answer for is hidden here, but counts as enabled in
    // ButtonEnabled.
    return PairingButtonShown(button).value_or(false);
}

bool TCreateChouhyouController::ButtonEnabled(TChouhyouButton button) const
{
    return PairingButtonEnabled(button).value_or(true);
}

void TCreateChouhyouController::ButtonClicked(TChouhyouButton button)
{
    if (button == TChouhyouButton::AddPairingKey && FMode == mmSelectPairingKey)
        SetManageMode(true);
}

// ---------------------------------------------------------------------------------
// Next and Back

void TCreateChouhyouController::DoNext()
{
    switch (FMode) {
    case mmSelectPairingKey:
        if (FPairing.Next())
            StartKoujiListGet();
        break;
    case mmSelectCloudKouji:
        switch (FCloudList.TakePageChoice()) {
        case TCloudKoujiListStep::ctNone: return;
        case TCloudKoujiListStep::ctOther:
            // Another construction: the album construction is looked up again by its name.
            FKouji.Reset(FCloudList.Chosen()->ConstructionName());
            break;
        case TCloudKoujiListStep::ctSame: break;
        }
        // The construction is downloaded again even when the same one was taken; only the album
        // construction is kept in that case.
        StartKoujiDownload();
        break;
    case mmConfirmFileBooks: FindRegistKouji(); break;
    case mmConfirmRegistPellaroKouji: FCreate.Next(); break;
    case mmSelectRegistKouji:
        if (FKouji.TakePageChoice())
            SetMainMode(mmConfirmRegistPellaroKouji);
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
    // The close is refused and the list page gives way to the step before it.
    case mmSelectRegistKouji: SetMainMode(FPrevMode); return false;
    default: return true;
    }
}

void TCreateChouhyouController::CloseQuery()
{
    // From now on no answer of a question still open and no report of a worker reaches
    // the wizard. The workers stop; each keeps its share of what it writes into.
    FClosing = true;
    FCloudList.Close();
    FDownload.Close();
    FCreate.Close();
    FBoot.Close();
    // Comes after the workers were stopped. With mmNone the mode checks of the retries and of the
    // selection handlers fail, so a late call starts no job and leaves Next alone.
    SetMainMode(mmNone);
}

// ---------------------------------------------------------------------------------
// Page choices

void TCreateChouhyouController::CloudKoujiSelected(TDekigataCloudKouji* kouji)
{
    // The row is recorded in any mode, but Next serves whichever step is shown, so it is changed
    // only on this page.
    const bool chosen = FCloudList.PageSelected(kouji);
    if (FMode == mmSelectCloudKouji)
        FView.SetNextEnabled(chosen);
}

void TCreateChouhyouController::BookShelfSelected(const TPellaroBookShelf* bks)
{
    const bool chosen = FKouji.BookShelfSelected(bks);
    if (FMode == mmSelectRegistKouji)
        FView.SetNextEnabled(chosen);
}

void TCreateChouhyouController::ChangeKoujiClicked()
{
    if (FMode == mmConfirmRegistPellaroKouji)
        SetMainMode(mmSelectRegistKouji);
}

// ---------------------------------------------------------------------------------
// The album construction

void TCreateChouhyouController::FindRegistKouji()
{
    // An id is there once a search, the list page or an earlier report creation gave one, so going
    // Back and Next again does not ask the album product a second time. Taking another cloud
    // construction sets it to 0.
    if (FKouji.KoujiId() != 0) {
        SetMainMode(mmConfirmRegistPellaroKouji);
        return;
    }
    // One match and none both go to the confirmation. With none the id stays 0 and the name stays
    // that of the cloud construction, so the report creation registers a new one.
    if (FKouji.Find() != TChouhyouKoujiStep::kfSeveral) {
        SetMainMode(mmConfirmRegistPellaroKouji);
        return;
    }
    Message(kSeveralKouji, [this] {
        // The step is still mmConfirmFileBooks while the message is open; if it has changed by the
        // time of the answer, nothing happens.
        if (FMode == mmConfirmFileBooks)
            SetMainMode(mmSelectRegistKouji);
    });
}
