#include "album/ui/SelectBksFrame2.h"

#include "shell/Fonts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 40;
constexpr int kTextMargin = 8;
const QColor kFixedBack(231, 231, 231);

// The busy cursor for a scope, the previous one back at its end (also on an error).
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

QFont CellFont() { return UiFont(PointSizeToPixels(12)); }

}  // namespace

// ---------------------------------------------------------------------------------
// TBksCellDelegate

QString TBksCellDelegate::DisplayText(int column, const QString& text, const QFontMetrics& metrics, int cellWidth)
{
    const int width = std::max(0, cellWidth - 2 * kTextMargin);
    if (column == bcDataFolder)
        return ElidePathMiddle(text, width, [&](const QString& t) { return metrics.horizontalAdvance(t); });
    return metrics.elidedText(text, Qt::ElideRight, width, Qt::TextSingleLine);
}

void TBksCellDelegate::PaintFixedCell(QPainter* painter, const QRect& rect, const QPalette& palette, const QString& text)
{
    painter->save();
    painter->fillRect(rect, kFixedBack);
    painter->setPen(palette.color(QPalette::Light));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(palette.color(QPalette::Dark));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    const QFont font = CellFont();
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::Disabled, QPalette::WindowText));
    const QRect textRect = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

void TBksCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QPalette& palette = option.palette;
    if (index.column() == bcNo) {
        PaintFixedCell(painter, option.rect, palette, text);
        return;
    }
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QFont font = CellFont();
    painter->setFont(font);
    const QRect textRect = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter->drawText(textRect, int(TSelectBksModel::CellAlignment(index.column())) | Qt::TextSingleLine,
                      DisplayText(index.column(), text, QFontMetrics(font), option.rect.width()));
    painter->restore();
}

// ---------------------------------------------------------------------------------
// TBksHeaderView

TBksHeaderView::TBksHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setFixedHeight(kRowHeight);
}

void TBksHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    TBksCellDelegate::PaintFixedCell(painter, rect, palette(), TSelectBksModel::HeaderText(logicalIndex));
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
    FLabel->setContentsMargins(32, 64, 32, 80);
    FLabel->setFont(UiFont(PointSizeToPixels(12)));
    QPalette labelPalette = FLabel->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    FLabel->setPalette(labelPalette);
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
    connect(FGrid, &QTableView::clicked, this, &TSelectBksFrame2::GridClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FLabel);
    layout->addWidget(FGrid, 1);
    FitColumns();
}

TSelectBksFrame2::~TSelectBksFrame2() = default;

void TSelectBksFrame2::SetBookShelfGroups(const TPellaroKijunGroups& groups)
{
    bool listed = false;
    {
        TBusyCursor busy;
        listed = FModel->SetBookShelfGroups(groups);
    }
    if (listed)
        Listed();
}

void TSelectBksFrame2::SetBookShelfList(TPellaroBookShelfList list)
{
    FModel->SetBookShelfList(std::move(list));
    Listed();
}

void TSelectBksFrame2::Listed()
{
    // No construction is current after a listing: the header row is.
    FGrid->selectionModel()->clear();
    FGrid->setCurrentIndex(QModelIndex());
    FGrid->setVisible(FModel->Count() > 0);
    FLabel->setVisible(!FGrid->isVisibleTo(this));
    FitColumns();
}

void TSelectBksFrame2::FitColumns()
{
    const QFontMetrics metrics(CellFont());
    const TBksColumnWidths widths =
        FitBksColumnWidths(*FModel, [&](const QString& text) { return metrics.horizontalAdvance(text); });
    for (int column = 0; column < BksColumnCount; ++column)
        FGrid->horizontalHeader()->resizeSection(column, widths[std::size_t(column)]);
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
    FGrid->setCurrentIndex(FModel->index(row, 0));
    FGrid->selectRow(row);
}

void TSelectBksFrame2::ShowSelected()
{
    const QModelIndex current = FGrid->currentIndex();
    if (current.isValid())
        FGrid->scrollTo(current, QAbstractItemView::EnsureVisible);
}

void TSelectBksFrame2::GridClicked(const QModelIndex& index)
{
    if (FModel->Count() == 0 || !index.isValid())
        return;
    if (TPellaroBookShelf* bks = SelectedBookShelf())
        emit OnSelect(this, bks);
}
