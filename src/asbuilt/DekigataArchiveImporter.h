#pragma once
// Lists the as-built file books of an album construction: the client's
// get-dekigata-archive writes Archives.json, whose "Book" entries become file books
// (with their thumbnails checked), in file order.

#include "asbuilt/CustomPellaroCliThread.h"
#include "blackboard/DekigataFileBook.h"
#include "shell/JsonFwd.h"

#include <functional>
#include <memory>
#include <vector>

// An index out of a list's range.
TC_DECLARE_EXCEPTION(EListError, Exception);

class TDekigataArchiveImporter : public TCustomPellaroCliThread {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    explicit TDekigataArchiveImporter(QObject* owner);
    ~TDekigataArchiveImporter() override;

    int ConstructionId() const { return FConstructionId; }
    void SetConstructionId(int value) { FConstructionId = value; }

    int FileBookCount() const { return int(FArchiveList.size()); }
    // Raises EListError for an index out of range.
    TDekigataFileBook* GetDekigataFileBook(int Index) const;
    // Hands the books to the caller and empties the list.
    std::vector<std::shared_ptr<TDekigataFileBook>> ReleaseDekigataFileBooks();

    // Reads the books of an Archives.json. Raises EInnerError for an empty path ("json
    // path is empty."), a missing file ("json file not exists. (%s)") and a file that
    // is not a JSON object ("not json file. (%s)"); stops early when stop() turns true.
    static std::vector<std::shared_ptr<TDekigataFileBook>> LoadArchivesJson(const QString& AJsonPath,
                                                                           const std::function<bool()>& stop = {});
    // The books of the object: every object entry of "archives" whose "type" is "Book"
    // (letter case aside), thumbnails checked; none without "archives".
    static std::vector<std::shared_ptr<TDekigataFileBook>> ReadArchivesJson(const TJson& root,
                                                                           const std::function<bool()>& stop = {});

protected:
    void DoExecute() override;
    QString LogTag() const override { return QStringLiteral("TDekigataArchiveImporter"); }
    // Runs the archive import for ConstructionId into the list.
    void ImportArchives();

    std::vector<std::shared_ptr<TDekigataFileBook>> FArchiveList;

private:
    int FConstructionId = 0;
};
