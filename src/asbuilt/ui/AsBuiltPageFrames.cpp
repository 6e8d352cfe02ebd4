/*
 * Draws the picture-button, tile and list pages for as-built data and turns clicks on them into Qt
 * signals. The buttons and row delegates paint themselves from state they look up at paint time,
 * so changing a choice takes no more than storing it and asking for a repaint. Tiles and rows
 * refer to their books, constructions and documents by plain pointers that nothing here deletes;
 * those objects must outlive their display. Some setters emit the same signal as a click while
 * others stay silent, so a caller has to know which kind it uses.
 */
#include "asbuilt/ui/AsBuiltPageFrames.h"

#include "blackboard/DekigataCloudKouji.h"
#include "blackboard/DekigataData.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/ui/RegistMessageFrames.h"
#include "shell/ArtResources.h"
#include "shell/Compat.h"
#include "shell/Fonts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QColor kListColor(40, 41, 42);
const QColor kSelectedColor(255, 204, 0);
const QColor kTopLine(51, 51, 51);
// Both row delegates return this height from sizeHint, which is what allows MakeRowList to declare
// uniform item sizes.
constexpr int kRowHeight = 60;
constexpr int kMarkLeft = 16;
constexpr int kTextGap = 32;

// One picture button of the transfer-type page: its _N or _S picture and its label
// in the lower third.
class TTransferTypeButton : public QWidget {
public:
    // Any type other than tdtData gets the blackboard pictures and label. The widget takes the
    // size of its normal picture, and the page's resizeEvent only moves it, so the picture is
    // drawn unscaled.
    TTransferTypeButton(TTransferDataType type, QWidget* parent)
        : QWidget(parent), FType(type),
          FNormal(LoadPngResource(type == tdtData ? QStringLiteral("TRANSFER_DATA_N")
                                                  : QStringLiteral("TRANSFER_KOKUBAN_N"))),
          FSelected(LoadPngResource(type == tdtData ? QStringLiteral("TRANSFER_DATA_S")
                                                    : QStringLiteral("TRANSFER_KOKUBAN_S")))
    {
        setCursor(Qt::PointingHandCursor);
        resize(FNormal.size());
    }
    // Called with the button's own type; the button keeps no chosen state of its own.
    std::function<void(TTransferDataType)> Clicked;
    // Asked at each paint for the page's current type, so two buttons cannot both show as chosen.
    // While it is unset the normal picture is drawn.
    std::function<TTransferDataType()> Chosen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), Chosen && Chosen() == FType ? FSelected : FNormal);
        painter.setPen(Qt::white);
        painter.setFont(UiFont(PointSizeToPixels(20), true));
        painter.drawText(TTransferButtonsLayout::LabelRect(rect()), Qt::AlignCenter | Qt::TextSingleLine,
                         FType == tdtData ? QStringLiteral("データのみ") : QStringLiteral("データと黒板"));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the button and released outside counts as cancelled.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Clicked)
            Clicked(FType);
    }

private:
    TTransferDataType FType;
    QImage FNormal, FSelected;
};

// A dark line on top and a black one at the bottom of each row make neighbouring rows look
// separated by a groove.
void DrawRowLines(QPainter* painter, const QRect& rect)
{
    painter->setPen(kTopLine);
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter->setPen(Qt::black);
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

void DrawFocus(QPainter* painter, const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
    // drawRect with a one-pixel pen covers one pixel more than the width and height. A row 100
    // wide from x = 0 gives a rectangle at 1 with width 97, whose right line falls on 98, so the
    // dots stay one pixel inside both edges.
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
}

// The mark sits at a fixed left margin and is centred vertically: one 24 high in a row of 60
// starts 18 below the row's top.
QPoint MarkPos(const QRect& rect, const QImage& mark)
{
    return {rect.left() + kMarkLeft, rect.top() + (rect.height() - mark.height()) / 2};
}

// The width of the widest storage time the font draws: every digit of the pattern as
// the font's widest digit, so that no row's time reaches past the column.
int TimeColumnWidth(const QFontMetrics& metrics)
{
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    // Same shape as the time drawn in paint. Only the zeros are replaced, so slashes, colons and
    // the space count with their own widths.
    QString sample = QStringLiteral("0000/00/00 00:00:00");
    sample.replace(QLatin1Char('0'), widest);
    return metrics.horizontalAdvance(sample);
}

// Paints a construction's name and storage time. The name comes from the item's text, the time
// from the object whose pointer SetKoujiList put under Qt::UserRole.
class TCloudKoujiRowDelegate : public QStyledItemDelegate {
public:
    explicit TCloudKoujiRowDelegate(QObject* parent)
        : QStyledItemDelegate(parent), FCheckedBmp(LoadPngResource(QStringLiteral("CHECK_S_IMAGE"))),
          FUncheckedBmp(LoadPngResource(QStringLiteral("USERINFO_RADIO_ON")))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect rect = option.rect;
        painter->save();
        painter->fillRect(rect, selected ? kSelectedColor : kListColor);
        // The selected row is a plain yellow block without lines; its text turns black below to
        // stay readable.
        if (!selected)
            DrawRowLines(painter, rect);
        const QImage& mark = selected ? FCheckedBmp : FUncheckedBmp;
        const QPoint markPos = MarkPos(rect, mark);
        painter->drawImage(markPos, mark);
        painter->setPen(selected ? Qt::black : Qt::white);
        painter->setFont(UiFont(PointSizeToPixels(12)));
        const QFontMetrics metrics = painter->fontMetrics();
        const QString name = index.data(Qt::DisplayRole).toString();
        const auto* kouji = static_cast<const TDekigataCloudKouji*>(index.data(Qt::UserRole).value<void*>());
        // In this pattern mm is the month and nn the minutes. A row without an object shows an
        // empty time.
        const QString time = kouji ? FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), kouji->InsertDT()) : QString();
        const int textLeft = markPos.x() + mark.width() + kTextGap;
        // QRect::right() is the last pixel inside, hence the + 1. For a row 400 wide from x = 0
        // and a mark 24 wide, the text starts at 16 + 24 + 32 = 72 and the area is 399 + 1 - 72 =
        // 328 wide.
        const QRect area(textLeft, rect.top(), rect.right() + 1 - textLeft, rect.height());
        const TCloudKoujiRowLayout row = TCloudKoujiRowLayout::Layout(area, TimeColumnWidth(metrics));
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // The width is clamped at 0 because a very narrow list can leave less than nothing for the
        // text.
        painter->drawText(row.NameRect, flags,
                          metrics.elidedText(name, Qt::ElideRight, std::max(row.NameRect.width(), 0)));
        painter->drawText(row.TimeRect, flags,
                          metrics.elidedText(time, Qt::ElideRight, std::max(row.TimeRect.width(), 0)));
        DrawFocus(painter, option);
        painter->restore();
    }
    // A width of 0 is enough: the list stretches its rows to the viewport, and its horizontal
    // scroll bar is off.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

private:
    QImage FCheckedBmp, FUncheckedBmp;
};

// Has no selected look, since its list in TConfirmFileBookFrame allows no selection.
class TDocumentRowDelegate : public QStyledItemDelegate {
public:
    explicit TDocumentRowDelegate(QObject* parent)
        : QStyledItemDelegate(parent), FIconPng(LoadPngResource(QStringLiteral("FILEBOOK_ICON")))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect rect = option.rect;
        painter->save();
        painter->fillRect(rect, kListColor);
        DrawRowLines(painter, rect);
        const QPoint iconPos = MarkPos(rect, FIconPng);
        painter->drawImage(iconPos, FIconPng);
        painter->setPen(Qt::white);
        painter->setFont(UiFont(PointSizeToPixels(12)));
        const int textLeft = iconPos.x() + FIconPng.width() + kTextGap;
        const QRect text(textLeft, rect.top(), rect.right() + 1 - textLeft, rect.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            std::max(text.width(), 0)));
        DrawFocus(painter, option);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

private:
    QImage FIconPng;
};

// Fills the parent with a single list, so the parent must not have a layout yet.
QListWidget* MakeRowList(QWidget* parent, QStyledItemDelegate* delegate)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setItemDelegate(delegate);
    // setItemDelegate does not take ownership. The delegate was created as a child of the page and
    // moves to the list here, so it lives exactly as long as the view that paints with it.
    delegate->setParent(list);
    list->setStyleSheet(QStringLiteral("QListWidget { background: rgb(40, 41, 42); }"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list);
    return list;
}

// These labels belong to no layout: adjustSize fixes their size here, and the page's resizeEvent
// centres them from it.
QLabel* MakeLabel(QWidget* parent, const QString& text, int points, const QColor& color)
{
    auto* label = new QLabel(MessageLabelText(text), parent);
    label->setFont(UiFont(PointSizeToPixels(points)));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    label->adjustSize();
    return label;
}

}  // namespace

TSelectTransferTypeFrame::TSelectTransferTypeFrame(QWidget* parent) : QWidget(parent)
{
    for (TTransferDataType type : {tdtData, tdtKokuban}) {
        auto* button = new TTransferTypeButton(type, this);
        // Capturing this is sound because the buttons are children of the page and are destroyed
        // with it.
        button->Clicked = [this](TTransferDataType chosen) { SetTransferDataType(chosen); };
        button->Chosen = [this] { return FTransferDataType; };
        // Slot 0 is the data button and slot 1 the one with blackboards; resizeEvent places them
        // in that order.
        FPBArray[type == tdtData ? 0 : 1] = button;
    }
}

// Serves clicks and callers alike, and both cause the signal. Setting the current value again does
// nothing, so a second click on the chosen button neither clears it nor reports, and a listener
// that sets the value back cannot start a loop.
void TSelectTransferTypeFrame::SetTransferDataType(TTransferDataType value)
{
    if (value == FTransferDataType)
        return;
    FTransferDataType = value;
    // Both buttons repaint, because the one chosen before has to drop its selected picture.
    for (QWidget* button : FPBArray)
        button->update();
    // Emitted after the field is set, so a listener that reads the page already sees the new type.
    emit OnTransferDataTypeChanged(this, value);
}

void TSelectTransferTypeFrame::resizeEvent(QResizeEvent*)
{
    QPoint first, second;
    TTransferButtonsLayout::Place(size(), FPBArray[0]->size(), FPBArray[1]->size(), first, second);
    FPBArray[0]->move(first);
    FPBArray[1]->move(second);
}

TSelectFileBookFrame::TSelectFileBookFrame(QWidget* parent)
    : TTileGridView(TFileBookSelection::CellSize, parent),
      FNoMamezuPng(LoadPngResource(QStringLiteral("FILEBOOK_NOMAMEZU"))),
      FSelectedPng(LoadPngResource(QStringLiteral("FILEBOOK_SELECTED"))),
      FRegistedPng(LoadPngResource(QStringLiteral("FILEBOOK_REGISTED")))
{
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(0, 0, 6, 6);
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &TTileGridView::ViewportResized, this, [this] { Layout(); });
    connect(this, &TTileGridView::CellReleased, this, [this](int index, const QPoint&) {
        // Click answers false when it changed nothing; then there is neither a repaint nor a
        // report.
        if (!FSelection.Click(index))
            return;
        viewport()->update();
        emit OnSelectFileBookChanged(this, FSelection.SelectedCount());
    });
}

void TSelectFileBookFrame::SetFileBooks(const std::vector<TDekigataFileBook*>& books)
{
    // The cache is keyed by book address. A new book may be created at the address of a deleted
    // one and would otherwise show that book's picture.
    FThumbnails.clear();
    FSelection.SetFileBooks(books);
    Layout();
}

// Reports the count even when the selection ends up as it was. SetFileBooks emits nothing, so a
// caller that needs the count after new books must ask for it or select.
void TSelectFileBookFrame::SelectDocumentId(int documentId)
{
    FSelection.SelectDocumentId(documentId);
    Layout();
    emit OnSelectFileBookChanged(this, FSelection.SelectedCount());
}

// Runs after new books, after a selection by document and on each viewport resize. A click only
// repaints, as it leaves the number of cells unchanged.
void TSelectFileBookFrame::Layout()
{
    Relayout(int(FSelection.Books().size()), TFileBookSelection::CellSize, FSelection.FirstSelected());
}

// Loads a picture when its tile is first painted. The result refers into the cache, so it must not
// be kept past SetFileBooks.
const QImage& TSelectFileBookFrame::Thumbnail(const TDekigataFileBook* book)
{
    auto it = FThumbnails.find(book);
    if (it == FThumbnails.end()) {
        QImage image;
        if (book->HasThumbsnail())
            image.load(book->ThumbsnailFilePath(), "PNG");
        // A missing or unreadable picture is cached as a null image too, which spares a file
        // access at every repaint and makes PaintCell draw the substitute.
        it = FThumbnails.emplace(book, image).first;
    }
    return it->second;
}

// The order of drawing is the stacking: selection picture, thumbnail, name, then the registered
// mark over everything.
void TSelectFileBookFrame::PaintCell(QPainter& painter, int index, const QRect& cell)
{
    painter.fillRect(cell, GridColor());
    const TDekigataFileBook* book = FSelection.Book(index);
    // A cell without a book keeps just the grid colour.
    if (!book)
        return;
    const QRect tile = TFileBookSelection::TileRect(cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (book->Selected())
        painter.drawImage(tile, FSelectedPng);
    const QImage& thumbnail = Thumbnail(book);
    if (!thumbnail.isNull()) {
        const QRect picture = TFileBookSelection::PictureRect(tile, thumbnail.size());
        // White goes under the thumbnail so that its transparent parts do not let the tile or the
        // selection picture through.
        painter.fillRect(picture, Qt::white);
        painter.drawImage(picture, thumbnail);
    } else {
        painter.drawImage(TFileBookSelection::PictureRect(tile, FNoMamezuPng.size()), FNoMamezuPng);
    }
    painter.setPen(Qt::white);
    painter.setFont(UiFont(PointSizeToPixels(16)));
    const QRect name = TFileBookSelection::NameRect(tile);
    painter.drawText(name, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(book->Name(), Qt::ElideRight, name.width()));
    if (book->Registed())
        painter.drawImage(tile, FRegistedPng);
}

TFinishedRegistDekigataDataFrame::TFinishedRegistDekigataDataFrame(QWidget* parent) : QWidget(parent)
{
    LBTitle = MakeLabel(this,
                        QStringLiteral("『Tovelin出来形』アプリでデータ読み込みをタップすると\r\n"
                                       "データのダウンロードを開始します。"),
                        18, Qt::white);
    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap::fromImage(LoadPngResource(QStringLiteral("DEKIGATA_FINISHED_PICTURE"))));
    Image1->setStyleSheet(QStringLiteral("background: transparent;"));
    Image1->adjustSize();
    LBAlert = MakeLabel(this,
                        QStringLiteral("データがモバイル端末にダウンロードされない場合は、5日後に削除されます。\r\n"
                                       "※モバイル端末がネットワークに接続している必要があります。"),
                        12, Qt::red);
}

void TFinishedRegistDekigataDataFrame::resizeEvent(QResizeEvent*)
{
    const QSize picture = Image1->size();
    // The picture is the anchor, 8 pixels above the middle, and the texts hang on it. In a page
    // 600 high with a picture 300 high it starts at 142, the title ends there, and the alert
    // starts at 142 + 300 + 24 = 466.
    Image1->move((width() - picture.width()) / 2, (height() - picture.height()) / 2 - 8);
    LBTitle->move((width() - LBTitle->width()) / 2, Image1->y() - LBTitle->height());
    LBAlert->move((width() - LBAlert->width()) / 2, Image1->y() + picture.height() + 24);
}

TSelectCloudKoujiFrame::TSelectCloudKoujiFrame(QWidget* parent) : QWidget(parent)
{
    LBKoujiName = MakeRowList(this, new TCloudKoujiRowDelegate(this));
    LBKoujiName->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a click on a row reports. SetSelected, SetKoujiName and SetKoujiList change the
    // selection without this signal.
    connect(LBKoujiName, &QListWidget::itemClicked, this,
            [this] { emit OnSelectChanged(this, KoujiName(), Selected()); });
}

// Sorts the caller's own vector in place, then makes a row for each non-null entry. Rows from an
// earlier call are dropped, so a selection does not survive a refill.
void TSelectCloudKoujiFrame::SetKoujiList(std::vector<TDekigataCloudKouji*>& koujis)
{
    SortCloudKoujis(koujis);
    LBKoujiName->clear();
    for (TDekigataCloudKouji* kouji : koujis) {
        if (!kouji)
            continue;
        auto* row = new QListWidgetItem(kouji->ConstructionName(), LBKoujiName);
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(kouji)));
    }
    LBKoujiName->clearSelection();
}

TDekigataCloudKouji* TSelectCloudKoujiFrame::Selected() const
{
    const QList<QListWidgetItem*> selected = LBKoujiName->selectedItems();
    // The void pointer was made from a TDekigataCloudKouji pointer in SetKoujiList, so it must be
    // cast back to exactly that type.
    return selected.isEmpty() ? nullptr
                              : static_cast<TDekigataCloudKouji*>(selected.front()->data(Qt::UserRole).value<void*>());
}

// Compares addresses, not contents. Null, or an object that is not in the list, leaves nothing
// selected.
void TSelectCloudKoujiFrame::SetSelected(TDekigataCloudKouji* kouji)
{
    LBKoujiName->clearSelection();
    for (int row = 0; kouji && row < LBKoujiName->count(); ++row) {
        QListWidgetItem* item = LBKoujiName->item(row);
        if (item->data(Qt::UserRole).value<void*>() == kouji) {
            // In single-selection mode making the row current also selects it, which is what
            // Selected reads.
            LBKoujiName->setCurrentItem(item);
            LBKoujiName->scrollToItem(item);
            return;
        }
    }
}

QString TSelectCloudKoujiFrame::KoujiName() const
{
    const QList<QListWidgetItem*> selected = LBKoujiName->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

// Matches the whole name, case included. When two constructions share a name the upper row is
// taken; SetSelected can tell them apart.
void TSelectCloudKoujiFrame::SetKoujiName(const QString& name)
{
    LBKoujiName->clearSelection();
    for (int row = 0; row < LBKoujiName->count(); ++row) {
        QListWidgetItem* item = LBKoujiName->item(row);
        if (item->text() == name) {
            LBKoujiName->setCurrentItem(item);
            LBKoujiName->scrollToItem(item);
            return;
        }
    }
}

TConfirmFileBookFrame::TConfirmFileBookFrame(QWidget* parent) : QWidget(parent)
{
    LBFileBook = MakeRowList(this, new TDocumentRowDelegate(this));
    LBFileBook->setSelectionMode(QAbstractItemView::NoSelection);
}

// Replaces all rows, keeping the order given and skipping null entries. A document that appears
// twice gets two rows.
void TConfirmFileBookFrame::SetDekigataData(const std::vector<TDekigataData*>& datas)
{
    LBFileBook->clear();
    for (TDekigataData* data : datas) {
        if (!data)
            continue;
        auto* row = new QListWidgetItem(data->Documentname(), LBFileBook);
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(data)));
    }
}
