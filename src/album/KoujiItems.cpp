/*
 * Groups photos under constructions and keeps the constructions in one sorted vector, so that a
 * single binary search serves both lookup and insertion. Callers obtain a construction from
 * FindKoujiItem and hand it photos through AddItem, which updates the latest date and the
 * source-app set that later filtering and sorting read. Pointers given out stay owned by the
 * containers and end with Clear or the destructors.
 */
#include "album/KoujiItems.h"

#include "album/KoujiRegistValues.h"
#include "album/PellaroBookShelf.h"

#include <QMutexLocker>

TKoujiItem::TKoujiItem(const QString& AKoujiId, int AReferenceNumber, const QString& AKoujiName)
    : FKoujiId(AKoujiId), FKoujiName(AKoujiName), FReferenceNumber(AReferenceNumber)
{
}

TKoujiItem::~TKoujiItem()
{
    QMutexLocker locker(&FLock);
    FItems.clear();
}

TDateTime TKoujiItem::LastDate() const
{
    QMutexLocker locker(&FLock);
    return FLastDate;
}

bool TKoujiItem::AddItem(TKoujiInfoItem* Item)
{
    if (!Item)
        return false;
    QMutexLocker locker(&FLock);
    if (!FItemSet.insert(Item).second)
        return false;
    FItems.emplace_back(Item);
    // Date and source app are read once, here, so a photo must be filled in before it is added;
    // later changes to it would not reach FLastDate or FSourceAppTypes.
    const TDateTime date = Item->Date();
    if (date > FLastDate)
        FLastDate = date;
    FSourceAppTypes.insert(Item->SourceAppType());
    return true;
}

int TKoujiItem::GetAllItems(QList<TKoujiInfoItem*>& Kitems) const
{
    QMutexLocker locker(&FLock);
    Kitems.clear();
    for (const auto& item : FItems)
        Kitems.append(item.get());
    return int(Kitems.size());
}

bool TKoujiItem::HasSourceAppType(TTargetAppType tat) const
{
    QMutexLocker locker(&FLock);
    return FSourceAppTypes.count(tat) > 0;
}

void TKoujiItem::ClearSelected()
{
    QMutexLocker locker(&FLock);
    for (const auto& item : FItems)
        item->SetSelected(false);
}

TKoujiItems::TKoujiItems() = default;

TKoujiItems::~TKoujiItems() { Clear(); }

void TKoujiItems::Clear()
{
    QMutexLocker locker(&FLock);
    while (!FItems.empty())
        FItems.pop_back();
}

int TKoujiItems::Count() const
{
    QMutexLocker locker(&FLock);
    return int(FItems.size());
}

TKoujiItem* TKoujiItems::FindKoujiItem(const QString& AKoujiId, const QString& AKoujiName, bool ACreate,
                                       int AReferenceNumber)
{
    // The name is normalised before the search because stored names were normalised on insertion;
    // comparing the raw text would miss an existing construction and insert a second one.
    const QString name = NormalizeKoujiName(AKoujiName);
    QMutexLocker locker(&FLock);
    // Binary search over the key (id, name, standard number); the texts compare by
    // UTF-16 code unit.
    qsizetype low = 0;
    qsizetype high = qsizetype(FItems.size()) - 1;
    qsizetype middle = 0;
    int cmp = 0;
    while (low <= high) {
        middle = (low + high) / 2;
        const TKoujiItem& item = *FItems[size_t(middle)];
        cmp = QString::compare(item.KoujiId(), AKoujiId, Qt::CaseSensitive);
        if (cmp == 0)
            cmp = QString::compare(item.KoujiName(), name, Qt::CaseSensitive);
        if (cmp == 0)
            cmp = item.ReferenceNumber() < AReferenceNumber ? -1 : (item.ReferenceNumber() > AReferenceNumber ? 1 : 0);
        if (cmp < 0)
            low = middle + 1;
        else if (cmp > 0)
            high = middle - 1;
        else
            return FItems[size_t(middle)].get();
    }
    if (!ACreate)
        return nullptr;
    // The last probe lies next to the gap, and cmp tells on which side. With ids A and C,
    // searching B probes 0 (cmp < 0), then 1 (cmp > 0), and inserts at 1.
    const qsizetype at = FItems.empty() ? 0 : (cmp < 0 ? middle + 1 : middle);
    auto inserted = FItems.insert(FItems.begin() + at, std::make_unique<TKoujiItem>(AKoujiId, AReferenceNumber, name));
    return inserted->get();
}

TKoujiItem* TKoujiItems::FindNormalKouji(const QString& AKoujiName) const
{
    // The scan is linear because the sort key starts with the id, not the name; among several
    // matches the one lowest in key order wins.
    QMutexLocker locker(&FLock);
    for (const auto& item : FItems) {
        if (!TPellaroBookShelf::IsCals(item->ReferenceNumber()) && item->KoujiName() == AKoujiName)
            return item.get();
    }
    return nullptr;
}

int TKoujiItems::ListupKoujiItems(TTargetAppType tat, TKoujiItemArray& AItems) const
{
    QMutexLocker locker(&FLock);
    AItems.clear();
    for (const auto& item : FItems) {
        if (item->HasSourceAppType(tat))
            AItems.append(item.get());
    }
    return int(AItems.size());
}

int TKoujiItems::GetTargetAppKoujiCount(TTargetAppType tat) const
{
    TKoujiItemArray items;
    return ListupKoujiItems(tat, items);
}

void TKoujiItems::ClearSelected()
{
    QMutexLocker locker(&FLock);
    for (const auto& item : FItems)
        item->ClearSelected();
}

int CompareKoujiItemsByLastDate(const TKoujiItem* a, const TKoujiItem* b)
{
    // Each date is read once under its lock, so both tests below see the same value.
    const TDateTime da = a->LastDate();
    const TDateTime db = b->LastDate();
    if (da > db)
        return -1;
    if (da < db)
        return 1;
    return 0;
}
