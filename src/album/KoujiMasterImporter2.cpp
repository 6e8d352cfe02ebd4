/*
 * Runs the album product's commands for a master, turns the replies into a tree and names its
 * root. The two public loaders do this on the calling thread; the worker's Execute picks one of
 * them by FUsePellaroMaster, and its callbacks reach the owner through SendToMain. The tree waits
 * in FResultKoujiMasterItem until ReleaseResult moves it out.
 */
#include "album/KoujiMasterImporter2.h"

#include "album/CommandLineUnit.h"
#include "album/KoujiMasterReader.h"
#include "album/P2019.h"
#include "album/PellaroBookShelf.h"
#include "shell/Log.h"

namespace {

// A missing root is accepted, so callers can pass on an empty reply; an empty name keeps the one
// from the reply.
void RenameRoot(TKoujiMasterItem* root, const QString& name)
{
    if (root && !name.isEmpty())
        root->SetName(name);
}

std::unique_ptr<TKoujiMasterItem> LoadClassificationMaster(int referenceNumber, const QString& koujiName,
                                                           const QString& daibunruiName)
{
    auto root = ReadPhotoClassificationsReply(TP2019::GetClassificationsMasterInfo(referenceNumber));
    // Without classifications there is nothing to graft onto, so the second command is not run.
    if (!root)
        return nullptr;
    RenameRoot(root.get(), koujiName);
    GraftConstructionTypes(*root, ReadConstructionTypesReply(TP2019::GetConstructionTypeMasterInfo(referenceNumber)));
    if (!daibunruiName.isEmpty())
        root->RenameSingleChild(daibunruiName);
    return root;
}

}  // namespace

std::unique_ptr<TKoujiMasterItem> LoadKoujiMasterFromConstruction(int koujiId, const QString& koujiName)
{
    if (koujiId <= 0)
        return nullptr;
    auto root = ReadPhotoInfoTreeReply(TP2019::GetPhotoInfoTree(koujiId));
    RenameRoot(root.get(), koujiName);
    return root;
}

std::unique_ptr<TKoujiMasterItem> LoadKoujiMasterByReferenceNumber(int referenceNumber, const QString& koujiName,
                                                                   const QString& daibunruiName)
{
    if (referenceNumber <= 0)
        return nullptr;
    // Both building branches run the same command but need different readers, so the kind of
    // standard must be settled before the reply is read.
    if (TPellaroBookShelf::NumberToKijunType(referenceNumber) == pktNormalKenchiku) {
        auto root = ReadBuildingMasterReply(TP2019::GetBuildingMasterInfo(referenceNumber));
        RenameRoot(root.get(), koujiName);
        return root;
    }
    if (TPellaroBookShelf::IsEizen(referenceNumber))
        return ReadEizenMasterReply(TP2019::GetBuildingMasterInfo(referenceNumber), koujiName);
    return LoadClassificationMaster(referenceNumber, koujiName, daibunruiName);
}

TKoujiMasterImporter2::TKoujiMasterImporter2(QObject* owner) : TWorker(owner) {}

TKoujiMasterImporter2::~TKoujiMasterImporter2() = default;

std::unique_ptr<TKoujiMasterItem> TKoujiMasterImporter2::ReleaseResult() { return std::move(FResultKoujiMasterItem); }

void TKoujiMasterImporter2::Report(TCallbackType kmi, int progress)
{
    if (FCallback)
        SendToMain([this, kmi, progress] { FCallback(this, kmi, progress); });
}

void TKoujiMasterImporter2::Execute()
{
    Report(kmiStarted, 0);
    // Declared before the try block so that it outlives the load, including both commands of a
    // classification master.
    TCommandSilenceNotice waits([this](bool waiting) {
        if (FWaitCallback)
            SendToMain([this, waiting] { FWaitCallback(this, waiting); });
    });
    try {
        if (FUsePellaroMaster)
            FResultKoujiMasterItem = LoadKoujiMasterByReferenceNumber(FReferenceNumber, FKoujiName, FDaibunruiName);
        else
            FResultKoujiMasterItem = LoadKoujiMasterFromConstruction(FKoujiId, FKoujiName);
        // At this report the ticks are not yet cleared; the tree is ready only at kmiFinished. A
        // load that found nothing also ends in kmiFinished, with an empty result.
        Report(kmiInterim, 100);
        // The tree is handed over with nothing ticked.
        if (FResultKoujiMasterItem)
            FResultKoujiMasterItem->SetSelectedAll(false, true);
        // Termination is tested after the loader has returned, and an aborted job keeps its tree
        // until the worker is destroyed or ReleaseResult is called.
        if (Terminated()) {
            Report(kmiAborted, 0);
            return;
        }
        SleepUnlessTerminated(100);
        Report(kmiFinished, 100);
    } catch (const Exception& e) {
        // The flags are set before kmiFailed is reported because the owner reads them in that
        // callback. A failure of another class leaves all three false.
        FPellaroProcessExistsErrorRaised = dynamic_cast<const EPellaroProcessExistsError*>(&e) != nullptr;
        FPellaroCloudUpdatedErrorRaised = dynamic_cast<const EPellaroCloudUpdatedError*>(&e) != nullptr;
        FPellaroCloudBusyErrorRaised = dynamic_cast<const EPellaroCloudBusyError*>(&e) != nullptr;
        WriteLogFailed(LogTag() + QStringLiteral(".Execute"), e);
        Report(kmiFailed, 0);
    } catch (...) {
        WriteLogFailed(LogTag() + QStringLiteral(".Execute"), std::current_exception());
        Report(kmiFailed, 0);
    }
}
