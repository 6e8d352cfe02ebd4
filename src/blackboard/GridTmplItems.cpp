/*
 * Keeps the templates offered for choice as an owned, sorted list and a filtered view of plain
 * pointers into it. Setting the colour rebuilds the view, and the selection is then checked
 * against it. Changes of the selection go through Select, which counts them so that a page can
 * tell whether something changed. Template reading errors end in this code: they become an empty
 * colour set or a null image.
 */
#include "blackboard/GridTmplItems.h"

#include "blackboard/KokubanTmpl.h"
#include "shell/Log.h"

#include <algorithm>
#include <set>

namespace {

// The empty set keeps an unreadable template in the full list but out of the view for every
// colour, so one bad template does not stop the others from loading.
TKokubanColors ReadSupportColors(TTargetAppType tat, int type)
{
    try {
        return TKokubanTmpl(tat, type, false).SupportColors();
    } catch (const Exception& e) {
        WriteLog(QStringLiteral("KokubanTmpl"), QStringLiteral("template %1 can not be read: %2").arg(type).arg(e.message()));
        return {};
    }
}

// Takes the reader as a function pointer so that both image sizes share one error path; a failure
// is not logged here.
QImage ReadImage(QImage (*read)(TTargetAppType, int, TKokubanColor), TTargetAppType tat, int type,
                 TKokubanColor color)
{
    try {
        return read(tat, type, color);
    } catch (const Exception&) {
        return {};
    }
}

}  // namespace

TGridTmplItem::TGridTmplItem(TTargetAppType tat, int kokubanType, bool priority)
    : TGridTmplItem(tat, kokubanType, priority, ReadSupportColors(tat, kokubanType))
{
}

TGridTmplItem::TGridTmplItem(TTargetAppType tat, int kokubanType, bool priority, TKokubanColors supportColors)
    : FTargetAppType(tat), FType(kokubanType), FPriorityKokuban(priority), FSupportColors(supportColors)
{
}

bool TGridTmplItem::IsSupportColor(int color) const
{
    // The range is tested before the cast, so Contains never sees a value outside the enumeration.
    return color >= 0 && color < KokubanColorCount && FSupportColors.Contains(TKokubanColor(color));
}

QImage TGridTmplItem::getThumbsnail(TKokubanColor color) const
{
    return ReadImage(&TKokubanTmpl::GetKokubanThumbsnail, FTargetAppType, FType, color);
}

QImage TGridTmplItem::getMiddleImage(TKokubanColor color) const
{
    return ReadImage(&TKokubanTmpl::GetKokubanMiddleImage, FTargetAppType, FType, color);
}

void TGridTmplList::InitKokubans(TTargetAppType tat, const std::vector<int>& types, TKokubanColor color,
                                 const std::vector<int>& priorityTypes)
{
    std::vector<std::unique_ptr<TGridTmplItem>> items;
    std::set<int> seen;
    for (int type : types) {
        // insert reports false for a type already seen, so a repeated id adds no second item.
        if (!seen.insert(type).second)
            continue;
        const bool priority = std::find(priorityTypes.begin(), priorityTypes.end(), type) != priorityTypes.end();
        items.push_back(std::make_unique<TGridTmplItem>(tat, type, priority));
    }
    InitItems(tat, std::move(items), color);
}

void TGridTmplList::InitItems(TTargetAppType tat, std::vector<std::unique_ptr<TGridTmplItem>> items,
                              TKokubanColor color)
{
    FTargetAppType = tat;
    // The view and the selection point into the old list, so both are emptied before the
    // assignment below destroys its items. A kept selection could also equal the address of a new
    // item, and Select would then miss the change.
    FViewGridTmplItems.clear();
    Select(nullptr);
    FAllGridTmplItems = std::move(items);
    // Types 5, 2, 9 with 9 as priority become 9, 2, 5. Items equal in both respects keep the order
    // they were given in.
    std::stable_sort(FAllGridTmplItems.begin(), FAllGridTmplItems.end(), [](const auto& a, const auto& b) {
        if (a->PriorityKokuban() != b->PriorityKokuban())
            return a->PriorityKokuban();
        return a->KokubanType() < b->KokubanType();
    });
    SetKokubanColor(color);
    Select(FViewGridTmplItems.empty() ? nullptr : FViewGridTmplItems.front());
}

void TGridTmplList::SetKokubanColor(TKokubanColor color)
{
    FKokubanColor = color;
    FViewGridTmplItems.clear();
    for (const auto& item : FAllGridTmplItems)
        if (item->IsSupportColor(color))
            FViewGridTmplItems.push_back(item.get());
    // The index is looked up in the rebuilt view, so -1 covers both no selection and a selected
    // item that the new colour hides.
    if (SelectedIndex() < 0)
        Select(FViewGridTmplItems.empty() ? nullptr : FViewGridTmplItems.front());
}

void TGridTmplList::SetKokubanType(int type)
{
    // Only the view is searched, so a type hidden by the colour cannot become selected.
    const auto found = std::find_if(FViewGridTmplItems.begin(), FViewGridTmplItems.end(),
                                     [type](const TGridTmplItem* item) { return item->KokubanType() == type; });
    if (found != FViewGridTmplItems.end())
        Select(*found);
    else if (SelectedIndex() < 0)
        Select(FViewGridTmplItems.empty() ? nullptr : FViewGridTmplItems.front());
}

void TGridTmplList::SelectIndex(int index)
{
    Select(index >= 0 && index < int(FViewGridTmplItems.size()) ? FViewGridTmplItems[size_t(index)] : nullptr);
}

int TGridTmplList::SelectedIndex() const
{
    // Without this test a null selection would be searched for in the view.
    if (!FSelectedItem)
        return -1;
    const auto found = std::find(FViewGridTmplItems.begin(), FViewGridTmplItems.end(), FSelectedItem);
    return found == FViewGridTmplItems.end() ? -1 : int(found - FViewGridTmplItems.begin());
}

void TGridTmplList::Select(const TGridTmplItem* item)
{
    // Selecting the same item again leaves the serial as it was, so it does not count as a change.
    if (item == FSelectedItem)
        return;
    FSelectedItem = item;
    ++FSelectionSerial;
}
