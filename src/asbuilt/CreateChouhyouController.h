#pragma once
// The decisions of the as-built report wizard, without widgets: one tablet
// installation, the as-built constructions the cloud holds for it, the download of the
// chosen one and its documents, the album construction that receives them (found by
// name, chosen from the list, or a new one), the check for file books of the same name
// with the merge choice, the report creation, and the as-built software started on the
// construction at the end.
//
// The window (TCreateChouhyouForm) builds the page of a step from the controller's
// state, forwards its pages' choices and its buttons, and answers the questions and
// the merge choice. Every report of a worker reaches the controller on the main
// thread, only while the controller exists and has not closed, and only from the
// worker in its field. The workers share ownership of the cloud construction they
// fill, check and hand over, so a job left running by a closed window never writes
// into freed memory.

#include "asbuilt/ChouhyouCreateStep.h"
#include "asbuilt/ChouhyouKoujiStep.h"
#include "asbuilt/CloudKoujiDownloadStep.h"
#include "asbuilt/CloudKoujiListStep.h"
#include "asbuilt/DekigataBootStep.h"
#include "asbuilt/DekigataStepReports.h"
#include "album/PellaroBookShelf.h"
#include "blackboard/PairingInfo.h"
#include "blackboard/PairingStep.h"
#include "shell/AppTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class ICreateChouhyouView;

// The wizard's own bitmap buttons (the installation page's).
enum class TChouhyouButton { AddPairingKey, SerialGroup, SerialEdit, SerialDelete };

class TCreateChouhyouController : public QObject {
    Q_OBJECT
public:
    // The steps of the wizard, in this order.
    enum TMainMode {
        mmNone,
        mmInitPairingInfos,
        mmSelectPairingKey,
        mmSelectCloudKouji,
        mmConfirmFileBooks,
        mmConfirmRegistPellaroKouji,
        mmSelectRegistKouji,
        mmFinished,
        mmBootDekigata,
        mmBootDekigataFailed,
        mmClose,
    };
    static QString ModeName(TMainMode mode);

    static inline const QString& kCommunicationRetry = TPairingStep::kCommunicationRetry;
    static inline const QString& kDekigataRunningRetry = TDekigataStepReports::kDekigataRunningRetry;
    static inline const QString& kCliNotInstalled = TDekigataStepReports::kCliNotInstalled;
    static const QString kSeveralKouji;
    static const QString kCompleted;
    static const QString kBootFailed;
    // The message of an unexpected client answer, with its code (also 0 and 200).
    static QString CliErrorCodeText(int code) { return TDekigataStepReports::CliErrorCodeText(code, true); }

    TCreateChouhyouController(ICreateChouhyouView& view, TTargetAppType app, QObject* parent = nullptr);
    ~TCreateChouhyouController() override;

    // Result read by the first menu: the report was created.
    bool Completed() const { return FCompleted; }

    // The window's first idle: the wizard starts (once).
    void FirstIdle();
    void SetMainMode(TMainMode mode);
    TMainMode MainMode() const { return FMode; }
    void DoNext();
    void DoBack();
    // The window is closing: the workers are stopped and let go, no answer of a
    // question still open reaches the wizard, the step becomes mmNone.
    void CloseQuery();
    // Asked by the common window after its message that the album product must be quit.
    bool CanCloseOnProcessExists();

    bool ButtonShown(TChouhyouButton button) const;
    bool ButtonEnabled(TChouhyouButton button) const;
    bool BackShown() const { return !(FMode == mmSelectPairingKey && FPairing.ManageMode()); }
    void ButtonClicked(TChouhyouButton button);

    // Page reports.
    void SerialIdActionsChanged(bool group, bool comment, bool del)
    {
        FPairing.SerialIdActionsChanged(group, comment, del);
    }
    void SelectIdChanged(const TPairingInfoArray& infos) { FPairing.SelectIdChanged(infos); }
    void DeleteSerialId(const TPairingInfoPtr& info) { FPairing.DeleteSerialId(info); }
    void CloudKoujiSelected(TDekigataCloudKouji* kouji);
    void BookShelfSelected(const TPellaroBookShelf* bks);
    void ChangeKoujiClicked();

    // State the pages are built from.
    TTargetAppType TargetAppType() const { return FTargetAppType; }
    const TPairingInfoArray& PairingInfos() const { return FPairing.PairingInfos(); }
    const TPairingInfoArray& SelectedPairingInfos() const { return FPairing.SelectedPairingInfos(); }
    bool ManageMode() const { return FPairing.ManageMode(); }
    // The cloud constructions of the last list, newest first.
    std::vector<TDekigataCloudKouji*> CloudKoujis() const { return FCloudList.CloudKoujis(); }
    TDekigataCloudKouji* SelectedCloudKouji() const { return FCloudList.Chosen().get(); }
    TDekigataCloudKouji* PageCloudKouji() const { return FCloudList.PageChoice(); }
    int RegistPellaroKoujiId() const { return FKouji.KoujiId(); }
    const QString& RegistPellaroKoujiName() const { return FKouji.KoujiName(); }
    bool MergeFileBook() const { return FCreate.MergeFileBook(); }
    static TPellaroKijunGroups RegistKoujiGroups();

    // Running workers (empty when none runs).
    TCloudKoujiListGetter* KoujiListGetter() const { return FCloudList.Getter(); }
    TCloudKoujiDownloader* KoujiDownloader() const { return FDownload.Downloader(); }
    TExistsFileBookChecker* ExistsFileBookChecker() const { return FCreate.Checker(); }
    TChouhyouCreator* ChouhyouCreator() const { return FCreate.Creator(); }
    TShowDekigataThread* DekigataShower() const { return FBoot.Shower(); }
    bool Busy() const;

    // The jobs.
    void ListupPairingInfos() { FPairing.ListupPairingInfos(); }
    void StartKoujiListGet() { FCloudList.Start(FPairing.SelectedPairingInfos()); }
    void StartKoujiDownload() { FDownload.Start(FCloudList.Chosen()); }
    void FindRegistKouji();
    void StartExistsFileBookCheck() { FCreate.StartCheck(); }
    void StartChouhyouCreate() { FCreate.StartCreate(); }
    void BootDekigata() { FBoot.Start(FKouji.KoujiId()); }

signals:
    // The step changed (for the log and tests).
    void ModeChanged(TMainMode mode);

private:
    struct TStepPage {
        QString Title;
        bool Back = false;
        bool Next = false;
    };
    TStepPage PageOf(TMainMode mode) const;
    void EnterStep(TMainMode mode);
    void SetManageMode(bool value) { FPairing.SetManageMode(value); }
    void UpdateNextOnPairingPage() { FPairing.UpdateNextOnPairingPage(); }
    void CloseWindow();
    void Message(const QString& text, int fontSize = 0, std::function<void()> after = {});
    void Ask(const QString& text, bool oneButton, int fontSize, std::function<void(bool)> answer);
    std::function<void(bool)> Bound(std::function<void(bool)> answer);

    ICreateChouhyouView& FView;
    TTargetAppType FTargetAppType;
    TMainMode FMode = mmNone;
    TMainMode FPrevMode = mmNone;
    TMainMode FSelectRegistKoujiFrom = mmConfirmRegistPellaroKouji;
    bool FFirstInitialized = false;
    bool FClosing = false;
    bool FCompleted = false;

    TPairingStep FPairing;
    TDekigataStepReports FReports;
    TCloudKoujiListStep FCloudList;
    TCloudKoujiDownloadStep FDownload;
    TChouhyouKoujiStep FKouji;
    TChouhyouCreateStep FCreate;
    TDekigataBootStep FBoot;
};

// What the controller asks of its window.
// The progress, Next and Back, the buttons, the manage mode, the carried-over notice,
// closing and the job semaphore are the installation step's view's.
class ICreateChouhyouView : public virtual IPairingStepView {
public:
    using TAnswer = std::function<void(bool)>;
    // OK pressed, merge chosen.
    using TMergeAnswer = std::function<void(bool ok, bool merge)>;
    virtual ~ICreateChouhyouView() = default;

    // Replaces the page by the one of the step (none for the steps without a page).
    virtual void ShowPage(TCreateChouhyouController::TMainMode mode) = 0;
    virtual void SetTitle(const QString& text) = 0;
    // The overlay confirm dialog (fontSize 0: the default); answer may be empty.
    virtual void Ask(const QString& text, bool oneButton, int fontSize, TAnswer answer) = 0;
    // The merge dialog over the window; nothing while one is shown.
    virtual void ConfirmMerge(TMergeAnswer answer) = 0;
    // The progress overlay that ticks on by itself by step while the main thread waits.
    virtual void ShowDummyProgress(const QString& title, int step) = 0;
};
