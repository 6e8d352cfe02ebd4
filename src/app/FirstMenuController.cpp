/*
 * Drives the first menu as a state machine that draws nothing itself. The first idle call enters
 * the update check, whose outcome leads to the unread notices and then to the app choice or the
 * linkage page. From there a button or a start-up command opens a wizard, and its results decide
 * between returning, checking again and ending the program. Work that must wait is left as a flag
 * followed by RequestIdle. Callbacks handed out are wrapped in WhileAlive.
 */
#include "app/FirstMenuController.h"

#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "shell/Log.h"

namespace {

const QString kLogTag = QStringLiteral("TFirstMenuForm");

const char* MainModeName(TMainMode mode)
{
    switch (mode) {
    case mmCheckUpdater: return "mmCheckUpdater";
    case mmSelectApp: return "mmSelectApp";
    case mmReady: return "mmReady";
    default: return "mmNone";
    }
}

// Runs fn only while the controller that handed it out exists.
template <typename Fn>
auto WhileAlive(const std::shared_ptr<bool>& alive, Fn fn)
{
    // Only a weak reference is captured, so a callback kept by the view or a service does not keep
    // the flag alive. Once the destructor has reset FAlive, the call does nothing.
    return [weak = std::weak_ptr<bool>(alive), fn = std::move(fn)](auto&&... args) {
        if (weak.lock())
            fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

// The order of the tests is the priority, and it differs by kind. RegistKokuban with
// NeedUpdateConnect and PellaroBooted both set gives ReturnForUpdateCheck, while CreateDaichou
// with Completed and NeedUpdateConnect both set gives End. With no flag set the result is Return.
TWizardDecision DecideWizardResult(TWizardKind kind, const TWizardResults& r)
{
    switch (kind) {
    case TWizardKind::RegistKokuban:
    case TWizardKind::PrepareMeasurement:
        if (r.NeedUpdateConnect)
            return TWizardDecision::ReturnForUpdateCheck;
        if (r.PellaroBooted)
            return TWizardDecision::End;
        return TWizardDecision::Return;
    case TWizardKind::CreateDaichou:
    case TWizardKind::CreateChouhyou:
        if (r.Completed)
            return TWizardDecision::End;
        if (r.NeedUpdateConnect)
            return TWizardDecision::ReturnForUpdateCheck;
        return TWizardDecision::Return;
    }
    return TWizardDecision::Return;
}

QString WizardClassName(TWizardKind kind)
{
    switch (kind) {
    case TWizardKind::RegistKokuban: return QStringLiteral("TRegistKokubanForm");
    case TWizardKind::CreateDaichou: return QStringLiteral("TCreateDaichouForm");
    case TWizardKind::PrepareMeasurement: return QStringLiteral("TPrepareMeasurementForm");
    case TWizardKind::CreateChouhyou: return QStringLiteral("TCreateChouhyouForm");
    }
    return QString();
}

// Updates, Notices and Devices get null objects when missing, so they are called without a test.
// Album and Wizards may stay empty, and new code that uses them must test first.
TFirstMenuController::TFirstMenuController(IFirstMenuView& view, TFirstMenuServices services)
    : FView(view), FServices(std::move(services))
{
    if (!FServices.Updates)
        FServices.Updates = NullUpdateCheck();
    if (!FServices.Notices)
        FServices.Notices = NullNoticeSource();
    if (!FServices.Devices)
        FServices.Devices = NullTabletDevices();
}

TFirstMenuController::~TFirstMenuController()
{
    *FAlive = false;
    // Invalidate the callbacks before stopping the check, so a report made while Stop waits cannot
    // enter a controller that is being destroyed.
    FAlive.reset();
    if (FAppUpdater)
        FAppUpdater->Stop(kUpdaterStopBoundMs);
}

// Does at most one job per call, in the order first start, repeated update check, start-up
// command. A flag that loses out stays set for a later idle call.
void TFirstMenuController::OnIdle()
{
    if (FClosed)
        return;
    if (!FStarted) {
        FStarted = true;
        SetMainMode(mmCheckUpdater);
    } else if (FNeedCheckUpdate) {
        FNeedCheckUpdate = false;
        SetMainMode(mmCheckUpdater);
    } else if (FNeedCheckCommand) {
        FNeedCheckCommand = false;
        // Only the linkage page dispatches: during the update check, the notices or
        // the app choice the command stays pending, and entering the linkage page
        // looks at it again. A wizard never opens over another.
        if (FMainMode == mmReady && !FWizardOpen)
            DispatchBootCommand();
    }
}

void TFirstMenuController::SetMainMode(TMainMode mode)
{
    // Entering the current mode again does nothing, not even a redraw. That is why a retry of the
    // update check calls StartAppUpdater directly: the mode is still mmCheckUpdater.
    if (mode == FMainMode)
        return;
    FMainMode = mode;
    WriteLog(kLogTag, QStringLiteral("Page : %1").arg(QLatin1String(MainModeName(mode))));
    switch (mode) {
    case mmCheckUpdater:
        FView.ShowPage(mmCheckUpdater, FTargetAppType, rmNone);
        FView.SetTitle(QStringLiteral("アップデートを確認中..."));
        FView.SetNextEnabled(false);
        FView.SetBackEnabled(false);
        StartAppUpdater();
        break;
    case mmSelectApp:
        FView.ShowPage(mmSelectApp, FTargetAppType, rmNone);
        FView.SetTitle(QStringLiteral("連携するモバイルアプリを選択してください。"));
        FView.SetNextEnabled(false);
        FView.SetBackEnabled(false);
        // A previous choice is preselected and enables Next.
        FFrameTargetApp = tatNone;
        TargetAppChanged(FTargetAppType);
        break;
    case mmReady: {
        RefreshDevice();
        FView.SetTitle(FConnected ? QStringLiteral("端末に接続完了") : QString());
        FView.SetBackEnabled(FDekigataRegisted);
        FView.SetNextEnabled(false);
        if (FTargetAppType == tatDekigata)
            FView.SetTitle(QStringLiteral("連携する内容を選択してください。"));
        // A mode the app does not offer becomes rmNone and leaves Next disabled.
        const TRenkeiMode mode =
            FTargetAppType != tatNone && RenkeiModeAllowed(FTargetAppType, FRenkeiMode) ? FRenkeiMode : rmNone;
        FView.ShowPage(mmReady, FTargetAppType, mode);
        // Stores the filtered mode as well as setting Next, so a remembered mode that this app
        // does not offer cannot be opened by DoNext.
        if (FTargetAppType != tatNone)
            RenkeiModeChanged(mode);
        // A pending command is looked at from the next idle call, after this page is set up,
        // because dispatching it may hide the menu and open a wizard.
        FNeedCheckCommand = true;
        FView.RequestIdle();
        break;
    }
    case mmNone:
        FView.ShowPage(mmNone, FTargetAppType, rmNone);
        break;
    }
}

void TFirstMenuController::TargetAppChanged(TTargetAppType app)
{
    FFrameTargetApp = app;
    FView.SetNextEnabled(app != tatNone);
}

void TFirstMenuController::RenkeiModeChanged(TRenkeiMode mode)
{
    FRenkeiMode = mode;
    FView.SetNextEnabled(mode != rmNone);
}

void TFirstMenuController::DoNext()
{
    if (FMainMode == mmSelectApp) {
        if (FFrameTargetApp != tatNone) {
            FTargetAppType = FFrameTargetApp;
            SetMainMode(mmReady);
        }
        return;
    }
    if (FMainMode != mmReady)
        return;
    switch (FRenkeiMode) {
    case rmKokuban: ShowWizard(TWizardKind::RegistKokuban); break;
    case rmDaichou:
    case rmDekigataDaichou: BeginCreateDaichou(); break;
    case rmDekigataJissoku: ShowWizard(TWizardKind::PrepareMeasurement); break;
    case rmDekigataChouhyou: ShowWizard(TWizardKind::CreateChouhyou); break;
    case rmNone: break;
    }
}

void TFirstMenuController::DoBack()
{
    if (FMainMode == mmReady)
        SetMainMode(mmSelectApp);
}

// ---------------------------------------------------------------------------------
// Update check

void TFirstMenuController::StartAppUpdater()
{
    if (FAppUpdater || FClosed)
        return;
    // The callbacks carry the number of their check: while check 2 runs, a late report with run 1
    // is dropped. So is a report made before Start has returned, because FAppUpdater is still
    // empty then.
    const quint64 run = ++FUpdaterRun;
    FAppUpdater = FServices.Updates->Start(
        WhileAlive(FAlive, [this, run](TAppUpdaterCallbackType type, int progress) { AppUpdaterCallback(run, type, progress); }),
        WhileAlive(FAlive, [this, run](const TUpdateOutcome& outcome) { AppUpdaterTerminate(run, outcome); }));
}

void TFirstMenuController::AppUpdaterCallback(quint64 run, TAppUpdaterCallbackType type, int progress)
{
    if (run != FUpdaterRun || !FAppUpdater || FClosed)
        return;
    switch (type) {
    case auctStarted:
        FView.ShowProgress(QStringLiteral("アップデート情報を確認しています。\r\nしばらくお待ちください。"));
        break;
    case auctGetApiInfo: FView.SetProgress(progress); break;
    case auctDLExe:
        // The title is set only on the first report of a phase. For auctDLExe at 0, 10 and 20, the
        // first call sets title and value, and the other two only move the bar.
        if (FPreCallbackType == auctDLExe)
            FView.SetProgress(progress);
        else
            FView.SetProgressWithTitle(progress,
                                       QStringLiteral("アップデートをダウンロードしています。\r\nしばらくお待ちください。"));
        break;
    case auctDLTmpls:
        if (FPreCallbackType == auctDLTmpls)
            FView.SetProgress(progress);
        else
            FView.SetProgressWithTitle(progress, QStringLiteral("黒板情報を更新しています。\r\nしばらくお待ちください。"));
        break;
    default: FView.HideProgress(); break;
    }
    FPreCallbackType = type;
}

// Turns the outcome into the menu's next step. Errors are tested before the offered update, so
// NetworkErrorRaised together with NeedUpdateApp asks about a retry and offers no update.
void TFirstMenuController::AppUpdaterTerminate(quint64 run, const TUpdateOutcome& o)
{
    if (run != FUpdaterRun || !FAppUpdater || FClosed)
        return;
    // The check has ended: it is cleared before anything can start the next one.
    FAppUpdater.reset();
    FView.HideProgress();
    const auto alive = FAlive;
    const auto goOn = WhileAlive(alive, [this](bool) { ShowNextInformation(); });

    if (o.NetworkErrorRaised) {
        FView.Ask(QStringLiteral("通信エラーが発生しました。\r\nインターネット接続状態を確認してください。\r\nリトライしますか？"),
                  false, WhileAlive(alive, [this](bool retry) {
                      if (retry)
                          StartAppUpdater();
                      else
                          CloseProgram();
                  }));
    } else if (o.ServerApiErrorRaised) {
        // The menu goes on as after a successful check: notices, then the start mode.
        FView.Ask(QStringLiteral("アップデート確認中に通信エラーが発生しました。\r\nこのエラーが継続する場合は\r\n"
                                 "“Tovelin☆オンライン”までご連絡ください。"),
                  true, goOn);
    } else if (o.ProxyAuthErrorRaised) {
        if (FView.RequestProxyAuth())
            StartAppUpdater();
        else
            CloseProgram();
    } else if (o.Failed) {
        FView.Ask(QStringLiteral("アップデート情報の確認に失敗しました。"), true, goOn);
    } else if (o.Terminated) {
        ShowNextInformation();
    } else if (o.NeedUpdateMsgOnly) {
        FView.Ask(QStringLiteral("最新版のアップデータがあります。\r\nアップデートするには、情報システム担当者に\r\nご連絡ください。"),
                  true, goOn);
    } else if (o.SkipUpdateApp || !o.NeedUpdateApp) {
        ShowNextInformation();
    } else {
        // Set before the question, because CloseProgram follows directly from the answer. In the
        // variant that cannot be skipped, a refusal takes both values back but still closes the
        // program.
        RunUpdaterOnExit = true;
        AcceptedUpdaterPath = o.UpdaterPath;
        if (o.NeedCanNotSkipMsg) {
            FView.Ask(QStringLiteral("最新版のアップデータがあります。\r\nこのアップデートはスキップできません。\r\n"
                                     "更新するためにソフトを再起動します。\r\nよろしいですか？"),
                      false, WhileAlive(alive, [this](bool accepted) {
                          if (!accepted) {
                              RunUpdaterOnExit = false;
                              AcceptedUpdaterPath.clear();
                          }
                          CloseProgram();
                      }));
        } else {
            FView.Ask(QStringLiteral("最新版のアップデータがあります。\r\n更新するためにソフトを再起動します。"), true,
                      WhileAlive(alive, [this](bool) { CloseProgram(); }));
        }
    }
}

// ---------------------------------------------------------------------------------
// Notices and the start mode

void TFirstMenuController::ShowNextInformation()
{
    if (FClosed)
        return;
    // Shows one notice per pass; its closed callback comes back here for the next. The chain ends
    // when NextUnread has none left, which relies on MarkAsRead. Later update checks then go
    // straight to the start mode.
    if (!FInformationShown) {
        if (std::optional<TNoticeRecord> notice = FServices.Notices->NextUnread()) {
            FView.ShowNotice(*notice, WhileAlive(FAlive, [this] { ShowNextInformation(); }));
            FServices.Notices->MarkAsRead(*notice);
            return;
        }
        FInformationShown = true;
    }
    SelectStartMode();
}

void TFirstMenuController::SelectStartMode()
{
    FDekigataRegisted = false;
    if (FServices.Album) {
        try {
            FDekigataRegisted = FServices.Album->DekigataRegistered();
        } catch (...) {
            WriteLogFailed(QStringLiteral("TFirstMenuForm.SelectStartMode"), std::current_exception());
        }
    }
    TMainMode mode = mmReady;
    // Picks the first page. Unregistered gives the linkage page with tatNormal. Registered, a
    // pending dekigata command gives tatDekigata; otherwise a command construction id below 1
    // opens the app choice, while an id such as 12 goes to the linkage page with tatNormal.
    if (!FDekigataRegisted) {
        FTargetAppType = tatNormal;
    } else if (IsCommandPending() && TBootUtils::IsDekigata(GetCommandMode())) {
        FTargetAppType = tatDekigata;
    } else if (GetCommandConstructionId() < 1) {
        FTargetAppType = tatNone;
        mode = mmSelectApp;
    } else {
        FTargetAppType = tatNormal;
    }
    SetMainMode(mode);
}

// ---------------------------------------------------------------------------------
// Wizards

void TFirstMenuController::ShowWizard(TWizardKind kind)
{
    if (FWizardOpen || FClosed || !FServices.Wizards)
        return;
    FView.HideMenu();
    if (kind != TWizardKind::RegistKokuban)
        RefreshDevice();
    TWizardInputs inputs;
    inputs.Kind = kind;
    inputs.TargetAppType = FTargetAppType;
    switch (kind) {
    case TWizardKind::RegistKokuban:
        inputs.DevicePnpId = FDevicePnpId;
        inputs.SupportNewKokubanColor = true;
        inputs.CommandKoujiId = FCommandKoujiId;
        break;
    case TWizardKind::CreateDaichou:
        inputs.DevicePnpId = FDevicePnpId;
        inputs.CommandKoujiId = FCommandKoujiId;
        inputs.AcceptDekigataPhoto = FDekigataRegisted;
        break;
    case TWizardKind::PrepareMeasurement:
        inputs.CommandKoujiId = FCommandKoujiId;
        inputs.CommandDocumentId = FCommandDocumentId;
        break;
    case TWizardKind::CreateChouhyou: break;
    }
    WriteLog(kLogTag, QStringLiteral("Open : %1").arg(WizardClassName(kind)));
    // Set before Open, because the catch block goes through WizardClosed, which does nothing while
    // the flag is false. Without it a failed open would leave the menu hidden.
    FWizardOpen = true;
    try {
        FWorkForm = FServices.Wizards->Open(
            inputs, WhileAlive(FAlive, [this, kind](const TWizardResults& results) { WizardClosed(kind, results); }));
    } catch (...) {
        // As a plain return; the failure goes on to the exception mapping.
        WizardClosed(kind, TWizardResults());
        throw;
    }
}

void TFirstMenuController::WizardClosed(TWizardKind kind, const TWizardResults& results)
{
    if (!FWizardOpen)
        return;
    FWizardOpen = false;
    FWorkForm = TWizardHandle();
    if (FClosed)
        return;
    switch (DecideWizardResult(kind, results)) {
    case TWizardDecision::End:
        // No return question after a wizard that finished the work.
        FCommandKoujiId = 0;
        FCommandDocumentId = 0;
        CloseProgram();
        break;
    case TWizardDecision::ReturnForUpdateCheck:
        FView.ShowMenu();
        FNeedCheckUpdate = true;
        FView.RequestIdle();
        break;
    case TWizardDecision::Return:
        FView.ShowMenu();
        FNeedCheckCommand = true;
        FView.RequestIdle();
        break;
    }
}

void TFirstMenuController::BeginCreateDaichou()
{
    // The question comes up only for a construction named by a command that the album can read,
    // whose name also exists in the older version and for which no alert is recorded yet.
    // Otherwise the wizard is opened directly.
    if (FCommandKoujiId > 0 && FServices.Album) {
        const std::optional<TMenuConstruction> kouji = FServices.Album->ReadConstruction(FCommandKoujiId);
        if (kouji && FServices.Album->OldSameNameExists(kouji->Name) &&
            !FServices.Album->AlertShown(kouji->Name, kouji->ReferenceNumber)) {
            FAlertKoujiName = kouji->Name;
            FAlertReferenceNumber = kouji->ReferenceNumber;
            FView.Ask(QStringLiteral("旧バージョンのPellaroに\r\n同じ名称の工事があります。\r\n"
                                     "この工事の写真をもう一度すべて読み込みますが\r\nよろしいですか？"),
                      false, WhileAlive(FAlive, [this](bool yes) {
                          if (!yes)
                              return;
                          // Recorded only on yes, so after a no, which leaves the menu as it is,
                          // the question can come again.
                          FServices.Album->SetAlertShown(FAlertKoujiName, FAlertReferenceNumber);
                          ShowWizard(TWizardKind::CreateDaichou);
                      }));
            return;
        }
    }
    ShowWizard(TWizardKind::CreateDaichou);
}

void TFirstMenuController::DispatchBootCommand()
{
    QString mode;
    int koujiId = 0;
    int documentId = 0;
    if (!TBootUtils::ExtractCommand(mode, koujiId, documentId))
        return;
    WriteLog(kLogTag, QStringLiteral("Dispatch : mode=%1, constructionId=%2, documentId=%3")
                          .arg(mode, QString::number(koujiId), QString::number(documentId)));
    // Stored before any wizard opens, since ShowWizard copies the ids into its inputs. They stay
    // set afterwards, and UserCloseRequested uses the construction id to decide on the return
    // question.
    FCommandKoujiId = koujiId;
    FCommandDocumentId = documentId;
    // A dekigata command needs a construction id above 0; with 0, or with a mode that none of the
    // tests accepts, no wizard opens and the menu stays.
    if (TBootUtils::IsCreateBlackboard(mode)) {
        FTargetAppType = tatNormal;
        ShowWizard(TWizardKind::RegistKokuban);
    } else if (TBootUtils::IsRegisterPhoto(mode)) {
        FTargetAppType = tatNormal;
        BeginCreateDaichou();
    } else if (TBootUtils::IsDekigata(mode) && koujiId > 0) {
        FTargetAppType = tatDekigata;
        ShowWizard(TWizardKind::PrepareMeasurement);
    }
}

void TFirstMenuController::RefreshDevice()
{
    // A known device is kept while it is connected; with none known, the AutoPlay device is tried.
    // Failing that, the first tablet is taken, and an empty id means none. An exception leaves the
    // earlier id in place, and FConnected follows it.
    try {
        const QString candidate = FDevicePnpId.isEmpty() ? FServices.Devices->AutoPlayDevice() : FDevicePnpId;
        if (!candidate.isEmpty() && FServices.Devices->IsConnectedTablet(candidate))
            FDevicePnpId = candidate;
        else
            FDevicePnpId = FServices.Devices->FirstTablet();
    } catch (...) {
        WriteLogFailed(QStringLiteral("TFirstMenuForm.RefreshDevice"), std::current_exception());
    }
    FConnected = !FDevicePnpId.isEmpty();
}

// ---------------------------------------------------------------------------------
// Hand-over and closing

void TFirstMenuController::CommandHandedOver()
{
    // The command stays pending for the open wizard to take. If the wizard leaves it and closes
    // with a plain return, WizardClosed asks for another look.
    if (FWizardOpen && IsCommandPending()) {
        if (FWorkForm.CommandReceived)
            FWorkForm.CommandReceived();
        return;
    }
    FNeedCheckCommand = true;
    FView.RequestIdle();
}

bool TFirstMenuController::UserCloseRequested()
{
    // True lets the window close now. The question is asked only when a command named a
    // construction and the app is not tatDekigata; with FCommandKoujiId at 0 there is nothing to
    // return to.
    if (FClosed || FCommandKoujiId <= 0 || FTargetAppType == tatDekigata)
        return true;
    // Copied for the callback, so the answer acts on the construction the question was asked about
    // even if another command arrives meanwhile.
    const int koujiId = FCommandKoujiId;
    FView.Ask(QStringLiteral("作業を中断してPellaroに戻りますか？"), false, WhileAlive(FAlive, [this, koujiId](bool yes) {
                  if (!yes)
                      return;
                  try {
                      if (FServices.Album)
                          FServices.Album->Boot(koujiId);
                  } catch (...) {
                      WriteLogFailed(QStringLiteral("TFirstMenuForm.BootPellaro"), std::current_exception());
                  }
                  CloseProgram();
              }));
    return false;
}

void TFirstMenuController::CloseProgram()
{
    if (FClosed)
        return;
    if (FWizardOpen && FWorkForm.Close)
        FWorkForm.Close();
    FView.CloseMenu();
}

void TFirstMenuController::Closed()
{
    if (FClosed)
        return;
    SetMainMode(mmNone);
    // Set before Stop, so reports that arrive while it waits are dropped by the checks on FClosed.
    FClosed = true;
    FView.HideProgress();
    if (FAppUpdater) {
        FAppUpdater->Stop(kUpdaterStopBoundMs);
        FAppUpdater.reset();
    }
}
