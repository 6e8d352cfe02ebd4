#pragma once
// The decisions of the first menu, without widgets: its pages, the idle handling, the
// update check and its outcomes, the notices, the choice of app and linkage mode,
// opening the wizards and acting on their results, the start-up commands and the
// return question on closing. The window (TFirstMenuForm) implements the view and
// forwards its frames' choices, its buttons, its idle calls and its close.

#include "app/FirstMenuServices.h"

#include <QString>
#include <functional>
#include <memory>

enum TMainMode { mmNone, mmCheckUpdater, mmSelectApp, mmReady };

// What the controller asks of its window.
class IFirstMenuView {
public:
    using TAnswer = std::function<void(bool)>;
    virtual ~IFirstMenuView() = default;
    virtual void SetTitle(const QString& text) = 0;
    virtual void SetBackEnabled(bool value) = 0;
    virtual void SetNextEnabled(bool value) = 0;
    // Replaces the page: the app frame preselecting app, the linkage frame of app
    // preselecting mode, or no frame.
    virtual void ShowPage(TMainMode mode, TTargetAppType app, TRenkeiMode renkeiMode) = 0;
    // One or two buttons; answer may be empty.
    virtual void Ask(const QString& text, bool oneButton, TAnswer answer) = 0;
    virtual void ShowNotice(const TNoticeRecord& notice, std::function<void()> closed) = 0;
    // The proxy credentials dialog: whether they were given.
    virtual bool RequestProxyAuth() = 0;
    virtual void ShowProgress(const QString& title) = 0;
    virtual void SetProgress(int value) = 0;
    virtual void SetProgressWithTitle(int value, const QString& title) = 0;
    virtual void HideProgress() = 0;
    // Queues one call of OnIdle.
    virtual void RequestIdle() = 0;
    virtual void HideMenu() = 0;
    virtual void ShowMenu() = 0;
    // Closes the menu without the return question; the program ends.
    virtual void CloseMenu() = 0;
};

// How the menu goes on after a wizard closed.
enum class TWizardDecision { Return, ReturnForUpdateCheck, End };
TWizardDecision DecideWizardResult(TWizardKind kind, const TWizardResults& results);
QString WizardClassName(TWizardKind kind);

class TFirstMenuController {
public:
    // How long closing waits for a running update check.
    static constexpr int kUpdaterStopBoundMs = 5000;

    TFirstMenuController(IFirstMenuView& view, TFirstMenuServices services);
    ~TFirstMenuController();

    // The application's idle, as a queued call.
    void OnIdle();
    void SetMainMode(TMainMode mode);
    TMainMode MainMode() const { return FMainMode; }

    // Frame callbacks.
    void TargetAppChanged(TTargetAppType app);
    void RenkeiModeChanged(TRenkeiMode mode);
    // The buttons (under the window's action guard).
    void DoNext();
    void DoBack();

    // A start-up command was handed over: an open wizard hears of it, else the menu
    // looks at it on its next idle.
    void CommandHandedOver();
    bool NeedCheckCommand() const { return FNeedCheckCommand; }
    bool WizardOpen() const { return FWizardOpen; }

    // The user's close: false when the return question is asked instead.
    bool UserCloseRequested();
    // The menu has closed: no page, the update check stopped and joined.
    void Closed();

    // The update check's reports (public for the window's adapters and tests).
    void StartAppUpdater();
    void ShowNextInformation();
    void SelectStartMode();
    void BeginCreateDaichou();
    void DispatchBootCommand();
    void RefreshDevice();

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    TRenkeiMode RenkeiMode() const { return FRenkeiMode; }
    bool DekigataRegisted() const { return FDekigataRegisted; }
    QString DevicePnpId() const { return FDevicePnpId; }
    bool Connected() const { return FConnected; }
    int CommandKoujiId() const { return FCommandKoujiId; }
    int CommandDocumentId() const { return FCommandDocumentId; }
    bool UpdateRunning() const { return bool(FAppUpdater); }

private:
    void AppUpdaterCallback(quint64 run, TAppUpdaterCallbackType type, int progress);
    void AppUpdaterTerminate(quint64 run, const TUpdateOutcome& outcome);
    void ShowWizard(TWizardKind kind);
    void WizardClosed(TWizardKind kind, const TWizardResults& results);
    void CloseProgram();

    IFirstMenuView& FView;
    TFirstMenuServices FServices;
    TMainMode FMainMode = mmNone;
    bool FStarted = false;
    bool FClosed = false;
    QString FDevicePnpId;
    bool FConnected = false;
    std::unique_ptr<IUpdateRun> FAppUpdater;
    quint64 FUpdaterRun = 0;  // the number of the current check; reports of others are stale
    TAppUpdaterCallbackType FPreCallbackType = auctFinished;
    bool FNeedCheckCommand = false;
    bool FNeedCheckUpdate = false;
    bool FWizardOpen = false;
    TWizardHandle FWorkForm;
    int FCommandKoujiId = 0;
    int FCommandDocumentId = 0;
    QString FAlertKoujiName;
    int FAlertReferenceNumber = 0;
    TTargetAppType FTargetAppType = tatNone;
    TTargetAppType FFrameTargetApp = tatNone;
    TRenkeiMode FRenkeiMode = rmNone;
    bool FDekigataRegisted = false;
    bool FInformationShown = false;
    // Shared with the callbacks handed out, so none runs after the controller is gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
