#pragma once
// The decisions of the album creation wizard, without widgets: its pages and the page
// each mode shows, Next and Back, the checks of the tablet and the album product, the
// photo import with the grouping of the photos by construction, the choice of the
// construction, of the album product's construction and bookshelf, of the sorting kind,
// type and depth, the registration-state check and the registration with the handling
// of each report, and the start of the album product at the end.
//
// Page changes are requested and applied on the window's next idle (RequestMainMode);
// a few happen at once (SetMainMode). The window (TCreateDaichouForm) implements the
// view: it builds the page of a mode from the controller's state, forwards its pages'
// choices and its buttons, and answers what the controller asks.
//
// Each phase with its own state and jobs is a small class the controller owns: the
// import (TPhotoImportStep), the construction and the album product's target
// (TAlbumKoujiStep), the sorting (TAlbumSortStep), the registration-state check
// (TRegistStateStep) and the registration (TAlbumRegistStep); the controller keeps the
// modes, Next and Back, the tablet checks, and wires the phases.
//
// The workers read the photos and the registration tree through shared ownership:
// closing the window asks them to stop and lets them go; whatever they still read
// stays alive until they end, and no report of theirs reaches the wizard any more.

#include "album/KoujiItems.h"
#include "album/PellaroBookShelf.h"
#include "photo/AlbumKoujiStep.h"
#include "photo/AlbumRegistStep.h"
#include "photo/AlbumSortStep.h"
#include "photo/AlbumStepView.h"
#include "photo/PhotoImportStep.h"
#include "photo/RegistStateStep.h"
#include "shell/AppTypes.h"
#include "shell/WizardController.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class ICreateDaichouView;

// The pages of the wizard (the numbers have no meaning outside it).
struct TCreateDaichouModes {
    Q_GADGET
public:
    enum TMainMode : quint8 {
        mmNone = 0,
        mmCheckDevice = 1,
        mmDeviceError = 2,
        mmAnotherDevice = 3,
        mmCheckDCIMFolder = 4,
        mmDCIMFolderError = 5,
        mmCheckPellaro = 6,
        mmNoPellaro = 7,
        mmInport = 8,
        mmAborted = 9,
        mmNoKouji = 10,
        mmSelectKouji = 12,
        mmPellaroKoujiNotExists = 13,
        mmCheckRegsiterStateFailed = 14,
        mmNoRegsitPhoto = 15,
        mmSelectAlbumRegistKind = 16,
        mmSelectAlbumRegistType = 17,
        mmCustomizeAlbum = 18,
        mmConfirmBookShelf = 19,
        mmSelectRegistKouji = 20,
        mmSelectRegistBookShelf = 21,
        mmRegistAlbum = 24,
        mmRegistError = 25,
        mmRegistAborted = 26,
        mmFinished = 27,
        mmBootPellaro = 28,
        mmBootPellaroFailed = 29,
        mmClose = 30,
    };
    Q_ENUM(TMainMode)
    static QString ModeName(TMainMode mode);
};

class TCreateDaichouController : public TWizardSteps<TCreateDaichouModes> {
public:
    // Which page the type mode shows.
    using TTypePage = TAlbumSortStep::TTypePage;
    static constexpr TTypePage tpKokuban = TAlbumSortStep::tpKokuban;
    static constexpr TTypePage tpOrganize = TAlbumSortStep::tpOrganize;
    static constexpr TTypePage tpSameType = TAlbumSortStep::tpSameType;

    TCreateDaichouController(ICreateDaichouView& view, QObject* parent = nullptr);
    ~TCreateDaichouController() override;

    // Inputs of the first menu.
    void SetTargetAppType(TTargetAppType value) { FTargetAppType = value; }
    TTargetAppType TargetAppType() const { return FTargetAppType; }
    void SetDevicePnpId(const QString& value) { FDevicePnpId = value; }
    const QString& DevicePnpId() const { return FDevicePnpId; }
    void SetCommandKoujiId(int value) { FCommandKoujiId = value; }
    int CommandKoujiId() const { return FCommandKoujiId; }
    void SetAcceptDekigataPhoto(bool value) { FAcceptDekigataPhoto = value; }
    bool AcceptDekigataPhoto() const { return FAcceptDekigataPhoto; }
    // Result read by the first menu: the albums were created.
    bool Completed() const { return FCompleted; }

    // The window's idle: a requested page change is applied.
    void ApplicationIdle();
    void RequestMainMode(TMainMode mode);
    void DoNext() override;
    void DoBack() override;
    // Workers asked to stop and let go.
    void CloseQuery() override;
    // Asked by the common window when an album product failure reached the event loop.
    bool CanCloseOnProcessExists() override;
    bool CanCloseOnCloudUpdated();
    bool CanCloseOnCloudBusy();

    // Page reports.
    void KoujiSelected(TKoujiItem* item);
    void KindChosen(TAlbumRegistKind kind);
    void TypeChosen(TAlbumRegistType2 type);
    void PreviewChanged(TAlbumRegistType2 type, TAlbumRegistNode* tree, bool canExpand);
    void ChangeKoujiClicked();
    void ChangeBookShelfClicked();
    // The album product construction chosen on its list (nullptr: none).
    void RegistKoujiSelected(const TPellaroBookShelf* bks);
    void BookShelfSelected(const QString& name);
    // The extra level button of the preview page.
    void IncTreeClicked();

    // State the pages are built from.
    TKoujiItems& KoujiItems() const { return FImport.KoujiItems(); }
    TKoujiItem* KoujiItem() const { return FKouji.KoujiItem(); }
    // The chosen construction, keeping the photo collection alive while held.
    std::shared_ptr<TKoujiItem> KoujiItemRef() const;
    // The constructions of the target app, for the construction page.
    TKoujiItemArray TargetKoujiItems() const;
    TAlbumRegistKind AlbumRegistKind() const { return FSort.Kind(); }
    TAlbumRegistType2 AlbumRegistType2() const { return FSort.Type(); }
    bool NeedChangeAlbumRegistType() const { return FSort.NeedChangeType(); }
    TTypePage TypePage() const { return FSort.TypePage(); }
    const std::shared_ptr<TAlbumRegistNode>& RootAlbumRegistNode() const { return FSort.Tree(); }
    int RegistPellaroKoujiId() const { return FKouji.RegistKoujiId(); }
    const QString& RegistPellaroKoujiName() const { return FKouji.RegistKoujiName(); }
    int RegistPellaroReferenceNumber() const { return FKouji.RegistReferenceNumber(); }
    const QString& RegistPellaroBookShelfName() const { return FKouji.RegistBookShelfName(); }
    const QString& RegistedBookShelfId() const { return FRegist.RegistedBookShelfId(); }
    const QString& ErrorMessage() const { return FErrorMessage; }
    // The text of the alert page of the current mode.
    QString AlertMessage() const;
    // The standard groups of the album product construction list.
    TPellaroKijunGroups RegistKoujiGroups() const { return FKouji.RegistKoujiGroups(); }
    bool NeedBookShelf() const { return AlbumRegistType2() != art2BookShelf; }
    bool IncTreeVisible() const { return FMode == mmCustomizeAlbum; }
    bool IncTreeEnabled() const { return FSort.CanIncTree(); }
    bool KoujiIsCals() const { return FKouji.IsCals(); }

    // What this run did, for the log and the summary.
    int ImportedPhotoCount() const { return FImport.ImportedPhotoCount(); }
    int RegistPhotoCount() const { return FRegist.RegistPhotoCount(); }
    int RegistAlbumCount() const { return FRegist.RegistAlbumCount(); }
    // The photos the last registration could not give the album product (same connect
    // hash as another photo) while it holds that hash, their places under the import
    // root.
    const QStringList& SameHashPaths() const { return FRegist.SameHashPaths(); }

    // Running workers (empty when none runs).
    TIPadImporter* Importer() const { return FImport.Importer(); }
    TRegistStateChecker* RegistStateChecker() const { return FStateCheck.Checker(); }
    TAlbumRegistor2* AlbumRegistor() const { return FRegist.Registor(); }

    // Texts.
    static inline const QString& kImportTitle = TPhotoImportStep::kImportTitle;
    static const QString kAnotherDevice;
    static const QString kDCIMFolderError;
    static const QString kNoKoujiNotice;
    static const QString kNotSupportInfo;
    static const QString kNoPhotoTaken;
    static const QString kSeveralKouji;
    static const QString kOldPellaroQuestion;
    static const QString kFinished;
    static const QString kBootFailed;
    static const QString kSameHashTitle;
    static QString RetryQuestion(const QString& koujiName);
    // Nothing new to register; with the photos that the album product cannot take
    // because it holds another file under their connect hash (local paths), named.
    static QString NoRegistPhotoMessage(const QString& koujiName, const QStringList& sameHashPaths = {});
    // After an import that left photos on the tablet: how many, and that the next
    // import reads them again.
    static QString LeftPhotosMessage(int count);
    // The result page of a registration that left photos out: the failed ones with
    // the advice to run it again, and those the album product cannot take because
    // another photo went under their connect hash, named by their place under the
    // import root (no retry helps them): those whose twin is registered, and those
    // whose twin failed.
    static QString RegistResultMessage(int failedCount, const QStringList& sameHashPaths,
                                       const QStringList& sameHashFailedPaths = {})
    {
        return TAlbumRegistStep::RegistResultMessage(failedCount, sameHashPaths, sameHashFailedPaths);
    }
    // Where a photo is kept, under the import root.
    static QString ImportRelativePath(const QString& path) { return TAlbumRegistStep::ImportRelativePath(path); }

private:
    // The wizard starts at the tablet check, unless a page is shown already.
    void StartSteps() override
    {
        if (FMode == mmNone)
            RequestMainMode(mmCheckDevice);
    }
    TStepPage PageOf(TMainMode mode) const;
    void EnterStep(TMainMode mode) override;
    void RunMode(TMainMode mode);

    bool CheckTabletStillConnected();
    void ShowDeviceNotice(bool held);
    void NextOnPage();
    void NextOnType();
    void NextOnCustomize();
    void SelectKoujiItem(TKoujiItem* item);
    void SelectCommandKouji();
    bool FindRegistKouji();
    void NextAfterKoujiChosen();
    void NextOnSelectRegistKouji();

    // The phases' jobs and their ends (CreateDaichouJobs.cpp).
    void StartImport();
    void ImportEnded(TPhotoImportStep::TEnd end);
    void NextAfterImport();
    void StartRegistStateCheck(TMainMode afterMode);
    void RegistStateChecked(TAlbumJobEnd end);
    void StartAlbumRegist();
    void AlbumRegistEnded(TAlbumJobEnd end);
    void AskRetry(const QString& koujiName);
    void BootAlbumProduct();

    ICreateDaichouView& FView;
    TTargetAppType FTargetAppType = tatNormal;
    QString FDevicePnpId;
    int FCommandKoujiId = 0;
    bool FAcceptDekigataPhoto = false;

    bool FCompleted = false;
    bool FDeviceHeld = false;
    TMainMode FAfterCheckRegsiterStateMode = mmNone;
    QString FErrorMessage;

    // The phases.
    TPhotoImportStep FImport;
    TAlbumKoujiStep FKouji;
    TAlbumSortStep FSort;
    TRegistStateStep FStateCheck;
    TAlbumRegistStep FRegist;
};

// What the controller asks of its window, besides what its phases ask (IAlbumStepView).
class ICreateDaichouView : public IAlbumStepView, public virtual IWizardView {
public:

    // Queues one call of the controller's ApplicationIdle.
    virtual void RequestIdle() = 0;
    // Replaces the page by the one of the mode (none for the modes without a page);
    // the page is built from the controller's state.
    virtual void ShowPage(TCreateDaichouController::TMainMode mode) = 0;
    // The extra level button of the preview is shown and enabled again from the state.
    virtual void UpdateIncTree() = 0;
    // Paints the window now (a check page shows before its check runs).
    virtual void Repaint() = 0;
    // The device-not-connected notice (held: another program holds the device);
    // answer(true) for its connect button, answer(false) for its close button.
    virtual void ShowDeviceNotice(bool held, TAnswer answer) = 0;
    // The window back from minimised and in front (error pages).
    virtual void RestoreWindow() = 0;
    // Hands the preview page's tree over (nullptr without one); the page's type
    // becomes none.
    virtual std::shared_ptr<TAlbumRegistNode> ReleasePreviewTree() = 0;
    // Raises the preview page's level by one.
    virtual void IncPreviewLevel() = 0;
    // Whether the type page shown asks for a new choice ("change" on the page of the
    // earlier way).
    virtual bool PageNeedChangeRegistType() const = 0;
};
