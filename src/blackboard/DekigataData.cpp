/*
 * Turns one JSON document into stations, exam points and the measurements that join them.
 * LoadFromJson clears everything and then reads stations and exam points before measurements,
 * because a measurement is attached by looking up both ids. The vectors own the objects, while the
 * dictionaries and the lists given to callers hold plain pointers that end with the next clear or
 * load. Flags for blank and duplicate names are gathered during reading, and the data is kept
 * either way.
 */
#include "blackboard/DekigataData.h"

#include "platform/Locked.h"
#include "shell/Compat.h"
#include "shell/Json.h"

#include <QDir>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

namespace {

// Calls f for every object element of the array member name; anything else is skipped.
template <typename F>
void ForEachObject(const TJson& obj, const QString& name, F&& f)
{
    const TJson* array = FindJsonMember(obj, name);
    if (!array || !array->is_array())
        return;
    // A return inside f ends only the current element; the walk goes on with the next one.
    for (const TJson& element : *array) {
        if (element.is_object())
            f(element);
    }
}

// The drawing's path as a relative path inside the data folder ("\" read as "/"), or
// nothing when it is absolute, names a drive or climbs out of the folder.
std::optional<QString> InsideDataFolder(const QString& normalized)
{
    // Expects "\" already turned into "/", so a network path such as "\\host\a.png" is caught here
    // by its leading slash.
    if (normalized.isEmpty() || normalized.startsWith(QLatin1Char('/')) || normalized.contains(QChar(0)))
        return std::nullopt;
    // Also rejects a drive without a slash, such as "C:a.png".
    if (normalized.size() >= 2 && normalized.at(1) == QLatin1Char(':'))
        return std::nullopt;
    // Cleaning must come before the check for "..", since the climb can be hidden inside:
    // "a/../../b.png" becomes "../b.png" and is refused, while "a/../b.png" becomes "b.png" and is
    // accepted.
    const QString clean = QDir::cleanPath(normalized);
    if (clean == QLatin1String(".") || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return std::nullopt;
    return clean;
}

bool HasPngExtension(const QString& normalized)
{
    // Only the part after the last slash counts, so a dot in a folder name is not taken for an
    // extension. Without a slash lastIndexOf gives -1 and the whole text is used.
    const QString name = normalized.mid(normalized.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && SameText(name.mid(dot), QStringLiteral(".png"));
}

}  // namespace

bool DekigataTextIsBlank(const QString& text)
{
    QString s = text;
    // The ideographic space is removed wherever it stands, so a text mixed from wide and ordinary
    // spaces is blank too.
    s.remove(QChar(0x3000));
    return Trim(s).isEmpty();
}

// ---- TExamItem, TMeasurementItem ----

TExamItem::TExamItem(qint64 AExamId, const QString& AExamName, const QString& ASymbol, const QString& AUnit)
    : FExamId(AExamId), FExamName(AExamName), FSymbol(ASymbol), FUnit(AUnit)
{
}

// The exam item is referred to, not owned, and must outlive the measurement.
TMeasurementItem::TMeasurementItem(const TExamItem* AExamItem, double APlan, const QString& ATimeStamp)
    : FExamItem(AExamItem), FPlan(APlan), FTimeStamp(ATimeStamp)
{
}

// ---- TStationItem ----

TStationItem::TStationItem(qint64 AStationId, const QString& AStationName)
    : FStationId(AStationId), FStationName(AStationName)
{
}

// The explicit calls fix the order, blackboards before measurements, whatever order the members
// are declared in.
TStationItem::~TStationItem()
{
    ClearKokubanDataItems();
    ClearMeasurements();
}

void TStationItem::AddMeasurement(const TExamItem* AExamItem, double APlan, const QString& ATimeStamp)
{
    FMeasurementItems.push_back(std::make_unique<TMeasurementItem>(AExamItem, APlan, ATimeStamp));
}

std::vector<TMeasurementItem*> TStationItem::GetMeasurements() const
{
    std::vector<TMeasurementItem*> list;
    list.reserve(FMeasurementItems.size());
    for (const auto& m : FMeasurementItems)
        list.push_back(m.get());
    return list;
}

std::vector<TKokubanDataItem*> TStationItem::GetKokubanDataItems() const
{
    std::vector<TKokubanDataItem*> list;
    list.reserve(FKokubanDataItems.size());
    for (const auto& k : FKokubanDataItems)
        list.push_back(k.get());
    return list;
}

void TStationItem::ClearMeasurements() { FMeasurementItems.clear(); }
void TStationItem::ClearKokubanDataItems() { FKokubanDataItems.clear(); }

// Takes ownership and returns the pointer for further use; a null item is not stored and comes
// back as null.
TKokubanDataItem* TStationItem::AddKokubanDataItem(std::unique_ptr<TKokubanDataItem> KDItem)
{
    TKokubanDataItem* item = KDItem.get();
    if (item)
        FKokubanDataItems.push_back(std::move(KDItem));
    return item;
}

int TStationItemComparer::Compare(const TStationItem* Left, const TStationItem* Right)
{
    // Compares character by character, not by number: "No.10" comes before "No.2".
    return QString::compare(Left->StationName(), Right->StationName(), Qt::CaseSensitive);
}

// ---- TDekigataData ----

TDekigataData::TDekigataData() = default;
TDekigataData::~TDekigataData() = default;

void TDekigataData::ClearData()
{
    QMutexLocker lock(&FLock);
    ClearDataLocked();
}

// The caller must hold FLock. LoadFromJson runs it within its own locked section, so a reader that
// locks never sees the emptied state between clearing and reading.
void TDekigataData::ClearDataLocked()
{
    FContractor.clear();
    FDekigataId = 0;
    FDivision1.clear();
    FDivision2.clear();
    FDocumentId = 0;
    FDocumentName.clear();
    FMamezuPath.clear();
    FHasBlankSymbolData = false;
    FHasDuplicateSymbolData = false;
    FHasBlankStationName = false;
    FHasDuplicateStationName = false;
    // Stations first: their measurements point at the exam items.
    FStationDic.clear();
    // Must be reset together with the stations: ReadMeasurements treats a non-null value as the
    // sign of a document without stations.
    FFallbackStation = nullptr;
    FStationItems.clear();
    FExamDic.clear();
    FExamItems.clear();
}

void TDekigataData::LoadFromJson(const TJson& AJson)
{
    QMutexLocker lock(&FLock);
    ClearDataLocked();
    // Anything other than an object leaves the document empty, with the former data already gone.
    if (!AJson.is_object())
        return;
    FContractor = GetJsonString(AJson, QStringLiteral("contractor"));
    FDekigataId = GetJsonInt64(AJson, QStringLiteral("dekigataID"));
    FDivision1 = GetJsonString(AJson, QStringLiteral("division1"));
    FDivision2 = GetJsonString(AJson, QStringLiteral("division2"));
    FDocumentId = GetJsonInteger(AJson, QStringLiteral("documentId"));
    FDocumentName = GetJsonString(AJson, QStringLiteral("documentName"));
    ReadStations(AJson);
    ReadExamPoints(AJson);
    ReadMeasurements(AJson);
    ReadStructure(AJson);
}

void TDekigataData::ReadStations(const TJson& AJson)
{
    QSet<QString> names;
    ForEachObject(AJson, QStringLiteral("stationPoints"), [&](const TJson& point) {
        const qint64 id = GetJsonInt64(point, QStringLiteral("stationId"));
        // The first station with an id wins, and a repeated one is dropped before its name is
        // looked at. With 1 "A", 1 "B" and 2 "A", two stations remain, and the duplicate flag is
        // set by the third entry alone.
        if (FStationDic.count(id))
            return;
        auto station = std::make_unique<TStationItem>(id, GetJsonString(point, QStringLiteral("stationName")));
        // Blank names are not entered in the set, so several of them raise the blank flag but not
        // the duplicate flag.
        if (station->StationNameIsBlank())
            FHasBlankStationName = true;
        else if (names.contains(station->StationName()))
            FHasDuplicateStationName = true;
        else
            names.insert(station->StationName());
        // The pointer is stored before the move; it stays valid when the vector grows, because
        // only the unique_ptr objects are relocated.
        FStationDic.emplace(id, station.get());
        FStationItems.push_back(std::move(station));
    });
    // Without stations one unnamed station collects the measurements of every id.
    if (FStationItems.empty()) {
        // Created outside the loop, so its empty name does not set FHasBlankStationName.
        FStationItems.push_back(std::make_unique<TStationItem>(0, QString()));
        FFallbackStation = FStationItems.back().get();
        FStationDic.emplace(0, FFallbackStation);
    }
}

void TDekigataData::ReadExamPoints(const TJson& AJson)
{
    QSet<QString> symbols;
    ForEachObject(AJson, QStringLiteral("examPoints"), [&](const TJson& point) {
        const qint64 id = GetJsonInt64(point, QStringLiteral("examId"));
        // As with stations, the first entry of an id is kept, and a dropped one affects neither
        // symbol flag.
        if (FExamDic.count(id))
            return;
        auto exam = std::make_unique<TExamItem>(id, GetJsonString(point, QStringLiteral("examName")),
                                                GetJsonString(point, QStringLiteral("symbol")),
                                                GetJsonString(point, QStringLiteral("unit")));
        if (exam->SymbolDataIsBlank())
            FHasBlankSymbolData = true;
        else if (symbols.contains(exam->Symbol()))
            FHasDuplicateSymbolData = true;
        else
            symbols.insert(exam->Symbol());
        FExamDic.emplace(id, exam.get());
        FExamItems.push_back(std::move(exam));
    });
}

void TDekigataData::ReadMeasurements(const TJson& AJson)
{
    ForEachObject(AJson, QStringLiteral("measurements"), [&](const TJson& m) {
        // With the fallback station the stationId of the measurement is not read at all; otherwise
        // an unknown station drops the measurement.
        TStationItem* station = FFallbackStation;
        if (!station) {
            const auto it = FStationDic.find(GetJsonInt64(m, QStringLiteral("stationId")));
            if (it == FStationDic.end())
                return;
            station = it->second;
        }
        // A measurement without a known exam point is dropped as well, so every stored one refers
        // to an item of FExamItems.
        const auto exam = FExamDic.find(GetJsonInt64(m, QStringLiteral("examId")));
        if (exam == FExamDic.end())
            return;
        station->AddMeasurement(exam->second, GetJsonDouble(m, QStringLiteral("plan")),
                                GetJsonString(m, QStringLiteral("timeStamp")));
    });
    // A document measured without stations and without measurements still shows its
    // exam points: one empty measurement each.
    if (FFallbackStation && FFallbackStation->MeasurementCount() == 0 && !FExamItems.empty()) {
        // The count covers accepted measurements only, so a document whose measurements were all
        // dropped comes here too. Three exam points then give three entries with plan 0 and no
        // time stamp, and the flag tells them from measured ones.
        FFallbackStation->SetIsDummyMeasurements(true);
        for (const auto& exam : FExamItems)
            FFallbackStation->AddMeasurement(exam.get(), 0, QString());
    }
}

void TDekigataData::ReadStructure(const TJson& AJson)
{
    const TJson* structure = FindJsonMember(AJson, QStringLiteral("structure"));
    if (!structure || !structure->is_object())
        return;
    // The first "filePath*" member (in document order) that holds a usable ".png" path;
    // members of another type and paths that leave the data folder are passed over.
    for (const auto& [key, value] : structure->items()) {
        if (!key.starts_with("filePath") || !value.is_string())
            continue;
        // The separators are unified first because both checks below look for "/" only:
        // "fig\a.png" is tested and stored as "fig/a.png".
        QString path = value.get<QString>();
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!HasPngExtension(path))
            continue;
        // An unusable path does not end the search. When no member fits, FMamezuPath stays empty
        // from the clearing.
        if (const auto inside = InsideDataFolder(path)) {
            FMamezuPath = *inside;
            return;
        }
    }
}

// This getter and those below lock for one value each, so values read one after another may come
// from different loads if another thread reloads in between.
QString TDekigataData::Contractor() const { return ReadLocked(FLock, FContractor); }

qint64 TDekigataData::DekigataId() const { return ReadLocked(FLock, FDekigataId); }

QString TDekigataData::Division1() const { return ReadLocked(FLock, FDivision1); }

QString TDekigataData::Division2() const { return ReadLocked(FLock, FDivision2); }

int TDekigataData::DocumentId() const { return ReadLocked(FLock, FDocumentId); }

QString TDekigataData::Documentname() const { return ReadLocked(FLock, FDocumentName); }

QString TDekigataData::MamezuPath() const { return ReadLocked(FLock, FMamezuPath); }

bool TDekigataData::HasBlankSymbolData() const { return ReadLocked(FLock, FHasBlankSymbolData); }

bool TDekigataData::HasDuplicateSymbolData() const { return ReadLocked(FLock, FHasDuplicateSymbolData); }

bool TDekigataData::HasBlankStationName() const { return ReadLocked(FLock, FHasBlankStationName); }

bool TDekigataData::HasDuplicateStationName() const { return ReadLocked(FLock, FHasDuplicateStationName); }

// Sorts a fresh list on every call and leaves FStationItems in file order. The stations remain
// owned by the document.
std::vector<TStationItem*> TDekigataData::StationItems() const
{
    QMutexLocker lock(&FLock);
    std::vector<TStationItem*> list;
    list.reserve(FStationItems.size());
    for (const auto& s : FStationItems)
        list.push_back(s.get());
    // The stable sort keeps stations of equal name, such as several blank ones, in file order.
    std::stable_sort(list.begin(), list.end(), TStationItemComparer());
    return list;
}

// Unlike the stations, exam points are returned in file order.
std::vector<TExamItem*> TDekigataData::ExamItems() const
{
    QMutexLocker lock(&FLock);
    std::vector<TExamItem*> list;
    list.reserve(FExamItems.size());
    for (const auto& e : FExamItems)
        list.push_back(e.get());
    return list;
}
