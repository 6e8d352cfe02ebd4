#include "photo/ImportFolderIndex.h"

#include <QDir>
#include <algorithm>

namespace {

bool IsJpgName(const QString& name) { return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive); }

// The lower-case name first, for the search by a beginning without regard to case, then
// the name itself: names equal but for case are two files here.
QString Key(const QString& name) { return name.toLower() + QChar(0) + name; }

}  // namespace

TImportFolderIndex::TFolder& TImportFolderIndex::Folder(const QString& folder)
{
    const auto found = FFolders.find(folder);
    if (found != FFolders.end())
        return found->second;
    TFolder& files = FFolders[folder];
    // Regular files and links to them, hidden ones left out, as a name filter lists them.
    const QFileInfoList infos = QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files);
    for (const QFileInfo& info : infos)
        files[Key(info.fileName())] = {info.fileName(), info.size()};
    return files;
}

std::vector<TImportFolderIndex::TFile> TImportFolderIndex::Find(const QString& folder, const QString& base)
{
    const TFolder& files = Folder(folder);
    const QString prefix = base.toLower();
    std::vector<TFile> result;
    for (auto it = files.lower_bound(prefix); it != files.end() && it->first.startsWith(prefix); ++it) {
        // "{base}*.jpg": the suffix may not overlap the base.
        if (it->second.Name.size() >= prefix.size() + 4)
            result.push_back(it->second);
    }
    std::sort(result.begin(), result.end(), [](const TFile& a, const TFile& b) { return a.Name < b.Name; });
    return result;
}

void TImportFolderIndex::Add(const QString& folder, const QString& name, qint64 size)
{
    if (IsJpgName(name))
        Folder(folder)[Key(name)] = {name, size};
}

void TImportFolderIndex::Remove(const QString& folder, const QString& name)
{
    const auto found = FFolders.find(folder);
    if (found != FFolders.end())
        found->second.erase(Key(name));
}
