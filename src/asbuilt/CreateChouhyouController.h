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
#include "blackboard/PairingWizardSteps.h"
#include "shell/AppTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class ICreateChouhyouView;

// The wizard's own bitmap buttons (the installation page's).
enum class TChouhyouButton { AddPairingKey, SerialGroup, SerialEdit, SerialDelete };

// The steps of the wizard, in this order.
struct TCreateChouhyouModes {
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
};

class TCreateChouhyouController : public TPairingWizardSteps<TCreateChouhyouModes> {
public:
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
    void DoNext() override;
    void DoBack() override;

    // Result read by the first menu: the report was created.
    bool Completed() const { return FCompleted; }


    bool ButtonShown(TChouhyouButton button) const;
    bool ButtonEnabled(TChouhyouButton button) const;
    void ButtonClicked(TChouhyouButton button);

    // Page reports.
    void CloudKoujiSelected(TDekigataCloudKouji* kouji);
    void BookShelfSelected(const TPellaroBookShelf* bks);
    void ChangeKoujiClicked();

    // State the pages are built from.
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
    void StartKoujiListGet() { FCloudList.Start(FPairing.SelectedPairingInfos()); }
    void StartKoujiDownload() { FDownload.Start(FCloudList.Chosen()); }
    void FindRegistKouji();
    void StartExistsFileBookCheck() { FCreate.StartCheck(); }
    void StartChouhyouCreate() { FCreate.StartCreate(); }
    void BootDekigata() { FBoot.Start(FKouji.KoujiId()); }

    // The workers are stopped and let go, the step becomes mmNone.
    void CloseQuery() override;
    bool CanCloseOnProcessExists() override;

private:
    TStepPage PageOf(TMainMode mode) const;
    void EnterStep(TMainMode mode) override;
    void SetManageMode(bool value) { FPairing.SetManageMode(value); }
    void UpdateNextOnPairingPage() { FPairing.UpdateNextOnPairingPage(); }

    ICreateChouhyouView& FView;
    TMainMode FSelectRegistKoujiFrom = mmConfirmRegistPellaroKouji;
    bool FCompleted = false;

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
    // OK pressed, merge chosen.
    using TMergeAnswer = std::function<void(bool ok, bool merge)>;
    virtual ~ICreateChouhyouView() = default;

    // Replaces the page by the one of the step (none for the steps without a page).
    virtual void ShowPage(TCreateChouhyouController::TMainMode mode) = 0;
    // The merge dialog over the window; nothing while one is shown.
    virtual void ConfirmMerge(TMergeAnswer answer) = 0;
    // The progress overlay that ticks on by itself by step while the main thread waits.
    virtual void ShowDummyProgress(const QString& title, int step) = 0;
};
