#pragma once
// The logic of the organisation item selection frame, without widgets: the rows of a
// photo-organisation master tree shown as an indented, expandable check list, and
// what a click on a row's expand box or check box does to the tree.
//
// The selection keeps nothing of its own: ticks are the nodes' Selected flags and
// expansions their Expanded flags, so both live as long as the tree. A tree shown for
// the first time (told apart from earlier trees by its serial number) gets its first
// branch opened.

#include "album/KoujiMasterItem.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

enum class TOrganizeCheck { None, Off, Gray, On };
enum class TOrganizeHit { None, Expand, Check };

class TOrganizeInfoSelection {
public:
    // Indentation of the nodes directly below the root, and per level further down.
    static constexpr int kIndent = 16;
    static constexpr int kLevelIndent = 50;
    // Space after each picture of a row.
    static constexpr int kPictureGap = 10;

    using TCallback = std::function<void(bool hasSelected)>;

    TOrganizeInfoSelection();

    // Raised after every change of the ticks with HasSelected.
    void SetOnChanged(TCallback callback) { FCallback = std::move(callback); }

    TKoujiMasterItem* KoujiMasterRoot() const { return FKoujiMasterRoot; }
    bool IsCals() const { return FIsCals; }
    bool IsEizen() const { return FIsEizen; }
    // Shows a tree (not owned); nothing happens when the tree and both flags are the
    // current ones. Returns whether the rows were rebuilt.
    bool SetKoujiMasterRoot(TKoujiMasterItem* root, bool isCals, bool isEizen);

    bool UseCheckBtn() const { return FUseCheck; }
    void SetUseCheckBtn(bool value) { FUseCheck = value; }
    bool MultiSelect() const { return FMultiSelect; }
    // Turning multiple selection off while more than one leaf is ticked clears every tick.
    void SetMultiSelect(bool value);
    bool LastItemOnly() const { return FLastItemOnly; }
    void SetLastItemOnly(bool value) { FLastItemOnly = value; }

    // The visible nodes, one per row.
    const std::vector<TKoujiMasterItem*>& Rows() const { return FRows; }
    bool HasSelected() const;
    // Clears every tick (the root's too) and raises OnChanged.
    void ClearAll();

    // Left edge of a row's first picture.
    int Indent(const TKoujiMasterItem* node) const;
    // Whether the node shows a check box: check boxes on and, under LastItemOnly, only
    // for nodes without children.
    bool HasCheckBox(const TKoujiMasterItem* node) const;
    TOrganizeCheck CheckState(const TKoujiMasterItem* node) const;
    // The picture resource of a level's label, empty for none.
    QString LevelLabel(TKoujiMasterKind kind) const;
    static QString DisplayName(const TKoujiMasterItem* node);

    // What a point of a row (relative to the row's top left) hits: the expand box (the
    // expand picture's size at the indentation, vertically centred; only nodes with
    // children) or the check box (the check picture's size 10 pixels to its right).
    TOrganizeHit HitTest(int row, QPoint pos, int rowHeight, QSize expandSize, QSize checkSize) const;
    // A mouse release on a row: toggles the expansion or the tick it hits. Returns
    // what it hit.
    TOrganizeHit Click(int row, QPoint pos, int rowHeight, QSize expandSize, QSize checkSize);

    // Expands or collapses a row's node, inserting or removing the rows below it.
    void ToggleExpanded(int row);
    // Ticks or unticks a node: ticking (after ClearAll without multiple selection)
    // ticks it and its ancestors, with multiple selection also its descendants;
    // unticking clears it and its descendants, under LastItemOnly also its ancestors.
    void ToggleCheck(TKoujiMasterItem* node);

private:
    void AppendListed(const TKoujiMasterItem* node, std::vector<TKoujiMasterItem*>& rows) const;
    void RaiseChanged();

    TKoujiMasterItem* FKoujiMasterRoot = nullptr;
    bool FIsCals = false;
    bool FIsEizen = false;
    bool FUseCheck = true;
    bool FMultiSelect = true;
    bool FLastItemOnly = false;
    std::vector<TKoujiMasterItem*> FRows;
    TCallback FCallback;
};
