#pragma once
// One file book (an as-built measurement document) of an album construction, as the
// album product's as-built client lists it, with the measurement data read from a
// DekigataData.json, the user's choices for the transfer and the blackboards
// generated per station from the chosen as-built template.
//
// Loading and generation run under the book's lock (taken before that of its data),
// so a worker may fill the book while a page waits for it. The fields the wizard sets
// (Selected, Registed, KokubanType, KokubanColor, OrganizeInfos) are plain fields,
// written on the main thread while no worker uses the book.

#include "album/KoujiMasterItem.h"
#include "blackboard/DekigataData.h"
#include "platform/Exception.h"

#include <QRecursiveMutex>
#include <QString>
#include <memory>
#include <vector>

class TDekigataFileBook {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    // MD5 of the album product's placeholder thumbnail (1,099 bytes).
    static constexpr const char* PlaceholderThumbsnailDigest = "0DF05D0C29AC11CE9E17587E00E5B6BD";
    static constexpr qint64 PlaceholderThumbsnailSize = 1099;

    TDekigataFileBook(int AArchiveId, int ADocumentId, const QString& AName, const QString& AThumbsnailFilePath);
    ~TDekigataFileBook();
    TDekigataFileBook(const TDekigataFileBook&) = delete;
    TDekigataFileBook& operator=(const TDekigataFileBook&) = delete;

    int ArchiveId() const { return FArchiveId; }
    int DocumentId() const { return FDocumentId; }
    const QString& Name() const { return FName; }
    const QString& ThumbsnailFilePath() const { return FThumbsnailFilePath; }
    bool HasThumbsnail() const;
    QString DataJsonPath() const;
    // The folder of DataJsonPath with a trailing separator.
    QString DataFolderPath() const;
    int ConstructionId() const;
    // Becomes the blackboards' construction name.
    QString ConstructionName() const;

    int KokubanType() const { return FKokubanType; }
    void SetKokubanType(int value) { FKokubanType = value; }
    TKokubanColor KokubanColor() const { return FKokubanColor; }
    void SetKokubanColor(TKokubanColor value) { FKokubanColor = value; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value) { FSelected = value; }
    // Part of the current transfer; such a book cannot be picked again.
    bool Registed() const { return FRegisted; }
    void SetRegisted(bool value) { FRegisted = value; }
    // The chosen photo-organisation path; 大分類, 写真区分, 工種, 種別 and 細別 override
    // the blackboard fields of those titles.
    const TKoujiMasterInfoArray& OrganizeInfos() const { return FOrganizeInfo; }
    void SetOrganizeInfos(const TKoujiMasterInfoArray& value) { FOrganizeInfo = value; }

    // The checks of the loaded data; false without data.
    bool HasBlankSymbolData() const;
    bool HasDuplicateSymbolData() const;
    bool HasBlankStationName() const;
    bool HasDuplicateStationName() const;

    // The book's document; owned by the book.
    TDekigataData* DekigataData() const { return FDekigataData.get(); }

    // HasThumbsnail: the thumbnail file exists and is not the album product's
    // placeholder (a file of 1,099 bytes with that MD5 digest, compared without regard
    // to case). A file that cannot be opened or read is logged and counts as none.
    void CheckThumbsnail();
    void CheckThumbsnail(const QString& APlaceholderDigest);

    // Reads the element of "dekigata" whose "documentId" is the book's (the first one);
    // without such an element the book holds no stations. Raises EInnerError for an
    // empty path, a missing file or a file that is not a JSON object; the book then
    // holds cleared data. Earlier stations and their blackboards are discarded.
    void LoadDekigataJson(const QString& AJsonPath);

    // The first blackboard of the first station in name order, or null without
    // stations. Blackboards are generated on first request and stay owned by their
    // stations. A template that cannot be read raises its own error.
    TKokubanDataItem* GetFirstKokubanDataItem();
    // Every blackboard, station by station in name order.
    std::vector<TKokubanDataItem*> GetAllKokubanDataItem();

private:
    void GenerateKokubanDataItems(TStationItem& AStation);
    void FillFields(TKokubanDataItem& AItem, const TStationItem& AStation,
                    const std::vector<TMeasurementItem*>& AMeasurements, qsizetype ABase, int& ASlotMax,
                    bool& ASlotsSeen) const;

    mutable QRecursiveMutex FLock;
    const int FArchiveId;
    const int FDocumentId;
    const QString FName;
    const QString FThumbsnailFilePath;
    bool FHasThumbsnail = false;
    int FKokubanType = 0;
    TKokubanColor FKokubanColor = kcGreen;
    QString FDataJsonPath;
    QString FDataFolderPath;
    bool FSelected = false;
    bool FRegisted = false;
    int FConstructionId = 0;
    QString FConstructionName;
    std::unique_ptr<TDekigataData> FDekigataData;
    TKoujiMasterInfoArray FOrganizeInfo;
};
