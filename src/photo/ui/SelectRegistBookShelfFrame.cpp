/*
 * Offers the bookshelves of one construction as a checkable list. The id, name and standard number
 * together are the key: changing one of them reads the rows again through UpdateBookShelfList and
 * drops the choice. A bookshelf therefore has to be chosen after the key is complete.
 */
#include "photo/ui/SelectRegistBookShelfFrame.h"

#include "photo/AlbumRegistPlan.h"
#include "photo/RegistBookShelfNames.h"
#include "photo/ui/CheckListBox.h"
#include "shell/BusyCursor.h"

namespace {

constexpr int kRowHeight = 60;

}  // namespace

TSelectRegistBookShelfFrame::TSelectRegistBookShelfFrame(QWidget* parent) : QWidget(parent)
{
    LBBookShelfName = new TCheckListBox(QStringLiteral("CHECK_N_IMAGE"), kRowHeight, this);
    connect(LBBookShelfName, &QListWidget::itemClicked, this,
            [this] { emit OnSelectBookShelf(this, BookShelfName()); });
}

void TSelectRegistBookShelfFrame::SetKoujiId(int value)
{
    FKoujiId = value;
    UpdateBookShelfList();
}

void TSelectRegistBookShelfFrame::SetKoujiName(const QString& value)
{
    FKoujiName = value;
    UpdateBookShelfList();
}

void TSelectRegistBookShelfFrame::SetReferenceNumber(int value)
{
    FReferenceNumber = value;
    UpdateBookShelfList();
}

void TSelectRegistBookShelfFrame::UpdateBookShelfList()
{
    // Lives to the end of the function, so it spans both the reading and the filling.
    const TBusyCursor busy;
    ShowBookShelfNames(RegistBookShelfRows(FKoujiId, FKoujiName, FReferenceNumber));
}

void TSelectRegistBookShelfFrame::ShowBookShelfNames(const QStringList& names)
{
    LBBookShelfName->clear();
    // The list is never left empty: without names it gets the default bookshelf as its one row.
    LBBookShelfName->addItems(names.isEmpty() ? QStringList{TAlbumRegistPlan::DefaultBookShelfName()} : names);
    LBBookShelfName->clearSelection();
    LBBookShelfName->setCurrentRow(-1);
}

QString TSelectRegistBookShelfFrame::BookShelfName() const
{
    const QList<QListWidgetItem*> chosen = LBBookShelfName->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

// The first matching row wins. The signal carries the row's own spelling, so asking for "abc" when
// the row says "ABC" reports "ABC"; with no match it is still sent, with an empty name.
void TSelectRegistBookShelfFrame::SetBookShelfName(const QString& value)
{
    LBBookShelfName->clearSelection();
    LBBookShelfName->setCurrentRow(-1);
    for (int i = 0; i < LBBookShelfName->count(); ++i) {
        if (LBBookShelfName->item(i)->text().compare(value, Qt::CaseInsensitive) == 0) {
            LBBookShelfName->setCurrentRow(i);
            break;
        }
    }
    emit OnSelectBookShelf(this, BookShelfName());
}

void TSelectRegistBookShelfFrame::resizeEvent(QResizeEvent*)
{
    LBBookShelfName->setGeometry(rect());
}
