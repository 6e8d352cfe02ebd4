#pragma once
// What an album registration sends the album product, built from the registration tree
// and the construction's bookrack tree, without running any command: the new
// construction, the bookrack items that do not exist yet, one photo file per album and
// the photo set that names them. TAlbumRegistor2 runs the commands around it.
//
// Every value is built in the order and with the keys the album product reads; the
// files are written by the program's one JSON writer.

#include "album/P2019Kouji.h"
#include "photo/AlbumRegistNode.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"
#include "shell/Compat.h"
#include "shell/JsonFwd.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class TAlbumRegistPlan {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    // The bookshelf that takes the albums standing directly under the root.
    static QString DefaultBookShelfName() { return QStringLiteral("新しい本棚"); }

    // An album of the registration with its folder in the bookrack tree.
    struct TNodeItem {
        TP2019Folder* PFolder;
        TAlbumRegistNode* AlbumRegistNode;
    };
    // A photo file written for an album.
    struct TPhotoJsonItem {
        QString AlbumId;
        QString JsonPath;
    };
    // A photo left out of the photo files: another photo of this run, from another
    // file, went first under the same connect hash (taken in the same second, of the
    // same size). The album product keys its photos by that hash and would refuse it.
    struct TSameHashPhoto {
        QString Path;
        QString ConnectHash;
        // The file sent under that hash.
        QString SentPath;
        // The album product took that file (set from its answer to the photo set).
        bool SentRegistered = false;
    };

    TAlbumRegistPlan(TTargetAppType targetAppType, int referenceNumber, TAlbumRegistKind kind);
    ~TAlbumRegistPlan();
    TAlbumRegistPlan(const TAlbumRegistPlan&) = delete;
    TAlbumRegistPlan& operator=(const TAlbumRegistPlan&) = delete;

    // Called after each node step (a container walked, an album's photo file); the
    // walk and the writing stop early when Terminated answers true.
    void SetOnNodeStep(std::function<void()> step) { FOnNodeStep = std::move(step); }
    void SetTerminated(std::function<bool()> terminated) { FTerminated = std::move(terminated); }

    // register-construction's argument for a construction named koujiName, created today.
    static TJson NewKoujiJson(const QString& koujiName, TTargetAppType targetAppType, int referenceNumber,
                              TDateTime today);
    // Moves every child of the root that is not a bookshelf into "新しい本棚" (found or
    // created among the root's children). A node of the same type and name already in
    // it raises EInnerError; the node then stays where it was.
    static void MoveTopNodesToDefaultBookShelf(TAlbumRegistNode& root);
    // The id of the first top-level bookshelf of the registration tree that exists in
    // the bookrack tree with an id; empty without one.
    static QString FindRegistedBookShelfId(TAlbumRegistNode& root, TP2019Kouji& kouji);

    // Finds or creates a folder for every node below node (folder is node's place in
    // the bookrack tree), collecting the bookrack items of the folders created and the
    // albums.
    void WalkRegistTree(TP2019FolderBase* folder, TAlbumRegistNode* node);
    // The new bookrack items, in the order of the walk.
    const TJson& TreeJsonArray() const { return *FTreeJsonArray; }
    const std::vector<TNodeItem>& AlbumNodeItems() const { return FAlbumNodeItems; }
    // Gives every new folder the id register-bookrack-items answered for its connect
    // id; objects of unknown connect ids are ignored.
    void ApplyBookrackItemIds(const TJson& reply);

    // Writes the photo file of every album that holds photos into folder ("%.8d.json",
    // numbered on), one node step per album. An album with photos but without an id
    // raises EInnerError: its photos would go nowhere. Each connect hash is sent once:
    // a later photo of a hash already sent is left out, and named in SameHashPhotos
    // unless it is the very file sent (one photo copied twice on the tablet).
    void WriteAlbumPhotoJsons(const QString& folder);
    const std::vector<TPhotoJsonItem>& PhotoJsonItems() const { return FPhotoJsonItems; }
    const std::vector<TSameHashPhoto>& SameHashPhotos() const { return FSameHashPhotos; }
    // Connect hash -> the file sent under it, of every photo written into a photo file.
    const QHash<QString, QString>& SentHashes() const { return FSentHashes; }
    // register-album-photos-set's argument: {"target", "jsonfile"} per photo file that exists.
    TJson PhotoSetJson() const;

    // One element of a photo file; nothing for a photo without a path or whose file is gone.
    static std::optional<TJson> PhotoJson(TKoujiInfoItem& photo, TTargetAppType targetAppType, int referenceNumber);
    // The photo array of an album's photos, oldest EXIF date first (equal dates keep
    // their order). keep, when given, decides in that order on each photo that would be
    // sent.
    static TJson PhotoArrayJson(QList<TKoujiInfoItem*> photos, TTargetAppType targetAppType, int referenceNumber,
                                const std::function<bool(TKoujiInfoItem&)>& keep = {});
    // The comment text of a photo's blackboard fields; for the as-built comment the
    // measurement fields are left out.
    static QString CommentText(TKoujiInfoItem& photo, bool dekigataComment);

private:
    TJson BookrackItemJson(TP2019Folder& folder, TP2019FolderBase* parent, TAlbumRegistNode& node) const;
    bool Terminated() const { return FTerminated && FTerminated(); }
    void NodeStep()
    {
        if (FOnNodeStep)
            FOnNodeStep();
    }

    TTargetAppType FTargetAppType;
    int FReferenceNumber;
    TAlbumRegistKind FAlbumRegistKind;
    std::function<void()> FOnNodeStep;
    std::function<bool()> FTerminated;

    std::unique_ptr<TJson> FTreeJsonArray;
    QHash<QString, TP2019Folder*> FConnectIdDictionary;
    std::vector<TNodeItem> FAlbumNodeItems;
    std::vector<TPhotoJsonItem> FPhotoJsonItems;
    // Connect hash -> the file sent under it in this run.
    QHash<QString, QString> FSentHashes;
    std::vector<TSameHashPhoto> FSameHashPhotos;
    int FJsonFileNum = 0;
};
