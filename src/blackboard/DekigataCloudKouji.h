#pragma once
// One as-built construction delivered through the cloud: the entry of the cloud list
// (name, insert and expiry time, download address) and, once its DekigataData.json is
// downloaded, every document of it by document id.

#include "blackboard/DekigataData.h"
#include "platform/Exception.h"
#include "shell/Compat.h"

#include <QRecursiveMutex>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class TDekigataCloudKouji {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    TDekigataCloudKouji(const QString& AConstructionName, const QString& AUrl, TDateTime AInsertDT,
                        TDateTime AExpiredDT);
    ~TDekigataCloudKouji();
    TDekigataCloudKouji(const TDekigataCloudKouji&) = delete;
    TDekigataCloudKouji& operator=(const TDekigataCloudKouji&) = delete;

    // 0 before the download.
    int ConstructionId() const;
    // Without CR, LF and backspace characters.
    QString ConstructionName() const;
    // Local times: stored in the cloud, download link expires.
    TDateTime InsertDT() const { return FInsertDT; }
    TDateTime ExpiredDT() const { return FExpiredDT; }
    const QString& DownloadUrl() const { return FDownloadUrl; }
    QString DataJsonPathPath() const;
    // The folder of the JSON file with a trailing separator.
    QString DataFolderPath() const;

    int DekigataDataCount() const;
    // Every document, in ascending document id; owned by the construction.
    std::vector<TDekigataData*> DekigataDatas() const;

    // Reads every document of the file; of two documents with the same id the first
    // is kept. The name of the file's "constructionName" replaces the list's name when
    // the file has one. Raises EInnerError for an empty path, a missing file or a file
    // that is not a JSON object; the construction then holds no documents.
    void LoadDekigataJson(const QString& AJsonPath);

private:
    mutable QRecursiveMutex FLock;
    int FConstructionId = 0;
    QString FConstructionName;
    const TDateTime FInsertDT;
    const TDateTime FExpiredDT;
    const QString FDownloadUrl;
    QString FDataJsonPath;
    QString FDataFolderPath;
    std::map<int, std::unique_ptr<TDekigataData>> FDekigataDic;
};

// Orders cloud constructions by insert time, newest first; times within the same
// millisecond compare equal.
struct TDekigataCloudKoujiInsertDTComparer {
    static int Compare(const TDekigataCloudKouji* Left, const TDekigataCloudKouji* Right);
    bool operator()(const TDekigataCloudKouji* Left, const TDekigataCloudKouji* Right) const
    {
        return Compare(Left, Right) < 0;
    }
};
