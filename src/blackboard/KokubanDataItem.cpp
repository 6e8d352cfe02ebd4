/*
 * Keeps one blackboard in memory, tracks its changes and converts it to and from a versioned
 * binary stream. The fields of the current format are built from the template of the blackboard's
 * type, or read from the stream, and all pass through RegistDataItem, which also notes the name
 * and kind fields. Beside them stands a fixed set of older records: SaveToStream refreshes these
 * from the fields before writing, and LoadFromStream fills the fields from them when a stream is
 * older than version 11. Writer and reader have to agree on the order and width of each item.
 */
#include "blackboard/KokubanDataItem.h"

#include "blackboard/KokubanTmpl.h"
#include "platform/Clock.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr TDateTime kUnixEpochDays = 25569.0;  // 1970-01-01 in days since 1899-12-30
constexpr qint64 kMsPerDay = 86400000;
// Added to UTC to get Japan time, 32,400,000 ms. The fixed offset makes the stored times
// independent of the time zone set on the machine.
constexpr qint64 kJapanOffsetMs = 540 * 60000;  // local time is Japan time, UTC+9

// Smallest sizes of the repeated records, for checking counts against what is left.
constexpr qint64 kSpanSize = 12;
// An empty field record takes nine 4-byte integers (36), the key's 2-byte length and two 1-byte
// empty flags: 40 bytes. This has to follow any change of the record's layout, or Count would
// refuse good data.
constexpr qint64 kFieldRecordMinSize = 40;

template <typename E>
E EnumOrFirst(qint32 ordinal, E last)
{
    // An ordinal outside 0 to last, as damaged or newer data may hold, becomes the enumerator of
    // value 0, so no variable gets a value its enum does not know.
    return ordinal >= 0 && ordinal <= qint32(last) ? E(ordinal) : E(0);
}

// LastModified (Japan time) -> stored Unix milliseconds, whole seconds toward zero.
qint64 LastModifiedToUnixMs(TDateTime value)
{
    // Example: 25569.375 is 09:00 on 1970-01-01 in Japan. It gives 0.375 day = 32,400,000 ms, and
    // taking off the offset leaves 0.
    const double ms = (value - kUnixEpochDays) * double(kMsPerDay);
    constexpr double limit = 9.0e15;
    // The clamp keeps the value inside what llround can return as a 64-bit integer. An infinite or
    // NaN time counts as 0 ms before the offset is taken off.
    const qint64 whole = std::isfinite(ms) ? qint64(std::llround(std::clamp(ms, -limit, limit))) : 0;
    return (whole - kJapanOffsetMs) / 1000 * 1000;
}

// Stored Unix milliseconds -> LastModified (Japan time), rounded to the second.
TDateTime UnixMsToLastModified(qint64 ms)
{
    // 1499 ms gives 1 second and 1500 ms gives 2.
    const double seconds = std::trunc(double(ms) / 1000.0 + 0.5);
    return kUnixEpochDays + (seconds * 1000.0 + double(kJapanOffsetMs)) / double(kMsPerDay);
}

TDateTime JapanNow()
{
    // toMSecsSinceEpoch counts in UTC whatever zone the clock's time carries, so the offset is
    // added exactly once.
    const qint64 ms = TClock::Instance().Now().toMSecsSinceEpoch() + kJapanOffsetMs;
    return kUnixEpochDays + double(ms) / double(kMsPerDay);
}

bool SameSpans(const TSpanDatas& a, const TSpanDatas& b)
{
    // The form with both end iterators makes lists of different length unequal instead of reading
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TSpanData& x, const TSpanData& y) { return x.SameSpan(y); });
}

// Fresh copies of spans (without change marks).
TSpanDatas CopySpans(const TSpanDatas& spans)
{
    TSpanDatas copies;
    copies.reserve(spans.size());
    // Only start, end and colour are handed to the new span. Copying the span object itself would
    // bring its change mark along.
    for (const TSpanData& s : spans)
        copies.emplace_back(s.StartOfSpan(), s.EndOfSpan(), s.ColorOfSpan());
    return copies;
}

// Assigns only when the value differs, so writing the same value again does not count as a change.
// The mark is only raised here: going from "A" to "B" and back to "A" leaves it set until it is
// reset elsewhere. A null and an empty QString compare equal and are no change.
template <typename T>
void SetMarked(T& field, const T& value, bool& modified)
{
    if (!(field == value)) {
        field = value;
        modified = true;
    }
}

// A span list is compared span by span and stored as fresh copies.
void SetMarkedSpans(TSpanDatas& field, const TSpanDatas& spans, bool& modified)
{
    if (!SameSpans(field, spans)) {
        field = CopySpans(spans);
        modified = true;
    }
}

}  // namespace

// ---- Small records ----

void TExternalImageData::SetLeft(int value) { SetMarked(FLeft, value, FModified); }
void TExternalImageData::SetTop(int value) { SetMarked(FTop, value, FModified); }
void TExternalImageData::SetWidth(int value) { SetMarked(FWidth, value, FModified); }
void TExternalImageData::SetHeight(int value) { SetMarked(FHeight, value, FModified); }
// File names on this system are case-sensitive: a path that differs only in case names
// another file, so it is a change like any other.
void TExternalImageData::SetFilePath(const QString& value) { SetMarked(FFilePath, value, FModified); }

void TDataItem::SetUse(bool value) { SetMarked(FUse, value, FModified); }
void TDataItem::SetTitle(const QString& value) { SetMarked(FTitle, value, FModified); }
void TDataItem::SetValue(const QString& value) { SetMarked(FValue, value, FModified); }

void TDataItem2::SetTitle(const QString& value) { SetMarked(FTitle, value, FModified); }
void TDataItem2::SetValue(const QString& value) { SetMarked(FValue, value, FModified); }
void TDataItem2::SetTitleHAlign(TKokubanHorzAlign value) { SetMarked(FTitleHAlign, value, FModified); }
void TDataItem2::SetTitleVAlign(TKokubanVertAlign value) { SetMarked(FTitleVAlign, value, FModified); }
void TDataItem2::SetValueHAlign(TKokubanHorzAlign value) { SetMarked(FValueHAlign, value, FModified); }
void TDataItem2::SetValueVAlign(TKokubanVertAlign value) { SetMarked(FValueVAlign, value, FModified); }

void TDataItem2::SetTitleSpanDatas(const TSpanDatas& spans) { SetMarkedSpans(FTitleSpanDatas, spans, FModified); }
void TDataItem2::SetValueSpanDatas(const TSpanDatas& spans) { SetMarkedSpans(FValueSpanDatas, spans, FModified); }

// ---- The stream writer ----

class TKokubanDataWriter {
public:
    // Integers go out big-endian whatever the machine's byte order. The one exception is
    // Int64LittleEndian.
    void Int32(qint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        FBytes.append(b, 4);
    }
    void Int64(qint64 v)
    {
        char b[8];
        qToBigEndian(v, b);
        FBytes.append(b, 8);
    }
    // Used for FkoujiImageId alone. The reader has a matching method, and swapping either for the
    // big-endian one would garble the ids in existing data.
    void Int64LittleEndian(qint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        FBytes.append(b, 8);
    }
    void Bool(bool v) { FBytes.append(char(v ? 1 : 0)); }
    void Str(const QString& s)
    {
        // The length prefix counts UTF-8 bytes, not characters: three kanji of 3 bytes each give a
        // length of 9. It has 16 bits, so a longer text is refused rather than written with a
        // wrapped length that would shift everything after it.
        const QByteArray utf8 = s.toUtf8();
        if (utf8.size() > 0xFFFF)
            throw EKokubanDataItemError(
                QStringLiteral("A text of %1 bytes does not fit the blackboard data (65535 at most).").arg(utf8.size()));
        char b[2];
        qToBigEndian(quint16(utf8.size()), b);
        FBytes.append(b, 2);
        FBytes.append(utf8);
    }
    void NStr(const QString& s)
    {
        // The flag is 1 for an empty text, and then nothing follows. "AB" is written as 00, 00 02,
        // 41 42. Null and empty texts are stored alike, and both come back as a null QString.
        Bool(s.isEmpty());
        if (!s.isEmpty())
            Str(s);
    }
    void Spans(const TSpanDatas& spans)
    {
        Int32(qint32(spans.size()));
        for (const TSpanData& s : spans) {
            Int32(s.StartOfSpan());
            Int32(s.EndOfSpan());
            Int32(s.ColorOfSpan());
        }
    }
    void Legacy(const TDataItem& r)
    {
        Str(r.Key());
        Bool(r.Use());
        NStr(r.Title());
        NStr(r.Value());
    }
    void Field(const TDataItem2& f)
    {
        // The version of the field record, separate from the version of the stream. The reader
        // takes it off the stream and ignores it.
        Int32(1);
        Int32(f.FieldIndex());
        Str(f.Key());
        Int32(f.FieldType());
        NStr(f.Title());
        Spans(f.TitleSpanDatas());
        Int32(f.TitleHAlign());
        Int32(f.TitleVAlign());
        NStr(f.Value());
        Spans(f.ValueSpanDatas());
        Int32(f.ValueHAlign());
        Int32(f.ValueVAlign());
    }
    const QByteArray& Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
};

// ---- The stream reader ----

class TKokubanDataReader {
public:
    explicit TKokubanDataReader(QIODevice& device) : FDevice(device) {}

    QByteArray Bytes(qint64 n)
    {
        // A short read is an error at once, so the decoding methods can take their 1, 2, 4 or 8
        // bytes for granted. A sequential device has to have the data ready, as there is no
        // waiting for more.
        const QByteArray b = FDevice.read(n);
        if (b.size() != n)
            throw EKokubanDataItemError(QStringLiteral("The blackboard data is truncated."));
        return b;
    }
    qint32 Int32() { return qFromBigEndian<qint32>(Bytes(4).constData()); }
    qint64 Int64() { return qFromBigEndian<qint64>(Bytes(8).constData()); }
    qint64 Int64LittleEndian() { return qFromLittleEndian<qint64>(Bytes(8).constData()); }
    bool Bool() { return Bytes(1).at(0) != 0; }
    QString Str()
    {
        const quint16 n = qFromBigEndian<quint16>(Bytes(2).constData());
        return QString::fromUtf8(Bytes(n));
    }
    QString NStr() { return Bool() ? QString() : Str(); }
    // A count of records of at least recordSize bytes each, checked against what is
    // left of the device.
    qint32 Count(qint64 recordSize)
    {
        const qint32 n = Int32();
        if (n < 0)
            throw EKokubanDataItemError(QStringLiteral("The blackboard data is corrupt (count %1).").arg(n));
        // The product is computed in 64 bits, as a large count times the record size would
        // overflow 32. With 1000 fields at least 40,000 bytes have to be left. This stops a
        // damaged count before the loop starts. A sequential device cannot tell what is left, so
        // there the loop runs until Bytes throws.
        if (!FDevice.isSequential() && qint64(n) * recordSize > FDevice.bytesAvailable())
            throw EKokubanDataItemError(QStringLiteral("The blackboard data is truncated (count %1).").arg(n));
        return n;
    }
    TSpanDatas Spans()
    {
        TSpanDatas spans;
        const qint32 n = Count(kSpanSize);
        for (qint32 i = 0; i < n; ++i) {
            // The three numbers are read into locals first, because C++ does not fix the order in
            // which function arguments are evaluated.
            const qint32 start = Int32();
            const qint32 end = Int32();
            const qint32 color = Int32();
            spans.emplace_back(start, end, color);
        }
        return spans;
    }
    void Legacy(TDataItem& r)
    {
        // Written straight to the members, past the setters, so that loading does not mark the
        // record as changed. The key comes from the stream too, and CarryLegacyRecords later finds
        // the field by it.
        r.FKey = Str();
        r.FUse = Bool();
        r.FTitle = NStr();
        r.FValue = NStr();
    }
    std::unique_ptr<TDataItem2> Field()
    {
        Int32();  // record version
        const qint32 index = Int32();
        const QString key = Str();
        const auto type = EnumOrFirst(Int32(), kftCals);
        // The title is the only read among the arguments; index, key and type were read before, so
        // the stream order holds. The value comes only after the title's spans and alignments and
        // is filled in below.
        auto f = std::make_unique<TDataItem2>(index, key, type, NStr(), QString());
        f->FTitleSpanDatas = Spans();
        f->FTitleHAlign = EnumOrFirst(Int32(), khalRight);
        f->FTitleVAlign = EnumOrFirst(Int32(), kvalBottom);
        f->FValue = NStr();
        f->FValueSpanDatas = Spans();
        f->FValueHAlign = EnumOrFirst(Int32(), khalRight);
        f->FValueVAlign = EnumOrFirst(Int32(), kvalBottom);
        return f;
    }

private:
    QIODevice& FDevice;
};

// ---- TKokubanDataItem ----

TKokubanDataItem::TKokubanDataItem(TTargetAppType tat) : FTargetAppType(tat), FCreatedKey(NewCreatedKey()) {}

// Draws no new key. Clone and LoadFromStream start from this one and put in the key of their
// source, so neither uses up a number of the counter.
TKokubanDataItem::TKokubanDataItem(TTargetAppType tat, TNoKey) : FTargetAppType(tat) {}

TKokubanDataItem::~TKokubanDataItem() = default;
// The fields are held by unique_ptr and stay at their addresses when the list moves, so the
// primary and secondary pointers that move along still point at them.
TKokubanDataItem::TKokubanDataItem(TKokubanDataItem&&) noexcept = default;
TKokubanDataItem& TKokubanDataItem::operator=(TKokubanDataItem&&) noexcept = default;

// Copies member by member, so a member added to the class has to be added here as well. The clone
// keeps the created key and the change mark of its source.
std::unique_ptr<TKokubanDataItem> TKokubanDataItem::Clone() const
{
    std::unique_ptr<TKokubanDataItem> c(new TKokubanDataItem(FTargetAppType, TNoKey{}));
    c->FModified = FModified;
    c->FVersion = FVersion;
    c->FKokubanVersion = FKokubanVersion;
    c->FKokubanType = FKokubanType;
    c->FKokubanColor = FKokubanColor;
    c->FKokubanAlpha = FKokubanAlpha;
    c->FUseDate = FUseDate;
    c->FUseCompanyName = FUseCompanyName;
    c->FCompanyName = FCompanyName;
    c->FKoujiImageIdOld = FKoujiImageIdOld;
    c->FkoujiImageId = FkoujiImageId;
    c->FKoujiImagePath = FKoujiImagePath;
    c->FNameData = FNameData;
    c->FKindData = FKindData;
    c->FLocateData = FLocateData;
    c->FCommentData = FCommentData;
    c->FDesignSizeData = FDesignSizeData;
    c->FRealSizeData = FRealSizeData;
    c->FObserverData = FObserverData;
    c->FExInfo5 = FExInfo5;
    c->FExInfo6 = FExInfo6;
    c->FExInfo7 = FExInfo7;
    c->FExInfo8 = FExInfo8;
    c->FExInfo9 = FExInfo9;
    c->FExInfo10 = FExInfo10;
    c->FExternalImageData = FExternalImageData;
    c->FExternalImageRegisted = FExternalImageRegisted;
    c->FKokubanFontSizeType = FKokubanFontSizeType;
    c->FCreatedKey = FCreatedKey;
    c->FSpanDatas = FSpanDatas;
    c->FHorizontalAlignment = FHorizontalAlignment;
    c->FVerticalAlignment = FVerticalAlignment;
    // Each field is copied and registered anew. That makes the clone's primary and secondary
    // pointers point at its own fields; copying the pointers would tie it to the source's.
    for (const auto& f : FAllDataItems)
        c->RegistDataItem(std::make_unique<TDataItem2>(*f));
    c->FLastModified = FLastModified;
    c->FTmplVersion = FTmplVersion;
    c->FTmplRevision = FTmplRevision;
    c->FFileBookName = FFileBookName;
    c->FMeasurementCount = FMeasurementCount;
    c->FRelatedObject = FRelatedObject;
    c->FStationName = FStationName;
    c->FExamPointSymbol = FExamPointSymbol;
    c->FMeasurementPlan = FMeasurementPlan;
    return c;
}

QString TKokubanDataItem::NewCreatedKey()
{
    // The statics are shared by all blackboards, and the mutex keeps threads from drawing the same
    // counter value.
    static std::mutex lock;
    static QString lastStamp;
    static int counter = 0;
    std::lock_guard<std::mutex> guard(lock);
    const QString stamp = FormatDateTime(QStringLiteral("yymmddhhnnss"), TClock::Instance().Now());
    // The counter starts again with each new stamp, which changes once a second.
    if (stamp != lastStamp) {
        lastStamp = stamp;
        counter = 0;
    }
    // The counter has at least four digits: the first key under a stamp ends in 0000, the third in
    // 0002.
    return stamp + QStringLiteral("%1").arg(counter++, 4, 10, QLatin1Char('0'));
}

bool TKokubanDataItem::Modified() const
{
    // The marks of the older records are not looked at. SyncLegacyRecords raises them while
    // saving, and that must not make a blackboard look edited.
    if (FModified || FExternalImageData.FModified)
        return true;
    return std::any_of(FAllDataItems.begin(), FAllDataItems.end(), [](const auto& f) { return f->FModified; });
}

void TKokubanDataItem::ResetModified()
{
    // Clears just the marks that Modified looks at; the older records keep theirs. SaveToStream
    // does not call this, so a caller that wants a clean state after saving has to.
    FModified = false;
    FExternalImageData.FModified = false;
    for (const auto& f : FAllDataItems)
        f->FModified = false;
}

void TKokubanDataItem::SetNewKokubanVersion(bool value) { SetField(FKokubanVersion, value ? 1 : 0); }

void TKokubanDataItem::SetKokubanType(int value)
{
    // Setting the same type again must not rebuild, as that would replace the entered texts with
    // the template's. With no fields yet the rebuild does run, even for an unchanged type.
    if (value == FKokubanType && !FAllDataItems.empty())
        return;
    // Marked only after the rebuild, so a template that cannot be read leaves the mark as it was.
    RebuildDataItems(value);
    FModified = true;
}

// For a caller that has already read the template. Nothing here compares it with value, so the
// caller has to pass the one that belongs to that type.
void TKokubanDataItem::SetKokubanType(int value, const TKokubanTmpl& tmpl)
{
    if (value == FKokubanType && !FAllDataItems.empty())
        return;
    RebuildDataItems(value, tmpl);
    FModified = true;
}

void TKokubanDataItem::SetKokubanColor(TKokubanColor value) { SetField(FKokubanColor, value); }
void TKokubanDataItem::SetKokubanAlpha(int value) { SetField(FKokubanAlpha, value); }
void TKokubanDataItem::SetUseDate(bool value) { SetField(FUseDate, value); }
void TKokubanDataItem::SetUseConpanyName(bool value) { SetField(FUseCompanyName, value); }
void TKokubanDataItem::SetCompanyName(const QString& value) { SetField(FCompanyName, value); }
void TKokubanDataItem::SetKoujiImageIdOld(int value) { SetField(FKoujiImageIdOld, value); }
void TKokubanDataItem::SetKoujiImagePath(const QString& value) { SetField(FKoujiImagePath, value); }
void TKokubanDataItem::SetExternalImageRegisted(bool value) { SetField(FExternalImageRegisted, value); }
void TKokubanDataItem::SetKokubanFontSizeType(TKokubanFontSizeType value) { SetField(FKokubanFontSizeType, value); }

void TKokubanDataItem::ApplyTextInfo(const TKokubanTextInfo& info)
{
    // The alignments go only to fields of type kftComment, while the font size applies to the
    // blackboard as a whole.
    for (int i = 0; i < DataCount(); ++i) {
        TDataItem2* field = GetDataItem(i);
        if (field->FieldType() == kftComment) {
            field->SetValueHAlign(info.FHorzAlign);
            field->SetValueVAlign(info.FVertAlign);
        }
    }
    SetKokubanFontSizeType(info.FFontSize);
}

// Returns the first field whose key matches, or null. The field stays owned by this item, and the
// pointer dies when the type changes or a stream is loaded.
TDataItem2* TKokubanDataItem::GetDataItem(const QString& Key) const
{
    for (const auto& f : FAllDataItems) {
        if (SameText(f->FKey, Key))
            return f.get();
    }
    return nullptr;
}

QString TKokubanDataItem::GetTitle(const QString& AKey) const
{
    // A missing field and an empty one both give an empty text. A caller that has to tell them
    // apart uses GetDataItem.
    const TDataItem2* f = GetDataItem(AKey);
    return f ? f->Title() : QString();
}

QString TKokubanDataItem::GetValue(const QString& AKey) const
{
    const TDataItem2* f = GetDataItem(AKey);
    return f ? f->Value() : QString();
}

void TKokubanDataItem::SetTitle(const QString& AKey, const QString& ATitle)
{
    // A key that this blackboard's type does not have is ignored without an error and without a
    // change mark.
    if (TDataItem2* f = GetDataItem(AKey))
        f->SetTitle(ATitle);
}

void TKokubanDataItem::SetValue(const QString& AKey, const QString& Value)
{
    if (TDataItem2* f = GetDataItem(AKey))
        f->SetValue(Value);
}

// Reads the field that RegistDataItem noted as kftKoujiName. A type without such a field gives an
// empty name, and SetKoujiName then does nothing.
QString TKokubanDataItem::KoujiName() const { return FPrimaryDataItem ? FPrimaryDataItem->Value() : QString(); }

void TKokubanDataItem::SetKoujiName(const QString& value)
{
    if (FPrimaryDataItem)
        FPrimaryDataItem->SetValue(value);
}

QString TKokubanDataItem::KoujiKind() const { return FSecondarydataItem ? FSecondarydataItem->Value() : QString(); }

void TKokubanDataItem::SetKoujiKind(const QString& value)
{
    if (FSecondarydataItem)
        FSecondarydataItem->SetValue(value);
}

void TKokubanDataItem::RebuildDataItems(int kokubanType)
{
    // The template is read first: a template that cannot be read raises before the
    // item's type or fields change.
    RebuildDataItems(kokubanType, TKokubanTmpl(FTargetAppType, kokubanType, false));
}

void TKokubanDataItem::RebuildDataItems(int kokubanType, const TKokubanTmpl& tmpl)
{
    // Throws away all present fields with their texts and starts from the template's. It does not
    // raise the change mark: SetKokubanType does that itself, and LoadFromStream needs it left
    // alone.
    FKokubanType = kokubanType;
    FAllDataItems.clear();
    // Clearing the list has freed the fields these two point at. They have to be reset here,
    // because RegistDataItem sets them only if the new template has such fields.
    FPrimaryDataItem = nullptr;
    FSecondarydataItem = nullptr;
    FTmplVersion = tmpl.TmplVersion();
    FTmplRevision = tmpl.TmplRevision();
    for (int i = 0; i < tmpl.FieldCount(); ++i) {
        const TKokubanField* f = tmpl.GetField(i);
        RegistDataItem(std::make_unique<TDataItem2>(f->FieldIndex(), f->FieldName(), f->FieldType(), f->FieldTitle(),
                                                    f->FieldValue()));
    }
}

void TKokubanDataItem::RegistDataItem(std::unique_ptr<TDataItem2> item)
{
    // The pointer is taken before the move below empties item. If two fields share one of these
    // types, the later one is noted.
    if (item->FFieldType == kftKoujiName)
        FPrimaryDataItem = item.get();
    else if (item->FFieldType == kftAlbumName)
        FSecondarydataItem = item.get();
    FAllDataItems.push_back(std::move(item));
}

std::vector<TDataItem*> TKokubanDataItem::LookupRecords()
{
    // The order matters: from type 14 on, SyncLegacyRecords fills these ten by position. Name,
    // kind and comment are left out because they are matched by field type instead.
    return {&FLocateData, &FDesignSizeData, &FRealSizeData, &FObserverData, &FExInfo5,
            &FExInfo6,    &FExInfo7,        &FExInfo8,      &FExInfo9,      &FExInfo10};
}

void TKokubanDataItem::SyncLegacyRecords()
{
    // Goes through the setters, so a record whose use, title or value really changes gets marked.
    // SaveToStream relies on that mark of the comment record.
    const auto copy = [](TDataItem& record, const TDataItem2& field) {
        record.SetUse(true);
        record.SetTitle(field.FTitle);
        record.SetValue(field.FValue);
    };
    const std::vector<TDataItem*> lookup = LookupRecords();
    size_t nextFree = 0;
    for (const auto& f : FAllDataItems) {
        switch (f->FFieldType) {
        case kftKoujiName:
            copy(FNameData, *f);
            break;
        case kftAlbumName:
            copy(FKindData, *f);
            break;
        case kftText:
            // Below type 14 a text field goes to the record with the same key, and is passed over
            // if there is none. From 14 on the keys do not count: the first text field goes to
            // FLocateData, the second to FDesignSizeData and so on. With 12 text fields the last
            // two get no record and are saved in the field list only.
            if (FKokubanType < 14) {
                const auto it = std::find_if(lookup.begin(), lookup.end(),
                                             [&f](const TDataItem* r) { return SameText(r->FKey, f->FKey); });
                if (it != lookup.end())
                    copy(**it, *f);
            } else if (nextFree < lookup.size()) {
                copy(*lookup[nextFree++], *f);
            }
            break;
        case kftComment:
            copy(FCommentData, *f);
            // The blackboard's own alignments and spans repeat those of the comment field, for the
            // places in the stream that come before the field list.
            FHorizontalAlignment = f->FValueHAlign;
            FVerticalAlignment = f->FValueVAlign;
            FSpanDatas = CopySpans(f->FValueSpanDatas);
            break;
        default:
            break;
        }
    }
}

void TKokubanDataItem::CarryLegacyRecords()
{
    // Runs after RebuildDataItems, which creates the fields to be filled. The name is taken over
    // whether or not its record is in use; the kind, the text records and the comment only if
    // theirs is.
    if (FPrimaryDataItem)
        FPrimaryDataItem->SetValue(FNameData.FValue);
    if (FSecondarydataItem && FKindData.FUse)
        FSecondarydataItem->SetValue(FKindData.FValue);
    for (const TDataItem* r : LookupRecords()) {
        if (r->FUse) {
            // A record whose key has no field in the template is dropped.
            if (TDataItem2* f = GetDataItem(r->FKey))
                f->SetValue(r->FValue);
        }
    }
    if (FCommentData.FUse) {
        if (TDataItem2* f = GetDataItem(QStringLiteral("KoujiComment"))) {
            f->SetValue(FCommentData.FValue);
            // The spans are assigned directly, without a setter, so the mark is raised by hand on
            // the next line. Modified therefore reports a change once a comment has been carried
            // over.
            f->FValueSpanDatas = CopySpans(FSpanDatas);
            f->FModified = true;
        }
    }
    // Types 1 and 4 take the title of the kind from the old record as well, and type 4 also that
    // of FLocateData, whatever their use flags say. Other types keep the template's titles.
    if ((FKokubanType == 1 || FKokubanType == 4) && FSecondarydataItem)
        FSecondarydataItem->SetTitle(FKindData.FTitle);
    if (FKokubanType == 4) {
        if (TDataItem2* f = GetDataItem(FLocateData.FKey))
            f->SetTitle(FLocateData.FTitle);
    }
}

void TKokubanDataItem::SaveToStream(QIODevice& ST, TDateTime ALastModified)
{
    // Has to come before any record is written, or the older records would go out with the texts
    // of an earlier save or load.
    SyncLegacyRecords();
    // A time of 0 or less stands for the present.
    const TDateTime lastModified = ALastModified > 0 ? ALastModified : JapanNow();

    // Everything is collected in memory first. A text that is too long throws before the device
    // has received a single byte.
    TKokubanDataWriter w;
    // From here on the order is the file format: LoadFromStream reads the same sequence and uses
    // the version to know where an older stream ends. A new item can only go at the end, with a
    // higher version.
    w.Int32(CurrentVersion);
    w.Int32(FKokubanType);
    w.Int32(FKokubanColor);
    w.Int32(FKokubanAlpha);
    w.Bool(FUseDate);
    w.Bool(FUseCompanyName);
    w.NStr(FCompanyName);
    w.Int32(FKoujiImageIdOld);
    w.NStr(FKoujiImagePath);
    for (const TDataItem* r : {&FNameData, &FKindData, &FLocateData, &FCommentData, &FDesignSizeData, &FRealSizeData,
                               &FObserverData, &FExInfo5})
        w.Legacy(*r);
    w.Int32(FExternalImageData.FLeft);
    w.Int32(FExternalImageData.FTop);
    w.Int32(FExternalImageData.FWidth);
    w.Int32(FExternalImageData.FHeight);
    w.NStr(FExternalImageData.FFilePath);
    w.Bool(FExternalImageRegisted);
    w.Int32(FKokubanFontSizeType);
    for (const TDataItem* r : {&FExInfo6, &FExInfo7, &FExInfo8, &FExInfo9, &FExInfo10})
        w.Legacy(*r);
    w.NStr(FCreatedKey);
    w.Int64LittleEndian(FkoujiImageId);
    // A comment record switched into use or changed by a write keeps no legacy spans.
    if (FCommentData.FModified)
        FSpanDatas.clear();
    // After the clear this writes a count of 0. The comment's spans are not lost, as the comment
    // field's own record further down still carries them.
    w.Spans(FSpanDatas);
    w.Int32(FHorizontalAlignment);
    w.Int32(FVerticalAlignment);
    w.Int32(qint32(FAllDataItems.size()));
    for (const auto& f : FAllDataItems)
        w.Field(*f);
    w.Int32(FKokubanVersion);
    // Stored in whole seconds, while FLastModified keeps the finer value, so after a reload the
    // time can differ by a fraction of a second.
    w.Int64(LastModifiedToUnixMs(lastModified));

    if (ST.write(w.Bytes()) != w.Bytes().size())
        throw EKokubanDataItemError(QStringLiteral("The blackboard data could not be written. (%1)").arg(ST.errorString()));
    // Set only once the write has succeeded, so a failed save keeps the earlier time.
    FLastModified = lastModified;
}

void TKokubanDataItem::LoadFromStream(QIODevice& ST)
{
    TKokubanDataReader r(ST);
    // All reading goes into a separate item that replaces this one at the very end. If anything
    // throws on the way, this blackboard keeps its former content.
    TKokubanDataItem item(FTargetAppType, TNoKey{});
    // The stream holds no template version, so the present one is kept. For streams below version
    // 11 RebuildDataItems overwrites it with that of the template read.
    item.FTmplVersion = FTmplVersion;
    item.FTmplRevision = FTmplRevision;

    const qint32 version = r.Int32();
    // Only versions below 1 are refused. A higher one than known here is read as far as the known
    // items go, and what follows stays unread on the device.
    if (version < 1)
        throw EKokubanDataItemError(QStringLiteral("The blackboard data has an unknown version (%1).").arg(version));
    item.FVersion = version;
    item.FKokubanType = r.Int32();
    item.FKokubanColor = EnumOrFirst(r.Int32(), kcYellow);
    item.FKokubanAlpha = r.Int32();
    item.FUseDate = r.Bool();
    item.FUseCompanyName = r.Bool();
    item.FCompanyName = r.NStr();
    item.FKoujiImageIdOld = r.Int32();
    item.FKoujiImagePath = r.NStr();
    for (TDataItem* rec : {&item.FNameData, &item.FKindData, &item.FLocateData, &item.FCommentData,
                           &item.FDesignSizeData, &item.FRealSizeData, &item.FObserverData})
        r.Legacy(*rec);
    // Each block from here on exists only from its version up; otherwise the members keep their
    // initial values. A version 9 stream, for example, has the spans but no alignments and no
    // field list, so its fields come from the template.
    if (version >= 2)
        r.Legacy(item.FExInfo5);
    if (version >= 4) {
        TExternalImageData& image = item.FExternalImageData;
        image.FLeft = r.Int32();
        image.FTop = r.Int32();
        image.FWidth = r.Int32();
        image.FHeight = r.Int32();
        image.FFilePath = r.NStr();
    }
    if (version >= 5) {
        item.FExternalImageRegisted = r.Bool();
        const qint32 fontSize = r.Int32();
        // Unlike the other enums, an unknown font size leaves the initial one in place instead of
        // becoming the first.
        if (fontSize >= kfstSmall && fontSize <= kfstBig)
            item.FKokubanFontSizeType = TKokubanFontSizeType(fontSize);
    }
    if (version >= 6) {
        for (TDataItem* rec : {&item.FExInfo6, &item.FExInfo7, &item.FExInfo8, &item.FExInfo9, &item.FExInfo10})
            r.Legacy(*rec);
    }
    if (version >= 7)
        item.FCreatedKey = r.NStr();
    if (version >= 8)
        item.FkoujiImageId = r.Int64LittleEndian();
    if (version >= 9)
        item.FSpanDatas = r.Spans();
    if (version >= 10) {
        item.FHorizontalAlignment = EnumOrFirst(r.Int32(), khalRight);
        item.FVerticalAlignment = EnumOrFirst(r.Int32(), kvalBottom);
    }
    if (version >= 11) {
        const qint32 count = r.Count(kFieldRecordMinSize);
        for (qint32 i = 0; i < count; ++i)
            item.RegistDataItem(r.Field());
    } else {
        // Before version 11 the texts were only in the older records. The fields are built from
        // the type's template first and then filled from them. The template has to be readable
        // here, or the load fails.
        item.RebuildDataItems(item.FKokubanType);
        item.CarryLegacyRecords();
    }
    item.FKokubanVersion = version >= 12 ? r.Int32() : 0;
    // Older streams have no time, and 0 marks it as unknown.
    item.FLastModified = version >= 13 ? UnixMsToLastModified(r.Int64()) : 0;

    // What the stream does not carry stays with this item.
    item.FModified = FModified;
    // Loading neither sets nor clears these two marks; a caller that wants the loaded state to
    // count as unchanged calls ResetModified.
    item.FExternalImageData.FModified = FExternalImageData.FModified;
    // These texts are moved out of this item only now, after the last read that can throw. Done
    // earlier, a failed load would leave them empty.
    item.FFileBookName = std::move(FFileBookName);
    item.FMeasurementCount = FMeasurementCount;
    item.FRelatedObject = FRelatedObject;
    item.FStationName = std::move(FStationName);
    item.FExamPointSymbol = std::move(FExamPointSymbol);
    item.FMeasurementPlan = std::move(FMeasurementPlan);
    *this = std::move(item);
}
