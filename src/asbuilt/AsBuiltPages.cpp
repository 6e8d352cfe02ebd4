/*
 * Works out positions and book choices for the as-built pages from plain sizes and pointers. The
 * rectangle functions keep no state: each result depends on its arguments alone.
 * TFileBookSelection writes the choice into the caller's books, so these must outlive their stay
 * in the list. The indexes taken by Book and Click, and returned by FirstSelected, count in the
 * sorted list, not in the order given to SetFileBooks.
 */
#include "asbuilt/AsBuiltPages.h"

#include "blackboard/DekigataCloudKouji.h"
#include "blackboard/DekigataFileBook.h"
#include "shell/ImageResample.h"

#include <algorithm>

void TTransferButtonsLayout::Place(const QSize& client, const QSize& first, const QSize& second, QPoint& firstPos,
                                   QPoint& secondPos)
{
    // A client 700 wide with two buttons of 200 gives gaps of 100, so the buttons start at 100 and
    // 400. A remainder of the division widens the right gap.
    const int gap = (client.width() - first.width() - second.width()) / 3;
    firstPos = QPoint(gap, (client.height() - first.height()) / 2);
    secondPos = QPoint(gap + first.width() + gap, (client.height() - second.height()) / 2);
}

QRect TTransferButtonsLayout::LabelRect(const QRect& button)
{
    QRect label = button;
    label.setTop(button.top() + button.height() * 2 / 3);
    return label;
}

void TFileBookSelection::SetFileBooks(const std::vector<TDekigataFileBook*>& books)
{
    FBooks.clear();
    for (TDekigataFileBook* book : books) {
        if (!book)
            continue;
        // Clears flags left from an earlier choice, which SelectedCount would otherwise count.
        book->SetSelected(false);
        FBooks.push_back(book);
    }
    // The sort is stable, so books equal in both ids keep the caller's order.
    std::stable_sort(FBooks.begin(), FBooks.end(), [](const TDekigataFileBook* a, const TDekigataFileBook* b) {
        if (a->ArchiveId() != b->ArchiveId())
            return a->ArchiveId() < b->ArchiveId();
        return a->DocumentId() < b->DocumentId();
    });
}

TDekigataFileBook* TFileBookSelection::Book(int index) const
{
    return index >= 0 && size_t(index) < FBooks.size() ? FBooks[size_t(index)] : nullptr;
}

bool TFileBookSelection::Click(int index)
{
    TDekigataFileBook* book = Book(index);
    if (!book || book->Registed())
        return false;
    if (FTransferDataType == tdtData) {
        book->SetSelected(!book->Selected());
    } else if (FTransferDataType == tdtKokuban && !book->Selected()) {
        for (TDekigataFileBook* other : FBooks)
            other->SetSelected(other == book);
    }
    return true;
}

void TFileBookSelection::SelectDocumentId(int documentId)
{
    // Every flag is rewritten, so an earlier choice goes, and an id without a match leaves nothing
    // chosen.
    for (TDekigataFileBook* book : FBooks)
        book->SetSelected(book->DocumentId() == documentId && !book->Registed());
}

int TFileBookSelection::SelectedCount() const
{
    return int(std::count_if(FBooks.begin(), FBooks.end(), [](const TDekigataFileBook* b) { return b->Selected(); }));
}

int TFileBookSelection::FirstSelected() const
{
    const auto it =
        std::find_if(FBooks.begin(), FBooks.end(), [](const TDekigataFileBook* b) { return b->Selected(); });
    return it == FBooks.end() ? -1 : int(it - FBooks.begin());
}

QRect TFileBookSelection::TileRect(const QRect& cell)
{
    const QPoint centre(cell.left() + cell.width() / 2, cell.top() + cell.height() / 2);
    return {centre.x() - TileSize / 2, centre.y() - TileSize / 2, TileSize, TileSize};
}

QRect TFileBookSelection::PictureRect(const QRect& tile, const QSize& image)
{
    // In a 210 px tile at 0,0 the area is 210 x 180, so a 300 x 150 drawing becomes 150 x 75 at
    // 30,52. A drawing 150 high ends at 165, above the name, which starts at 170.
    const QRect area(tile.left(), tile.top(), tile.width(), tile.height() - 30);
    const QSize fitted = FitSizeKeepAspect(PictureSize, PictureSize, image.width(), image.height());
    return {area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
            fitted.width(), fitted.height()};
}

QRect TFileBookSelection::NameRect(const QRect& tile)
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    return {tile.left() + 8, tile.bottom() + 1 - 40, tile.width() - 16, 40};
}

TCloudKoujiRowLayout TCloudKoujiRowLayout::Layout(const QRect& textArea, int timeColumnWidth)
{
    TCloudKoujiRowLayout row;
    row.TimeRect = textArea;
    row.TimeRect.setRight(textArea.right() - 16);
    // With a text area 400 wide from 0 and a column of 100, the time spans 284 to 383 and the name
    // gets 220. In a narrow row the time starts at the area's left edge and the name's width stops
    // at 0.
    row.TimeRect.setLeft(std::max(textArea.left(), row.TimeRect.right() + 1 - timeColumnWidth));
    row.NameRect = textArea;
    row.NameRect.setWidth(std::max(0, row.TimeRect.left() - 64 - textArea.left()));
    return row;
}

void SortCloudKoujis(std::vector<TDekigataCloudKouji*>& koujis)
{
    std::sort(koujis.begin(), koujis.end(), TDekigataCloudKoujiInsertDTComparer());
}
