/*
 * Lists constructions as rows and reports the one a click selects. Each row carries the address of
 * its TKoujiItem in the user role, and RowKouji turns it back into a pointer for the icon painter,
 * for reading the choice and for finding a row. The page does not own these objects, so they must
 * outlive the rows that refer to them.
 */
#include "photo/ui/SelectKoujiFrame.h"

#include "album/KoujiItems.h"
#include "photo/ui/CheckListBox.h"
#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kRowHeight = 60;
constexpr int kRightFree = 20;
constexpr int kIconGap = 8;

// Accepts a null row and returns null for it.
TKoujiItem* RowKouji(QListWidgetItem* row)
{
    return row ? reinterpret_cast<TKoujiItem*>(row->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

}  // namespace

TSelectKoujiFrame::TSelectKoujiFrame(QWidget* parent) : QWidget(parent)
{
    LBKoujiName = new TCheckListBox(QStringLiteral("USERINFO_RADIO_ON"), kRowHeight, this);
    const QImage dekigata = LoadPngResource(QStringLiteral("KOUJI_ICON_DEKIGATA"));
    const QImage normal = LoadPngResource(QStringLiteral("KOUJI_ICON_NORMAL"));
    // From the right: the as-built icon, then the blackboard icon; each keeps its
    // place whether or not the construction has photos of that app.
    LBKoujiName->SetRightPainter([dekigata, normal](QPainter& painter, const QRect& row, QListWidgetItem* item) {
        const TKoujiItem* kouji = RowKouji(item);
        // QRect::right() is the last pixel inside the row, hence the + 1. In a row 400 wide
        // starting at 0, the icons begin from 400 - 20 = 380; with both 40 wide, they are drawn at
        // 340 and 292.
        int right = row.right() + 1 - kRightFree;
        const std::pair<const QImage*, TTargetAppType> icons[] = {{&dekigata, tatDekigata}, {&normal, tatNormal}};
        for (const auto& [icon, app] : icons) {
            right -= icon->width();
            if (kouji && kouji->HasSourceAppType(app))
                painter.drawImage(QPoint(right, row.top() + (row.height() - icon->height()) / 2), *icon);
            right -= kIconGap;
        }
        // The width taken from the right edge, including the gap after the last icon: in that
        // example 400 - 284 = 116.
        return row.right() + 1 - right;
    });
    connect(LBKoujiName, &QListWidget::itemClicked, this, [this] { emit OnSelected(this, KoujiItem()); });
    LBNotInstalled = new QLabel(QStringLiteral("台帳にする写真がありません。"), this);
    LBNotInstalled->setFont(UiFont(PointSizeToPixels(12)));
    LBNotInstalled->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LBNotInstalled->setAlignment(Qt::AlignCenter);
    LBNotInstalled->hide();
}

void TSelectKoujiFrame::SetKoujiItems(const QList<TKoujiItem*>& items)
{
    LBKoujiName->clear();
    LBKoujiName->setVisible(!items.isEmpty());
    LBNotInstalled->setVisible(items.isEmpty());
    // The caller's list is left as it is. The stable sort keeps the incoming order of
    // constructions that compare equal by date.
    QList<TKoujiItem*> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TKoujiItem* a, const TKoujiItem* b) { return CompareKoujiItemsByLastDate(a, b) < 0; });
    for (TKoujiItem* kouji : sorted) {
        auto* row = new QListWidgetItem(kouji->KoujiName(), LBKoujiName);
        row->setData(Qt::UserRole, QVariant::fromValue(quintptr(kouji)));
    }
    LBKoujiName->clearSelection();
    LBKoujiName->setCurrentRow(-1);
}

TKoujiItem* TSelectKoujiFrame::KoujiItem() const
{
    const QList<QListWidgetItem*> chosen = LBKoujiName->selectedItems();
    return chosen.isEmpty() ? nullptr : RowKouji(chosen.first());
}

// Clears the old choice first, so a null or unlisted item ends with nothing chosen. OnSelected is
// not emitted here, because it hangs on itemClicked, which only a mouse click raises.
void TSelectKoujiFrame::SetKoujiItem(TKoujiItem* item)
{
    LBKoujiName->clearSelection();
    for (int i = 0; i < LBKoujiName->count(); ++i) {
        if (item && RowKouji(LBKoujiName->item(i)) == item) {
            LBKoujiName->setCurrentRow(i);
            return;
        }
    }
    LBKoujiName->setCurrentRow(-1);
}

void TSelectKoujiFrame::resizeEvent(QResizeEvent*)
{
    // Both widgets fill the page; SetKoujiItems shows one of them and hides the other.
    LBKoujiName->setGeometry(rect());
    LBNotInstalled->setGeometry(rect());
}
