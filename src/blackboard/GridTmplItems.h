#pragma once
// The templates of the registration wizard's template page: one item per template
// type, the priority types of the chosen installations first, then by type id; the
// colour filter shows the templates that support the chosen colour and keeps the
// selection where it can. No widgets: the page shows ViewItems().

#include "blackboard/KokubanTypes.h"
#include "shell/AppTypes.h"

#include <QImage>
#include <memory>
#include <vector>

class TGridTmplItem {
public:
    // Reads the supported colours from the installed template of that type; a
    // template that cannot be read supports none (and is never shown).
    TGridTmplItem(TTargetAppType tat, int kokubanType, bool priority);
    TGridTmplItem(TTargetAppType tat, int kokubanType, bool priority, TKokubanColors supportColors);

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    int KokubanType() const { return FType; }
    bool PriorityKokuban() const { return FPriorityKokuban; }
    // A colour ordinal; anything outside the known colours is unsupported.
    bool IsSupportColor(int color) const;
    // The installed small and middle composites of that colour; null when missing or
    // unreadable.
    QImage getThumbsnail(TKokubanColor color) const;
    QImage getMiddleImage(TKokubanColor color) const;

private:
    TTargetAppType FTargetAppType;
    int FType;
    bool FPriorityKokuban;
    TKokubanColors FSupportColors;
};

class TGridTmplList {
public:
    // One item per distinct type id (the first occurrence), priority types first, each
    // group by ascending type id; applies the colour and selects the first shown item.
    void InitKokubans(TTargetAppType tat, const std::vector<int>& types, TKokubanColor color,
                      const std::vector<int>& priorityTypes);
    // The same with the supported colours given per type (for pages that know them).
    void InitItems(TTargetAppType tat, std::vector<std::unique_ptr<TGridTmplItem>> items, TKokubanColor color);

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    TKokubanColor KokubanColor() const { return FKokubanColor; }
    // Shows the items that support the colour; the selection stays when still shown,
    // else moves to the first shown item or none.
    void SetKokubanColor(TKokubanColor color);
    // The selected item's type id, -1 for none.
    int KokubanType() const { return FSelectedItem ? FSelectedItem->KokubanType() : -1; }
    // Selects the first shown item of that type id. A type that is not shown (a stored
    // choice whose template is gone or filtered out, or none at all) keeps the shown
    // selection, else the first shown item: the page never leaves the user without a
    // choice while it shows templates.
    void SetKokubanType(int type);
    // Selects a shown item by its index (-1 or out of range: none).
    void SelectIndex(int index);

    const std::vector<const TGridTmplItem*>& ViewItems() const { return FViewGridTmplItems; }
    const TGridTmplItem* SelectedItem() const { return FSelectedItem; }
    int SelectedIndex() const;
    // Counts the changes of the selected item; the page raises its event on a change.
    int SelectionSerial() const { return FSelectionSerial; }

private:
    void Select(const TGridTmplItem* item);

    TTargetAppType FTargetAppType = tatNone;
    TKokubanColor FKokubanColor = kcWhite;
    std::vector<std::unique_ptr<TGridTmplItem>> FAllGridTmplItems;
    std::vector<const TGridTmplItem*> FViewGridTmplItems;
    const TGridTmplItem* FSelectedItem = nullptr;
    int FSelectionSerial = 0;
};
