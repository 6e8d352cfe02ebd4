#pragma once
// Hands a downloaded as-built construction to the album product for its reports:
// registers a new album construction when none was chosen, writes the merge
// instructions into the downloaded DekigataData.json and runs the client's
// update-dekigata-data with that file.
//
// The file is rewritten without losing what the album product wrote: members keep
// their order (repeated names too), integers all 64 bits and other numbers the text
// they were written in; only "merge" is replaced and every CR and LF is removed from
// every string and member name.

#include "asbuilt/CustomPellaroCliThread.h"
#include "blackboard/DekigataCloudKouji.h"
#include "shell/JsonFwd.h"

#include <QDateTime>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class TChouhyouCreator : public TCustomPellaroCliThread {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    // One element of "merge": the document, and with MergeType 1 the document id of
    // the album construction's file book it overwrites.
    struct TMergeEntry {
        int DocumentId = 0;
        int MergeType = 0;
        int TargetId = 0;
    };

    explicit TChouhyouCreator(QObject* owner);
    ~TChouhyouCreator() override;

    // 0 asks the job to register a new construction, whose id it stores here (also
    // when a later step fails, so that a retry updates that one).
    int ConstructionId() const { return FConstructionId.load(); }
    void SetConstructionId(int value) { FConstructionId.store(value); }
    const QString& ConstructionName() const { return FConstructionName; }
    void SetConstructionName(const QString& value) { FConstructionName = value; }
    const std::shared_ptr<TDekigataCloudKouji>& CloudKouji() const { return FCloudKouji; }
    void SetCloudKouji(std::shared_ptr<TDekigataCloudKouji> value) { FCloudKouji = std::move(value); }
    // The user chose to overwrite the file books of the same name.
    bool MergeFileBook() const { return FMergeFileBook; }
    void SetMergeFileBook(bool value) { FMergeFileBook = value; }

    // The register-construction object for a new construction named name at now
    // (local time): a civil construction of now's year, from today to 30 days on.
    static TJson CreateNewKoujiJson(const QString& name, const QDateTime& now);
    // One entry per document in the given order; MergeType 1 only when mergeFileBook
    // and the document has a merge target.
    static std::vector<TMergeEntry> MergeEntries(const std::vector<TDekigataData*>& documents, bool mergeFileBook);
    // Replaces the elements of root's "merge" (added at the end when absent; later
    // members of that name dropped) by the entries. Raises EInnerError when "merge"
    // is no array.
    static void ReplaceMergeInfo(TJson& root, const std::vector<TMergeEntry>& entries);
    // A deep copy in which every string and member name has lost its CR and LF.
    static TJson RemoveLineBreaks(const TJson& value);
    // The file's content as it is saved: the line breaks removed first, then "merge"
    // replaced, so that a member whose name becomes "merge" without its line breaks
    // cannot stand before the instructions written and be read in their place.
    static TJson MergedDataJson(const TJson& root, const std::vector<TMergeEntry>& entries);
    // Rewrites the file: reads it, removes the line breaks, replaces "merge", saves.
    static void WriteMergeInfo(const QString& path, const std::vector<TMergeEntry>& entries);

protected:
    void DoExecute() override;
    QString LogTag() const override { return QStringLiteral("TChouhyouCreator"); }

private:
    std::atomic<int> FConstructionId{0};
    QString FConstructionName;
    std::shared_ptr<TDekigataCloudKouji> FCloudKouji;
    bool FMergeFileBook = false;
};
