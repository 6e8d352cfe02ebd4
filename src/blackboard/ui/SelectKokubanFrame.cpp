/*
 * Shows blackboard templates as a grid of thumbnails, each under a tag, and reports the selected
 * type and colour. FItems holds the list and the selection; cell clicks and the setters alter it
 * through Change, which emits OnSelectKokuban if the selection serial moved. The setters then call
 * Layout to give the base grid its new cell count, row height and selected index.
 */
#include "blackboard/ui/SelectKokubanFrame.h"

#include "shell/ArtResources.h"

#include <QPainter>

TSelectKokubanFrame::TSelectKokubanFrame(QWidget* parent)
    : TTileGridView(MinColWidth, parent),
      FTagBmp(LoadPngResource(QStringLiteral("KOKUBAN_TAG"))),
      FTagHeight(FTagBmp.height())
{
    connect(this, &TTileGridView::CellReleased, this,
            [this](int index, const QPoint&) { Change([&] { FItems.SelectIndex(index); }); });
    connect(this, &TTileGridView::ViewportResized, this, [this] { Layout(); });
}

template <class F>
void TSelectKokubanFrame::Change(F&& change)
{
    const int before = FItems.SelectionSerial();
    change();
    // A change that leaves the serial alone emits nothing. Otherwise the signal goes out before
    // the setters reach Layout, so listeners run while the grid still has its old layout.
    if (FItems.SelectionSerial() == before)
        return;
    viewport()->update();
    emit OnSelectKokuban(FItems.KokubanType(), FItems.KokubanColor());
}

void TSelectKokubanFrame::InitKokubans(TTargetAppType tat, const std::vector<int>& types, TKokubanColor color,
                                       const std::vector<int>& priorityTypes)
{
    FThumbnails.clear();
    Change([&] { FItems.InitKokubans(tat, types, color, priorityTypes); });
    Layout();
}

void TSelectKokubanFrame::SetKokubanType(int type)
{
    Change([&] { FItems.SetKokubanType(type); });
    Layout();
}

void TSelectKokubanFrame::SetKokubanColor(TKokubanColor color)
{
    // The cache is keyed by type alone, so pictures in the old colour must go before the next
    // paint.
    FThumbnails.clear();
    Change([&] { FItems.SetKokubanColor(color); });
    Layout();
}

QImage TSelectKokubanFrame::GetSelectedKokubanImage() const
{
    const TGridTmplItem* item = FItems.SelectedItem();
    return item ? item->getMiddleImage(FItems.KokubanColor()) : QImage();
}

void TSelectKokubanFrame::Layout()
{
    Relayout(int(FItems.ViewItems().size()), FTagHeight + RowExtra, FItems.SelectedIndex());
}

QImage TSelectKokubanFrame::Thumbnail(const TGridTmplItem* item)
{
    auto found = FThumbnails.find(item->KokubanType());
    // A null thumbnail is cached too, so it is not requested again until the cache is cleared.
    if (found == FThumbnails.end())
        found = FThumbnails.insert(item->KokubanType(), item->getThumbsnail(FItems.KokubanColor()));
    return *found;
}

void TSelectKokubanFrame::PaintCell(QPainter& painter, int index, const QRect& cell)
{
    // at() throws on a bad index, so the cell count given in Layout must match ViewItems().
    const TGridTmplItem* item = FItems.ViewItems().at(size_t(index));
    // Drawn first so that it lies beneath the tag and picture, and shows even when the thumbnail
    // is null.
    if (item == FItems.SelectedItem())
        DrawSelection(painter, cell);
    const QImage thumb = Thumbnail(item);
    if (thumb.isNull())
        return;
    // Tag and picture are centred as one block: with a cell 200 high, a tag of 20 and a picture of
    // 120, the tag starts 30 below the cell's top and the picture 50.
    const int blockHeight = FTagHeight + thumb.height();
    const int left = cell.left() + (cell.width() - thumb.width()) / 2;
    const int top = cell.top() + (cell.height() - blockHeight) / 2;
    DrawTag(painter, FTagBmp, QPoint(left, top), item->KokubanType());
    painter.drawImage(QPoint(left, top + FTagHeight), thumb);
}
