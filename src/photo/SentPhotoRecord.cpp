/*
 * Keeps a map of construction id to hash to file in memory and moves it to and from one JSON file.
 * Record loads the stored map, lays the new entries over it and saves the whole, so the entries of
 * other constructions survive. SetSentPath shortens paths under the root and SentPath restores
 * them, so the two must change together. A reader has to call Load before SentPath, as the
 * constructor does not touch the file.
 */
#include "photo/SentPhotoRecord.h"

#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kLogTag = QStringLiteral("TSentPhotoRecord");
// Save writes this number and Load demands it, so after raising it Record would move a file of the
// former version aside and begin anew.
constexpr int kVersion = 1;
}  // namespace

TSentPhotoRecord::TSentPhotoRecord(const QString& ARootDir) : FRootDir(ARootDir) {}

QString TSentPhotoRecord::FilePath() const { return FRootDir + QStringLiteral("/SentPhotos.json"); }

void TSentPhotoRecord::Load()
{
    FSent.clear();
    const QString path = FilePath();
    if (!QFileInfo::exists(path))
        return;
    const std::optional<TJson> document = LoadJsonObjectFromFile(path);
    if (!document)
        throw ESentPhotoRecordError(QStringLiteral("unknown data. (%1)").arg(path));
    // The fallback 0 differs from kVersion, so a document without a version is refused too.
    if (GetJsonInteger(*document, QStringLiteral("version"), 0) != kVersion)
        throw ESentPhotoRecordError(QStringLiteral("unknown version. (%1)").arg(path));
    const TJson* constructions = FindJsonMember(*document, QStringLiteral("constructions"));
    if (!constructions || !constructions->is_object())
        throw ESentPhotoRecordError(QStringLiteral("unknown data. (%1)").arg(path));
    for (auto kouji = constructions->begin(); kouji != constructions->end(); ++kouji) {
        bool isNumber = false;
        const int id = QString::fromStdString(kouji.key()).toInt(&isNumber);
        if (!isNumber || !kouji->is_object()) {
            // Constructions read before this one are already in the map; clearing them keeps a
            // failed Load from leaving half a record.
            FSent.clear();
            throw ESentPhotoRecordError(QStringLiteral("unknown data. (%1)").arg(path));
        }
        std::map<QString, QString>& sent = FSent[id];
        // A value that is not a string is skipped without failing the load. Keys such as "7" and
        // "07" give the same id and share one map.
        for (auto photo = kouji->begin(); photo != kouji->end(); ++photo)
            if (photo->is_string())
                sent[FromUtf8Std(photo.key())] = photo->get<QString>();
    }
}

void TSentPhotoRecord::Save() const
{
    TJson constructions = TJson::object();
    for (const auto& [id, sent] : FSent) {
        TJson photos = TJson::object();
        for (const auto& [hash, file] : sent)
            photos[ToUtf8Std(hash)] = file;
        constructions[std::to_string(id)] = std::move(photos);
    }
    TJson document = TJson::object();
    document["version"] = kVersion;
    document["constructions"] = std::move(constructions);
    if (!QDir().mkpath(FRootDir))
        throw ESentPhotoRecordError(QStringLiteral("can not create directory : ") + FRootDir);
    SaveFileBytes(FilePath(), ToJsonBytes(document));
}

QString TSentPhotoRecord::SentPath(int AKoujiId, const QString& AConnectHash) const
{
    const auto kouji = FSent.find(AKoujiId);
    if (kouji == FSent.end())
        return QString();
    const auto photo = kouji->second.find(AConnectHash);
    // An empty stored text counts as not sent.
    if (photo == kouji->second.end() || photo->second.isEmpty())
        return QString();
    // A place below the import root, or a full path.
    return QDir::isAbsolutePath(photo->second) ? photo->second : FRootDir + QLatin1Char('/') + photo->second;
}

void TSentPhotoRecord::SetSentPath(int AKoujiId, const QString& AConnectHash, const QString& APath)
{
    // The slash is part of the comparison: with the root "/data", "/data/a/1.jpg" is stored as
    // "a/1.jpg", while "/data2/1.jpg" keeps its full path.
    const QString root = FRootDir + QLatin1Char('/');
    FSent[AKoujiId][AConnectHash] = APath.startsWith(root) ? APath.mid(root.size()) : APath;
}

void TSentPhotoRecord::Record(const QString& ARootDir, int AKoujiId, const QHash<QString, QString>& ASent)
{
    if (ASent.isEmpty())
        return;
    TSentPhotoRecord record(ARootDir);
    try {
        record.Load();
    } catch (const Exception& e) {
        // What cannot be read tells nothing; it is kept for a look later.
        const QString aside = record.FilePath() + QStringLiteral(".damaged");
        // QFile::rename does not overwrite an existing file, so an earlier damaged copy has to go
        // first.
        QFile::remove(aside);
        QFile::rename(record.FilePath(), aside);
        WriteLog(kLogTag, QStringLiteral("damaged record moved to %1. (%2 raised : %3)")
                              .arg(aside, e.className(), e.message()));
    }
    for (auto it = ASent.cbegin(); it != ASent.cend(); ++it)
        record.SetSentPath(AKoujiId, it.key(), it.value());
    record.Save();
}
