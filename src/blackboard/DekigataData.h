#pragma once
// The measurement data of one as-built document (one element of the "dekigata" array
// of a DekigataData.json): its stations (測点), its exam points (the dimensions to be
// measured, with symbol and unit), the design value of each exam point at each
// station, the structure drawing (豆図) and the checks for blank and duplicate names.
// Stations own the blackboards generated for them (see TDekigataFileBook).
//
// The reader is lenient: a missing member or one of another JSON type reads as the
// empty text or 0, array elements that are not objects are skipped, and of two
// stations or exam points with the same id the first is kept.

#include "blackboard/KokubanDataItem.h"
#include "shell/JsonFwd.h"

#include <QRecursiveMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

// Blank test of station names and symbols: without its ideographic spaces (U+3000)
// and trimmed of characters up to U+0020, nothing remains.
bool DekigataTextIsBlank(const QString& text);

// One exam point.
class TExamItem {
public:
    TExamItem(qint64 AExamId, const QString& AExamName, const QString& ASymbol, const QString& AUnit);

    qint64 ExamId() const { return FExamId; }
    const QString& ExamName() const { return FExamName; }
    // The short label printed on the blackboard.
    const QString& Symbol() const { return FSymbol; }
    const QString& ExamUnit() const { return FUnit; }
    bool SymbolDataIsBlank() const { return DekigataTextIsBlank(FSymbol); }

private:
    qint64 FExamId;
    QString FExamName;
    QString FSymbol;
    QString FUnit;
};

// The design value of one exam point at one station. The exam item belongs to the
// same document and is not owned.
class TMeasurementItem {
public:
    TMeasurementItem(const TExamItem* AExamItem, double APlan, const QString& ATimeStamp);

    const TExamItem* ExamItem() const { return FExamItem; }
    // The exam item's symbol, empty without an exam item.
    QString ExamSymbol() const { return FExamItem ? FExamItem->Symbol() : QString(); }
    double Plan() const { return FPlan; }
    // As the file has it, not interpreted.
    const QString& TimeStamp() const { return FTimeStamp; }

private:
    const TExamItem* FExamItem;
    double FPlan;
    QString FTimeStamp;
};

// One station with its measurements (in the order of addition) and the blackboards
// generated for it; it owns both.
class TStationItem {
public:
    TStationItem(qint64 AStationId, const QString& AStationName);
    ~TStationItem();
    TStationItem(const TStationItem&) = delete;
    TStationItem& operator=(const TStationItem&) = delete;

    qint64 StationId() const { return FStationId; }
    const QString& StationName() const { return FStationName; }
    bool StationNameIsBlank() const { return DekigataTextIsBlank(FStationName); }
    // The measurements were made up from the exam points because the document had none.
    bool IsDummyMeasurements() const { return FIsDummyMeasurements; }
    void SetIsDummyMeasurements(bool value) { FIsDummyMeasurements = value; }
    int MeasurementCount() const { return int(FMeasurementItems.size()); }
    int KokubanCount() const { return int(FKokubanDataItems.size()); }

    void AddMeasurement(const TExamItem* AExamItem, double APlan, const QString& ATimeStamp);
    // Copies of the lists; the items stay owned by the station.
    std::vector<TMeasurementItem*> GetMeasurements() const;
    std::vector<TKokubanDataItem*> GetKokubanDataItems() const;
    void ClearMeasurements();
    void ClearKokubanDataItems();
    // Appends the blackboard (taking it over) and returns it.
    TKokubanDataItem* AddKokubanDataItem(std::unique_ptr<TKokubanDataItem> KDItem);

private:
    qint64 FStationId;
    QString FStationName;
    bool FIsDummyMeasurements = false;
    std::vector<std::unique_ptr<TMeasurementItem>> FMeasurementItems;
    std::vector<std::unique_ptr<TKokubanDataItem>> FKokubanDataItems;
};

// Orders stations by name, ordinally (UTF-16 code unit by code unit, case-sensitive).
struct TStationItemComparer {
    static int Compare(const TStationItem* Left, const TStationItem* Right);
    bool operator()(const TStationItem* Left, const TStationItem* Right) const { return Compare(Left, Right) < 0; }
};

class TDekigataData {
public:
    TDekigataData();
    ~TDekigataData();
    TDekigataData(const TDekigataData&) = delete;
    TDekigataData& operator=(const TDekigataData&) = delete;

    // Replaces the data by one element of "dekigata" (anything but an object gives
    // cleared data). A document without stations gets one unnamed station of id 0
    // that takes the measurements of every station id; when the document has no
    // measurements either, that station gets one dummy measurement (plan 0) per exam
    // point.
    void LoadFromJson(const TJson& AJson);
    // Empties everything but MergeDocumentId.
    void ClearData();

    QString Contractor() const;
    qint64 DekigataId() const;
    // 工種 and 種別 of the document.
    QString Division1() const;
    QString Division2() const;
    int DocumentId() const;
    QString Documentname() const;
    // The structure drawing relative to the folder of the JSON file, with "/" as the
    // separator; empty when the document has none. Only a relative ".png" path that
    // stays inside that folder is taken.
    QString MamezuPath() const;

    // The document id of the album construction's file book of the same name; 0 when
    // none. Set by the existing-file-book check, kept by ClearData.
    int MergeDocumentId() const { return FMergeDocumentId.load(); }
    void SetMergeDocumentId(int value) { FMergeDocumentId.store(value); }

    bool HasBlankSymbolData() const;
    bool HasDuplicateSymbolData() const;
    bool HasBlankStationName() const;
    bool HasDuplicateStationName() const;

    // All stations sorted by name (TStationItemComparer); stations of the same name
    // keep the order of "stationPoints", so the first one is the same on every run.
    std::vector<TStationItem*> StationItems() const;
    // The exam points in the order of "examPoints".
    std::vector<TExamItem*> ExamItems() const;

private:
    void ClearDataLocked();
    void ReadStations(const TJson& AJson);
    void ReadExamPoints(const TJson& AJson);
    void ReadMeasurements(const TJson& AJson);
    void ReadStructure(const TJson& AJson);

    mutable QRecursiveMutex FLock;
    QString FContractor;
    qint64 FDekigataId = 0;
    QString FDivision1;
    QString FDivision2;
    int FDocumentId = 0;
    QString FDocumentName;
    QString FMamezuPath;
    std::atomic<int> FMergeDocumentId = 0;
    // Stations in the order of "stationPoints" (owning) and by id.
    std::vector<std::unique_ptr<TStationItem>> FStationItems;
    std::unordered_map<qint64, TStationItem*> FStationDic;
    // The unnamed station of a document without stations, else null.
    TStationItem* FFallbackStation = nullptr;
    // Exam points in the order of "examPoints" (owning) and by id.
    std::vector<std::unique_ptr<TExamItem>> FExamItems;
    std::unordered_map<qint64, TExamItem*> FExamDic;
    bool FHasBlankSymbolData = false;
    bool FHasDuplicateSymbolData = false;
    bool FHasBlankStationName = false;
    bool FHasDuplicateStationName = false;
};
