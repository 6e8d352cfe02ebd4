#pragma once
// The photo files of the import's destination folders, by name: what the placing of a
// copy looks up for the photos of the same second ("{base}*.jpg") without listing the
// folder again for each photo. A folder is listed once, when the first photo goes into
// it; the files that the import places are added as it places them. Files that others
// add or remove meanwhile are not seen: the caller checks a name on the disk before it
// takes it and a file's bytes before it takes it as a copy.

#include <QString>
#include <QtGlobal>
#include <map>
#include <vector>

class TImportFolderIndex {
public:
    struct TFile {
        QString Name;
        qint64 Size = 0;
    };

    // The files of the folder whose names begin with base and end with ".jpg" (both
    // without regard to case), in name order (by code units).
    std::vector<TFile> Find(const QString& folder, const QString& base);
    // A file placed into the folder by the import (or a name kept for a copy that
    // takes it later).
    void Add(const QString& folder, const QString& name, qint64 size);
    // A name kept for a copy that did not take it.
    void Remove(const QString& folder, const QString& name);

private:
    // One folder's ".jpg" files, in the order of their lower-case names.
    using TFolder = std::map<QString, TFile>;
    TFolder& Folder(const QString& folder);

    std::map<QString, TFolder> FFolders;
};
