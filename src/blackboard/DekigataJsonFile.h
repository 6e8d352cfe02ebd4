#pragma once
// A DekigataData.json as both of its loaders read it (the file book and the cloud
// construction): the top-level object with its construction and documents.

#include "shell/Json.h"

#include <QString>
#include <optional>
#include <vector>

struct TDekigataJsonFile {
    TJson Json;
    QString Path;
    // The folder of the file, absolute, with a trailing separator.
    QString FolderPath;
    int ConstructionId = 0;
    // Nothing when the file has no "constructionName" text.
    std::optional<QString> ConstructionName;
    // The object elements of "dekigata", in order.
    std::vector<const TJson*> Documents() const;

    // The file, or nothing with the English failure text ("json file path is empty.",
    // "json file not exists. (%s)", "not json file. (%s)") in AError. A file that
    // cannot be read raises EFileStreamError.
    static std::optional<TDekigataJsonFile> Read(const QString& AJsonPath, QString& AError);

    // The same, raising EError with the failure text.
    template <typename EError>
    static TDekigataJsonFile Load(const QString& AJsonPath)
    {
        QString error;
        std::optional<TDekigataJsonFile> file = Read(AJsonPath, error);
        if (!file)
            throw EError(error);
        return std::move(*file);
    }
};
