#pragma once
// The sorting of the album creation wizard: the kind (by blackboard items or by photo
// organisation info) and the type (the depth of the sorting) remembered per
// construction of the photos, the choices on their pages, and the registration tree of
// the preview page that the registration takes.

#include "photo/AlbumRegistNode.h"

#include <functional>
#include <memory>

class TAlbumKoujiStep;
class TKoujiItem;

class TAlbumSortStep {
public:
    // Which page the type mode shows.
    enum TTypePage { tpKokuban, tpOrganize, tpSameType };
    // What Next on the type page does.
    enum TTypeNext {
        tnNone,       // nothing chosen
        tnNewChoice,  // "change" on the page of the earlier way: the page asks for a new type
        tnTaken,      // the type is taken and remembered
    };

    explicit TAlbumSortStep(const TAlbumKoujiStep& kouji);

    TAlbumRegistKind Kind() const { return FKind; }
    TAlbumRegistType2 Type() const { return FType; }
    bool NeedChangeType() const { return FNeedChangeType; }
    TTypePage TypePage() const;
    const std::shared_ptr<TAlbumRegistNode>& Tree() const { return FTree; }
    bool CanIncTree() const { return FCanIncTree; }

    // The kind and type remembered for the construction of the photos (none: cleared);
    // a construction that is not of electronic delivery sorts by blackboard items.
    void Load(const TKoujiItem* item);

    // The pages' choices.
    void ClearPage();
    void EnterPreview() { FCanIncTree = false; }
    void KindChosen(TAlbumRegistKind kind) { FPageKind = kind; }
    void TypeChosen(TAlbumRegistType2 type) { FPageType = type; }
    void PreviewChanged(TAlbumRegistType2 type, bool canExpand);
    // Next on the kind page: the chosen kind taken and remembered; false without one.
    bool TakeKind();
    // Next on the type page; pageNeedChange: the page of the earlier way asks for a change.
    TTypeNext TakeType(bool pageNeedChange);
    // Next on the preview page: the page's type, as it was before release hands the
    // page's tree over, and the tree taken (the type remembered with a tree); false
    // without a tree.
    bool TakePreview(const std::function<std::shared_ptr<TAlbumRegistNode>()>& release);
    // The tree built anew for the target as it is now (a new bookshelf), when there is one.
    void Rebuild(std::shared_ptr<TKoujiItem> photos);

private:
    const TAlbumKoujiStep& FKouji;
    TAlbumRegistKind FKind = arkNone;
    TAlbumRegistType2 FType = art2None;
    bool FNeedChangeType = false;
    std::shared_ptr<TAlbumRegistNode> FTree;
    TAlbumRegistKind FPageKind = arkNone;
    TAlbumRegistType2 FPageType = art2None;
    bool FCanIncTree = false;
};
