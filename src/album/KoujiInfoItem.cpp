/*
 * Holds the data of one photo: its blackboard fields, file details, source application and
 * classification texts. AddField takes over the fields and remembers which ones carry the
 * construction and album names; KoujiName and AlbumName derive cleaned text from them at each
 * call. SourceAppType and the CALS flag decide how far the construction name is changed, so
 * setting them later still takes effect. One lock guards the whole item, and it must be recursive
 * because KoujiName calls SourceAppType while holding it.
 */
#include "album/KoujiInfoItem.h"

#include <QMutexLocker>
#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// The characters are dropped without a space in their place, so "A", a line break and "B" become
// "AB".
QString RemoveBreaksAndBackspaces(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QChar(0x0008));
    return text;
}

// Reads and writes one field under the item's lock.
template <typename T>
T Locked(QRecursiveMutex& lock, const T& field)
{
    // The return value is copied before the locker is destroyed, so the copy is complete when
    // another thread can write again.
    QMutexLocker locker(&lock);
    return field;
}

template <typename T>
void SetLocked(QRecursiveMutex& lock, T& field, const T& value)
{
    QMutexLocker locker(&lock);
    field = value;
}

}  // namespace

TKoujiInfoField::TKoujiInfoField(int AIndex, const QString& AValue, const QString& ATitle, const QString& AName,
                                 TKokubanFieldType AType)
    : FFieldIndex(AIndex), FFieldType(AType), FFieldName(AName), FFieldTitle(ATitle), FFieldValue(AValue)
{
}

TKoujiInfoItem::TKoujiInfoItem() = default;
TKoujiInfoItem::~TKoujiInfoItem() = default;

// The item becomes the owner of the field, so the caller must not delete it. Null is ignored.
void TKoujiInfoItem::AddField(TKoujiInfoField* AField)
{
    if (!AField)
        return;
    QMutexLocker locker(&FLock);
    // Adding the same pointer twice would make two owners and delete the field twice.
    for (const auto& field : FFields) {
        if (field.get() == AField)
            return;
    }
    FFields.emplace_back(AField);
    // A later field of the same type takes over as the name source, while the earlier one stays in
    // the list. These pointers own nothing and stay valid as long as FFields keeps the field.
    if (AField->FieldType() == kftKoujiName)
        FKoujiNameField = AField;
    else if (AField->FieldType() == kftAlbumName)
        FAlbumNameField = AField;
}

TKoujiInfoFieldArray TKoujiInfoItem::GetAllFieldArray()
{
    QMutexLocker locker(&FLock);
    // Sorts the stored list itself, which moves only the owning pointers, so the name pointers
    // still hold. Fields with equal indexes may come in either order.
    std::sort(FFields.begin(), FFields.end(),
              [](const auto& a, const auto& b) { return a->FieldIndex() < b->FieldIndex(); });
    TKoujiInfoFieldArray result;
    result.reserve(qsizetype(FFields.size()));
    // The array holds plain pointers that the item still owns; they must not be used after it is
    // gone.
    for (const auto& field : FFields)
        result.append(field.get());
    return result;
}

QString TKoujiInfoItem::KoujiName() const
{
    QMutexLocker locker(&FLock);
    if (!FKoujiNameField)
        return QString();
    // A reference into the field, used only while the lock is held; the results are returned as
    // copies.
    const QString& value = FKoujiNameField->FieldValue();
    // Constructions of a CALS standard keep their name exactly as the tablet wrote it.
    if (FIsCals)
        return value;
    QString name = RemoveBreaksAndBackspaces(value);
    // Names from this source lose only breaks and backspaces; characters such as & stay as they
    // are.
    if (SourceAppType() == tatDekigata)
        return name;
    // The blackboard app's names go to the album product with the characters that
    // its XML would escape replaced by their full-width forms.
    name.replace(QLatin1Char('<'), QChar(0xFF1C));
    name.replace(QLatin1Char('>'), QChar(0xFF1E));
    name.replace(QLatin1Char('&'), QChar(0xFF06));
    // Both straight quotes become closing curly marks, whether they open or close a quotation.
    name.replace(QLatin1Char('"'), QChar(0x201D));
    name.replace(QLatin1Char('\''), QChar(0x2019));
    return name;
}

QString TKoujiInfoItem::AlbumName() const
{
    QMutexLocker locker(&FLock);
    if (!FAlbumNameField)
        return QString();
    // Trimmed after the removal, because taking out a break at either end can expose spaces that
    // stood beside it.
    return Trim(RemoveBreaksAndBackspaces(FAlbumNameField->FieldValue()));
}

QString TKoujiInfoItem::ConnectHash() const
{
    QMutexLocker locker(&FLock);
    // The album product identifies the photo by the low 32 bits of its size and the
    // raw bits of the EXIF date double: the double must never pass through a
    // conversion that could round it.
    const quint32 size = quint32(quint64(FSize));
    const quint64 dateBits = std::bit_cast<quint64>(FExifDate);
    // Both parts have fixed widths. A size of 4294967312 (0x100000010) keeps only 00000010, and a
    // date of 1.0 gives 3FF0000000000000. Size and date are read under one lock, so they belong to
    // the same state.
    return IntToHex(size, 8) + QLatin1Char('-') + IntToHex(dateBits, 16);
}

TTargetAppType TKoujiInfoItem::SourceAppType() const
{
    QMutexLocker locker(&FLock);
    // The id is tested first, so an item with an id is tatNormal even when its application name is
    // "dekigata".
    if (!FDeviceAppId.isEmpty())
        return tatNormal;
    if (SameText(FDeviceAppName, QStringLiteral("dekigata")))
        return tatDekigata;
    return tatNone;
}

TOrganizeInfoType TKoujiInfoItem::StringToOrganizeType(const QString& AText)
{
    struct Key {
        const char* Romanised;
        const char16_t* Japanese;
        TOrganizeInfoType Type;
    };
    // Two spellings lead to each type; a new type needs its entry here, or its text raises the
    // exception below.
    static const Key keys[] = {
        {"daibunrui", u"写真-大分類", oitDaibunrui}, {"kubun", u"写真区分", oitKubun},
        {"kousyu", u"工種", oitKoushu},               {"syubetu", u"種別", oitShubetu},
        {"saibetu", u"細別", oitSaibetu},             {"pictureTitle", u"写真タイトル", oitPhotoTitle},
    };
    for (const Key& key : keys) {
        // The romanised key matches in any letter case, the Japanese one only exactly.
        if (SameText(AText, QLatin1String(key.Romanised)) || AText == QString::fromUtf16(key.Japanese))
            return key.Type;
    }
    throw EInnerError(QStringLiteral("unknown OrganizeString %1.").arg(AText));
}

QString TKoujiInfoItem::GetOrganizeInfo(TOrganizeInfoType ot) const
{
    QMutexLocker locker(&FLock);
    // The enum value is the array index, so the order of TOrganizeInfoType fixes where each text
    // is kept.
    return FOrganizeInfoTexts[size_t(ot)];
}

void TKoujiInfoItem::SetOrgnizeInfo(TOrganizeInfoType ot, const QString& AInfo)
{
    QMutexLocker locker(&FLock);
    FOrganizeInfoTexts[size_t(ot)] = AInfo;
}

TOrganizeInfoTexts TKoujiInfoItem::OrganizeInfoTexts() const { return Locked(FLock, FOrganizeInfoTexts); }

TOrganizeKaisouTexts TKoujiInfoItem::OrganizeKaisouTexts() const
{
    QMutexLocker locker(&FLock);
    TOrganizeKaisouTexts result;
    // Takes the leading entries only, as many as the result holds, so the levels wanted here must
    // come first in TOrganizeInfoType.
    std::copy_n(FOrganizeInfoTexts.begin(), result.size(), result.begin());
    return result;
}

// Each accessor below locks for its one field only. Two calls in a row can therefore see different
// states if another thread writes between them.
int TKoujiInfoItem::KokubanType() const { return Locked(FLock, FKokubanType); }
void TKoujiInfoItem::SetKokubanType(int value) { SetLocked(FLock, FKokubanType, value); }
QString TKoujiInfoItem::Path() const { return Locked(FLock, FPath); }
void TKoujiInfoItem::SetPath(const QString& value) { SetLocked(FLock, FPath, value); }
qint64 TKoujiInfoItem::Size() const { return Locked(FLock, FSize); }
void TKoujiInfoItem::SetSize(qint64 value) { SetLocked(FLock, FSize, value); }
TDateTime TKoujiInfoItem::Date() const { return Locked(FLock, FDate); }
void TKoujiInfoItem::SetDate(TDateTime value) { SetLocked(FLock, FDate, value); }
TDateTime TKoujiInfoItem::ExifDate() const { return Locked(FLock, FExifDate); }
// The value enters ConnectHash bit for bit, so even a tiny rounding before this call gives another
// hash.
void TKoujiInfoItem::SetExifDate(TDateTime value) { SetLocked(FLock, FExifDate, value); }
bool TKoujiInfoItem::Selected() const { return Locked(FLock, FSelected); }
void TKoujiInfoItem::SetSelected(bool value) { SetLocked(FLock, FSelected, value); }
bool TKoujiInfoItem::AlreadyRegisted() const { return Locked(FLock, FAlreadyRegisted); }
void TKoujiInfoItem::SetAlreadyRegisted(bool value) { SetLocked(FLock, FAlreadyRegisted, value); }
bool TKoujiInfoItem::IsCals() const { return Locked(FLock, FIsCals); }
// Once set, KoujiName returns the field's text unchanged, breaks included.
void TKoujiInfoItem::SetIsCals(bool value) { SetLocked(FLock, FIsCals, value); }
int TKoujiInfoItem::ReferenceNumber() const { return Locked(FLock, FReferenceNumber); }
void TKoujiInfoItem::SetReferenceNumber(int value) { SetLocked(FLock, FReferenceNumber, value); }
QString TKoujiInfoItem::DeviceAppId() const { return Locked(FLock, FDeviceAppId); }
// A value that is not empty makes SourceAppType return tatNormal, which also turns on the
// character replacement in KoujiName for items that are not CALS.
void TKoujiInfoItem::SetDeviceAppId(const QString& value) { SetLocked(FLock, FDeviceAppId, value); }
QString TKoujiInfoItem::DeviceAppName() const { return Locked(FLock, FDeviceAppName); }
void TKoujiInfoItem::SetDeviceAppName(const QString& value) { SetLocked(FLock, FDeviceAppName, value); }
QString TKoujiInfoItem::DeviceSerialId() const { return Locked(FLock, FDeviceSerialId); }
void TKoujiInfoItem::SetDeviceSerialId(const QString& value) { SetLocked(FLock, FDeviceSerialId, value); }
bool TKoujiInfoItem::IsRepresentative() const { return Locked(FLock, FIsRepresentative); }
void TKoujiInfoItem::SetIsRepresentative(bool value) { SetLocked(FLock, FIsRepresentative, value); }
bool TKoujiInfoItem::IsFrequencyOfSubmission() const { return Locked(FLock, FIsFrequencyOfSubmission); }
void TKoujiInfoItem::SetIsFrequencyOfSubmission(bool value) { SetLocked(FLock, FIsFrequencyOfSubmission, value); }
