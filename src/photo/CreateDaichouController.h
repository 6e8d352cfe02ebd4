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
// The workers read the photos and the registration tree through shared ownership:
// closing the window asks them to stop and lets them go; whatever they still read
// stays alive until they end, and no report of theirs reaches the wizard any more.

#include "album/KoujiItems.h"
#include "album/PellaroBookShelf.h"
#include "photo/AlbumRegistNode.h"
#include "photo/AlbumRegistor2.h"
#include "photo/IPadImporter.h"
#include "photo/RegistStateChecker.h"
#include "shell/AppTypes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class ICreateDaichouView;

class TCreateDaichouController : public QObject {
    Q_OBJECT
public:
    // The pages of the wizard (the numbers have no meaning outside it).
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
    static QString ModeName(TMainMode mode);

    // Which page the type mode shows.
    enum TTypePage { tpKokuban, tpOrganize, tpSameType };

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

    // The window shows for the first time: the wizard starts (once).
    void FormShow();
    // The window's idle: a requested page change is applied.
    void ApplicationIdle();
    void RequestMainMode(TMainMode mode);
    void SetMainMode(TMainMode mode);
    TMainMode MainMode() const { return FMainMode; }
    TMainMode PrevMode() const { return FPrevMode; }
    bool NextModeExists() const { return FNextModeExists; }
    void DoNext();
    void DoBack();
    // The window is closing: workers asked to stop and let go, no answer of an open
    // question reaches the wizard any more.
    void CloseQuery();
    // Asked by the common window when an album product failure reached the event loop.
    bool CanCloseOnProcessExists();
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
    TKoujiItems& KoujiItems() const { return *FKoujiItems; }
    TKoujiItem* KoujiItem() const { return FKoujiItem; }
    // The chosen construction, keeping the photo collection alive while held.
    std::shared_ptr<TKoujiItem> KoujiItemRef() const;
    // The constructions of the target app, for the construction page.
    TKoujiItemArray TargetKoujiItems() const;
    TAlbumRegistKind AlbumRegistKind() const { return FAlbumRegistKind; }
    TAlbumRegistType2 AlbumRegistType2() const { return FAlbumRegistType2; }
    bool NeedChangeAlbumRegistType() const { return FNeedChangeAlbumRegistType; }
    TTypePage TypePage() const;
    const std::shared_ptr<TAlbumRegistNode>& RootAlbumRegistNode() const { return FRootAlbumRegistNode; }
    int RegistPellaroKoujiId() const { return FRegistPellaroKoujiId; }
    const QString& RegistPellaroKoujiName() const { return FRegistPellaroKoujiName; }
    int RegistPellaroReferenceNumber() const { return FRegistPellaroReferenceNumber; }
    const QString& RegistPellaroBookShelfName() const { return FRegistPellaroBookShelfName; }
    const QString& RegistedBookShelfId() const { return FRegistedBookShelfId; }
    const QString& ErrorMessage() const { return FErrorMessage; }
    // The text of the alert page of the current mode.
    QString AlertMessage() const;
    // The standard groups of the album product construction list.
    TPellaroKijunGroups RegistKoujiGroups() const;
    bool NeedBookShelf() const { return FAlbumRegistType2 != art2BookShelf; }
    bool IncTreeVisible() const { return FMainMode == mmCustomizeAlbum; }
    bool IncTreeEnabled() const { return FCanIncTree; }
    bool KoujiIsCals() const;

    // What this run did, for the log and the summary.
    int ImportedPhotoCount() const { return FImportedPhotoCount; }
    int RegistPhotoCount() const { return FRegistPhotoCount; }
    int RegistAlbumCount() const { return FRegistAlbumCount; }
    // The photos the last registration could not give the album product (same connect
    // hash as another photo), their places under the import root.
    const QStringList& SameHashPaths() const { return FSameHashPaths; }

    // Running workers (empty when none runs).
    TIPadImporter* Importer() const { return FImporter; }
    TRegistStateChecker* RegistStateChecker() const { return FRegistStateChecker; }
    TAlbumRegistor2* AlbumRegistor() const { return FAlbumRegistor; }

    // Texts.
    static const QString kImportTitle;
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
    static QString NoRegistPhotoMessage(const QString& koujiName);
    // The result page of a registration that left photos out: the failed ones with
    // the advice to run it again, and those the album product cannot take because
    // another photo went under their connect hash, named by their place under the
    // import root (no retry helps them).
    static QString RegistResultMessage(int failedCount, const QStringList& sameHashPaths);
    // Where a photo is kept, under the import root.
    static QString ImportRelativePath(const QString& path);

signals:
    // The page changed (for the log and tests).
    void ModeChanged(TMainMode mode);

private:
    struct TPageState {
        QString Title;
        bool Alert = false;
        bool Back = false;
        bool Next = false;
    };
    TPageState PageOf(TMainMode mode) const;
    void EnterMode(TMainMode mode);
    void Message(const QString& text, std::function<void()> after = {});
    void Ask(const QString& text, bool oneButton, std::function<void(bool)> answer);
    void CloseWindow();
    QString PhotosKoujiName() const;
    int PhotosReferenceNumber() const;

    bool CheckTabletStillConnected();
    void ShowDeviceNotice(bool held);
    void SelectKoujiItem(TKoujiItem* item);
    void SelectCommandKouji();
    bool FindRegistKouji();
    QString GetRegistBookShelfName(int koujiId, bool showProgress);
    void NextAfterKoujiChosen();
    void NextOnSelectRegistKouji();
    void RebuildTree();

    // Workers (CreateDaichouJobs.cpp).
    void StartImport();
    void ImportCallback(TIPadImporter* sender, TIPadImporterCallbackRecord& record);
    void ImportTerminated(TWorker* sender);
    void StartRegistStateCheck(TMainMode afterMode);
    void RegistStateCallback(TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc, int progress);
    void StartAlbumRegist();
    void AlbumRegistCallback(TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct, int progress);
    // The album product's failure of a job, by flag in the fixed order; true when one
    // was shown.
    bool ShowPellaroError(const TPellaroErrorFlags& flags, const QString& koujiName);
    void AskRetry(const QString& koujiName);
    void BootAlbumProduct();

    ICreateDaichouView& FView;
    TTargetAppType FTargetAppType = tatNormal;
    QString FDevicePnpId;
    int FCommandKoujiId = 0;
    bool FAcceptDekigataPhoto = false;

    TMainMode FMainMode = mmNone;
    TMainMode FPrevMode = mmNone;
    TMainMode FNextMode = mmNone;
    bool FNextModeExists = false;
    bool FShown = false;
    bool FClosing = false;

    QPointer<TIPadImporter> FImporter;
    QPointer<TRegistStateChecker> FRegistStateChecker;
    QPointer<TAlbumRegistor2> FAlbumRegistor;

    std::shared_ptr<TKoujiItems> FKoujiItems;
    TKoujiItem* FKoujiItem = nullptr;
    TAlbumRegistKind FAlbumRegistKind = arkNone;
    TAlbumRegistType2 FAlbumRegistType2 = art2None;
    bool FNeedChangeAlbumRegistType = false;
    std::shared_ptr<TAlbumRegistNode> FRootAlbumRegistNode;
    int FRegistPellaroKoujiId = 0;
    QString FRegistPellaroKoujiName;
    int FRegistPellaroReferenceNumber = 0;
    QString FRegistPellaroBookShelfName;
    TMainMode FAfterCheckRegsiterStateMode = mmNone;
    QString FErrorMessage;
    std::unique_ptr<TPellaroBookShelf> FCommandBks;
    bool FCompleted = false;
    QString FRegistedBookShelfId;
    bool FDeviceHeld = false;

    // Local files of the photos grouped in this import: one photo copied twice on the
    // tablet is one file, and counts once.
    QSet<QString> FImportedPaths;
    // The last registration finished; its result page only names the photos that
    // could not go in (Next ends the wizard as a registration without them does).
    bool FRegistDone = false;
    QStringList FSameHashPaths;

    // The current page's choices.
    TAlbumRegistKind FPageKind = arkNone;
    TAlbumRegistType2 FPageType = art2None;
    bool FCanIncTree = false;
    struct TChosenBks {
        bool Chosen = false;
        int Id = 0;
        QString Name;
        int KijunNo = 0;
    } FPageBks;
    QString FPageBookShelfName;

    int FImportedPhotoCount = 0;
    int FRegistPhotoCount = 0;
    int FRegistAlbumCount = 0;
};

// What the controller asks of its window.
class ICreateDaichouView {
public:
    using TAnswer = std::function<void(bool)>;
    virtual ~ICreateDaichouView() = default;

    // Queues one call of the controller's ApplicationIdle.
    virtual void RequestIdle() = 0;
    // Replaces the page by the one of the mode (none for the modes without a page);
    // the page is built from the controller's state.
    virtual void ShowPage(TCreateDaichouController::TMainMode mode) = 0;
    virtual void SetTitle(const QString& text, bool alert) = 0;
    virtual void SetBackEnabled(bool value) = 0;
    virtual void SetNextEnabled(bool value) = 0;
    // The extra level button of the preview is shown and enabled again from the state.
    virtual void UpdateIncTree() = 0;
    // Paints the window now (a check page shows before its check runs).
    virtual void Repaint() = 0;
    // The overlay confirm dialog; answer may be empty.
    virtual void Ask(const QString& text, bool oneButton, TAnswer answer) = 0;
    // The device-not-connected notice (held: another program holds the device);
    // answer(true) for its connect button, answer(false) for its close button.
    virtual void ShowDeviceNotice(bool held, TAnswer answer) = 0;
    virtual void ShowProgress(const QString& title) = 0;
    virtual void ShowDummyProgress(const QString& title, int step) = 0;
    virtual void SetProgress(int value) = 0;
    virtual void HideProgress() = 0;
    // The common window's messages about the album product.
    virtual void ShowLockBusyError(const QString& name) = 0;
    virtual void ShowProcessExistsError() = 0;
    virtual void ShowCloudUpdatedError() = 0;
    virtual void ShowCloudBusyError() = 0;
    virtual void ShowRenkeiVersionError() = 0;
    virtual void ShowCommandError() = 0;
    virtual void ShowDiskSpaceError() = 0;
    // The common window's job semaphore.
    virtual bool TryBeginJob() = 0;
    virtual void EndJob() = 0;
    // The window back from minimised and in front (error pages).
    virtual void RestoreWindow() = 0;
    // Hides and closes the window (its close handling runs).
    virtual void CloseWindow() = 0;
    // Hands the preview page's tree over (nullptr without one); the page's type
    // becomes none.
    virtual std::shared_ptr<TAlbumRegistNode> ReleasePreviewTree() = 0;
    // Raises the preview page's level by one.
    virtual void IncPreviewLevel() = 0;
    // Whether the type page shown asks for a new choice ("change" on the page of the
    // earlier way).
    virtual bool PageNeedChangeRegistType() const = 0;
};
