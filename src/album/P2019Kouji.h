#pragma once
// One construction's bookrack tree as the album product reports it (get-bookrack-tree):
// bookracks at the top, compartments and boxes below them, albums as leaves. The same
// tree serves the album registration as its plan: a node is found by its key (name,
// type and, for albums, the photo-organisation values) and reused, or created without
// an album product id and named by its connect id until the album product reports the
// id it gave it.
//
// Children stand sorted by the key (name by UTF-16 code units, then type in the order
// of TP2019FolderType, then for albums the organisation values); no two children of a
// node share a key. Each node and each album information has its own lock; Name,
// FolderType, AlbumInfo, IsSystem, PellaroIndex, KoujiId and KoujiName are plain
// fields, written only while one thread builds the tree.

#include "platform/Exception.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <vector>

enum TP2019FolderType { pftBookRack, pftCompartment, pftBox, pftAlbum };

// An item type text other than the four.
TC_DECLARE_EXCEPTION(EP2019FolderTypeError, Exception);
// A reply whose items do not have the members and types of the bookrack tree.
TC_DECLARE_EXCEPTION(EP2019BookrackTreeError, Exception);

// An album's photo-organisation values.
class TP2019OrganizeInfo {
public:
    QString LargeClassification() const;
    void SetLargeClassification(const QString& value);
    QString PhotoClassification() const;
    void SetPhotoClassification(const QString& value);
    QString ConstructionType() const;
    void SetConstructionType(const QString& value);
    QString MiddleClassification() const;
    void SetMiddleClassification(const QString& value);
    QString SmallClassification() const;
    void SetSmallClassification(const QString& value);

    void Assign(const TP2019OrganizeInfo& source);
    // The five values in the order large, photo, construction type, middle, small.
    std::vector<QString> Values() const;

private:
    QString Get(const QString& field) const;
    void Set(QString& field, const QString& value);

    mutable QMutex FLock;
    QString FLargeClassification;
    QString FPhotoClassification;
    QString FConstructionType;
    QString FMiddleClassification;
    QString FSmallClassification;
};

// An album's counts and organisation values.
class TP2019AlbumInfo {
public:
    int FrameCount() const;
    void SetFrameCount(int value);
    int PhotoCount() const;
    void SetPhotoCount(int value);
    TP2019OrganizeInfo& OrganizeInfo() { return FOrganizeInfo; }
    const TP2019OrganizeInfo& OrganizeInfo() const { return FOrganizeInfo; }

    void Assign(const TP2019AlbumInfo& source);
    // Own values against info's, value by value in the order of Values(), by UTF-16
    // code units: negative when the own values sort first, 0 when all five are equal.
    int CompareOrganizeInfo(const TP2019OrganizeInfo& info) const;

private:
    mutable QMutex FLock;
    int FFrameCount = 0;
    int FPhotoCount = 0;
    TP2019OrganizeInfo FOrganizeInfo;
};

class TP2019Folder;
using TP2019FolderArray = std::vector<TP2019Folder*>;

// A node that holds children in key order: the construction or a folder.
class TP2019FolderBase {
public:
    virtual ~TP2019FolderBase();

    // The child with the key (name, type, and for albums albumInfo's organisation
    // values; a missing albumInfo counts as empty values). A missing child is created
    // with an empty id and a copy of albumInfo when create is set, else nullptr.
    virtual TP2019Folder* Find(const QString& name, TP2019FolderType type, bool create,
                               const TP2019AlbumInfo* albumInfo);
    int ChildCount() const;
    // The children in key order, copied under the lock (not owning).
    void GetChilds(TP2019FolderArray& childs) const;

protected:
    mutable QMutex FLock;
    std::vector<std::unique_ptr<TP2019Folder>> FItems;
};

class TP2019Folder : public TP2019FolderBase {
public:
    // An album gets its own album information, a copy of albumInfo when given. Every
    // node draws the next connect number of the process.
    TP2019Folder(const QString& id, const TP2019AlbumInfo* albumInfo, TP2019FolderType type,
                 const QString& name);

    // "BOOKRACK", "COMPARTMENT", "BOX" or "ALBUM" in any letter case; any other text
    // raises EP2019FolderTypeError.
    static TP2019FolderType StringToFolderType(const QString& text);

    QString Id() const;
    void SetId(const QString& id);
    // "connectId_" and the connect number as eight upper-case hexadecimal digits.
    QString ConnectId() const;
    const QString& Name() const { return FName; }
    TP2019FolderType FolderType() const { return FFolderType; }
    // The album information of an album, nullptr for the other types.
    TP2019AlbumInfo* AlbumInfo() const { return FAlbumInfo.get(); }
    bool IsSystem() const { return FIsSystem; }
    void SetIsSystem(bool value) { FIsSystem = value; }
    // Position of a top-level node in the reply's top-level array; 0 below the top.
    int PellaroIndex() const { return FPellaroIndex; }
    void SetPellaroIndex(int value) { FPellaroIndex = value; }

private:
    QString FId;
    QString FName;
    TP2019FolderType FFolderType;
    std::unique_ptr<TP2019AlbumInfo> FAlbumInfo;
    int FConnectIdNum;
    bool FIsSystem = false;
    int FPellaroIndex = 0;
};

// The root: one construction with its top-level nodes.
class TP2019Kouji : public TP2019FolderBase {
public:
    TP2019Kouji(int koujiId, const QString& koujiName);

    int KoujiId() const { return FKoujiId; }
    const QString& KoujiName() const { return FKoujiName; }
    // The top-level nodes in the order the album product listed them.
    void GetChildsSortedByPellaroIndex(TP2019FolderArray& childs) const;

private:
    int FKoujiId;
    QString FKoujiName;
};

// Reads a get-bookrack-tree reply. Text that is not JSON, or an object without a
// positive "constructionId" or with an empty "constructionName", gives nullptr; a JSON
// value that is not an object, an item of the wrong shape or an unknown item type
// raises (EP2019BookrackTreeError, EP2019FolderTypeError) and no tree is returned.
std::unique_ptr<TP2019Kouji> ParseBookShelfTree(const QString& reply);
