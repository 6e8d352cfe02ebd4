#pragma once
// A blackboard hung on a node of the photo-organisation tree: the tree editor attaches
// its blackboards to their nodes through this holder, and the package export finds
// them among each node's data.

#include "album/KoujiMasterItem.h"
#include "blackboard/KokubanDataItem.h"

#include <memory>

class TKokubanNodeData : public TKoujiMasterData {
public:
    explicit TKokubanNodeData(std::unique_ptr<TKokubanDataItem> item) : FItem(std::move(item)) {}

    TKokubanDataItem* KokubanDataItem() const { return FItem.get(); }

private:
    std::unique_ptr<TKokubanDataItem> FItem;
};
