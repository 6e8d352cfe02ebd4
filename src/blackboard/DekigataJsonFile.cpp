/*
 * Reads a measurement JSON file into a value that keeps the parsed tree with its folder and
 * construction, and picks the documents out of that tree on request. Read reports the failures it
 * foresees as text, which Load turns into the caller's exception type.
 */
#include "blackboard/DekigataJsonFile.h"

#include "shell/FileFunctions.h"

#include <QFileInfo>

// The pointers lead into Json and are valid only while it lives unchanged. A missing or non-array
// "dekigata" gives an empty list.
std::vector<const TJson*> TDekigataJsonFile::Documents() const
{
    std::vector<const TJson*> list;
    const TJson* documents = FindJsonMember(Json, QStringLiteral("dekigata"));
    if (documents && documents->is_array()) {
        for (const TJson& document : *documents) {
            if (document.is_object())
                list.push_back(&document);
        }
    }
    return list;
}

std::optional<TDekigataJsonFile> TDekigataJsonFile::Read(const QString& AJsonPath, QString& AError)
{
    if (AJsonPath.isEmpty()) {
        AError = QStringLiteral("json file path is empty.");
        return std::nullopt;
    }
    if (!LongPathFileExists(AJsonPath)) {
        AError = QStringLiteral("json file not exists. (%1)").arg(AJsonPath);
        return std::nullopt;
    }
    // Read as written: the cloud's file is rewritten and handed on to the as-built
    // client, and no valid number may refuse it.
    std::optional<TJson> json = LoadJsonObjectFromFile(AJsonPath, JsonAsWritten);
    if (!json) {
        AError = QStringLiteral("not json file. (%1)").arg(AJsonPath);
        return std::nullopt;
    }
    TDekigataJsonFile file;
    file.Json = std::move(*json);
    file.Path = AJsonPath;
    file.FolderPath = QFileInfo(AJsonPath).absolutePath();
    // absolutePath ends with a slash only at a root: "D:/data" gets one here, "D:/" already has
    // it.
    if (!file.FolderPath.endsWith(QLatin1Char('/')))
        file.FolderPath += QLatin1Char('/');
    file.ConstructionId = GetJsonInteger(file.Json, QStringLiteral("constructionId"));
    if (const TJson* name = FindJsonMember(file.Json, QStringLiteral("constructionName")); name && name->is_string())
        file.ConstructionName = name->get<QString>();
    return file;
}
