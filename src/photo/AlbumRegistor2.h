#pragma once
// Registers a planned registration tree into the album product: creates the
// construction when it does not exist yet, reads its bookrack tree, reuses the items
// that exist, sends the missing bookshelves, dividers, boxes and albums in one
// register-bookrack-items command, writes one photo file per album into this run's
// folder of the exchange folder and sends them in one register-album-photos-set
// command. Before the photos go, the file sent under each connect hash is added to the
// import root's record of sent photos (TSentPhotoRecord).
//
// Progress: the walk and the photo files share 0-25, register-bookrack-items reports
// 25-50 and register-album-photos-set 50-100 from the album product's progress lines.
//
// The worker holds the tree through a shared pointer, and the tree keeps its photos:
// both stay alive until the worker ends, whoever lets go of them first. The run changes
// the tree's top level (albums at the top move into "新しい本棚").

#include "album/CommandLineUnit.h"
#include "photo/AlbumRegistNode.h"
#include "photo/AlbumRegistPlan.h"
#include "photo/PellaroErrorFlags.h"
#include "shell/AppTypes.h"
#include "shell/JsonFwd.h"
#include "shell/Worker.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TCommandLineUnit;
class TP2019Kouji;

class TAlbumRegistor2 : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);
    // A photo failed for want of disk space in the album product.
    TC_DECLARE_EXCEPTION(EDiskSizeError, EInnerError);

    enum TCallbackType { arctStarted, arctInterim, arctFailed, arctAborted, arctFinished };
    // Runs on the main thread while the worker waits for it.
    using TCallback = std::function<void(TAlbumRegistor2* Sender, TCallbackType arct, int progress)>;
    // A command of the album product has printed nothing for a while (waiting true), or
    // answers after such a wait (false): runs on the main thread while the worker waits,
    // with the progress last reported.
    using TWaitCallback = std::function<void(TAlbumRegistor2* Sender, bool waiting, int progress)>;

    explicit TAlbumRegistor2(QObject* owner);
    ~TAlbumRegistor2() override;

    // Inputs, set before Start().
    TTargetAppType TargetAppType() const { return FTargetAppType; }
    void SetTargetAppType(TTargetAppType value) { FTargetAppType = value; }
    // 0: a new construction is registered first; after the run the id used.
    int KoujiId() const { return FKoujiId.load(); }
    void SetKoujiId(int value) { FKoujiId = value; }
    int ReferenceNumber() const { return FReferenceNumber; }
    void SetReferenceNumber(int value) { FReferenceNumber = value; }
    TAlbumRegistKind AlbumRegistKind() const { return FAlbumRegistKind; }
    void SetAlbumRegistKind(TAlbumRegistKind value) { FAlbumRegistKind = value; }
    TAlbumRegistType2 AlbumRegistType() const { return FAlbumRegistType; }
    void SetAlbumRegistType(TAlbumRegistType2 value) { FAlbumRegistType = value; }
    const std::shared_ptr<TAlbumRegistNode>& RootAlbumRegistNode() const { return FRootAlbumRegistNode; }
    void SetRootAlbumRegistNode(std::shared_ptr<TAlbumRegistNode> value) { FRootAlbumRegistNode = std::move(value); }
    void SetCallback(const TCallback& callback) { FCallback = callback; }
    void SetWaitCallback(const TWaitCallback& callback) { FWaitCallback = callback; }

    // Results, read in the last report.
    QString ErrorMessage() const;
    int RegistPhotoCount() const { return FRegistPhotoCount.load(); }
    int FailedPhotoCount() const { return FFailedPhotoCount.load(); }
    bool DiskSizeErrorRaised() const { return FDiskSizeErrorRaised.load(); }
    // The first bookshelf of the tree that exists in the album product after the run.
    QString RegistedBookShelfId() const;
    const TPellaroErrorFlags& ErrorFlags() const { return FErrorFlags; }
    // This run's folder of photo files (set once the run has made it).
    QString PhotoJsonDir() const;
    // The photos left out because another photo of the run went under the same
    // connect hash; they are neither registered nor failed. Each says whether the album
    // product took the file sent in its place.
    std::vector<TAlbumRegistPlan::TSameHashPhoto> SameHashPhotos() const;

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TAlbumRegistor2"); }

private:
    void Report(TCallbackType arct, int progress);
    void NodeStep();
    void ReportProgress(int progress);
    void CommandCallback(TCommandLineUnit* sender, int clct, const QString& text);
    // The steps of the run, in their order.
    void Run();
    // Registers the construction when the run has none yet.
    void EnsureKouji(const TAlbumRegistNode& ARoot);
    // This run's folder of photo files in the exchange folder.
    QString CreatePhotoJsonDir();
    // The callback of an album product command that reports into the share of the
    // progress from ABase, ARange wide.
    TCommandLineCallback CommandProgress(int ABase, int ARange);
    void RegistBookrackItems(TAlbumRegistPlan& APlan);
    // Writes the photo files and sends them; counts the reply.
    void RegistPhotos(TAlbumRegistPlan& APlan, const QString& ADir);
    void CountPhotoSetReply(const TJson* ASuccess, const TJson* AFailure);
    // Deletes the default bookshelf when the run left it empty.
    void DeleteEmptyDefaultBookShelf(TP2019Kouji& AKouji);

    TTargetAppType FTargetAppType = tatNone;
    std::atomic<int> FKoujiId{0};
    int FReferenceNumber = 0;
    TAlbumRegistKind FAlbumRegistKind = arkNone;
    TAlbumRegistType2 FAlbumRegistType = art2None;
    std::shared_ptr<TAlbumRegistNode> FRootAlbumRegistNode;
    TCallback FCallback;
    TWaitCallback FWaitCallback;

    int FCallbackProgress = 0;
    int FTotalCount = 0;
    int FDoneCount = 0;
    int FProgressBase = 0;
    int FProgressRange = 0;

    mutable QMutex FResultLock;
    QString FErrorMessage;
    QString FRegistedBookShelfId;
    QString FPhotoJsonDir;
    std::vector<TAlbumRegistPlan::TSameHashPhoto> FSameHashPhotos;
    std::atomic<int> FRegistPhotoCount{0};
    std::atomic<int> FFailedPhotoCount{0};
    std::atomic<bool> FDiskSizeErrorRaised{false};
    TPellaroErrorFlags FErrorFlags;
};
