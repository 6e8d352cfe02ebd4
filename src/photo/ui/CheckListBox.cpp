/*
 * Draws a single-choice list whose rows look like check boxes. The list holds the pictures, the
 * row height and an optional painter for the right end, and its delegate reads them back on each
 * paint. The tick follows the row's selection, so there is no separate checked state to keep in
 * step.
 */
#include "photo/ui/CheckListBox.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QPainter>

namespace {

const QColor kChosenBack(255, 204, 0);
const QColor kListBack(40, 41, 42);
constexpr int kImageLeft = 16;
constexpr int kTextGap = 32;

}  // namespace

TCheckListBox::TCheckListBox(const QString& uncheckedImage, int rowHeight, QWidget* parent)
    : QListWidget(parent),
      FChecked(LoadPngResource(QStringLiteral("CHECK_S_IMAGE"))),
      FUnchecked(LoadPngResource(uncheckedImage)),
      FRowHeight(rowHeight)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view take one row's size for all; this holds because sizeHint answers the same
    // height for each row.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(UiFont(PointSizeToPixels(16)));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kListBack);
    setPalette(pal);
    setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; }").arg(kListBack.name()));
    setItemDelegate(new TCheckListDelegate(this));
}

TCheckListDelegate::TCheckListDelegate(TCheckListBox* list) : QStyledItemDelegate(list), FList(list) {}

QSize TCheckListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), FList->RowHeight()};
}

void TCheckListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool chosen = option.state & QStyle::State_Selected;
    QListWidgetItem* item = FList->item(index.row());
    painter->save();
    QRect rect = option.rect;
    painter->fillRect(rect, chosen ? kChosenBack : kListBack);
    const QImage image = chosen ? FList->Checked() : FList->Unchecked();
    painter->drawImage(QPoint(rect.left() + kImageLeft, rect.top() + (rect.height() - image.height()) / 2), image);
    // With a picture 24 pixels wide the text starts 16 + 24 + 32 = 72 pixels from the row's left
    // edge.
    QRect text = rect.adjusted(kImageLeft + image.width() + kTextGap, 0, 0, 0);
    if (FList->RightPainter() && item)
        text.setRight(text.right() - FList->RightPainter()(*painter, rect, item));
    // Font and pen are set only now because the right-end painter has used the same QPainter and
    // may have changed them.
    painter->setFont(FList->font());
    painter->setPen(chosen ? Qt::black : Qt::white);
    const QString name = index.data(Qt::DisplayRole).toString();
    // A wide right end can leave less than no room for the name, so the width is held at 0 or
    // more.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(name, Qt::ElideRight, std::max(text.width(), 0)));
    painter->restore();
}
