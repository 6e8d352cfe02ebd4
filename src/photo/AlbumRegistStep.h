#pragma once
// The registration of the album creation wizard: the registrar of the sorted photos
// into the album product with its progress, and its result: the construction it
// created or registered into, the bookshelf registered, the counts, the photos left out
// because another photo went under their connect hash, and the message of a
// registration that failed or left photos out. The wizard decides what follows.

#include "photo/AlbumJob.h"
#include "photo/AlbumRegistNode.h"
#include "photo/AlbumRegistor2.h"
#include "shell/AppTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TAlbumRegistStep {
public:
    struct TInputs {
        TTargetAppType TargetAppType = tatNormal;
        int KoujiId = 0;  // 0: the registration creates the construction
        QString KoujiName;
        int ReferenceNumber = 0;
        TAlbumRegistKind Kind = arkNone;
        TAlbumRegistType2 Type = art2None;
        // Shared: the tree (and through it the photos) outlives a closed window.
        std::shared_ptr<TAlbumRegistNode> Tree;
        // Runs once the job is taken, before the registrar starts.
        std::function<void()> Starting;
        // Photos the registration-state check left out because the album product holds
        // another file under their connect hash (local paths): named with the result.
        QStringList SameHashPaths;
    };

    // The registrar is a child of owner; ended runs on its end.
    // A failure of the disk counts as shown (its message is the common window's).
    TAlbumRegistStep(IAlbumStepView& view, QObject* owner, std::function<void(TAlbumJobEnd end)> ended);

    TAlbumRegistor2* Registor() const { return FJob.Worker(); }
    // The construction the last run created or registered into (0: none).
    int KoujiId() const { return FKoujiId; }
    const QString& RegistedBookShelfId() const { return FRegistedBookShelfId; }
    int RegistPhotoCount() const { return FRegistPhotoCount; }
    int RegistAlbumCount() const { return FRegistAlbumCount; }
    // The photos left out for a connect hash whose file the album product took (in
    // this run or before), by their place under the import root.
    const QStringList& SameHashPaths() const { return FSameHashPaths; }
    // The last registration finished but left photos out (ErrorMessage names them).
    bool LeftOut() const { return FLeftOut; }
    // The last registration finished and only left out photos no retry helps.
    bool Done() const { return FDone; }
    const QString& ErrorMessage() const { return FErrorMessage; }

    // Nothing while a registration runs or the window's job semaphore is taken.
    void Start(const TInputs& inputs);
    // The window closes: the registration is asked to stop and let go.
    void Close() { FJob.Close(); }

    // The result page of a registration that left photos out: the failed ones with
    // the advice to run it again, and those the album product cannot take because
    // another photo went under their connect hash, named by their place under the
    // import root (no retry helps them): those whose twin is registered, and those
    // whose twin failed.
    static QString RegistResultMessage(int failedCount, const QStringList& sameHashPaths,
                                       const QStringList& sameHashFailedPaths = {});
    // Where a photo is kept, under the import root.
    static QString ImportRelativePath(const QString& path);

private:
    void Report(TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct, int progress);
    TAlbumJobEnd EndOf(TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct);
    void Result(TAlbumRegistor2* sender);
    static int AlbumCount(const TAlbumRegistNode* tree);

    IAlbumStepView& FView;
    QObject* FOwner;
    std::function<void(TAlbumJobEnd)> FEnded;
    TAlbumJob<TAlbumRegistor2> FJob;
    QString FKoujiName;
    int FKoujiId = 0;
    QString FRegistedBookShelfId;
    int FRegistPhotoCount = 0;
    int FRegistAlbumCount = 0;
    QStringList FCheckedSameHashPaths;
    QStringList FSameHashPaths;
    QStringList FSameHashFailedPaths;
    bool FLeftOut = false;
    bool FDone = false;
    QString FErrorMessage;
};
