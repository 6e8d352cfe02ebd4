#pragma once
// The photo information of one photo copied from a tablet: the blackboard fields the
// tablet app drew into it, its place in the photo-organisation classification, the
// construction it belongs to and the tablet installation that took it, with the
// connect hash under which the album product knows a registered photo.
//
// An item is filled once by the photo import; afterwards only Selected and
// AlreadyRegisted change, possibly on a worker while the main thread reads. Every
// property holds the item's own lock.

#include "album/KokubanFieldType.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"
#include "shell/Compat.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <array>
#include <memory>
#include <vector>

// One blackboard field of a photo; immutable.
class TKoujiInfoField {
public:
    TKoujiInfoField(int AIndex, const QString& AValue, const QString& ATitle, const QString& AName,
                    TKokubanFieldType AType);

    int FieldIndex() const { return FFieldIndex; }
    TKokubanFieldType FieldType() const { return FFieldType; }
    const QString& FieldName() const { return FFieldName; }
    const QString& FieldTitle() const { return FFieldTitle; }
    const QString& FieldValue() const { return FFieldValue; }

private:
    int FFieldIndex;
    TKokubanFieldType FFieldType;
    QString FFieldName;
    QString FFieldTitle;
    QString FFieldValue;
};

using TKoujiInfoFieldArray = QList<TKoujiInfoField*>;

enum TOrganizeInfoType { oitDaibunrui, oitKubun, oitKoushu, oitShubetu, oitSaibetu, oitPhotoTitle };
constexpr int OrganizeInfoTypeCount = 6;
using TOrganizeInfoTexts = std::array<QString, OrganizeInfoTypeCount>;
// The classification levels without the photo title.
using TOrganizeKaisouTexts = std::array<QString, 5>;

class TKoujiInfoItem {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    TKoujiInfoItem();
    ~TKoujiInfoItem();
    TKoujiInfoItem(const TKoujiInfoItem&) = delete;
    TKoujiInfoItem& operator=(const TKoujiInfoItem&) = delete;

    // Takes ownership of a field not yet in the list; a field already in it is ignored.
    // The last construction-name and album-name fields added are the item's own.
    void AddField(TKoujiInfoField* AField);
    // The fields sorted by FieldIndex (the list itself is sorted in place).
    TKoujiInfoFieldArray GetAllFieldArray();

    // The construction name as the album product knows it (see the .cpp).
    QString KoujiName() const;
    // The album-name field's value without CR, LF and backspace, trimmed; empty
    // without such a field.
    QString AlbumName() const;
    // "%.8X-%.16X" of the size's low 32 bits and the bit pattern of the EXIF date.
    QString ConnectHash() const;
    // tatNormal with a device app id, tatDekigata from the as-built app, else tatNone.
    TTargetAppType SourceAppType() const;

    // The organisation key of the photo information; raises EInnerError for any
    // other key.
    static TOrganizeInfoType StringToOrganizeType(const QString& AText);
    QString GetOrganizeInfo(TOrganizeInfoType ot) const;
    void SetOrgnizeInfo(TOrganizeInfoType ot, const QString& AInfo);
    TOrganizeInfoTexts OrganizeInfoTexts() const;
    TOrganizeKaisouTexts OrganizeKaisouTexts() const;

    int KokubanType() const;
    void SetKokubanType(int value);
    QString Path() const;
    void SetPath(const QString& value);
    // Bytes of the local copy.
    qint64 Size() const;
    void SetSize(qint64 value);
    // The photo file's modification time on the tablet.
    TDateTime Date() const;
    void SetDate(TDateTime value);
    // The EXIF date exactly as the photo information gives it; 0 without one.
    TDateTime ExifDate() const;
    void SetExifDate(TDateTime value);
    bool Selected() const;
    void SetSelected(bool value);
    bool AlreadyRegisted() const;
    void SetAlreadyRegisted(bool value);
    bool IsCals() const;
    void SetIsCals(bool value);
    int ReferenceNumber() const;
    void SetReferenceNumber(int value);
    QString DeviceAppId() const;
    void SetDeviceAppId(const QString& value);
    QString DeviceAppName() const;
    void SetDeviceAppName(const QString& value);
    QString DeviceSerialId() const;
    void SetDeviceSerialId(const QString& value);
    bool IsRepresentative() const;
    void SetIsRepresentative(bool value);
    bool IsFrequencyOfSubmission() const;
    void SetIsFrequencyOfSubmission(bool value);

private:
    mutable QRecursiveMutex FLock;
    int FKokubanType = -1;
    std::vector<std::unique_ptr<TKoujiInfoField>> FFields;
    TKoujiInfoField* FKoujiNameField = nullptr;
    TKoujiInfoField* FAlbumNameField = nullptr;
    QString FPath;
    qint64 FSize = 0;
    TDateTime FDate = 0;
    TDateTime FExifDate = 0;
    bool FSelected = false;
    bool FAlreadyRegisted = false;
    bool FIsCals = false;
    int FReferenceNumber = 0;
    TOrganizeInfoTexts FOrganizeInfoTexts;
    QString FDeviceAppId;
    QString FDeviceAppName;
    QString FDeviceSerialId;
    bool FIsRepresentative = false;
    bool FIsFrequencyOfSubmission = false;
};
