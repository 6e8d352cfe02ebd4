#pragma once
// One entry of an editor's blackboard list: owns one blackboard and carries the
// deletion mark.

#include "blackboard/KokubanDataItem.h"

#include <memory>

enum TKokubanDataType { kdtNew };

class TKokubanData {
public:
    // A kdtNew entry that takes ownership of DataItem (which may be null).
    explicit TKokubanData(std::unique_ptr<TKokubanDataItem> DataItem) : FDataItem(std::move(DataItem)) {}

    TKokubanDataType KokubanDataType() const { return FType; }
    TKokubanDataItem* KokubanDataItem() const { return FDataItem.get(); }
    bool Delete() const { return FDelete; }
    void SetDelete(bool value) { FDelete = value; }

    QString KoujiName() const { return FDataItem ? FDataItem->KoujiName() : QString(); }
    int KokubanType() const { return FDataItem ? FDataItem->KokubanType() : -1; }
    TKokubanColor KokubanColor() const { return FDataItem ? FDataItem->KokubanColor() : kcGreen; }
    QString CreatedKey() const { return FDataItem ? FDataItem->CreatedKey() : QString(); }
    bool Modified() const { return FDelete || (FDataItem && FDataItem->Modified()); }
    void ResetModified()
    {
        FDelete = false;
        if (FDataItem)
            FDataItem->ResetModified();
    }

private:
    TKokubanDataType FType = kdtNew;
    std::unique_ptr<TKokubanDataItem> FDataItem;
    bool FDelete = false;
};
