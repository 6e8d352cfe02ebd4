#pragma once
// The arithmetic and the selection rules of the as-built wizards' pages, without
// widgets: where the two transfer-type buttons stand and where their labels go,
// which file books are chosen after a click for each transfer type, the size of a
// structure drawing on its tile, and where a cloud construction row puts its name
// and its storage time.

#include "asbuilt/TransferDataType.h"

#include <QRect>
#include <QSize>
#include <vector>

class TDekigataCloudKouji;
class TDekigataFileBook;

// The two picture buttons of the transfer-type page.
struct TTransferButtonsLayout {
    // The buttons share the width's rest in three equal gaps (integer division) and
    // stand centred vertically.
    static void Place(const QSize& client, const QSize& first, const QSize& second, QPoint& firstPos,
                      QPoint& secondPos);
    // The label's rectangle: the button's lower third.
    static QRect LabelRect(const QRect& button);
};

// The file books of the file-book page and which of them are chosen. The books are
// not owned; their Selected flags are the choice the wizard reads.
class TFileBookSelection {
public:
    static constexpr int TileSize = 210;
    static constexpr int PictureSize = 150;
    static constexpr int CellSize = 220;

    // Lists the books sorted by archive id, then document id, none selected.
    void SetFileBooks(const std::vector<TDekigataFileBook*>& books);
    const std::vector<TDekigataFileBook*>& Books() const { return FBooks; }
    TDekigataFileBook* Book(int index) const;

    TTransferDataType TransferDataType() const { return FTransferDataType; }
    void SetTransferDataType(TTransferDataType value) { FTransferDataType = value; }

    // A click on the book of that index: data only toggles it, the transfer with
    // blackboards makes it the only chosen one (a chosen one stays chosen). False when
    // nothing is there or the book is registered already.
    bool Click(int index);
    // Chooses exactly the unregistered books of that document id.
    void SelectDocumentId(int documentId);
    int SelectedCount() const;
    // The first chosen book's index, -1 for none.
    int FirstSelected() const;

    // The tile of a cell: 210 x 210 around the cell's centre.
    static QRect TileRect(const QRect& cell);
    // The drawing's place: fitted into 150 x 150 keeping its aspect ratio and centred
    // in the tile without its bottom 30 px.
    static QRect PictureRect(const QRect& tile, const QSize& image);
    // The name's place: the tile's bottom 40 px, 8 px in on either side.
    static QRect NameRect(const QRect& tile);

private:
    std::vector<TDekigataFileBook*> FBooks;
    TTransferDataType FTransferDataType = tdtNone;
};

// One row of the cloud construction list.
struct TCloudKoujiRowLayout {
    QRect NameRect;
    QRect TimeRect;
    // textArea: from 32 px right of the mark to the row's right edge. The storage
    // times form one column: timeColumnWidth (the widest time the font draws) ending
    // 16 px before the edge, at the same place in every row whatever the name. The name
    // has the rest up to 64 px before that column and is cut with an ellipsis to it.
    static TCloudKoujiRowLayout Layout(const QRect& textArea, int timeColumnWidth);
};

// Newest storage time first (the list's order); the array is sorted in place.
void SortCloudKoujis(std::vector<TDekigataCloudKouji*>& koujis);
