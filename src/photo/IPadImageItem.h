#pragma once
// One JPEG photo on the tablet, its local copy and what was read from it: the entry
// of the per-device import cache, the copy of the photo into the import root, and
// the reading of the photo information that the tablet app stored in the photo's
// EXIF UserComment.
//
// The photo information is an XML document ("TovelinConnectPhotoInfo"), scrambled
// and URL-encoded by the tablet app (or only URL-encoded by older apps). It names the
// tablet installation, the construction, the blackboard template and the blackboard
// fields, and it is what makes a JPEG a construction photo.
//
// Local names: {root}/{construction}[/{album}]/yyyymmdd-hhnnss[(n)].jpg, named and
// dated by the EXIF shooting time. A folder name never leaves the root: separators
// become "-", and a name of dots only is "NoName".

#include "album/KoujiInfoItem.h"
#include "platform/Exception.h"
#include "shell/Compat.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

class TImportFolderIndex;
class TPhotoCopyBatch;
class TWPDStorage;

// A photo as the device gave it: its bytes and whether the transfer came whole; a
// transfer that raised carries what it raised.
struct TPhotoTransfer {
    QByteArray Data;
    bool Complete = false;
    std::exception_ptr Failure;
};

class TIPadImageItem {
public:
    TC_DECLARE_EXCEPTION(EIPadImageItemError, Exception);
    // The photo is not a construction photo.
    TC_DECLARE_EXCEPTION(EUnnecessary, EIPadImageItemError);
    // The photo's broken GPS directory could not be repaired and the transfer gave
    // another size than the device lists (a whole photo is copied with it as it is).
    TC_DECLARE_EXCEPTION(EGPSTagError, EIPadImageItemError);
    // The copy cannot be moved into place.
    TC_DECLARE_EXCEPTION(ERenameError, EIPadImageItemError);

    // The item version written into the cache; versions 1 to it are read.
    static constexpr qint32 CurrentItemVersion = 5;

    // A photo seen on the device.
    TIPadImageItem(const QString& AObjectId, qint64 ASize, TDateTime ADate, const QString& AName,
                   const QString& AFolderPath);
    // An entry read from the cache stream (little-endian); raises EIPadImageItemError
    // on an unknown item version and EFileStreamError on a short or impossible entry.
    explicit TIPadImageItem(QDataStream& ST);

    void SaveToStream(QDataStream& ST) const;
    void LoadFromStream(QDataStream& ST);

    // Reads the photo from the device into ATransfer, whose buffer serves photo after
    // photo. Never raises. It reads only what the listing set, so it may run on another
    // thread while nothing changes the item.
    void ReadFromDevice(TWPDStorage& AWPDStorage, TPhotoTransfer& ATransfer) const;
    // Copies the photo, as ReadFromDevice read it, into the import root when it is a
    // construction photo; true when a local copy now exists, or, with a batch, waits in
    // it for its name. Marks the photo unnecessary when it proves not to be one; a
    // photo that failed otherwise stays retryable. Never raises. The transfer's bytes may
    // be repaired in place. An import hands the index of its destination folders and its
    // batch of copies to all its photos (a copy of the batch takes its name at the
    // batch's commit, and until then CopiedFilePath names a file that does not exist
    // yet); without them the destination folder is listed for this photo alone and the
    // copy is put on the disk under its name before this returns.
    bool CopyToLocal(TPhotoTransfer& ATransfer, const QString& ARootFolderPath, bool AcceptDekigataPhoto,
                     TImportFolderIndex* AFolders = nullptr, TPhotoCopyBatch* ABatch = nullptr);
    // Forgets the local copy (its batch failed to put it on the disk): the photo is
    // copied again.
    void ForgetCopy();
    // The temporary file a copy goes through: hidden in the root, named by the time of
    // the copy and, as the atomic writer names its own, by the process id, so that a
    // killed import's file is told from one in progress.
    static QString TemporaryCopyPath(const QString& ARootFolderPath);
    // Removes from the root what imports of processes that no longer run left: their
    // temporary copies and the cache's temporary files, and the copies of earlier
    // versions of the program, named by the time alone ("yyyymmdd-hhnnss-zzz.tmp"),
    // whose processes have all ended when the single instance starts. Photos, caches
    // and the folders below the root stay. Returns the removed paths.
    static QStringList RemoveStaleTemporaryFiles(const QString& ARootFolderPath);

    // Reads photo information into a photo model; null when the text is none. The
    // item's own fields (device, construction, template) keep what was read.
    std::unique_ptr<TKoujiInfoItem> CreateKoujiInfoItem(const QString& AXMLData);
    // The photo model of the cached photo information, with the local copy's path and
    // size and the dates; null when there is none. The caller owns it.
    std::unique_ptr<TKoujiInfoItem> GetKoujiInfoItem();

    // A local copy exists with exactly the recorded size.
    bool Copied() const;
    // The prefix of the photo's log lines.
    QString InfoText() const;

    const QString& ObjectID() const { return FObjectID; }
    void SetObjectID(const QString& value) { FObjectID = value; }
    TDateTime OriginalModified() const { return FOriginalModified; }
    void SetOriginalModified(TDateTime value) { FOriginalModified = value; }
    bool Exists() const { return FExists; }
    void SetExists(bool value) { FExists = value; }
    const QString& OriginalFolderPath() const { return FOriginalFolderPath; }
    const QString& OriginalName() const { return FOriginalName; }
    // The folder path and the name in lower case, as the order of the cache compares
    // them: made once with the item, not at each comparison.
    const QString& OriginalFolderPathLower() const { return FOriginalFolderPathLower; }
    const QString& OriginalNameLower() const { return FOriginalNameLower; }
    qint64 OriginalSize() const { return FOriginalSize; }
    const QString& CopiedFilePath() const { return FCopiedFilePath; }
    qint64 CopiedSize() const { return FCopiedSize; }
    bool Unnecessary() const { return FUnnecessary; }
    bool NotSupportPhotoInfoVersion() const { return FNotSupportPhotoInfoVersion; }
    bool DeniedDekigataPhoto() const { return FDeniedDekigataPhoto; }
    const QString& KoujiXML() const { return FKoujiXML; }
    TDateTime ExifDate() const { return FExifDate; }
    const QString& KoujiId() const { return FKoujiId; }
    const QString& KoujiName() const { return FKoujiName; }
    const QString& KoujiContractor() const { return FKoujiContractor; }
    TDateTime KoujiCreatedDate() const { return FKoujiCreatedDate; }
    int CalsReferenceNumber() const { return FCalsReferenceNumber; }
    bool IsCals() const { return FIsCals; }
    const QString& DeviceAppVersion() const { return FDeviceAppVersion; }
    const QString& DeviceUuid() const { return FDeviceUuid; }
    const QString& DeviceVender() const { return FDeviceVender; }
    const QString& DeviceAppId() const { return FDeviceAppId; }
    const QString& DeviceAppName() const { return FDeviceAppName; }
    const QString& DeviceSerialId() const { return FDeviceSerialId; }
    const QString& TemplateVersion() const { return FTemplateVersion; }
    int TemplateRevision() const { return FTemplateRevision; }
    int TemplateId() const { return FTemplateId; }

private:
    // True when the temporary copy went into the batch.
    bool DoCopyToLocal(TPhotoTransfer& ATransfer, const QString& ARootFolderPath, bool AcceptDekigataPhoto,
                       const QString& tmpPath, TImportFolderIndex& folders, TPhotoCopyBatch& batch,
                       bool& sizeMismatch, qint64& streamSize);
    // Hands the temporary copy, dated by ADate, to the batch under the name it takes
    // in the folder, or takes an equal file there as the copy; true for the first.
    bool PlaceCopy(const QString& tmpPath, const QByteArray& data, const QString& folder, TDateTime ADate,
                   TImportFolderIndex& folders, TPhotoCopyBatch& batch);

    QString FObjectID;
    QString FOriginalFolderPath;
    QString FOriginalName;
    QString FOriginalFolderPathLower;
    QString FOriginalNameLower;
    TDateTime FOriginalModified = 0;
    qint64 FOriginalSize = 0;
    bool FUnnecessary = false;
    QString FKoujiXML;
    QString FCopiedFilePath;
    qint64 FCopiedSize = 0;
    bool FNotSupportPhotoInfoVersion = false;
    bool FDeniedDekigataPhoto = false;
    bool FExists = false;
    TDateTime FExifDate = 0;
    QString FDeviceAppVersion;
    QString FDeviceUuid;
    QString FDeviceVender;
    QString FDeviceAppId;
    QString FDeviceAppName;
    QString FDeviceSerialId;
    QString FKoujiContractor;
    QString FKoujiId;
    TDateTime FKoujiCreatedDate = 0;
    QString FKoujiName;
    int FCalsReferenceNumber = 0;
    bool FIsCals = false;
    QString FTemplateVersion;
    int FTemplateRevision = 0;
    int FTemplateId = 0;
};

// The photo information text as stored in the UserComment, decoded: descrambled and
// URL-decoded, or only URL-decoded when that does not give an XML text. No length
// limit.
QString DecodePhotoInfoText(const QString& AText);

// The folder name of a construction or album name: CR, LF and backspace removed,
// U+3000 made a space, spaces trimmed, "NoName" for nothing or dots only, the
// characters " * ? \ / : < > | made "-". An album name is cut to 127 characters;
// every name to 255 UTF-8 bytes at a character boundary.
QString ImportFolderName(const QString& AName, bool AIsAlbum);
// {root}/{construction folder}[/{album folder}].
QString ImportDestinationFolder(const QString& ARoot, const QString& AKoujiName, const QString& AAlbumName);
