/*
 * Shows each item of the confirmation list as one tile and paints the tile itself: a tag or an
 * as-built header on top, the template thumbnail on the left, the item text on the right. Each
 * setter passes its data to the list and then reloads, which drops what was remembered per index
 * and lays the tiles out again. Mouse moves and scrolling work out the text area under the cursor,
 * and a change of cell is announced by HintChanged. A click toggles the file book of its tile and
 * reports the new number of selected books.
 */
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"

#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanTmpl.h"
#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QPainter>

namespace {

const QColor kBlockColor(60, 64, 63);
const QColor kSilver(192, 192, 192);
constexpr int kCellInset = 8;
constexpr int kHeaderHeight = 32;
constexpr int kThumbColumn = 200;
// The 200 pixels of the thumbnail column plus a gap of 8.
constexpr int kTextLeft = 208;

}  // namespace

TConfirmRegistKokubanFrame::TConfirmRegistKokubanFrame(QWidget* parent)
    : TTileGridView(MinColWidth, parent),
      FTagBmp(LoadPngResource(QStringLiteral("KOKUBAN_TAG"))),
      FTagHeight(FTagBmp.height()),
      FSelectedPNG(LoadPngResource(QStringLiteral("PDF_SELECTED_FRAME")))
{
    connect(this, &TTileGridView::ViewportResized, this, [this] { Layout(); });
    connect(this, &TTileGridView::MouseMovedAt, this, [this](const QPoint& pos) { MouseAt(pos); });
    // Scrolling moves the cells under a mouse that stands still and sends no move of its own, so
    // the hint cell is worked out again from the global cursor position.
    connect(this, &TTileGridView::TopRowChanged, this, [this] { MouseAt(viewport()->mapFromGlobal(QCursor::pos())); });
    connect(this, &TTileGridView::CellReleased, this, [this](int index, const QPoint&) {
        // When the list toggles nothing for this tile, it is not repainted and SelectChanged is
        // not sent.
        if (!FAllItems.ToggleFileBook(index))
            return;
        UpdateItem(index);
        emit SelectChanged(FAllItems.SelectedFileBookCount());
    });
}

void TConfirmRegistKokubanFrame::SetKokubanDatas(const std::vector<std::unique_ptr<TKokubanData>>& list)
{
    FAllItems.SetKokubanDatas(list);
    Reload();
}

void TConfirmRegistKokubanFrame::SetKoujiMasterItem(const TKoujiMasterItem* tree)
{
    FAllItems.SetKoujiMasterItem(tree);
    Reload();
}

void TConfirmRegistKokubanFrame::SetDekigataFileBooks(const std::vector<TDekigataFileBook*>& books)
{
    FAllItems.SetDekigataFileBooks(books);
    Reload();
}

// Thumbnails and the hint cell are remembered by index or by position, so after a change of the
// list they would belong to other items. They have to go before the new layout.
void TConfirmRegistKokubanFrame::Reload()
{
    FThumbnails.clear();
    FHintCol = FHintRow = -1;
    FHintRect = {};
    FHintText.clear();
    Layout();
}

void TConfirmRegistKokubanFrame::Layout()
{
    // An emptied list is laid out too: cells of items no longer there must go.
    Relayout(FAllItems.Count(), FTagHeight + RowExtra);
}

void TConfirmRegistKokubanFrame::MouseAt(const QPoint& pos)
{
    // Column and row stay at -1 when the mouse is over no tile or outside the text area of one.
    int col = -1, row = -1;
    const int index = IndexAtViewport(pos);
    QRect area;
    if (index >= 0) {
        area = TConfirmKokubanList::TextArea(ItemRect(index), FTagHeight);
        if (area.contains(pos)) {
            col = Grid().ColOf(index);
            row = Grid().RowOf(index);
        }
    }
    // Moves inside the same text area end here, so HintChanged comes once per change of cell and
    // not with each mouse move.
    if (col == FHintCol && row == FHintRow)
        return;
    FHintCol = col;
    FHintRow = row;
    FHintRect = col >= 0 ? area : QRect();
    FHintText = col >= 0 ? TConfirmKokubanList::ItemText(*FAllItems.Item(index)) : QString();
    emit HintChanged();
}

// Reads a template picture once per index and keeps it. A failed read is kept as a null image, so
// it is not tried again at each repaint; PaintCell leaves such a tile empty.
QImage TConfirmRegistKokubanFrame::Thumbnail(int index)
{
    auto found = FThumbnails.find(index);
    if (found == FThumbnails.end()) {
        const TKokubanDataItem* item = FAllItems.Item(index);
        QImage image;
        try {
            image = TKokubanTmpl::GetKokubanThumbsnail(item->TargetAppType(), item->KokubanType(), item->KokubanColor());
        } catch (const Exception&) {
        }
        found = FThumbnails.insert(index, image);
    }
    return *found;
}

void TConfirmRegistKokubanFrame::PaintCell(QPainter& painter, int index, const QRect& cell)
{
    const QImage thumb = Thumbnail(index);
    if (thumb.isNull())
        return;
    const TKokubanDataItem* item = FAllItems.Item(index);
    const QRect block = cell.adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
    QRect body;
    painter.setFont(UiFont(PointSizeToPixels(11)));
    if (item->IsDekigata()) {
        painter.fillRect(block, kBlockColor);
        const TDekigataFileBook* book = FAllItems.FileBook(index);
        // The frame picture is drawn 3 pixels beyond the block on each side, which still fits into
        // the inset of 8 around it.
        if (book && book->Selected())
            painter.drawImage(block.adjusted(-3, -3, 3, 3), FSelectedPNG);
        const QRect header = QRect(block.left(), block.top(), block.width(), kHeaderHeight)
                                 .adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
        painter.setPen(kSilver);
        const QString count = QStringLiteral("%1 枚").arg(item->MeasurementCount());
        const int countWidth = painter.fontMetrics().horizontalAdvance(count);
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count);
        // The count is measured first and the name gets the rest. In a cell 432 wide the header
        // text area is 400; a count of 40 leaves 400 - 40 - 8 = 352, and a longer name is elided.
        const QRect name = header.adjusted(0, 0, -countWidth - kCellInset, 0);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(item->FileBookName(), Qt::ElideRight,
                                                          std::max(name.width(), 0)));
        body = block.adjusted(0, kHeaderHeight, 0, 0).adjusted(10, 10, -10, -10);
    } else {
        DrawTag(painter, FTagBmp, block.topLeft(), item->KokubanType());
        body = block.adjusted(0, FTagHeight, 0, 0);
        painter.fillRect(body, kBlockColor);
    }
    const QRect column(body.left(), body.top(), kThumbColumn, body.height());
    painter.drawImage(QPoint(column.left() + (column.width() - thumb.width()) / 2,
                             column.top() + (column.height() - thumb.height()) / 2),
                      thumb);
    painter.setPen(kSilver);
    // The text starts 208 + 8 = 216 pixels right of the body's edge. A tagged tile 432 wide has a
    // body of 416, so 416 - 208 - 16 = 192 pixels remain for the text.
    const QRect text = body.adjusted(kTextLeft, 0, 0, 0).adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
    // Line by line, each cut at a whole character: the hint shows the whole text.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                     TConfirmKokubanList::TileLines(TConfirmKokubanList::ItemText(*item), metrics, text.size())
                         .join(QLatin1Char('\n')));
}
