/*
 * Runs one client export for a set of file books, then fills every book from the single JSON file
 * it wrote. The flags of all books are gathered before the first check throws, so a failure leaves
 * them complete for TDekigataImportStep to choose its message from. The construction id and the
 * books must be set before the job starts.
 */
#include "asbuilt/DekigataDataImporter.h"

#include <QFileInfo>
#include <QStringList>

TDekigataDataImporter::TDekigataDataImporter(QObject* owner) : TCustomPellaroCliThread(owner) {}

TDekigataDataImporter::~TDekigataDataImporter() = default;

void TDekigataDataImporter::DoExecute()
{
    if (FFileBookArray.empty())
        throw EInnerError(QStringLiteral("FileBookArray is empty."));
    QStringList ids;
    // Books with the ids 3 and 7 give "3,7"; the array must hold no null book.
    for (const auto& book : FFileBookArray)
        ids << QString::number(book->DocumentId());
    const QString documentIds = ids.join(QLatin1Char(','));

    SetProgressRange(0, 100);
    TPellaroCliCommandResult result;
    TPellaroCliUtils::GetDekigataData(FConstructionId, documentIds, result, CliCallback());
    // Stored before the check throws, because the import step tells 201 and 202 from other
    // failures by this code.
    SetResultCode(result.FCode);
    if (result.FCode != TPellaroCliUtils::CodeSuccess)
        throw EInnerError(QStringLiteral("get dekigata data failed. (constructionId = %1; documentIds = %2; code = %3)")
                              .arg(FConstructionId)
                              .arg(documentIds)
                              .arg(result.FCode));
    if (result.FJsonPath.isEmpty())
        throw EInnerError(QStringLiteral("json path is empty."));
    if (!QFileInfo(result.FJsonPath).isFile())
        throw EInnerError(QStringLiteral("json file not exists. (%1)").arg(result.FJsonPath));
    if (Terminated())
        return;

    for (const auto& book : FFileBookArray) {
        book->LoadDekigataJson(result.FJsonPath);
        FHasBlankSymbolData = FHasBlankSymbolData || book->HasBlankSymbolData();
        FHasDuplicateSymbolData = FHasDuplicateSymbolData || book->HasDuplicateSymbolData();
        FHasBlankStationName = FHasBlankStationName || book->HasBlankStationName();
        FHasDuplicateStationName = FHasDuplicateStationName || book->HasDuplicateStationName();
    }
    // The combined case comes first: one book with a blank name and another with a duplicate set
    // both flags, and either single check would hide the other.
    if (FHasBlankStationName && FHasDuplicateStationName)
        throw EInnerError(QStringLiteral("blank and duplicate Station data exists."));
    if (FHasBlankStationName)
        throw EInnerError(QStringLiteral("blank Station data exists."));
    if (FHasDuplicateStationName)
        throw EInnerError(QStringLiteral("duplicate Station data exists."));
    if (FHasBlankSymbolData && FHasDuplicateSymbolData)
        throw EInnerError(QStringLiteral("blank and duplicate symbol data exists."));
    if (FHasBlankSymbolData)
        throw EInnerError(QStringLiteral("blank symbol data exists."));
    if (FHasDuplicateSymbolData)
        throw EInnerError(QStringLiteral("duplicate symbol data exists."));
}
