/*
 * Paints the rows of the selection model and turns mouse input into clicks and drags on it.
 * Pointer positions arrive in viewport coordinates and are shifted by the scroll value before the
 * model sees them. A press just records what lies under the pointer; the release performs the
 * click, unless a move from the grip has started a drag meanwhile. Changes to the tree or
 * selection end in Changed(), which measures again, repaints and then emits both signals.
 * Callbacks of the dialogs first check that the frame still exists.
 */
#include "blackboard/ui/SelectSerialIdFrame.h"

#include "blackboard/ui/SerialIdCommentForm.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "shell/ArtResources.h"
#include "shell/Fonts.h"
#include "shell/Log.h"
#include "shell/ui/ConfilmDialogForm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

namespace {

const QColor kGridColor(43, 44, 46);
const QColor kMemoColor(153, 153, 153);
// Where the middle columns take their part of a group row's picture.
constexpr int kMiddleSliceX = 200;
// The ends of a tile picture kept unstretched.
constexpr int kTileEnd = 120;

QImage Art(const char* name) { return LoadPngResource(QString::fromLatin1(name)); }

// Takes the row heights from the pictures plus a few pixels of spacing. For a closed or open group
// head the extra is what PaintRow trims again: a picture 80 high gives an rtGroup row of 82,
// painted one pixel in from top and bottom.
TSelectSerialIdModel::TRowHeights HeightsFromArt()
{
    TSelectSerialIdModel::TRowHeights heights;
    heights.Group = Art("SERIAL_GROUPBACK_N").height() + 2;
    heights.GroupTop = Art("SERIAL_GROUPBACK_TOP").height() + 1;
    heights.GroupMid = Art("SERIAL_GROUPBACK_MID").height() + 4;
    heights.GroupBot = Art("SERIAL_GROUPBACK_BOT").height() + 4;
    heights.Serial = Art("SERIAL_BACK_NORMAL_N").height() + 4;
    return heights;
}

void DrawElided(QPainter& painter, const QRect& rect, const QString& text, int flags)
{
    painter.drawText(rect, flags | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, std::max(rect.width(), 0)));
}

}  // namespace

// FModel is declared before the images and so is built first; HeightsFromArt therefore loads the
// pictures itself and must not rely on the image members.
TSelectSerialIdFrame::TSelectSerialIdFrame(QWidget* parent)
    : QAbstractScrollArea(parent),
      FModel(HeightsFromArt()),
      FGrpBackN(Art("SERIAL_GROUPBACK_N")),
      FGrpBackS(Art("SERIAL_GROUPBACK_S")),
      FGrpBackTop(Art("SERIAL_GROUPBACK_TOP")),
      FGrpBackMid(Art("SERIAL_GROUPBACK_MID")),
      FGrpBackBot(Art("SERIAL_GROUPBACK_BOT")),
      FSerialBackN_N(Art("SERIAL_BACK_NORMAL_N")),
      FSerialBackN_S(Art("SERIAL_BACK_NORMAL_S")),
      FSerialBackG_N(Art("SERIAL_BACK_GROUP_N")),
      FSerialBackG_S(Art("SERIAL_BACK_GROUP_S")),
      FGroupOpenN(Art("SERIAL_BTN_GOPEN_N")),
      FGroupCloseN(Art("SERIAL_BTN_GCLOSE_N"))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down and the hover cursor would not
    // follow the grip.
    viewport()->setMouseTracking(true);
    // Qt no longer erases the viewport, so paintEvent has to fill all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // DragOver uses this step too, so a change here also alters how far a drag scrolls at an edge.
    verticalScrollBar()->setSingleStep(TSelectSerialIdModel::DefaultRowHeight);
    FScrollTimer.setInterval(AutoScrollIntervalMs);
    // Keeps scrolling while the pointer rests near an edge during a drag.
    connect(&FScrollTimer, &QTimer::timeout, this, [this] {
        if (FMouseDraging)
            DragOver(FDragPos);
    });
    Relayout();
}

TSelectSerialIdFrame::~TSelectSerialIdFrame()
{
    FScrollTimer.stop();
    // An exception leaving a destructor ends the program, so a failed save is logged and the
    // teardown goes on.
    try {
        FModel.SaveData();
    } catch (const Exception& e) {
        WriteLog(QStringLiteral("TSelectSerialIdFrame"),
                 QStringLiteral("saving the list failed: %1 %2").arg(e.className(), e.message()));
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("TSelectSerialIdFrame"), QStringLiteral("saving the list failed: %1").arg(e.what()));
    }
}

int TSelectSerialIdFrame::TopOffset() const { return verticalScrollBar()->value(); }

// Scrolled down by 300, a pointer at y 20 in the viewport is at y 320 in the content.
QPoint TSelectSerialIdFrame::ToContent(const QPoint& viewportPos) const { return viewportPos + QPoint(0, TopOffset()); }

void TSelectSerialIdFrame::SetManageMode(bool value)
{
    FModel.SetManageMode(value);
    // UpdateHoverCursor does nothing outside management mode, so a hand cursor left from it has to
    // be removed here.
    if (!value)
        viewport()->unsetCursor();
    Changed();
}

void TSelectSerialIdFrame::SetPairingInfos(const TPairingInfoArray& infos, const TPairingInfoArray& chosen)
{
    FModel.SetPairingInfos(infos, chosen);
    Changed();
}

void TSelectSerialIdFrame::Rebuild()
{
    FModel.Rebuild();
    Changed();
}

// Gives the model its width and then sets the scroll range from the resulting height. The order
// matters: the height must be asked for after the new width is known.
void TSelectSerialIdFrame::Relayout()
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The scroll bar's width is taken off whether the bar shows or not, so its appearance does not
    // change the columns. A frameless widget 1000 wide with a bar of 17 gives 983.
    FModel.SetClientWidth(std::max(width() - 2 * frameWidth() - scrollBar, 1));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(viewport()->height(), 1));
    // Content 1500 high in a view of 600 scrolls from 0 to 900; content that fits gives 0 to 0,
    // which hides the bar.
    bar->setRange(0, std::max(FModel.ContentHeight() - viewport()->height(), 0));
}

// Emits both signals without comparing with the last selection, so receivers must cope with
// repeated values.
void TSelectSerialIdFrame::RaiseEvents()
{
    const TListItemArray items = FModel.SelectedItems();
    emit Callback(items, TSelectSerialIdModel::Actions(items));
    emit SelectIdChanged(FModel.SelectedInfos());
}

// The signals come last, so a receiver that looks at the frame finds the scroll range already up
// to date.
void TSelectSerialIdFrame::Changed()
{
    Relayout();
    viewport()->update();
    RaiseEvents();
}

void TSelectSerialIdFrame::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

// Repaints the view instead of shifting its pixels, because the drag image stays fixed to the
// viewport and would be carried along.
void TSelectSerialIdFrame::scrollContentsBy(int, int) { viewport()->update(); }

void TSelectSerialIdFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kGridColor);
    const int top = TopOffset();
    // From here to resetTransform everything is painted in content coordinates, the same ones the
    // model's rectangles use.
    painter.translate(0, -top);
    // Starts at the row under the top edge, or at 0 when RowAt gives a negative row, and stops at
    // the first row below the view: with top 300 and height 600, at a row whose top is 900 or
    // more.
    for (int row = std::max(FModel.RowAt(top), 0); row < FModel.RowCount(); ++row) {
        if (FModel.RowTop(row) >= top + viewport()->height())
            break;
        PaintRow(painter, row);
    }
    PaintMark(painter);
    // The drag image follows FDragPos, which is a viewport position, so the scroll shift has to go
    // first.
    painter.resetTransform();
    if (FMouseDraging && !FDragImage.isNull()) {
        // The image hangs up and left of the pointer.
        painter.setOpacity(0.7);
        painter.drawImage(FDragPos - QPoint(FDragImage.width(), FDragImage.height()), FDragImage);
    }
}

void TSelectSerialIdFrame::PaintRow(QPainter& painter, int row)
{
    const TRowType kind = FModel.RowTypes()[row];
    const int columns = FModel.ColumnCount();
    const int clientWidth = FModel.ClientWidth();
    // The two group head kinds hold their group in column 0. For other kinds this stays null and
    // the row is painted as tiles.
    TGroupItem* group = kind == TSelectSerialIdModel::rtGroup || kind == TSelectSerialIdModel::rtGroupTop
                            ? FModel.CellItem(row, 0)->AsGroup()
                            : nullptr;

    const QImage* back = nullptr;
    int shrinkTop = 0, shrinkBottom = 0;
    switch (kind) {
    case TSelectSerialIdModel::rtGroup:
        back = group->Selected() ? &FGrpBackS : &FGrpBackN;
        shrinkTop = shrinkBottom = 1;
        break;
    case TSelectSerialIdModel::rtGroupTop:
        back = &FGrpBackTop;
        shrinkTop = 1;
        break;
    case TSelectSerialIdModel::rtGroupMid: back = &FGrpBackMid; break;
    case TSelectSerialIdModel::rtGroupBot: back = &FGrpBackBot; break;
    default: break;
    }
    if (back) {
        // Each cell takes its part of the picture: the first column the left end, the
        // last the right end, the others a plain stretch from 200 pixels in.
        for (int column = 0; column < columns; ++column) {
            QRect cell = FModel.CellRect(row, column).adjusted(0, shrinkTop, 0, -shrinkBottom);
            // The last cell is drawn to the edge, so pixels left over from dividing the width show
            // no gap. QRect's right is inclusive, hence the - 1.
            if (column == columns - 1)
                cell.setRight(clientWidth - 1);
            // The source is as wide as the destination, so the picture is cut and not stretched
            // sideways.
            auto part = [&](const QRect& dest, int sourceX) {
                painter.drawImage(dest, *back, QRect(sourceX, 0, dest.width(), back->height()));
            };
            if (columns == 1) {
                // A single column needs both ends of the picture. A cell 301 wide takes 150 pixels
                // from the left end and 151 from the right; the second half is computed as the
                // rest, so an odd pixel is not lost.
                const int half = cell.width() / 2;
                part(QRect(cell.x(), cell.y(), half, cell.height()), 0);
                part(QRect(cell.x() + half, cell.y(), cell.width() - half, cell.height()),
                     back->width() - (cell.width() - half));
            } else if (column == 0) {
                part(cell, 0);
            } else if (column == columns - 1) {
                part(cell, back->width() - cell.width());
            } else {
                part(cell, kMiddleSliceX);
            }
        }
    }

    if (group) {
        const QRect rowRect(0, FModel.RowTop(row), clientWidth, FModel.RowHeight(row));
        if (group->HasItem()) {
            const QImage& button = group->Expanded() ? FGroupCloseN : FGroupOpenN;
            painter.drawImage(FModel.GroupButtonRect(row, button.size()).topLeft(), button);
        }
        painter.setPen(Qt::white);
        painter.setFont(UiFont(PointSizeToPixels(20)));
        const QString count = QStringLiteral("（%1）").arg(group->ItemCount());
        const int countWidth = painter.fontMetrics().horizontalAdvance(count);
        // The count sits 24 pixels from the right edge and the name gets what remains. In a row
        // 983 wide with a count of 60, the count starts at 899 and the name runs from 172 for 719
        // pixels, ending 8 before it.
        const QRect countRect(rowRect.right() + 1 - 24 - countWidth, rowRect.y(), countWidth, rowRect.height());
        painter.drawText(countRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count);
        DrawElided(painter, QRect(172, rowRect.y(), countRect.left() - 8 - 172, rowRect.height()), group->Name(),
                   Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    // Cells without an item are skipped, as in a last row that is not full.
    for (int column = 0; column < columns; ++column)
        if (const TCustomListItem* item = FModel.CellItem(row, column))
            PaintTile(painter, row, column, item);
}

// Paints at the tile's content position. StartDrag calls it too, with a shifted painter, so
// nothing here may assume that it draws on the viewport.
void TSelectSerialIdFrame::PaintTile(QPainter& painter, int row, int column, const TCustomListItem* item)
{
    const TRowType kind = FModel.RowTypes()[row];
    const bool inGroup = kind == TSelectSerialIdModel::rtGroupMid || kind == TSelectSerialIdModel::rtGroupBot;
    const QImage& image = inGroup ? (item->Selected() ? FSerialBackG_S : FSerialBackG_N)
                                  : (item->Selected() ? FSerialBackN_S : FSerialBackN_N);
    const QRect tile = FModel.TileRect(row, column);
    const int w = image.width(), h = image.height();
    // Three slices: the stretched middle, then both ends at their own width.
    painter.drawImage(QRect(tile.x() + 64, tile.y(), tile.width() - 128, tile.height()), image,
                      QRect(kTileEnd, 0, w - 2 * kTileEnd, h));
    // The ends overlap the middle, so no seam shows. On a tile 400 wide at x 0 the middle covers
    // 64 to 335, the left end 1 to 120 and the right end 279 to 398. The ends must be drawn after
    // the middle.
    painter.drawImage(QRect(tile.x() + 1, tile.y(), kTileEnd, tile.height()), image, QRect(0, 0, kTileEnd, h));
    const int rightX = tile.x() + tile.width() - 1 - kTileEnd;
    painter.drawImage(QRect(rightX, tile.y(), kTileEnd, tile.height()), image, QRect(w - kTileEnd, 0, kTileEnd, h));
    // One pixel column from the middle of the picture is stretched over the inner part of the
    // right end; the margin of 20 keeps the border and corners visible.
    if (!FModel.ManageMode()) {
        // The plain texture over the grip: it is there in management mode only.
        painter.drawImage(QRect(rightX + 20, tile.y() + 20, kTileEnd - 40, tile.height() - 40), image,
                          QRect(w / 2, 20, 1, h - 40));
    }
    // The cast is unchecked: the item must be a TSerialIdItem, and a group must not be passed in.
    const auto* serial = static_cast<const TSerialIdItem*>(item);
    painter.setPen(Qt::white);
    painter.setFont(UiFont(PointSizeToPixels(18)));
    DrawElided(painter, QRect(tile.x() + 120, tile.y(), tile.width() - 120 - 64, tile.height()), serial->SerialId(),
               Qt::AlignLeft | Qt::AlignVCenter);
    painter.setPen(kMemoColor);
    painter.setFont(UiFont(PointSizeToPixels(14)));
    DrawElided(painter, QRect(tile.x() + 32, tile.y() + tile.height() / 2, tile.width() - 32 - 64, tile.height() / 2),
               item->Comment(), Qt::AlignLeft | Qt::AlignVCenter);
}

void TSelectSerialIdFrame::PaintMark(QPainter& painter)
{
    if (!FMouseDraging || FDrop.Mark == TSelectSerialIdModel::ilkNone)
        return;
    // The drag image is painted later with the same painter, so the XOR mode has to be undone by
    // the restore.
    painter.save();
    // Inverted dots: visible over tiles and the grid alike.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 3, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    if (FDrop.Mark == TSelectSerialIdModel::ilkLine)
        painter.drawLine(FDrop.Line);
    else
        painter.drawRoundedRect(FDrop.Box, 8, 8);
    painter.restore();
}

void TSelectSerialIdFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only focus: a press never scrolls the list, also on a row shown in part.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = ToContent(event->position().toPoint());
    FMouseDown = true;
    // Kept in content coordinates, so the point still names the same row if the list scrolls
    // before the release.
    FMouseDownPos = pos;
    FMoueDownItem = FModel.ItemAt(pos);
    // Arms a drag; it starts once the pointer has moved far enough in mouseMoveEvent.
    FMouseDragDown = FModel.OnDragGrip(pos);
    if (FMouseDragDown)
        viewport()->setCursor(Qt::ClosedHandCursor);
}

void TSelectSerialIdFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FMouseDragDown && !FMouseDraging) {
        const QPoint moved = ToContent(pos) - FMouseDownPos;
        // A movement of 4 pixels is still a click, 5 on either axis starts the drag.
        if (std::abs(moved.x()) > DragStartDistance || std::abs(moved.y()) > DragStartDistance)
            StartDrag();
    }
    // Checked again and not as an else, so the move that starts a drag also finds its first drop
    // target.
    if (FMouseDraging)
        DragOver(pos);
    else if (!FMouseDragDown && event->buttons() == Qt::NoButton)
        UpdateHoverCursor(ToContent(pos));
}

void TSelectSerialIdFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (FMouseDraging) {
        EndDrag(true);
        return;
    }
    // A grip pressed and released without a drag goes on as an ordinary click on the tile.
    if (FMouseDragDown) {
        FMouseDragDown = false;
        viewport()->unsetCursor();
    }
    if (!FMouseDown)
        return;
    FMouseDown = false;
    TCustomListItem* item = FMoueDownItem;
    FMoueDownItem = nullptr;
    if (!item)
        return;
    bool onButton = false;
    if (item->IsGroup()) {
        const int row = FModel.RowAt(FMouseDownPos.y());
        // The row is that of the press, the point that of the release: sliding off the button
        // before letting go counts as a click on the group itself.
        onButton = FModel.GroupButtonRect(row, FGroupOpenN.size()).contains(ToContent(event->position().toPoint()));
    }
    FModel.Click(item, onButton);
    Changed();
}

void TSelectSerialIdFrame::wheelEvent(QWheelEvent* event)
{
    if (FMouseDraging) {
        // Scrolling moves other rows under a resting pointer, so the old target is dropped and
        // DragOver looks for a new one at the last position.
        FDrop = {};
        QAbstractScrollArea::wheelEvent(event);
        DragOver(FDragPos);
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TSelectSerialIdFrame::UpdateHoverCursor(const QPoint& contentPos)
{
    if (!FModel.ManageMode())
        return;
    viewport()->setCursor(FModel.OnDragGrip(contentPos) ? Qt::OpenHandCursor : Qt::PointingHandCursor);
}

void TSelectSerialIdFrame::StartDrag()
{
    TCustomListItem* item = FMoueDownItem;
    const auto cell = FModel.CellAt(FMouseDownPos);
    // Without an item or cell no drag begins. FMouseDragDown stays set, so the next move tries
    // again.
    if (!item || !cell)
        return;
    FMouseDraging = true;
    // Dragging a selected tile takes the whole selection along; an unselected one moves alone.
    // With A and B selected, dragging A moves both, dragging C moves just C.
    FDragItems = item->Selected() ? FModel.SelectedItems() : TListItemArray{item};
    const QRect rect = FModel.CellRect(cell->y(), cell->x());
    FDragImage = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    FDragImage.fill(kGridColor);
    QPainter painter(&FDragImage);
    // Shifts the pressed cell's corner to 0,0 of the image, since PaintTile draws at content
    // positions. CellAt gives the column as x and the row as y.
    painter.translate(-rect.topLeft());
    PaintTile(painter, cell->y(), cell->x(), item);
    painter.end();
    // -1 means not scrolled yet, so the first touch of an edge scrolls without waiting.
    FSCTime = -1;
    FScrollTimer.start();
}

// Runs for mouse moves, wheel turns and timer ticks, and works out afresh whether to scroll or
// where a drop would land.
void TSelectSerialIdFrame::DragOver(const QPoint& viewportPos)
{
    FDragPos = viewportPos;
    QScrollBar* bar = verticalScrollBar();
    const qint64 now = TClock::Instance().TickMs();
    int direction = 0;
    // In a view 600 high, y from 584 scrolls down and y below 16 scrolls up. At the end of the
    // range direction stays 0, so the first and last rows can still be drop targets.
    if (viewportPos.y() >= viewport()->height() - AutoScrollMargin && bar->value() < bar->maximum())
        direction = 1;
    else if (viewportPos.y() < AutoScrollMargin && bar->value() > bar->minimum())
        direction = -1;
    if (direction != 0) {
        // Near an edge the list scrolls a line at most every 100 ms, and nothing is
        // dropped there.
        if (FSCTime < 0 || now - FSCTime >= AutoScrollIntervalMs) {
            // Fast mouse moves call this far more often than the timer; the stored time holds both
            // to one pace.
            FSCTime = now;
            bar->setValue(bar->value() + direction * bar->singleStep());
        }
        FDrop = {};
    } else {
        FDrop = FModel.DropTargetAt(ToContent(viewportPos), FDragItems);
    }
    viewport()->setCursor(FDrop.Accepted ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
    viewport()->update();
}

void TSelectSerialIdFrame::EndDrag(bool drop)
{
    FScrollTimer.stop();
    // Target and items are copied out and the drag state is cleared before the model changes, so
    // receivers of the signals from Changed() already see Dragging() as false.
    const TSelectSerialIdModel::TDropTarget target = FDrop;
    const TListItemArray items = FDragItems;
    FDrop = {};
    FDragItems.clear();
    FDragImage = QImage();
    FMouseDraging = false;
    FMouseDragDown = false;
    FMouseDown = false;
    FMoueDownItem = nullptr;
    viewport()->unsetCursor();
    if (drop)
        FModel.Drop(target, items);
    Changed();
}

// Searches the root's children and the members of its groups by address. The dialog callbacks ask
// with a pointer kept while the dialog was open, whose item may be gone by then, so it must not be
// dereferenced here.
bool TSelectSerialIdFrame::Contains(const TCustomListItem* item)
{
    for (TCustomListItem* child : FModel.Root().GetItems()) {
        if (child == item)
            return true;
        if (const TGroupItem* group = child->AsGroup(); group && group->IndexOf(item) >= 0)
            return true;
    }
    return false;
}

void TSelectSerialIdFrame::EditSerialId()
{
    TCustomListItem* item = FModel.EditableItem();
    if (!item)
        return;
    // Becomes null when the frame is destroyed while the dialog is still open.
    QPointer<TSelectSerialIdFrame> self(this);
    if (TGroupItem* group = item->AsGroup()) {
        TSerialIdCommentForm::ShowGroupNameForm(window(), group->Name(), [self, group](const QString& text) {
            if (!self || !self->Contains(group))
                return;
            // A new name changes neither rows nor selection, so a repaint is enough and no signal
            // is emitted.
            self->FModel.RenameGroup(group, text);
            self->viewport()->update();
        });
    } else {
        TSerialIdCommentForm::ShowCommentForm(window(), item->Comment(), [self, item](const QString& text) {
            if (!self || !self->Contains(item))
                return;
            item->SetComment(text);
            self->viewport()->update();
        });
    }
}

void TSelectSerialIdFrame::CreateNewGroup()
{
    QPointer<TSelectSerialIdFrame> self(this);
    TSerialIdCommentForm::ShowGroupNameForm(window(), QString(), [self](const QString& text) {
        if (!self || text.isEmpty())
            return;
        // The tree has changed, so the full Changed() is needed here.
        self->FModel.CreateNewGroup(text);
        self->Changed();
    });
}

void TSelectSerialIdFrame::DeleteSerialId()
{
    const QString question = TSelectSerialIdModel::DeleteQuestion(FModel.DeletionItems());
    // An empty question means there is nothing to ask about, and no dialog appears.
    if (question.isEmpty())
        return;
    QPointer<TSelectSerialIdFrame> self(this);
    // The items are not captured: DeleteNow asks the model again after a yes, so no pointer is
    // held while the dialog is open.
    ShowConfirmDialog(window(), question, false, 0, [self](TConfilmDialogForm*, bool yes) {
        if (self && yes)
            self->DeleteNow();
    });
}

void TSelectSerialIdFrame::DeleteNow()
{
    try {
        FModel.DeleteItems(FModel.DeletionItems(), OnDeleteSerialId);
    } catch (const Exception& e) {
        WriteLog(QStringLiteral("TSelectSerialIdFrame"),
                 QStringLiteral("deleting failed: %1 %2").arg(e.className(), e.message()));
        ShowConfirmDialog(window(), QStringLiteral("シリアルIDを一覧から削除できませんでした。"), true, 0, {});
    }
    // Runs after a failure too, so the view shows whatever the model holds after a deletion that
    // broke off.
    Changed();
}
