/*
 * Asks the client for the archives of one construction and turns the JSON file it writes into a
 * list of file books. ImportArchives runs the command and checks its code, LoadArchivesJson
 * validates the file, and ReadArchivesJson picks out the books. The two readers are static and
 * take a stop function, so they also work without a job. The finished list stays in the importer
 * until ReleaseDekigataFileBooks hands it over.
 */
#include "asbuilt/DekigataArchiveImporter.h"

#include "shell/Compat.h"
#include "shell/Json.h"

#include <QFileInfo>

TDekigataArchiveImporter::TDekigataArchiveImporter(QObject* owner) : TCustomPellaroCliThread(owner) {}

TDekigataArchiveImporter::~TDekigataArchiveImporter() = default;

TDekigataFileBook* TDekigataArchiveImporter::GetDekigataFileBook(int Index) const
{
    if (Index < 0 || Index >= FileBookCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FArchiveList[size_t(Index)].get();
}

std::vector<std::shared_ptr<TDekigataFileBook>> TDekigataArchiveImporter::ReleaseDekigataFileBooks()
{
    // The exchange leaves an empty list behind, so a second call returns nothing and pointers from
    // GetDekigataFileBook live on only through the returned owners.
    return std::exchange(FArchiveList, {});
}

std::vector<std::shared_ptr<TDekigataFileBook>> TDekigataArchiveImporter::LoadArchivesJson(
    const QString& AJsonPath, const std::function<bool()>& stop)
{
    if (AJsonPath.isEmpty())
        throw EInnerError(QStringLiteral("json path is empty."));
    if (!QFileInfo(AJsonPath).isFile())
        throw EInnerError(QStringLiteral("json file not exists. (%1)").arg(AJsonPath));
    std::vector<std::shared_ptr<TDekigataFileBook>> books;
    // A stop yields an empty list without an error, which looks the same as a file without books;
    // the caller tells them apart by its own stop state.
    if (stop && stop())
        return books;
    // A file the client wrote half or not as JSON is a failure, not an empty list.
    const std::optional<TJson> root = LoadJsonObjectFromFile(AJsonPath, JsonAsWritten);
    if (!root)
        throw EInnerError(QStringLiteral("not json file. (%1)").arg(AJsonPath));
    return ReadArchivesJson(*root, stop);
}

std::vector<std::shared_ptr<TDekigataFileBook>> TDekigataArchiveImporter::ReadArchivesJson(
    const TJson& root, const std::function<bool()>& stop)
{
    std::vector<std::shared_ptr<TDekigataFileBook>> books;
    const TJson* archives = FindJsonMember(root, QStringLiteral("archives"));
    if (!archives || !archives->is_array())
        return books;
    for (const TJson& entry : *archives) {
        // Stopping here keeps the books read so far, so the result can be partial.
        if (stop && stop())
            break;
        if (!entry.is_object() || !SameText(GetJsonString(entry, QStringLiteral("type")), QStringLiteral("Book")))
            continue;
        auto book = std::make_shared<TDekigataFileBook>(
            GetJsonInteger(entry, QStringLiteral("archiveId")), GetJsonInteger(entry, QStringLiteral("documentId")),
            GetJsonString(entry, QStringLiteral("name")), GetJsonString(entry, QStringLiteral("thumbnailFilePath")));
        book->CheckThumbsnail();
        books.push_back(std::move(book));
    }
    return books;
}

void TDekigataArchiveImporter::ImportArchives()
{
    SetProgressRange(0, 100);
    TPellaroCliCommandResult result;
    TPellaroCliUtils::GetDekigataArchives(FConstructionId, result, CliCallback());
    // Stored before the check, so that the code is available in the failed report too.
    SetResultCode(result.FCode);
    if (result.FCode != TPellaroCliUtils::CodeSuccess)
        throw EInnerError(QStringLiteral("get dekigata archives failed. (code = %1)").arg(result.FCode));
    // Reached only after success, so a failed command leaves the previous list in place. If
    // termination cut the reading short, Execute reports the job as aborted.
    FArchiveList = LoadArchivesJson(result.FJsonPath, [this] { return Terminated(); });
}

void TDekigataArchiveImporter::DoExecute() { ImportArchives(); }
