/*
 * Fills a list widget with constructions and reports the chosen one through OnSelected. Each row
 * carries the raw pointer of its item under Qt::UserRole, and the selection is turned back into an
 * item by reading that pointer, so the items must outlive their rows. Filling the list emits
 * nothing and leaves no row selected. A click and SetKoujiCacheItem both emit, with null when no
 * row is selected.
 */
#include "blackboard/ui/SelectKoujiCacheFrame.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kListColor(40, 41, 42);
const QColor kSelectedColor(255, 204, 0);
constexpr int kCheckLeft = 16;
constexpr int kNameGap = 32;

// Paints a whole row itself, background included, so the tick box and the colours follow the
// view's selection state and no separate checked flag has to be kept in step.
class TKoujiRowDelegate : public QStyledItemDelegate {
public:
    explicit TKoujiRowDelegate(QObject* parent)
        : QStyledItemDelegate(parent),
          FCheckedBmp(LoadPngResource(QStringLiteral("CHECK_S_IMAGE"))),
          FunCheckedBmp(LoadPngResource(QStringLiteral("CHECK_N_IMAGE")))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect rect = option.rect;
        painter->fillRect(rect, selected ? kSelectedColor : kListColor);
        const QImage& box = selected ? FCheckedBmp : FunCheckedBmp;
        const int boxLeft = rect.left() + kCheckLeft;
        painter->drawImage(QPoint(boxLeft, rect.top() + (rect.height() - box.height()) / 2), box);
        painter->setPen(selected ? Qt::black : Qt::white);
        painter->setFont(UiFont(PointSizeToPixels(12)));
        // The name starts after the box and a gap: with a row at 0 and a box 24 wide it begins at
        // 16 + 24 + 32 = 72.
        const QRect text(boxLeft + box.width() + kNameGap, rect.top(),
                         rect.right() - (boxLeft + box.width() + kNameGap), rect.height());
        const QString name = index.data(Qt::DisplayRole).toString();
        // In a very narrow row the text width goes negative, so it is clamped to 0 before eliding.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(name, Qt::ElideRight, std::max(text.width(), 0)));
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Width 0 is enough, since the list stretches its rows to the viewport; the height is the
        // same for each row, as setUniformItemSizes requires.
        return {0, TSelectKoujiCacheFrame::ItemHeight};
    }

private:
    QImage FCheckedBmp, FunCheckedBmp;
};

}  // namespace

TSelectKoujiCacheFrame::TSelectKoujiCacheFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LBNotInstalled = new QLabel(QStringLiteral("工事が記録されていません。"), this);
    LBNotInstalled->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LBNotInstalled->setWordWrap(true);
    LBNotInstalled->setFont(UiFont(PointSizeToPixels(12)));
    LBNotInstalled->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LBNotInstalled->hide();
    layout->addWidget(LBNotInstalled);
    LBKoujiName = new QListWidget(this);
    LBKoujiName->setFrameShape(QFrame::NoFrame);
    LBKoujiName->setUniformItemSizes(true);
    LBKoujiName->setSelectionMode(QAbstractItemView::SingleSelection);
    LBKoujiName->setItemDelegate(new TKoujiRowDelegate(LBKoujiName));
    LBKoujiName->setStyleSheet(QStringLiteral("QListWidget { background: rgb(40, 41, 42); }"));
    LBKoujiName->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(LBKoujiName, 1);
    // Selecting a row from code does not raise itemClicked, which is why SetKoujiCacheItem emits
    // for itself.
    connect(LBKoujiName, &QListWidget::itemClicked, this, [this] { emit OnSelected(KoujiCacheItem()); });
}

void TSelectKoujiCacheFrame::SetKoujiCacheItems(TKoujiCacheItemList list)
{
    LBKoujiName->clear();
    if (list.empty()) {
        LBKoujiName->hide();
        LBNotInstalled->show();
        return;
    }
    LBNotInstalled->hide();
    LBKoujiName->show();
    // The stable sort keeps the given order among equal times: 5, 9, 5 becomes 9, first 5, second
    // 5.
    std::stable_sort(list.begin(), list.end(), [](const TKoujiCacheItem* a, const TKoujiCacheItem* b) {
        return a->LastModified() > b->LastModified();
    });
    for (TKoujiCacheItem* item : list) {
        auto* row = new QListWidgetItem(item->KoujiName(), LBKoujiName);
        // Stored as void*, which QVariant holds without registering a type; readers must ask for
        // void* again.
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
    }
    LBKoujiName->setCurrentRow(-1);
    LBKoujiName->clearSelection();
}

TKoujiCacheItem* TSelectKoujiCacheFrame::KoujiCacheItem() const
{
    const QList<QListWidgetItem*> selected = LBKoujiName->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return static_cast<TKoujiCacheItem*>(selected.front()->data(Qt::UserRole).value<void*>());
}

void TSelectKoujiCacheFrame::SetKoujiCacheItem(TKoujiCacheItem* item)
{
    // Cleared first, so a null or absent item ends with no selection.
    LBKoujiName->clearSelection();
    for (int row = 0; row < LBKoujiName->count(); ++row) {
        QListWidgetItem* entry = LBKoujiName->item(row);
        if (item && entry->data(Qt::UserRole).value<void*>() == item) {
            LBKoujiName->setCurrentItem(entry);
            entry->setSelected(true);
            LBKoujiName->scrollToItem(entry);
            break;
        }
    }
    // Emitted even when the same row was selected before.
    emit OnSelected(KoujiCacheItem());
}
