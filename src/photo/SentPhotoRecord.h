#pragma once
// Which photo file the album registration sent to the album product under each connect
// hash, per album product construction: "SentPhotos.json" in the import root, beside
// the tablets' import caches.
//
// The album product keys a construction's photos by the connect hash alone (size and
// shooting second): of two photos under one hash it can hold only one, and asked about
// the other it answers "registered" all the same. The registration-state check reads
// this record to tell the photo that was sent from its twin, which it names again as
// left out instead of counting it as registered. A hash this program never sent (a
// photo registered by other means) is not in the record.
//
// File (UTF-8 JSON): {"version": 1, "constructions": {"<construction id>": {"<connect
// hash>": "<file>", ...}, ...}}; a file under the import root is kept by its place
// below it ("工事/舗装工/20240408-103012.jpg"), any other by its full path. Written whole
// or not at all.

#include "platform/Exception.h"

#include <QHash>
#include <QString>
#include <map>

class TSentPhotoRecord {
public:
    TC_DECLARE_EXCEPTION(ESentPhotoRecordError, Exception);

    // The record kept in the import root ARootDir.
    explicit TSentPhotoRecord(const QString& ARootDir);

    QString FilePath() const;
    // Reads the file; a missing file is an empty record. A file that is not such a
    // record raises ESentPhotoRecordError (or the file's read error), and the record
    // is then empty.
    void Load();
    // Writes the record, replacing the file; raises when that fails.
    void Save() const;

    // The local path of the file sent under the hash into the construction; empty when
    // none was.
    QString SentPath(int AKoujiId, const QString& AConnectHash) const;
    void SetSentPath(int AKoujiId, const QString& AConnectHash, const QString& APath);

    // Adds the files sent under their hashes (hash -> local path) into the construction
    // to the stored record. A stored record that cannot be read is kept aside as
    // "SentPhotos.json.damaged" and a new one begun. Raises when the record cannot be
    // written.
    static void Record(const QString& ARootDir, int AKoujiId, const QHash<QString, QString>& ASent);

private:
    QString FRootDir;
    // Construction id -> connect hash -> the file as stored.
    std::map<int, std::map<QString, QString>> FSent;
};
