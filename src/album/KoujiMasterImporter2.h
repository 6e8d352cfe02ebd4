#pragma once
// Loading a photo-organisation master from the album product: the photo-organisation
// tree of one of its constructions, or the master of an electronic-delivery standard
// (identified by its standard number, the reference number). The loaders run the
// album product's commands on the caller's thread; TKoujiMasterImporter2 runs them on
// a worker thread and hands the tree to its owner with nothing ticked.

#include "album/KoujiMasterItem.h"
#include "shell/Worker.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// The construction's own photo-organisation tree (get-photo-information-tree); its
// root is renamed to koujiName when that is not empty. Nothing for an id <= 0 (no
// command runs) or a reply without a root. Command failures raise.
std::unique_ptr<TKoujiMasterItem> LoadKoujiMasterFromConstruction(int koujiId, const QString& koujiName);

// The master of the standard:
// - general building works: the building master, its root renamed to koujiName;
// - 営繕: the building master's nodes below a made-up root without a code named koujiName;
// - every other standard: the photo classifications (root renamed to koujiName) with
//   the construction-type master grafted under every classification leaf, and the
//   single large category renamed to daibunruiName when there is exactly one.
// Nothing for a reference number <= 0 (no command runs) or a reply without a tree.
// Command failures raise.
std::unique_ptr<TKoujiMasterItem> LoadKoujiMasterByReferenceNumber(int referenceNumber, const QString& koujiName,
                                                                   const QString& daibunruiName);

class TKoujiMasterImporter2 : public TWorker {
public:
    enum TCallbackType { kmiStarted, kmiInterim, kmiFailed, kmiAborted, kmiFinished };
    // Runs on the main thread while the worker waits for it.
    using TCallback = std::function<void(TKoujiMasterImporter2* sender, TCallbackType kmi, int progress)>;
    // The album product's command has printed nothing for a while (waiting true), or
    // answers after such a wait (false): runs on the main thread while the worker waits.
    using TWaitCallback = std::function<void(TKoujiMasterImporter2* sender, bool waiting)>;

    explicit TKoujiMasterImporter2(QObject* owner);
    ~TKoujiMasterImporter2() override;

    // Inputs, set before Start().
    int KoujiId() const { return FKoujiId; }
    void SetKoujiId(int value) { FKoujiId = value; }
    const QString& KoujiName() const { return FKoujiName; }
    void SetKoujiName(const QString& value) { FKoujiName = value; }
    int ReferenceNumber() const { return FReferenceNumber; }
    void SetReferenceNumber(int value) { FReferenceNumber = value; }
    // True: the master of ReferenceNumber; false: the tree of the construction KoujiId.
    bool UsePellaroMaster() const { return FUsePellaroMaster; }
    void SetUsePellaroMaster(bool value) { FUsePellaroMaster = value; }
    const QString& DaibunruiName() const { return FDaibunruiName; }
    void SetDaibunruiName(const QString& value) { FDaibunruiName = value; }
    void SetCallback(const TCallback& callback) { FCallback = callback; }
    void SetWaitCallback(const TWaitCallback& callback) { FWaitCallback = callback; }

    // Hands the tree read to the caller (called in the kmiFinished report); the
    // worker forgets it. Empty when nothing was read.
    std::unique_ptr<TKoujiMasterItem> ReleaseResult();

    // Read in the kmiFailed report: which of the album product's failures ended the job.
    bool PellaroProcessExistsErrorRaised() const { return FPellaroProcessExistsErrorRaised.load(); }
    bool PellaroCloudUpdatedErrorRaised() const { return FPellaroCloudUpdatedErrorRaised.load(); }
    bool PellaroCloudBusyErrorRaised() const { return FPellaroCloudBusyErrorRaised.load(); }

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TKoujiMasterImporter2"); }

private:
    void Report(TCallbackType kmi, int progress);

    int FKoujiId = 0;
    QString FKoujiName;
    int FReferenceNumber = 0;
    bool FUsePellaroMaster = false;
    QString FDaibunruiName;
    TCallback FCallback;
    TWaitCallback FWaitCallback;

    std::unique_ptr<TKoujiMasterItem> FResultKoujiMasterItem;
    std::atomic<bool> FPellaroProcessExistsErrorRaised{false};
    std::atomic<bool> FPellaroCloudUpdatedErrorRaised{false};
    std::atomic<bool> FPellaroCloudBusyErrorRaised{false};
};
