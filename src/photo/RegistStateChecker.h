#pragma once
// Asks the album product which of the imported photos of one construction it already
// holds, so that no photo is registered twice: finds the album product's construction
// when no id is given, sends every photo's local path and connect hash with
// get-register-state and sets each photo's already-registered flag from the answer.
// The album product answers by connect hash: a photo it counts as registered whose hash
// went with another file (the import root's record of sent photos, TSentPhotoRecord)
// stays out of the registration as well, and is named in SameHashPaths.
//
// The photos are read and flagged on the worker thread while the owner waits for the
// end; the keeper handed with them keeps them alive until the worker ends, also when
// the owner goes first.

#include "album/KoujiInfoItem.h"
#include "photo/PellaroErrorFlags.h"
#include "shell/JsonFwd.h"
#include "shell/Worker.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class TCommandLineUnit;
class TSentPhotoRecord;

class TRegistStateChecker : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    enum TCallbackType { rscStarted, rscInterim, rscFailed, rscAborted, rscFinished };
    // Runs on the main thread while the worker waits for it.
    using TCallback = std::function<void(TRegistStateChecker* Sender, TCallbackType rsc, int Progress)>;
    // The album product's command has printed nothing for a while (waiting true), or
    // answers after such a wait (false): runs on the main thread while the worker waits,
    // with the progress last reported.
    using TWaitCallback = std::function<void(TRegistStateChecker* Sender, bool waiting, int Progress)>;
    // A photo's local path to the first photo of that path.
    using TPhotoDictionary = QHash<QString, TKoujiInfoItem*>;

    explicit TRegistStateChecker(QObject* owner);
    ~TRegistStateChecker() override;

    // Inputs, set before Start(). KoujiId 0: the construction is looked up by
    // KoujiName and ReferenceNmber (0 = no standard); after the run it holds the id found.
    int KoujiId() const { return FKoujiId.load(); }
    void SetKoujiId(int value) { FKoujiId = value; }
    const QString& KoujiName() const { return FKoujiName; }
    void SetKoujiName(const QString& value) { FKoujiName = value; }
    int ReferenceNmber() const { return FReferenceNumber; }
    void SetReferenceNmber(int value) { FReferenceNumber = value; }
    // The photos to check (references) and what keeps them alive while the worker runs.
    void SetKoujiInfoItems(const QList<TKoujiInfoItem*>& Items, std::shared_ptr<const void> keeper);
    void SetCallback(const TCallback& callback) { FCallback = callback; }
    void SetWaitCallback(const TWaitCallback& callback) { FWaitCallback = callback; }

    // Results, read in the last report.
    QString ErrorMessage() const;
    // At least one photo is not flagged as already registered.
    bool HasRegistPhotos() const;
    // The local paths of the photos flagged because the album product holds another
    // file under their connect hash: it cannot take them, and they are in no album.
    QStringList SameHashPaths() const;
    // The album product's failure that ended the run.
    const TPellaroErrorFlags& ErrorFlags() const { return FErrorFlags; }

    // The get-register-state request: one {"file", "connectHash"} per distinct path, in
    // list order; a later photo of a path already sent is flagged as already
    // registered and logged. Dictionary receives path -> first photo.
    static TJson BuildRegistStateJson(const QList<TKoujiInfoItem*>& Items, TPhotoDictionary& Dictionary);
    // Flags the photos the answer names: exactly those whose "registered" is JSON true.
    static void ApplyRegistState(const TJson& Reply, const TPhotoDictionary& Dictionary);
    // Of the photos sent (Dictionary's) that are flagged as registered, those whose hash
    // the record names with another file sent into the construction.
    static QStringList FindSameHashPhotos(const QList<TKoujiInfoItem*>& Items, const TPhotoDictionary& Dictionary,
                                          const TSentPhotoRecord& Record, int KoujiId);

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TRegistStateChecker"); }

private:
    void Report(TCallbackType rsc, int progress);
    void CommandCallback(TCommandLineUnit* sender, int clct, const QString& text);
    int FindKoujiIdByName() const;
    void NameSameHashPhotos();

    std::atomic<int> FKoujiId{0};
    QString FKoujiName;
    int FReferenceNumber = 0;
    QList<TKoujiInfoItem*> FItems;
    std::shared_ptr<const void> FKeeper;
    TPhotoDictionary FDictionary;
    TCallback FCallback;
    TWaitCallback FWaitCallback;
    int FSyncProgress = 0;

    mutable QMutex FResultLock;
    QString FErrorMessage;
    QStringList FSameHashPaths;
    TPellaroErrorFlags FErrorFlags;
};
