/*
 * Keeps a flat list of the visible nodes of a master tree and turns clicks on rows into changes of
 * the nodes' own Expanded and Selected flags. SetKoujiMasterRoot builds the list from the
 * expansion flags, and ToggleExpanded then adds or removes just the rows below one node. A click
 * goes through HitTest, which uses the same indentation and picture sizes as the drawn row, to
 * ToggleExpanded or ToggleCheck. Tick changes end in RaiseChanged, which hands the current
 * HasSelected to the callback. The serial number of the last tree shown is shared by all
 * selections, so a second selection showing that tree leaves its expansions alone.
 */
#include "album/OrganizeInfoSelection.h"

#include <QRect>
#include <atomic>

namespace {

// The serial number of the tree any selection showed last (0: none yet).
std::atomic<quint64> LastRootShown{0};

// Goes down one level per round, opening the first child that has children itself; leaves before
// it are passed over. The start node's own flag is not touched.
void OpenFirstBranch(const TKoujiMasterItem* node)
{
    while (node) {
        const TKoujiMasterItem* next = nullptr;
        for (TKoujiMasterItem* child : node->ListupChilds()) {
            if (child->HasChild()) {
                child->SetExpanded(true);
                next = child;
                break;
            }
        }
        node = next;
    }
}

// Leaves out the start node's own tick, because ToggleCheck ticks the root as well. The search
// also goes below unticked nodes, since under LastItemOnly a ticked leaf can have unticked
// ancestors.
bool HasSelectedBelow(const TKoujiMasterItem* node)
{
    for (const TKoujiMasterItem* child : node->ListupChilds())
        if (child->Selected() || HasSelectedBelow(child))
            return true;
    return false;
}

QRect CenteredBox(int left, QSize size, int rowHeight)
{
    return QRect(QPoint(left, (rowHeight - size.height()) / 2), size);
}

}  // namespace

TOrganizeInfoSelection::TOrganizeInfoSelection() = default;

bool TOrganizeInfoSelection::SetKoujiMasterRoot(TKoujiMasterItem* root, bool isCals, bool isEizen)
{
    if (root == FKoujiMasterRoot && isCals == FIsCals && isEizen == FIsEizen)
        return false;
    FKoujiMasterRoot = root;
    FIsCals = isCals;
    FIsEizen = isEizen;
    FRows.clear();
    if (root) {
        // Must come before AppendListed, which reads the expansion flags. Only the last serial
        // number is kept, so returning to an earlier tree opens its first branch again.
        if (LastRootShown.exchange(root->Serial()) != root->Serial())
            OpenFirstBranch(root);
        AppendListed(root, FRows);
    }
    return true;
}

// Lists parents before their children, so a node's visible descendants follow it without a gap;
// ToggleExpanded relies on this. Flags below a collapsed node are kept and count again once it is
// reopened.
void TOrganizeInfoSelection::AppendListed(const TKoujiMasterItem* node, std::vector<TKoujiMasterItem*>& rows) const
{
    for (TKoujiMasterItem* child : node->ListupChilds()) {
        rows.push_back(child);
        if (child->Expanded())
            AppendListed(child, rows);
    }
}

void TOrganizeInfoSelection::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    if (!value && FKoujiMasterRoot && FKoujiMasterRoot->CountSelectedLeaves(true) > 1)
        ClearAll();
}

bool TOrganizeInfoSelection::HasSelected() const
{
    return FKoujiMasterRoot && HasSelectedBelow(FKoujiMasterRoot);
}

void TOrganizeInfoSelection::ClearAll()
{
    if (FKoujiMasterRoot)
        FKoujiMasterRoot->SetSelectedAll(false, true);
    RaiseChanged();
}

void TOrganizeInfoSelection::RaiseChanged()
{
    if (FCallback)
        FCallback(HasSelected());
}

// Counts the ancestors below the shown root: its children get 16, their children 16 + 50 = 66, the
// next level 116.
int TOrganizeInfoSelection::Indent(const TKoujiMasterItem* node) const
{
    int levels = 0;
    for (const TKoujiMasterItem* p = node ? node->Parent() : nullptr; p && p != FKoujiMasterRoot; p = p->Parent())
        ++levels;
    return kIndent + kLevelIndent * levels;
}

bool TOrganizeInfoSelection::HasCheckBox(const TKoujiMasterItem* node) const
{
    return FUseCheck && node && (!FLastItemOnly || !node->HasChild());
}

TOrganizeCheck TOrganizeInfoSelection::CheckState(const TKoujiMasterItem* node) const
{
    if (!HasCheckBox(node))
        return TOrganizeCheck::None;
    if (!node->Selected())
        return TOrganizeCheck::Off;
    return node->HasSelectedChild() ? TOrganizeCheck::Gray : TOrganizeCheck::On;
}

QString TOrganizeInfoSelection::LevelLabel(TKoujiMasterKind kind) const
{
    if (FIsEizen) {
        switch (kind) {
        case kmkDaibunrui:
            return QStringLiteral("EIZEN_SHUMOKU");
        case kmkKubun:
            return QStringLiteral("EIZEN_SEKOU");
        case kmkKoushu:
            return QStringLiteral("EIZEN_SHOUSAI");
        case kmkShubetu:
            return QStringLiteral("CALS_TITLE");
        default:
            return QString();
        }
    }
    if (FIsCals) {
        switch (kind) {
        case kmkDaibunrui:
            return QStringLiteral("CALS_BUNRUI");
        case kmkKubun:
            return QStringLiteral("CALS_KUBUN");
        case kmkKoushu:
            return QStringLiteral("CALS_KOUSHU");
        case kmkShubetu:
            return QStringLiteral("CALS_SHUBETU");
        case kmkSaibetu:
            return QStringLiteral("CALS_SAIBETU");
        case kmkPhotoTitle:
            return QStringLiteral("CALS_TITLE");
        default:
            return QString();
        }
    }
    return QString();
}

QString TOrganizeInfoSelection::DisplayName(const TKoujiMasterItem* node)
{
    return node->Name().isEmpty() ? QStringLiteral("(未記入)") : node->Name();
}

TOrganizeHit TOrganizeInfoSelection::HitTest(int row, QPoint pos, int rowHeight, QSize expandSize,
                                             QSize checkSize) const
{
    if (row < 0 || row >= int(FRows.size()))
        return TOrganizeHit::None;
    const TKoujiMasterItem* node = FRows[std::size_t(row)];
    const int indent = Indent(node);
    if (node->HasChild() && CenteredBox(indent, expandSize, rowHeight).contains(pos))
        return TOrganizeHit::Expand;
    // The expand box's width is added even for a node without children, so check boxes of one
    // level line up. With a 16 pixel expand picture, a first-level check box starts at 16 + 16 +
    // 10 = 42.
    if (HasCheckBox(node)
        && CenteredBox(indent + expandSize.width() + kPictureGap, checkSize, rowHeight).contains(pos))
        return TOrganizeHit::Check;
    return TOrganizeHit::None;
}

TOrganizeHit TOrganizeInfoSelection::Click(int row, QPoint pos, int rowHeight, QSize expandSize, QSize checkSize)
{
    const TOrganizeHit hit = HitTest(row, pos, rowHeight, expandSize, checkSize);
    if (hit == TOrganizeHit::Expand)
        ToggleExpanded(row);
    else if (hit == TOrganizeHit::Check)
        ToggleCheck(FRows[std::size_t(row)]);
    return hit;
}

void TOrganizeInfoSelection::ToggleExpanded(int row)
{
    if (row < 0 || row >= int(FRows.size()))
        return;
    TKoujiMasterItem* node = FRows[std::size_t(row)];
    const auto below = FRows.begin() + row + 1;
    if (node->Expanded()) {
        node->SetExpanded(false);
        auto end = below;
        while (end != FRows.end() && (*end)->IsParent(node))
            ++end;
        FRows.erase(below, end);
    } else {
        node->SetExpanded(true);
        // Collected apart because AppendListed only appends, while these rows belong directly
        // below the node.
        std::vector<TKoujiMasterItem*> inserted;
        AppendListed(node, inserted);
        FRows.insert(below, inserted.begin(), inserted.end());
    }
}

void TOrganizeInfoSelection::ToggleCheck(TKoujiMasterItem* node)
{
    if (!node)
        return;
    if (!node->Selected()) {
        // ClearAll raises the callback too, so a tick in single selection reports twice: first
        // false, then the new state.
        if (!FMultiSelect)
            ClearAll();
        node->SetSelectedAll(true, FMultiSelect);
        for (TKoujiMasterItem* p = node->Parent(); p; p = p->Parent()) {
            p->SetSelected(true);
            if (p == FKoujiMasterRoot)
                break;
        }
    } else {
        node->SetSelectedAll(false, true);
        // Here ancestors have no check box of their own to untick, so their ticks are cleared
        // along with the leaf's, even while another leaf below them stays ticked.
        if (FLastItemOnly)
            for (TKoujiMasterItem* p = node->Parent(); p; p = p->Parent()) {
                p->SetSelected(false);
                if (p == FKoujiMasterRoot)
                    break;
            }
    }
    RaiseChanged();
}
