/*
 * Keeps two layers of choice apart: what the pages show now (FPageKind, FPageType) and what Next
 * has accepted (FKind, FType). Load fills the accepted layer from the settings, and the Take
 * methods copy the page layer into it and store it under the name and reference number FKouji
 * gives at that moment. TakePreview also takes over the preview's tree, which Rebuild can later
 * replace using the accepted kind and type.
 */
#include "photo/AlbumSortStep.h"

#include "album/KoujiRegistValues.h"
#include "album/PellaroBookShelf.h"
#include "photo/AlbumKoujiStep.h"

namespace {

// A stored kind or type read back from the settings: anything out of range is none.
TAlbumRegistKind KindOf(int value) { return value >= arkNone && value <= arkOrganizeInfo ? TAlbumRegistKind(value) : arkNone; }
// With a stored value of art2BookShelf + 1 this gives art2None, which TypePage treats like a
// construction with no remembered type.
TAlbumRegistType2 TypeOf(int value)
{
    return value >= art2None && value <= art2BookShelf ? TAlbumRegistType2(value) : art2None;
}

}  // namespace

TAlbumSortStep::TAlbumSortStep(const TAlbumKoujiStep& kouji) : FKouji(kouji) {}

TAlbumSortStep::TTypePage TAlbumSortStep::TypePage() const
{
    if (FKind == arkKokuban)
        return tpKokuban;
    return FNeedChangeType || FType == art2None ? tpOrganize : tpSameType;
}

void TAlbumSortStep::Load(const TKoujiItem* item)
{
    FNeedChangeType = false;
    if (!item) {
        FKind = arkNone;
        FType = art2None;
        return;
    }
    const QString name = item->KoujiName();
    const int number = item->ReferenceNumber();
    FKind = TPellaroBookShelf::IsCals(number) ? KindOf(ReadAlbumRegistKind(name, number)) : arkKokuban;
    FType = TypeOf(ReadAlbumRegistType2(name, number));
}

void TAlbumSortStep::ClearPage()
{
    FPageKind = arkNone;
    FPageType = art2None;
}

void TAlbumSortStep::PreviewChanged(TAlbumRegistType2 type, bool canExpand)
{
    FPageType = type;
    FCanIncTree = canExpand;
}

bool TAlbumSortStep::TakeKind()
{
    if (FPageKind == arkNone)
        return false;
    FKind = FPageKind;
    WriteAlbumRegistKind(FKouji.PhotosKoujiName(), FKouji.PhotosReferenceNumber(), quint8(FKind));
    return true;
}

TAlbumSortStep::TTypeNext TAlbumSortStep::TakeType(bool pageNeedChange)
{
    TAlbumRegistType2 type = FPageType;
    // Here FPageType is ignored: the remembered type is kept and stored again. If a change is
    // asked for, FNeedChangeType makes TypePage answer tpOrganize, so the next call gets past this
    // branch and takes FPageType.
    if (TypePage() == tpSameType) {
        FNeedChangeType = pageNeedChange;
        if (FNeedChangeType)
            return tnNewChoice;
        type = FType;
    }
    if (type == art2None)
        return tnNone;
    FType = type;
    WriteAlbumRegistType2(FKouji.PhotosKoujiName(), FKouji.PhotosReferenceNumber(), quint8(type));
    return tnTaken;
}

bool TAlbumSortStep::TakePreview(const std::function<std::shared_ptr<TAlbumRegistNode>()>& release)
{
    // Dropped before release runs, so a false result leaves no tree of an earlier preview behind.
    FTree.reset();
    const TAlbumRegistType2 type = FPageType;
    std::shared_ptr<TAlbumRegistNode> tree = release();
    // Set even when release gives no tree; the settings are then left as they were.
    FType = type;
    if (!tree)
        return false;
    FTree = std::move(tree);
    WriteAlbumRegistType2(FKouji.PhotosKoujiName(), FKouji.PhotosReferenceNumber(), quint8(FType));
    return true;
}

void TAlbumSortStep::Rebuild(std::shared_ptr<TKoujiItem> photos)
{
    if (!FTree)
        return;
    FTree = BuildAlbumRegistTree(std::move(photos), FKouji.RegistKoujiName(), FKouji.RegistBookShelfName(), FKind, FType);
}
