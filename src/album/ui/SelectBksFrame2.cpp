/*
 * Shows the model's constructions in a table view with its own painting and reports a clicked one
 * through OnSelect. A new listing ends in Listed, which clears the current row, switches between
 * grid and label and fits the columns again. The view's current index is the only record of the
 * selection, and SelectedBookShelf turns it back into a construction. Column widths are measured
 * with the font and margins used for drawing, so these must stay in step.
 */
#include "album/ui/SelectBksFrame2.h"

#include "shell/BusyCursor.h"
#include "shell/Fonts.h"
#include "shell/ui/FrozenColumn.h"
#include "shell/ui/SkinStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kRowHeight = 40;
// Twice this margin is the 16 that FitBksColumnWidths adds to each text. If only this one grows,
// texts that should just fit are shortened.
constexpr int kTextMargin = 8;
// Fixed cells in the skin's header colours, with a raised frame.
const QColor kFixedBack = TSkinColors::FixedBack();
const QColor kFixedText = TSkinColors::FixedText();
const QColor kFixedHighlight(255, 255, 255);
const QColor kFixedShadow(160, 160, 160);

// Used for measuring and for drawing alike; the font set on the grid itself does not reach the
// texts the delegate paints.
QFont CellFont() { return UiFont(PointSizeToPixels(12)); }

// Text widths rounded up, so that a text measured to fit is never elided when drawn.
TTextWidthFunc WidthIn(const QFont& font)
{
    // The metrics are captured by value, so the function stays usable after font is gone. A width
    // of 80.2 counts as 81.
    return [metrics = QFontMetricsF(font)](const QString& text) { return qCeil(metrics.horizontalAdvance(text)); };
}

}  // namespace

// ---------------------------------------------------------------------------------
// TBksCellDelegate

QString TBksCellDelegate::DisplayText(int column, const QString& text, const QFont& font, int cellWidth)
{
    // A cell narrower than both margins gives 0 instead of a negative width.
    const int width = std::max(0, cellWidth - 2 * kTextMargin);
    if (column == bcDataFolder)
        return ElidePathMiddle(text, width, WidthIn(font));
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width, Qt::TextSingleLine);
}

void TBksCellDelegate::PaintFixedCell(QPainter* painter, const QRect& rect, const QString& text)
{
    painter->save();
    painter->fillRect(rect, kFixedBack);
    painter->setPen(kFixedHighlight);
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    // Drawn after the highlight, so the corners that both share take the shadow colour.
    painter->setPen(kFixedShadow);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    const QFont font = CellFont();
    painter->setFont(font);
    painter->setPen(kFixedText);
    const QRect textRect = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                      QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

void TBksCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QPalette& palette = option.palette;
    // The number cell ignores the selection state and looks the same in a selected row.
    if (index.column() == bcNo) {
        PaintFixedCell(painter, option.rect, text);
        return;
    }
    // The view uses one painter for many cells, so pen and font must be put back afterwards.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QFont font = CellFont();
    painter->setFont(font);
    const QRect textRect = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    // DisplayText takes off the margins itself and therefore gets the full cell width; the width
    // of textRect would be narrowed twice.
    painter->drawText(textRect, int(TSelectBksModel::CellAlignment(index.column())) | Qt::TextSingleLine,
                      DisplayText(index.column(), text, font, option.rect.width()));
    painter->restore();
}

// ---------------------------------------------------------------------------------
// TBksHeaderView

TBksHeaderView::TBksHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    // The user can drag the widths and FitColumns can set them, but the next listing overwrites
    // dragged ones.
    setSectionResizeMode(QHeaderView::Interactive);
    setFixedHeight(kRowHeight);
}

void TBksHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    TBksCellDelegate::PaintFixedCell(painter, rect, TSelectBksModel::HeaderText(logicalIndex));
}

// ---------------------------------------------------------------------------------
// TSelectBksFrame2

TSelectBksFrame2::TSelectBksFrame2(QWidget* parent) : QWidget(parent)
{
    FModel = new TSelectBksModel(this);

    FLabel = new QLabel(QStringLiteral("Pellaroで工事を作成してください。"), this);
    FLabel->setObjectName(QStringLiteral("LBNoNoKouji"));
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    FLabel->setFont(UiFont(PointSizeToPixels(12)));
    // Its own style sheet: a page's style sheet would override plain contents margins.
    FLabel->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent;"
                                         " padding: 64px 32px 80px 32px; }"));
    FLabel->hide();

    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("DGBks"));
    FGrid->setHorizontalHeader(new TBksHeaderView(FGrid));
    FGrid->setModel(FModel);
    FGrid->setItemDelegate(new TBksCellDelegate(FGrid));
    FGrid->setFont(UiFont(16));
    FGrid->verticalHeader()->hide();
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    FGrid->setShowGrid(true);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FGrid->setWordWrap(false);
    // The grid keeps its window colours on the pages' dark background.
    FGrid->setStyleSheet(QStringLiteral("QTableView { background-color: white; color: black;"
                                        " gridline-color: rgb(204, 204, 204); }"));
    connect(FGrid, &QTableView::clicked, this, &TSelectBksFrame2::GridClicked);
    // The number column and the header row stay in place while the grid scrolls.
    new TFrozenColumn(FGrid, new TBksHeaderView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FLabel);
    layout->addWidget(FGrid, 1);
    // Takes the room below the label while the grid is hidden.
    layout->addStretch(0);
    // The list is still empty here, so the widths come from the header texts alone.
    FitColumns();
}

TSelectBksFrame2::~TSelectBksFrame2() = default;

void TSelectBksFrame2::SetBookShelfGroups(const TPellaroKijunGroups& groups)
{
    bool listed = false;
    {
        // The inner block ends the busy cursor before the grid is updated, and also when the
        // command throws. In that case Listed does not run and the grid keeps its rows and
        // selection.
        TBusyCursor busy;
        listed = FModel->SetBookShelfGroups(groups);
    }
    // Groups equal to the current ones bring no listing, so the selected row survives such a call.
    if (listed)
        Listed();
}

void TSelectBksFrame2::SetBookShelfList(TPellaroBookShelfList list)
{
    // The model's groups stay unchanged, so a later SetBookShelfGroups with those same groups
    // keeps this list.
    FModel->SetBookShelfList(std::move(list));
    Listed();
}

void TSelectBksFrame2::Listed()
{
    // No construction is current after a listing: the header row is.
    FGrid->selectionModel()->clear();
    FGrid->setCurrentIndex(QModelIndex());
    FGrid->setVisible(FModel->Count() > 0);
    // isVisibleTo ignores whether the frame itself is on screen. isVisible would be false while
    // the frame is still hidden, and the label would then appear along with a filled grid.
    FLabel->setVisible(!FGrid->isVisibleTo(this));
    FitColumns();
}

void TSelectBksFrame2::FitColumns()
{
    const TBksColumnWidths widths = FitBksColumnWidths(*FModel, WidthIn(CellFont()));
    // A section holds its cells and the grid line right of them.
    const int gridLine = FGrid->showGrid() ? 1 : 0;
    // A widest text of 100 gives a width of 116 and a section of 117. The cell is left with 116,
    // and DisplayText has exactly 100 for the text.
    for (int column = 0; column < BksColumnCount; ++column)
        FGrid->horizontalHeader()->resizeSection(column, widths[std::size_t(column)] + gridLine);
}

TPellaroBookShelf* TSelectBksFrame2::SelectedBookShelf() const
{
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? FModel->BookShelf(current.row()) : nullptr;
}

QString TSelectBksFrame2::BookShelfName() const
{
    const TPellaroBookShelf* bks = SelectedBookShelf();
    return bks ? bks->BookShelfName() : QString();
}

void TSelectBksFrame2::SelectBks(const QString& bksName, const QString& bksDir, int referenceNumber)
{
    const int row = FModel->FindBookShelf(bksName, bksDir, referenceNumber);
    if (row < 0)
        return;
    // The current index is what SelectedBookShelf reads. OnSelect is not emitted here, because
    // only a click leads to it.
    FGrid->setCurrentIndex(FModel->index(row, 0));
    FGrid->selectRow(row);
}

void TSelectBksFrame2::ShowSelected()
{
    const QModelIndex current = FGrid->currentIndex();
    // After a listing no row is current until a click or SelectBks sets one, and nothing scrolls.
    if (current.isValid())
        FGrid->scrollTo(current, QAbstractItemView::EnsureVisible);
}

void TSelectBksFrame2::GridClicked(const QModelIndex& index)
{
    if (FModel->Count() == 0 || !index.isValid())
        return;
    // The mouse press has already made the row current when clicked arrives, so this is the
    // clicked construction. A click on the row already selected emits the signal again.
    if (TPellaroBookShelf* bks = SelectedBookShelf())
        emit OnSelect(this, bks);
}
