#pragma once
// The photo import of the album creation wizard: the importer of the tablet's photos
// with its progress, the grouping of every photo it reports by construction into a new
// collection (one local file counts once), the count of the photos copied and of those
// left on the tablet, and how the import ended. The wizard decides what follows.

#include "album/KoujiItems.h"
#include "photo/IPadImporter.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class IAlbumStepView;

class TPhotoImportStep {
public:
    enum TEnd {
        ieAborted,       // stopped
        ieNotSupported,  // a photo's information is newer than this program reads
        ieDeviceHeld,    // the device is there, but another program keeps it
        ieDeviceLost,    // the device went (or another one is there now)
        ieFinished,
    };
    static const QString kImportTitle;

    // The importer is a child of owner; ended runs on its end.
    TPhotoImportStep(IAlbumStepView& view, QObject* owner, std::function<void(TEnd end)> ended);

    TIPadImporter* Importer() const { return FImporter; }
    TKoujiItems& KoujiItems() const { return *FKoujiItems; }
    // The collection, shared with the workers that read its photos.
    const std::shared_ptr<TKoujiItems>& KoujiItemsRef() const { return FKoujiItems; }
    int ImportedPhotoCount() const { return FImportedPhotoCount; }
    // The photos a finished import could not copy in any of its passes (still on the
    // tablet; the next import tries them again).
    int LeftPhotoCount() const { return FLeftPhotoCount; }

    // A new collection and count (a worker that still reads the old collection keeps
    // it), then the import of the device's photos unless one runs.
    void Start(const QString& devicePnpId, bool acceptDekigataPhoto);
    // The window closes: the import is asked to stop and let go.
    void Close();

private:
    void Report(TIPadImporter* sender, TIPadImporterCallbackRecord& record);
    void Group(TIPadImporterCallbackRecord& record);
    void Terminated(TWorker* sender);

    IAlbumStepView& FView;
    QObject* FOwner;
    std::function<void(TEnd)> FEnded;
    QString FDevicePnpId;
    QPointer<TIPadImporter> FImporter;
    std::shared_ptr<TKoujiItems> FKoujiItems;
    // Local files of the photos grouped in this import: one photo copied twice on the
    // tablet is one file, and counts once.
    QSet<QString> FImportedPaths;
    int FImportedPhotoCount = 0;
    int FLeftPhotoCount = 0;
};
