#pragma once
// The worker that copies the construction photos of a tablet into the import root
// (the user's Pictures folder, "TovelinConnect2020_iOS"), each exactly once, and
// reports each photo with its photo information to the album creation wizard.
//
// The run: open the device, read its cache, list its JPEG photos, then up to three
// passes over the photos still to do (the failures of one pass are the photos of the
// next), and write the cache back. A photo with photo information newer than this
// program reads stops the run after it (NotSupportInfoExists). In a pass the next photo
// to copy is read from the device on a thread of its own while the one before it is
// written and placed (TPhotoReadAhead). The copies take their photos' names in batches,
// each only once its bytes are on the disk (TPhotoCopyBatch); a photo is reported when
// its copy has its name, and a copy that did not reach the disk fails its photo.
//
// Reports, on the main thread while the worker waits: one iictStarted, any number of
// iictInterim, then iictFinished (with the number of photos left on the tablet) or
// iictFailed. None is delivered once a stop was
// asked; the owner learns of the stop from the termination report and Canceled().
// The photo model of an interim report passes to the receiver, which may move it out
// of the record; one the receiver leaves (or that is never delivered) is freed by the
// worker.

#include "album/KoujiInfoItem.h"
#include "photo/IPadImageItem.h"
#include "photo/ImportFolderIndex.h"
#include "shell/Worker.h"

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TIPadImageItems;
class TPhotoCopyBatch;
class TPhotoReadAhead;
class TWPDStorage;

enum TIPadImportCallbackType { iictStarted, iictInterim, iictAborted, iictFailed, iictFinished };

// The outcome of one photo.
enum TIPadImportResult {
    iirNone,             // not handled: the worker was stopping
    iirImported,         // copied now
    iirAlreadyImported,  // copied by an earlier import and still present
    iirUnnecessary,      // not a construction photo
    iirNotSupported,     // photo information newer than this program reads
    iirFailed,
};

struct TIPadImporterCallbackRecord {
    TIPadImportCallbackType FType = iictStarted;
    // Interim reports only:
    QString FOriginalFileName;
    TIPadImportResult FImportResult = iirNone;
    // Imported and already imported photos; the receiver may take it.
    std::unique_ptr<TKoujiInfoItem> FKoujiInfoItem;
    int FProgress = 0;  // 0-100
    QString FKoujiID;
    // The final iictFinished report only: the photos that still failed after every
    // pass. They stay on the tablet, uncopied in the cache, so the next import tries
    // them again. Photos of the as-built app that were refused do not count, nor does
    // anything when the run stopped at a photo of newer photo information.
    int FLeftCount = 0;
};

class TIPadImporter;
using TIPadImporterCallback = std::function<void(TIPadImporter* Sender, TIPadImporterCallbackRecord& ARecord)>;

// The import root: the Pictures folder with "TovelinConnect2020_iOS" appended.
QString GetImportRootDir();

class TIPadImporter : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EIPadImporterError, Exception);

    TIPadImporter(QObject* owner, TIPadImporterCallback ACallback, const QString& ADevicePnpId);

    const QString& DevicePnpId() const { return FDevicePnpId; }
    bool Canceled() const { return Terminated(); }
    bool NotSupportInfoExists() const { return FNotSupportInfoExists.load(); }
    // The run failed because the device could not be opened: another program (the
    // desktop's automount) holds it.
    bool DeviceHeld() const { return FDeviceHeld.load(); }
    // The run failed because the device went away while photos were still to copy;
    // the photos copied so far are in the cache, the next import copies the rest.
    bool DeviceLost() const { return FDeviceLost.load(); }
    bool AcceptDekigataPhoto() const { return FAcceptDekigataPhoto; }
    // Set before Start().
    void SetAcceptDekigataPhoto(bool value) { FAcceptDekigataPhoto = value; }

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TIPadImporter"); }

private:
    // What the steps of one import share.
    struct TImportRun {
        TWPDStorage& Storage;
        const QString RootDir;
        // The destination folders, each listed once for the whole import.
        TImportFolderIndex Folders;
        qint64 Total;      // photos of the first pass
        int LastProgress;  // the last progress reported
        qint64 Left = 0;   // photos still failed after the passes
        qint64 LeftWanted = 0;  // of them, those not refused as photos of the as-built app
    };

    // The photos left on the tablet (FLeftCount of the final report).
    qint64 DoImport(const QString& ADevicePnpId, const QString& ARootDir);
    void OpenDevice(TWPDStorage& AStorage);
    void LoadCache(TIPadImageItems& AItems, const QString& ARootDir);
    void SaveCache(const TIPadImageItems& AItems, const TImportRun& ARun, const std::exception_ptr& AFailure);
    void RunPasses(std::vector<TIPadImageItem*> APhotos, TImportRun& ARun);
    // The photos that failed.
    std::vector<TIPadImageItem*> ImportPass(const std::vector<TIPadImageItem*>& APhotos, TImportRun& ARun);
    void ReportPhoto(TIPadImageItem& AItem, TIPadImportResult AResult, int AProgress, int& ALastProgress);
    // ATransfer: the photo read ahead, or null to read it through AReadAhead when it
    // is to be copied.
    TIPadImportResult ImportItem(TIPadImageItem& AItem, TPhotoTransfer* ATransfer, TPhotoReadAhead& AReadAhead,
                                 TImportRun& ARun, TPhotoCopyBatch& ABatch);
    void Report(TIPadImporterCallbackRecord& ARecord);
    void Report(TIPadImportCallbackType AType);

    const QString FDevicePnpId;
    const TIPadImporterCallback FCallback;
    std::atomic<bool> FNotSupportInfoExists{false};
    std::atomic<bool> FDeviceHeld{false};
    std::atomic<bool> FDeviceLost{false};
    bool FAcceptDekigataPhoto = false;
};
