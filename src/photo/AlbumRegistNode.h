#pragma once
// The planned album registration of one construction: a tree with the construction at
// its root, below it bookshelves, dividers, boxes and albums, and in each album the
// photos that go into it. The registration kind decides whether the photos are sorted
// by their blackboard items or by their photo-organisation values, the registration
// type how many container levels stand above the albums.
//
// Children stand sorted by node type (arntKouji .. arntAlbum), then by name under the
// user's locale collation, names the collation rates equal by their UTF-16 code units:
// two different names never share a node. A node holds at most one child per
// (type, name).
//
// Ownership: a node owns its children; an album references its photos without owning
// them. The root can hold a keeper (any shared object) that keeps those photos alive:
// a registration worker holds the tree through a shared pointer and so keeps the
// tree and the photos until it ends, whoever lets go of them first. The keeper must
// hold what owns the photos (the construction's TKoujiItem, or the collection it lies
// in, which must then not be cleared while a worker runs).
//
// Every operation on a node's children, photo list or level names holds the node's
// lock; the snapshot arrays are walked outside it.

#include "album/KoujiInfoItem.h"
#include "platform/Exception.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class TKoujiItem;

enum TAlbumRegistKind { arkNone, arkKokuban, arkOrganizeInfo };
// The highest container level created above the albums.
enum TAlbumRegistType2 { art2None, art2Album, art2Box, art2Divider, art2BookShelf };
enum TAlbumRegistNodeType { arntKouji, arntBookShelf, arntDivider, arntBox, arntAlbum };

class TAlbumRegistNode;
using TAlbumRegistNodeArray = std::vector<TAlbumRegistNode*>;

// The five level names of a photo, index 0 the highest level.
using TAlbumRegistLevelNames = TOrganizeKaisouTexts;

class TAlbumRegistNode {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    // Sets parent, type, depth (0 without parent, the parent's + 1) and name. The node
    // does not insert itself into the parent.
    TAlbumRegistNode(TAlbumRegistNode* AParent, TAlbumRegistNodeType arnt, const QString& AName);
    ~TAlbumRegistNode();
    TAlbumRegistNode(const TAlbumRegistNode&) = delete;
    TAlbumRegistNode& operator=(const TAlbumRegistNode&) = delete;

    TAlbumRegistNode* Parent() const { return FParent; }
    TAlbumRegistNodeType NodeType() const { return FNodeType; }
    int NodeLebel() const { return FNodeLebel; }
    const QString& Name() const { return FName; }
    // The name; "無題" when it is empty; cut to its first 127 characters (a surrogate
    // pair counts one).
    QString DisplayName() const;
    // Albums only: the number of photos, and of those not yet in the album product.
    int PhotoCount() const;
    int NotRegistedPhotoCount() const;

    // The child of that type and name; a missing one is created in its place when
    // CanCreate is set, else nullptr.
    TAlbumRegistNode* FindChild(TAlbumRegistNodeType arnt, const QString& AName, bool CanCreate);
    // Inserts a node in its place and takes it over; false, and ANode stays with the
    // caller, when a child of the same type and name exists. The node's Parent is
    // left as it was.
    bool AddNode(std::unique_ptr<TAlbumRegistNode>& ANode);
    // Takes the node out of the children and hands it back; nullptr when it is none
    // of them.
    std::unique_ptr<TAlbumRegistNode> RemoveNode(TAlbumRegistNode* ANode);
    TAlbumRegistNodeArray GetChilds() const;
    // Appends the children of that type (with Recursive every descendant of it, each
    // node before its descendants); returns how many were appended.
    int ListupChilds(TAlbumRegistNodeType ANodeType, TAlbumRegistNodeArray& AList, bool Recursive) const;
    // Every node of the subtree, this one included.
    int CountNodes() const;

    QString GetOrganizeInfo(TOrganizeInfoType oit) const;
    void SetOrganizeInfo(TOrganizeInfoType oit, const QString& Value);
    TAlbumRegistLevelNames OrganizeInfo() const;

    // Albums only; raise EInnerError on any other node.
    void AddKoujiInfoItem(TKoujiInfoItem* AKoujiInfoItem);
    void ListupKoujiInfoItems(QList<TKoujiInfoItem*>& AKoujiInfoItemns) const;

    // Places one photo below the start node (see the .cpp); false, placing nothing,
    // when the kind or the type is none.
    static bool AddPhotoToRegistTree(TAlbumRegistNode* StartNode, TAlbumRegistKind Kind,
                                     TAlbumRegistType2 RegistType, bool SkipFirstLevel, TKoujiInfoItem* Photo);

    // What keeps the photos of the tree alive (kept on the root).
    void SetPhotoKeeper(std::shared_ptr<const void> keeper) { FPhotoKeeper = std::move(keeper); }

private:
    // Binary search of (type, name): the index found, or where it belongs.
    bool Search(TAlbumRegistNodeType arnt, const QString& AName, qsizetype& index) const;

    mutable QMutex FLock;
    TAlbumRegistNode* FParent;
    TAlbumRegistNodeType FNodeType;
    int FNodeLebel;
    QString FName;
    std::vector<std::unique_ptr<TAlbumRegistNode>> FChilds;
    // Albums only.
    std::unique_ptr<QList<TKoujiInfoItem*>> FKoujiInfoItems;
    TAlbumRegistLevelNames FOrganizeInfo;
    std::shared_ptr<const void> FPhotoKeeper;
};

// The level names of a photo for the blackboard kind: the album-name field's value,
// then the non-empty text fields (the one at field index 2 first), CR and LF removed.
TAlbumRegistLevelNames GetKokubanLevelNames(TKoujiInfoItem* Photo);
// For the organisation kind: the first five organisation values, CR and LF removed.
TAlbumRegistLevelNames GetOrganizeLevelNames(TKoujiInfoItem* Photo);

// The whole tree of the construction's photos not yet registered; nullptr without a
// construction. The root keeps KoujiItem (and so its photos) alive.
std::shared_ptr<TAlbumRegistNode> BuildAlbumRegistTree(const std::shared_ptr<TKoujiItem>& KoujiItem,
                                                       const QString& KoujiName, const QString& BookShelfName,
                                                       TAlbumRegistKind Kind, TAlbumRegistType2 RegistType);
