#pragma once
// Readers of the album product's four photo-organisation replies, as pure functions
// of the reply text (the commands themselves run in KoujiMasterImporter2).
//
// In every format a node's code and name are read only when they are JSON strings; a
// node without a code is dropped with everything below it, and so is a node whose
// parent already holds a child of the same IdNumber (both are logged). A node's kind
// comes from its "kind" text when it has one, else from its depth. Text that is not
// JSON, or a top value of the wrong type, gives no tree.

#include "album/KoujiMasterItem.h"
#include "platform/Exception.h"

#include <QString>
#include <memory>
#include <vector>

using TKoujiMasterItemList = std::vector<std::unique_ptr<TKoujiMasterItem>>;

// get-photo-information-tree: an object that is the root ("itemId", "itemName",
// "children"); without a "kind" text every node is kmkUnknown.
std::unique_ptr<TKoujiMasterItem> ReadPhotoInfoTreeReply(const QString& reply);
// get-building-master of a building standard: an object that is the root
// ("buildingMasterCode", "buildingMasterName", "buildingMasterChildren"); by depth the
// root is kmkRoot and each level below one kind further.
std::unique_ptr<TKoujiMasterItem> ReadBuildingMasterReply(const QString& reply);
// get-building-master of a 営繕 standard: an array of building-master nodes (each
// kmkRoot by depth), placed below a made-up root without a code named rootName.
std::unique_ptr<TKoujiMasterItem> ReadEizenMasterReply(const QString& reply, const QString& rootName);
// get-photo-classifications: the classification root with its large categories
// (kmkDaibunrui) and their photo classifications (kmkKubun).
std::unique_ptr<TKoujiMasterItem> ReadPhotoClassificationsReply(const QString& reply);
// get-construction-type-master: the top construction types of the member
// "constructionTypes" (kmkKoushu by depth) with their subtrees.
TKoujiMasterItemList ReadConstructionTypesReply(const QString& reply);

// The graft would put more nodes in the tree than KoujiMasterGraftNodeBudget.
TC_DECLARE_EXCEPTION(EKoujiMasterGraftError, Exception);

// The most nodes a graft may add: more than three times the largest real master (300
// leaves under 3,000 construction-type nodes each).
constexpr qint64 KoujiMasterGraftNodeBudget = 3'000'000;

// Gives every leaf of the classification tree (depth first, children in order; a
// root without children is itself the one leaf) the construction-type trees as
// children: the last leaf receives the trees themselves, every other leaf recursive
// clones. Nothing happens for an empty list. Raises EKoujiMasterGraftError, leaving
// the tree as it was, when leaves times type nodes exceed KoujiMasterGraftNodeBudget.
void GraftConstructionTypes(TKoujiMasterItem& root, TKoujiMasterItemList types);
