#pragma once
// What the package export keeps of the blackboards handed to it: plain copies taken at
// hand-over, so that the window that handed them over may change or free its
// blackboards and tree at once.

#include "album/KoujiMasterItem.h"
#include "blackboard/KokubanData.h"
#include "blackboard/KokubanTypes.h"

#include <QString>
#include <memory>
#include <vector>

// One field of a copied blackboard.
struct TKokubanFieldCopy {
    int Index = 0;
    QString Key;
    TKokubanFieldType FieldType = kftUnknow;
    QString Title;
    QString Value;
    TKokubanHorzAlign ValueHAlign = khalLeft;
    TKokubanVertAlign ValueVAlign = kvalTop;
};

// What the package needs of one blackboard. It hangs on the nodes of a copied tree
// like the blackboards on theirs.
class TKokubanCopy : public TKoujiMasterData {
public:
    explicit TKokubanCopy(const TKokubanDataItem& item);

    int KokubanType = 0;
    int TmplVersion = 0;
    int TmplRevision = 0;
    TKokubanColor KokubanColor = kcGreen;
    TKokubanFontSizeType FontSizeType = kfstMiddle;
    QString KoujiName;
    QString ImagePath;
    std::vector<TKokubanFieldCopy> Fields;
};

// A copy of the node and its subtree: id, name, kind, selection and expansion, with
// copies of the blackboards among its data (TKokubanNodeData).
std::unique_ptr<TKoujiMasterItem> CopyKokubanTree(const TKoujiMasterItem& source);

// One copied blackboard of a copied tree, with its node.
struct TKokubanCopyTarget {
    TKoujiMasterItem* KoujiMasterItem = nullptr;
    const TKokubanCopy* KokubanDataItem = nullptr;
};
// The copied blackboards of the nodes that have data, in tree order.
std::vector<TKokubanCopyTarget> ListupKokubanCopies(TKoujiMasterItem& root);
