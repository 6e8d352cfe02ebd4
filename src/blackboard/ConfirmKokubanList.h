#pragma once
// The blackboards of the registration wizard's confirmation page: from an editor's
// list, from the photo-organisation tree or, for the as-built use, the first
// blackboard of each measurement file book (a book is chosen and unchosen by a click
// on its tile). Also the text each tile and its hint show. The page owns none of them.

#include "blackboard/KokubanData.h"

#include <QFontMetricsF>
#include <QRect>
#include <QStringList>
#include <memory>
#include <vector>

class TDekigataFileBook;
class TKoujiMasterItem;

class TConfirmKokubanList {
public:
    // The blackboards of the entries that hold one.
    void SetKokubanDatas(const std::vector<std::unique_ptr<TKokubanData>>& list);
    // The blackboards hung on the tree's nodes, in tree order.
    void SetKoujiMasterItem(const TKoujiMasterItem* tree);
    // Every book unchosen; the first blackboard of each book that has one, marked
    // with the book's name, a measurement count of 1 and the book.
    void SetDekigataFileBooks(const std::vector<TDekigataFileBook*>& books);

    int Count() const { return int(FAllItems.size()); }
    TKokubanDataItem* Item(int index) const { return FAllItems.at(size_t(index)); }
    // The file book of an item; null for an ordinary blackboard.
    TDekigataFileBook* FileBook(int index) const;
    // Chooses or unchooses the item's book; false for an item without one.
    bool ToggleFileBook(int index);
    // The chosen books among the shown items.
    int SelectedFileBookCount() const;

    // Each field in order: remarks as their value and CR LF (when not empty), company
    // and date not at all, the rest as "title : value" and CR LF; CR, LF and
    // backspace removed from titles and values first.
    static QString ItemText(const TKokubanDataItem& item);
    // The text area of a tile: the cell inset 8, its left edge moved 208 right and
    // its top down by the tag height, inset 8 again.
    static QRect TextArea(const QRect& cell, int tagHeight);
    // The lines a tile shows of an item text (CR LF lines) in an area of the given
    // size, drawn in the font of metrics as one text (LF between the lines) at the
    // area's top left: a line wider than the area ends in "…" after the last whole
    // character that fits; only the lines that fit whole in the height are shown, the
    // last of them ending in "…" when lines were left out.
    static QStringList TileLines(const QString& text, const QFontMetricsF& metrics, const QSizeF& area);

private:
    std::vector<TKokubanDataItem*> FAllItems;
    std::vector<TDekigataFileBook*> FBooks;  // beside FAllItems, null for none
};
