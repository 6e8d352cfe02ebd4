/*
 * Turns one as-built document into blackboards: the JSON element with the book's document id is
 * loaded into stations and measurements, and the fields of each station's blackboards are then
 * filled from them. Loading has to come before a request for blackboards, and so do the choices of
 * template type, colour and organisation path, because later requests reuse generated blackboards
 * unchanged. Blackboards are made on demand, station by station. One recursive lock covers
 * loading, generation and the checks, so another thread calling these waits for the finished
 * result instead of seeing half-filled data.
 */
#include "blackboard/DekigataFileBook.h"

#include "blackboard/DekigataJsonFile.h"
#include "platform/Locked.h"
#include "shell/Compat.h"
#include "shell/FloatFormat.h"
#include "shell/Log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <optional>

namespace {

const QString kLogTag = QStringLiteral("TDekigataFileBook");

// A measurement slot of a template field: "symbolN" or "planN" (N from 1 to 30; a
// bare "symbol" or "plan" is slot 1).
struct TMeasurementSlot {
    // True for a design value ("plan"), false for a symbol.
    bool Plan;
    // Counted from 1 within one blackboard, so the measurement index is base + Number - 1.
    int Number;
};

// Splits a field key into prefix and slot number: "plan12" is the design value of slot 12, "plan"
// that of slot 1. Prefixes are matched with case, and a key such as "symbolName" drops out because
// its rest is not all digits.
std::optional<TMeasurementSlot> MeasurementSlotOf(const QString& key)
{
    static const QString symbol = QStringLiteral("symbol");
    static const QString plan = QStringLiteral("plan");
    TMeasurementSlot slot{false, 1};
    QString rest;
    if (key.startsWith(symbol, Qt::CaseSensitive)) {
        rest = key.mid(symbol.size());
    } else if (key.startsWith(plan, Qt::CaseSensitive)) {
        slot.Plan = true;
        rest = key.mid(plan.size());
    } else {
        return std::nullopt;
    }
    if (!rest.isEmpty()) {
        // Only ASCII digits pass, so a sign, which toInt would accept, is refused.
        if (!std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        // Leading zeros count for nothing ("symbol05" is slot 5); more than two
        // significant digits are past the last slot.
        while (rest.startsWith(QLatin1Char('0')))
            rest.remove(0, 1);
        if (rest.size() > 2)
            return std::nullopt;
        // A rest of zeros only, as in "symbol0", is empty by now; it becomes 0 and fails the range
        // test below instead of passing for the bare key's slot 1.
        slot.Number = rest.isEmpty() ? 0 : rest.toInt();
    }
    if (slot.Number < 1 || slot.Number > 30)
        return std::nullopt;
    return slot;
}

// Field titles that take the chosen photo-organisation path.
struct TOrganizeTitle {
    const char16_t* Title;
    TKoujiMasterKind Kind;
};
constexpr TOrganizeTitle kOrganizeTitles[] = {
    {u"写真-大分類", kmkDaibunrui}, {u"写真区分", kmkKubun}, {u"工種", kmkKoushu},
    {u"種別", kmkShubetu},         {u"細別", kmkSaibetu},
};

}  // namespace

// The data object is created here and never replaced, so the other methods use it without a null
// test, and loading refills it in place.
TDekigataFileBook::TDekigataFileBook(int AArchiveId, int ADocumentId, const QString& AName,
                                     const QString& AThumbsnailFilePath)
    : FArchiveId(AArchiveId),
      FDocumentId(ADocumentId),
      FName(AName),
      FThumbsnailFilePath(AThumbsnailFilePath),
      FDekigataData(std::make_unique<TDekigataData>())
{
}

TDekigataFileBook::~TDekigataFileBook() = default;

// The getters return copies taken under the lock, since a worker may be loading the book at the
// same moment.
bool TDekigataFileBook::HasThumbsnail() const { return ReadLocked(FLock, FHasThumbsnail); }

QString TDekigataFileBook::DataJsonPath() const { return ReadLocked(FLock, FDataJsonPath); }

QString TDekigataFileBook::DataFolderPath() const { return ReadLocked(FLock, FDataFolderPath); }

int TDekigataFileBook::ConstructionId() const { return ReadLocked(FLock, FConstructionId); }

QString TDekigataFileBook::ConstructionName() const { return ReadLocked(FLock, FConstructionName); }

// The four checks take the book's lock first and so wait for a running load. A caller that goes
// through DekigataData() skips that wait.
bool TDekigataFileBook::HasBlankSymbolData() const
{
    QMutexLocker lock(&FLock);
    return FDekigataData->HasBlankSymbolData();
}

bool TDekigataFileBook::HasDuplicateSymbolData() const
{
    QMutexLocker lock(&FLock);
    return FDekigataData->HasDuplicateSymbolData();
}

bool TDekigataFileBook::HasBlankStationName() const
{
    QMutexLocker lock(&FLock);
    return FDekigataData->HasBlankStationName();
}

bool TDekigataFileBook::HasDuplicateStationName() const
{
    QMutexLocker lock(&FLock);
    return FDekigataData->HasDuplicateStationName();
}

void TDekigataFileBook::CheckThumbsnail() { CheckThumbsnail(QString::fromLatin1(PlaceholderThumbsnailDigest)); }

void TDekigataFileBook::CheckThumbsnail(const QString& APlaceholderDigest)
{
    QMutexLocker lock(&FLock);
    // Set first, so that each early return below leaves the book without a thumbnail unless it
    // says otherwise.
    FHasThumbsnail = false;
    if (FThumbsnailFilePath.isEmpty() || !QFileInfo(FThumbsnailFilePath).isFile())
        return;
    QFile file(FThumbsnailFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        WriteLog(kLogTag,
                 QStringLiteral("can not open thumbnail. (%1) %2").arg(FThumbsnailFilePath, file.errorString()));
        return;
    }
    // The size decides first, so only a file of exactly 1,099 bytes is read and hashed; one of
    // 20,000 bytes counts as a thumbnail unread.
    if (file.size() != PlaceholderThumbsnailSize) {
        FHasThumbsnail = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    // A short read would give a digest unlike the placeholder's and so pass for a real thumbnail.
    if (bytes.size() != PlaceholderThumbsnailSize) {
        WriteLog(kLogTag,
                 QStringLiteral("can not read thumbnail. (%1) %2").arg(FThumbsnailFilePath, file.errorString()));
        return;
    }
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    // toHex gives lower-case digits and the built-in digest is upper-case, so case must not count.
    FHasThumbsnail = !SameText(digest, APlaceholderDigest);
}

void TDekigataFileBook::LoadDekigataJson(const QString& AJsonPath)
{
    QMutexLocker lock(&FLock);
    // Cleared before the file is opened, so no station of the earlier document remains when Load
    // raises; the path and construction fields then keep their earlier values. Blackboard pointers
    // handed out before this call become invalid.
    FDekigataData->ClearData();
    const TDekigataJsonFile file = TDekigataJsonFile::Load<EInnerError>(AJsonPath);
    FDataJsonPath = file.Path;
    FDataFolderPath = file.FolderPath;
    FConstructionId = file.ConstructionId;
    FConstructionName = file.ConstructionName.value_or(QString());
    // The pointers lead into the JSON tree held by the local file object, which must outlive this
    // loop.
    for (const TJson* document : file.Documents()) {
        if (GetJsonInteger(*document, QStringLiteral("documentId")) == FDocumentId) {
            FDekigataData->LoadFromJson(*document);
            return;
        }
    }
}

TKokubanDataItem* TDekigataFileBook::GetFirstKokubanDataItem()
{
    QMutexLocker lock(&FLock);
    // Generation gives a station at least one blackboard or raises, so the first station in name
    // order settles the result and the others stay ungenerated.
    for (TStationItem* station : FDekigataData->StationItems()) {
        if (station->KokubanCount() == 0)
            GenerateKokubanDataItems(*station);
        if (station->KokubanCount() > 0)
            return station->GetKokubanDataItems().front();
    }
    return nullptr;
}

std::vector<TKokubanDataItem*> TDekigataFileBook::GetAllKokubanDataItem()
{
    QMutexLocker lock(&FLock);
    std::vector<TKokubanDataItem*> all;
    for (TStationItem* station : FDekigataData->StationItems()) {
        // A station that already has blackboards is left alone, so one made by
        // GetFirstKokubanDataItem is returned again here, not doubled.
        if (station->KokubanCount() == 0)
            GenerateKokubanDataItems(*station);
        const auto items = station->GetKokubanDataItems();
        all.insert(all.end(), items.begin(), items.end());
    }
    return all;
}

// One blackboard per run of measurements: a template whose highest slot is N shows N
// measurements per blackboard; every station gets at least one.
void TDekigataFileBook::GenerateKokubanDataItems(TStationItem& AStation)
{
    const std::vector<TMeasurementItem*> measurements = AStation.GetMeasurements();
    const QString imagePath = FDataFolderPath + FDekigataData->MamezuPath();
    // Index of the first measurement on the current blackboard. With 7 measurements and a highest
    // slot of 3 the blackboards start at 0, 3 and 6; base then becomes 9 and the loop ends.
    qsizetype base = 0;
    while (true) {
        auto item = std::make_unique<TKokubanDataItem>(tatDekigata);
        item->SetKokubanType(FKokubanType);
        item->SetKokubanColor(FKokubanColor);
        item->SetKoujiName(FConstructionName);
        item->ExternalImageData().SetFilePath(imagePath);
        int slotMax = 0;
        bool slotsSeen = false;
        FillFields(*item, AStation, measurements, base, slotMax, slotsSeen);
        AStation.AddKokubanDataItem(std::move(item));
        base += slotMax + 1;
        // Without measurement fields every further blackboard would be the same, so one is enough.
        // With no measurements base is at least 1 here, which also ends the loop after one.
        if (!slotsSeen || base >= qsizetype(measurements.size()))
            break;
    }
}

void TDekigataFileBook::FillFields(TKokubanDataItem& AItem, const TStationItem& AStation,
                                   const std::vector<TMeasurementItem*>& AMeasurements, qsizetype ABase,
                                   int& ASlotMax, bool& ASlotsSeen) const
{
    for (int i = 0; i < AItem.DataCount(); ++i) {
        TDataItem2* field = AItem.GetDataItem(i);
        const QString title = field->Title();
        if (SameText(title, QStringLiteral("工種"))) {
            field->SetValue(FDekigataData->Division1());
        } else if (SameText(title, QStringLiteral("種別"))) {
            field->SetValue(FDekigataData->Division2());
        } else if (SameText(field->Key(), QStringLiteral("stationName"))) {
            field->SetValue(AStation.StationName());
        } else if (const auto slot = MeasurementSlotOf(field->Key())) {
            ASlotsSeen = true;
            // Counted even when no measurement is left for the slot, so the step to the next
            // blackboard depends on the template alone.
            ASlotMax = std::max(ASlotMax, slot->Number - 1);
            const qsizetype index = ABase + slot->Number - 1;
            // Past the last measurement the field keeps what it had: at base 6 of 7 measurements
            // slot 1 takes index 6, while slot 2 (index 7) is not touched.
            if (index < qsizetype(AMeasurements.size())) {
                const TMeasurementItem* m = AMeasurements[size_t(index)];
                // A made-up measurement has plan 0, which would read as a real design value, so
                // its plan field is set to empty text.
                if (!slot->Plan)
                    field->SetValue(m->ExamSymbol());
                else
                    field->SetValue(AStation.IsDummyMeasurements() ? QString() : FloatToStrGeneral(m->Plan()));
            }
        }
        // Runs after the assignments above, so a chosen 工種 or 種別 replaces the document's; an empty
        // choice leaves that value standing.
        for (const TOrganizeTitle& organize : kOrganizeTitles) {
            if (SameText(title, QString::fromUtf16(organize.Title))) {
                const QString& value = FOrganizeInfo[organize.Kind];
                if (!value.isEmpty())
                    field->SetValue(value);
                break;
            }
        }
    }
}
