#pragma once
// The imported photos grouped by construction: a TKoujiItem holds one construction's
// photos, TKoujiItems the constructions sorted by (id, name, standard number).
//
// Locks are taken in one order only: collection, then construction, then photo.

#include "album/KoujiInfoItem.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

class TKoujiItem {
public:
    TKoujiItem(const QString& AKoujiId, int AReferenceNumber, const QString& AKoujiName);
    ~TKoujiItem();
    TKoujiItem(const TKoujiItem&) = delete;
    TKoujiItem& operator=(const TKoujiItem&) = delete;

    QString KoujiId() const { return FKoujiId; }
    QString KoujiName() const { return FKoujiName; }
    int ReferenceNumber() const { return FReferenceNumber; }
    // The latest Date of the photos; 0 while there is none.
    TDateTime LastDate() const;

    // Takes ownership of a photo not yet in the list and answers true; a photo that
    // is already in it answers false and changes nothing.
    bool AddItem(TKoujiInfoItem* Item);
    // The photos in the order of adding (still owned by the construction).
    int GetAllItems(QList<TKoujiInfoItem*>& Kitems) const;
    bool HasSourceAppType(TTargetAppType tat) const;
    void ClearSelected();

private:
    mutable QRecursiveMutex FLock;
    std::vector<std::unique_ptr<TKoujiInfoItem>> FItems;
    // The photos of FItems, for the test of a photo added twice.
    std::unordered_set<const TKoujiInfoItem*> FItemSet;
    // Fixed at creation.
    const QString FKoujiId;
    const QString FKoujiName;
    const int FReferenceNumber;
    TDateTime FLastDate = 0;
    std::set<TTargetAppType> FSourceAppTypes;
};

using TKoujiItemArray = QList<TKoujiItem*>;

class TKoujiItems {
public:
    TKoujiItems();
    ~TKoujiItems();
    TKoujiItems(const TKoujiItems&) = delete;
    TKoujiItems& operator=(const TKoujiItems&) = delete;

    // Frees every construction, the last first.
    void Clear();
    int Count() const;
    // The construction of that id, name (CR and LF removed) and standard number;
    // with ACreate a missing one is inserted in key order, else nullptr.
    TKoujiItem* FindKoujiItem(const QString& AKoujiId, const QString& AKoujiName, bool ACreate,
                              int AReferenceNumber);
    // The first construction of a non-CALS standard named exactly AKoujiName.
    TKoujiItem* FindNormalKouji(const QString& AKoujiName) const;
    // Replaces AItems with the constructions holding a photo from that app, in key
    // order, and returns their number.
    int ListupKoujiItems(TTargetAppType tat, TKoujiItemArray& AItems) const;
    int GetTargetAppKoujiCount(TTargetAppType tat) const;
    void ClearSelected();

private:
    mutable QRecursiveMutex FLock;
    std::vector<std::unique_ptr<TKoujiItem>> FItems;
};

// Display order of constructions: the newest LastDate first; equal dates compare
// equal. Negative, zero or positive like a comparison function.
int CompareKoujiItemsByLastDate(const TKoujiItem* a, const TKoujiItem* b);
