#pragma once
// The data of one blackboard: template type and colour, the field list built from the
// template, coloured text spans, the pasted image, the created key and the last change
// time, with its own versioned big-endian stream format (written in version 13, read
// in versions 1 to 13 and above). The stream also carries an older fixed set of named
// records (the legacy records), which the writer keeps in step with the field list and
// the reader turns into a field list for streams older than version 11.

#include "blackboard/KokubanTypes.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"
#include "shell/Compat.h"

#include <QString>
#include <memory>
#include <vector>

class QIODevice;
class TKokubanTmpl;

// A stream that cannot be read (truncated, corrupt, unknown version) or an item that
// cannot be written (a text too long for its length field).
TC_DECLARE_EXCEPTION(EKokubanDataItemError, Exception);

// One coloured range of a text.
class TSpanData {
public:
    TSpanData() = default;
    TSpanData(int start, int end, int color) : FStart(start), FEnd(end), FColor(color) {}

    bool Modified() const { return FModified; }
    int StartOfSpan() const { return FStart; }
    int EndOfSpan() const { return FEnd; }
    int ColorOfSpan() const { return FColor; }
    void SetStartOfSpan(int value) { Set(FStart, value); }
    void SetEndOfSpan(int value) { Set(FEnd, value); }
    void SetColorOfSpan(int value) { Set(FColor, value); }
    // Same range and colour.
    bool SameSpan(const TSpanData& other) const
    {
        return FStart == other.FStart && FEnd == other.FEnd && FColor == other.FColor;
    }

private:
    void Set(int& field, int value)
    {
        if (field != value) {
            field = value;
            FModified = true;
        }
    }
    bool FModified = false;
    int FStart = 0;
    int FEnd = 0;
    int FColor = 0;
};

using TSpanDatas = std::vector<TSpanData>;

// The image pasted on the blackboard (the small diagram).
class TExternalImageData {
public:
    bool Modified() const { return FModified; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Full path of the image file on this computer; empty without an image.
    const QString& FilePath() const { return FFilePath; }
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    // Compared exactly (file names are case-sensitive here).
    void SetFilePath(const QString& value);

private:
    friend class TKokubanDataItem;
    bool FModified = false;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    QString FFilePath;
};

// One legacy record.
class TDataItem {
public:
    TDataItem(const QString& key, const QString& title) : FKey(key), FTitle(title) {}

    bool Modified() const { return FModified; }
    const QString& Key() const { return FKey; }
    bool Use() const { return FUse; }
    const QString& Title() const { return FTitle; }
    const QString& Value() const { return FValue; }
    void SetUse(bool value);
    void SetTitle(const QString& value);
    void SetValue(const QString& value);

private:
    friend class TKokubanDataItem;
    friend class TKokubanDataReader;
    bool FModified = false;
    QString FKey;
    bool FUse = false;
    QString FTitle;
    QString FValue;
};

// One template field of the blackboard.
class TDataItem2 {
public:
    TDataItem2(int index, const QString& key, TKokubanFieldType fieldType, const QString& title, const QString& value)
        : FIndex(index), FKey(key), FFieldType(fieldType), FTitle(title), FValue(value)
    {
    }

    bool Modified() const { return FModified; }
    int FieldIndex() const { return FIndex; }
    const QString& Key() const { return FKey; }
    TKokubanFieldType FieldType() const { return FFieldType; }
    const QString& Title() const { return FTitle; }
    const QString& Value() const { return FValue; }
    TKokubanHorzAlign TitleHAlign() const { return FTitleHAlign; }
    TKokubanVertAlign TitleVAlign() const { return FTitleVAlign; }
    TKokubanHorzAlign ValueHAlign() const { return FValueHAlign; }
    TKokubanVertAlign ValueVAlign() const { return FValueVAlign; }
    void SetTitle(const QString& value);
    void SetValue(const QString& value);
    void SetTitleHAlign(TKokubanHorzAlign value);
    void SetTitleVAlign(TKokubanVertAlign value);
    void SetValueHAlign(TKokubanHorzAlign value);
    void SetValueVAlign(TKokubanVertAlign value);

    int TitleSpanDataCount() const { return int(FTitleSpanDatas.size()); }
    int ValueSpanDataCount() const { return int(FValueSpanDatas.size()); }
    TSpanData* GetTitleSpanData(int Index) { return &FTitleSpanDatas.at(size_t(Index)); }
    TSpanData* GetValueSpanData(int Index) { return &FValueSpanDatas.at(size_t(Index)); }
    const TSpanDatas& TitleSpanDatas() const { return FTitleSpanDatas; }
    const TSpanDatas& ValueSpanDatas() const { return FValueSpanDatas; }
    // Replace a span list; the field is modified when the list differs.
    void SetTitleSpanDatas(const TSpanDatas& spans);
    void SetValueSpanDatas(const TSpanDatas& spans);

private:
    friend class TKokubanDataItem;
    friend class TKokubanDataReader;
    bool FModified = false;
    int FIndex;
    QString FKey;
    TKokubanFieldType FFieldType;
    QString FTitle;
    TSpanDatas FTitleSpanDatas;
    TKokubanHorzAlign FTitleHAlign = khalLeft;
    TKokubanVertAlign FTitleVAlign = kvalTop;
    QString FValue;
    TSpanDatas FValueSpanDatas;
    TKokubanHorzAlign FValueHAlign = khalLeft;
    TKokubanVertAlign FValueVAlign = kvalTop;
};

class TKokubanDataItem {
public:
    static constexpr int CurrentVersion = 13;

    explicit TKokubanDataItem(TTargetAppType tat);
    ~TKokubanDataItem();
    TKokubanDataItem(const TKokubanDataItem&) = delete;
    TKokubanDataItem& operator=(const TKokubanDataItem&) = delete;

    // A deep copy with every field, span, change mark and in-memory value (the created
    // key included), sharing nothing with this item: for jobs that outlive the editors.
    std::unique_ptr<TKokubanDataItem> Clone() const;

    // The next created key: the local time "yymmddhhnnss" and a counter of at least
    // four digits that starts at 0 for every new second.
    static QString NewCreatedKey();

    // The item, its image or any field of the list changed since ResetModified.
    bool Modified() const;
    void ResetModified();

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    bool IsDekigata() const { return FTargetAppType == tatDekigata; }
    int Version() const { return FVersion; }
    int KokubanVersion() const { return FKokubanVersion; }
    bool NewKokubanVersion() const { return FKokubanVersion > 0; }
    void SetNewKokubanVersion(bool value);

    int KokubanType() const { return FKokubanType; }
    // Stores the type and rebuilds the field list from the installed template (typed
    // values are lost), unless the type is the same and the list is not empty. A
    // template file that cannot be read raises (EXmlParseError, EVariantTypeCastError,
    // EKokubanTmplError) and leaves the item as it was.
    void SetKokubanType(int value);
    // The same with the template of that type already read (for many items at once).
    void SetKokubanType(int value, const TKokubanTmpl& tmpl);
    TKokubanColor KokubanColor() const { return FKokubanColor; }
    void SetKokubanColor(TKokubanColor value);
    int KokubanAlpha() const { return FKokubanAlpha; }
    void SetKokubanAlpha(int value);
    bool UseDate() const { return FUseDate; }
    void SetUseDate(bool value);
    bool UseConpanyName() const { return FUseCompanyName; }
    void SetUseConpanyName(bool value);
    const QString& CompanyName() const { return FCompanyName; }
    void SetCompanyName(const QString& value);
    int KoujiImageIdOld() const { return FKoujiImageIdOld; }
    void SetKoujiImageIdOld(int value);
    const QString& KoujiImagePath() const { return FKoujiImagePath; }
    void SetKoujiImagePath(const QString& value);
    TExternalImageData& ExternalImageData() { return FExternalImageData; }
    const TExternalImageData& ExternalImageData() const { return FExternalImageData; }
    bool ExternalImageRegisted() const { return FExternalImageRegisted; }
    void SetExternalImageRegisted(bool value);
    TKokubanFontSizeType KokubanFontSizeType() const { return FKokubanFontSizeType; }
    void SetKokubanFontSizeType(TKokubanFontSizeType value);
    // The user's text layout: the alignment to every remarks field, the font size to
    // the blackboard.
    void ApplyTextInfo(const TKokubanTextInfo& info);
    const QString& CreatedKey() const { return FCreatedKey; }
    // A new created key for an item copied from another item's stream, so that no
    // two blackboards share one.
    void RenewCreatedKey() { FCreatedKey = NewCreatedKey(); }

    int DataCount() const { return int(FAllDataItems.size()); }
    TDataItem2* GetDataItem(int Index) const { return FAllDataItems.at(size_t(Index)).get(); }
    // The first field whose key equals Key without regard to case, or null.
    TDataItem2* GetDataItem(const QString& Key) const;
    QString GetTitle(const QString& AKey) const;
    QString GetValue(const QString& AKey) const;
    void SetTitle(const QString& AKey, const QString& ATitle);
    void SetValue(const QString& AKey, const QString& Value);
    // The value of the construction-name field (primary) and of the album-name field
    // (secondary); writing does nothing without such a field.
    QString KoujiName() const;
    void SetKoujiName(const QString& value);
    QString KoujiKind() const;
    void SetKoujiKind(const QString& value);

    // Japan time of the last write to a stream; 0 when the stream read held none.
    TDateTime LastModified() const { return FLastModified; }
    int TmplVersion() const { return FTmplVersion; }
    void SetTmplVersion(int value) { FTmplVersion = value; }
    int TmplRevision() const { return FTmplRevision; }
    void SetTmplRevision(int value) { FTmplRevision = value; }

    // As-built data, in memory only.
    const QString& FileBookName() const { return FFileBookName; }
    void SetFileBookName(const QString& value) { FFileBookName = value; }
    int MeasurementCount() const { return FMeasurementCount; }
    void SetMeasurementCount(int value) { FMeasurementCount = value; }
    const void* RelatedObject() const { return FRelatedObject; }
    void SetRelatedObject(const void* value) { FRelatedObject = value; }
    const QString& StationName() const { return FStationName; }
    void SetStationName(const QString& value) { FStationName = value; }
    const QString& ExamPointSymbol() const { return FExamPointSymbol; }
    void SetExamPointSymbol(const QString& value) { FExamPointSymbol = value; }
    const QString& MeasurementPlan() const { return FMeasurementPlan; }
    void SetMeasurementPlan(const QString& value) { FMeasurementPlan = value; }

    // Writes the item in version 13 at the device's position. ALastModified above 0
    // becomes LastModified, else the current Japan time does. A text longer than
    // 65,535 UTF-8 bytes raises EKokubanDataItemError and nothing is written.
    void SaveToStream(QIODevice& ST, TDateTime ALastModified);
    // Reads one item from the device's position. A truncated or corrupt stream raises
    // EKokubanDataItemError and leaves the item as it was; so does a template that
    // cannot be read for a stream older than version 11 (with the template's error).
    void LoadFromStream(QIODevice& ST);

private:
    struct TNoKey {};
    TKokubanDataItem(TTargetAppType tat, TNoKey);
    TKokubanDataItem(TKokubanDataItem&&) noexcept;
    TKokubanDataItem& operator=(TKokubanDataItem&&) noexcept;

    friend class TKokubanDataReader;
    friend class TKokubanDataWriter;

    // Stores the type and builds the field list from its installed template.
    void RebuildDataItems(int kokubanType);
    void RebuildDataItems(int kokubanType, const TKokubanTmpl& tmpl);
    void RegistDataItem(std::unique_ptr<TDataItem2> item);
    // The ten legacy records that text fields map to, in this order: locate,
    // designSize, realSize, observer, exInfo5 to exInfo10.
    std::vector<TDataItem*> LookupRecords();
    void SyncLegacyRecords();
    void CarryLegacyRecords();
    template <typename T>
    void SetField(T& field, const T& value)
    {
        if (!(field == value)) {
            field = value;
            FModified = true;
        }
    }

    bool FModified = false;
    TTargetAppType FTargetAppType;
    int FVersion = CurrentVersion;
    int FKokubanVersion = 1;
    int FKokubanType = 0;
    TKokubanColor FKokubanColor = kcGreen;
    int FKokubanAlpha = 0;
    bool FUseDate = false;
    bool FUseCompanyName = false;
    QString FCompanyName;
    int FKoujiImageIdOld = 0;
    qint64 FkoujiImageId = 0;
    QString FKoujiImagePath;
    TDataItem FNameData{QStringLiteral("name"), QStringLiteral("工事名")};
    TDataItem FKindData{QStringLiteral("kind"), QStringLiteral("工種")};
    TDataItem FLocateData{QStringLiteral("locate"), QStringLiteral("測点")};
    TDataItem FCommentData{QStringLiteral("comment"), QStringLiteral("コメント")};
    TDataItem FDesignSizeData{QStringLiteral("designSize"), QStringLiteral("設計寸法")};
    TDataItem FRealSizeData{QStringLiteral("realSize"), QStringLiteral("実測寸法")};
    TDataItem FObserverData{QStringLiteral("observer"), QStringLiteral("立会人")};
    TDataItem FExInfo5{QStringLiteral("exInfo5"), QStringLiteral("巾止筋")};
    TDataItem FExInfo6{QStringLiteral("exInfo6"), QStringLiteral("exInfo6")};
    TDataItem FExInfo7{QStringLiteral("exInfo7"), QStringLiteral("exInfo7")};
    TDataItem FExInfo8{QStringLiteral("exInfo8"), QStringLiteral("exInfo8")};
    TDataItem FExInfo9{QStringLiteral("exInfo9"), QStringLiteral("exInfo9")};
    TDataItem FExInfo10{QStringLiteral("exInfo10"), QStringLiteral("exInfo10")};
    TExternalImageData FExternalImageData;
    bool FExternalImageRegisted = false;
    TKokubanFontSizeType FKokubanFontSizeType = kfstMiddle;
    QString FCreatedKey;
    TSpanDatas FSpanDatas;
    TKokubanHorzAlign FHorizontalAlignment = khalLeft;
    TKokubanVertAlign FVerticalAlignment = kvalTop;
    TDataItem2* FPrimaryDataItem = nullptr;
    TDataItem2* FSecondarydataItem = nullptr;
    std::vector<std::unique_ptr<TDataItem2>> FAllDataItems;
    TDateTime FLastModified = 0;
    int FTmplVersion = 0;
    int FTmplRevision = 0;
    QString FFileBookName;
    int FMeasurementCount = 0;
    const void* FRelatedObject = nullptr;
    QString FStationName;
    QString FExamPointSymbol;
    QString FMeasurementPlan;
};
