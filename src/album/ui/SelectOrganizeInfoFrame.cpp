/*
 * Paints a tree of master items as a flat list of equal-height rows and passes mouse releases to
 * the selection object, which supplies the visible rows, indents and tick states. The list widget
 * itself keeps just the focused row and the scroll position; it reads the rest from the frame
 * whenever it paints or handles a click. A release that hits a box goes through Click, after which
 * UpdateRows fits the scroll range to the new row count. Reported tick changes come back through
 * the callback set in the frame's constructor, which repaints the list and emits OnChanged.
 */
#include "album/ui/SelectOrganizeInfoFrame.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace {

const QColor kListBack(250, 250, 250);
const QColor kTextColor(32, 32, 32);

}  // namespace

// ---------------------------------------------------------------------------------
// TOrganizeInfoListBox

TOrganizeInfoListBox::TOrganizeInfoListBox(TSelectOrganizeInfoFrame* frame) : QAbstractScrollArea(frame), FFrame(frame)
{
    setObjectName(QStringLiteral("LBInfo"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, kListBack);
    palette.setColor(QPalette::Window, kListBack);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    // One scroll step moves the list by exactly one row.
    verticalScrollBar()->setSingleStep(kRowHeight);
}

// The scroll offset is added before dividing: at offset 50, y = 40 gives (40 + 50) / 42 = row 2.
// Negative y is refused first because integer division rounds toward zero, so y = -10 at offset 0
// would otherwise count as row 0. The x position is not tested.
int TOrganizeInfoListBox::RowAt(QPoint viewportPos) const
{
    if (viewportPos.y() < 0)
        return -1;
    const int row = (viewportPos.y() + verticalScrollBar()->value()) / kRowHeight;
    return row < int(FFrame->Selection().Rows().size()) ? row : -1;
}

// The inverse of RowAt: at offset 50, row 2 starts at 2 * 42 - 50 = 34. The top is negative for a
// row that is partly scrolled out above.
QRect TOrganizeInfoListBox::RowRect(int row) const
{
    return QRect(0, row * kRowHeight - verticalScrollBar()->value(), viewport()->width(), kRowHeight);
}

// Must run after any change of the row count or the viewport height, or the scroll range goes
// stale. The focus is a row index and not a node, so it keeps its position when rows above it open
// or close, and is dropped once it lies past the end.
void TOrganizeInfoListBox::UpdateRows()
{
    const int rows = int(FFrame->Selection().Rows().size());
    if (FFocusedRow >= rows)
        FFocusedRow = -1;
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is the part that does not fit: 10 rows in a viewport of 300 pixels give 420 - 300
    // = 120. When all rows fit it is 0.
    verticalScrollBar()->setRange(0, std::max(0, rows * kRowHeight - viewport()->height()));
    viewport()->update();
}

void TOrganizeInfoListBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRows();
}

void TOrganizeInfoListBox::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kListBack);
    const TOrganizeInfoSelection& selection = FFrame->Selection();
    const auto& rows = selection.Rows();
    QFont font = UiFont(PointSizeToPixels(13), true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Starts at the row cut by the top edge: offset 50 gives row 1, whose top is at -8.
    const int first = std::max(0, verticalScrollBar()->value() / kRowHeight);
    for (int row = first; row < int(rows.size()); ++row) {
        const QRect rect = RowRect(row);
        if (rect.top() > viewport()->height())
            break;
        const TKoujiMasterItem* node = rows[std::size_t(row)];
        // The running x position of the row. Each picture drawn moves it on by its width plus the
        // gap, so the drawing order below is also the layout from left to right.
        int left = selection.Indent(node);
        auto draw = [&](const QImage& image) {
            painter.drawImage(left, rect.top() + (kRowHeight - image.height()) / 2, image);
            left += image.width() + TOrganizeInfoSelection::kPictureGap;
        };
        // A node without children keeps the expand box's space empty.
        if (node->HasChild())
            draw(node->Expanded() ? FFrame->ExpandedBmp() : FFrame->CollapsedBmp());
        else
            left += FFrame->ExpandedBmp().width() + TOrganizeInfoSelection::kPictureGap;
        // A node without a check state reserves no space for the box, unlike the expand box above,
        // so its title and text move left.
        const TOrganizeCheck check = selection.CheckState(node);
        if (check != TOrganizeCheck::None)
            draw(check == TOrganizeCheck::Off    ? FFrame->CheckOffBmp()
                 : check == TOrganizeCheck::Gray ? FFrame->CheckGrayBmp()
                                                 : FFrame->CheckOnBmp());
        // A level without a title picture has a null image here; the text then takes its place.
        if (const QImage& title = FFrame->TitleBmp(node->KoujiMasterKind()); !title.isNull())
            draw(title);
        painter.setPen(kTextColor);
        // Keeps 8 pixels free at the right edge. A deep indent in a narrow viewport would make the
        // width negative, hence the lower bound of 0.
        const QRect textRect(left, rect.top(), std::max(0, rect.right() - left - 8), kRowHeight);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(TOrganizeInfoSelection::DisplayName(node), Qt::ElideRight, textRect.width()));
        if (row == FFocusedRow && hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = rect.adjusted(1, 1, -1, -1);
            option.backgroundColor = kListBack;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
}

// A press only moves the focus; ticking and expanding wait for the release. A press below the last
// row leaves the focus where it was.
void TOrganizeInfoListBox::mousePressEvent(QMouseEvent* event)
{
    const int row = RowAt(event->position().toPoint());
    if (row >= 0) {
        FFocusedRow = row;
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TOrganizeInfoListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    if (row < 0)
        return;
    // The click is judged relative to the row's corner, which takes the scroll offset out of it.
    // The expanded and the ticked picture give the box sizes for all states.
    const QPoint inRow = pos - RowRect(row).topLeft();
    if (FFrame->Selection().Click(row, inRow, kRowHeight, FFrame->ExpandedBmp().size(), FFrame->CheckOnBmp().size())
        != TOrganizeHit::None)
        UpdateRows();
}

// ---------------------------------------------------------------------------------
// TSelectOrganizeInfoFrame

TSelectOrganizeInfoFrame::TSelectOrganizeInfoFrame(QWidget* parent) : QWidget(parent)
{
    FCollapsedBmp = LoadPngResource(QStringLiteral("CALS_COLLAPSED"));
    FExpandedBmp = LoadPngResource(QStringLiteral("CALS_EXPANDED"));
    FCheckOnBmp = LoadPngResource(QStringLiteral("CALS_CHECK_ON"));
    FCheckOffBmp = LoadPngResource(QStringLiteral("CALS_CHECK_OFF"));
    FCheckGrayBmp = LoadPngResource(QStringLiteral("CALS_CHECK_GRAY"));
    FList = new TOrganizeInfoListBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FList);
    // Set once FList exists, because the callback repaints it.
    FSelection.SetOnChanged([this](bool selected) {
        FList->viewport()->update();
        emit OnChanged(this, selected);
    });
}

// Depends on the labels of the current selection, so it runs after a new root is accepted. Every
// slot is overwritten, which leaves no picture of the previous tree behind.
void TSelectOrganizeInfoFrame::LoadTitleBmps()
{
    for (int kind = 0; kind < KoujiMasterKindCount; ++kind) {
        const QString name = FSelection.LevelLabel(TKoujiMasterKind(kind));
        FTitleBmpArray[std::size_t(kind)] = name.isEmpty() ? QImage() : LoadPngResource(name);
    }
}

void TSelectOrganizeInfoFrame::SetKoujiMasterRoot(TKoujiMasterItem* root, bool isCals, bool isEizen)
{
    // When the selection reports false, the pictures and the scroll position stay as they are.
    if (!FSelection.SetKoujiMasterRoot(root, isCals, isEizen))
        return;
    LoadTitleBmps();
    FList->verticalScrollBar()->setValue(0);
    FList->UpdateRows();
}

void TSelectOrganizeInfoFrame::SetUseCheckBtn(bool value)
{
    if (value == FSelection.UseCheckBtn())
        return;
    FSelection.SetUseCheckBtn(value);
    FList->viewport()->update();
}

void TSelectOrganizeInfoFrame::SetMultiSelect(bool value)
{
    FSelection.SetMultiSelect(value);
    FList->viewport()->update();
}

void TSelectOrganizeInfoFrame::SetLastItemOnly(bool value)
{
    FSelection.SetLastItemOnly(value);
    FList->viewport()->update();
}

void TSelectOrganizeInfoFrame::ClearAll() { FSelection.ClearAll(); }
