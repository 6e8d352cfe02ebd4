/*
 * Shows blackboard rows as an editable grid and turns mouse, key and clipboard input into changes
 * of them. FRows holds the data and decides which cells can be selected or edited; the model
 * passes reads and writes on to it and the delegate paints from it. Adding or removing rows runs
 * inside the model's Reset, followed by Relayout and PutCursor, while a change of cell contents
 * only needs a repaint. An event filter on the viewport sees the mouse before the grid and keeps
 * presses on drawn buttons, column edges, titles and the number column to itself. Clipboard
 * commands act on the open cell editor when there is one, and on the selected cells otherwise.
 */
#include "blackboard/ui/CalsKokubanDataFrame.h"

#include "blackboard/KokubanTextFit.h"
#include "blackboard/ui/OrqDrawGrid.h"
#include "blackboard/ui/OrqInplaceEdit.h"
#include "blackboard/ui/PictureFileDialog.h"
#include "shell/AppFolders.h"
#include "shell/ArtResources.h"
#include "shell/Fonts.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/DialogScope.h"
#include "shell/ui/FrozenColumn.h"
#include "shell/ui/SkinStyle.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int TitleRowHeight = 54;
constexpr int DataRowHeight = 58;
constexpr int FixedColWidth = 47;
const QColor TextGrey = TSkinColors::FixedText();
const QColor CaptionFill = TSkinColors::FixedBack();
const QColor SelectedFill(255, 240, 179);

// The folder the picture dialog last chose a file in, for the whole run.
QString& RememberedPictureFolder()
{
    static QString folder;
    return folder;
}

// These rectangles serve both the painting and HitTest, so a button is hit exactly where it is
// drawn. For a cell at (0, 100) plus covers x 4 to 23 and minus x 24 to 43, both y 135 to 152:
// they touch but do not overlap.
QRect PlusRect(const QRect& cell) { return QRect(cell.left() + 4, cell.top() + 35, 20, 18); }
QRect MinusRect(const QRect& cell) { return QRect(cell.left() + 24, cell.top() + 35, 20, 18); }
// Centred vertically: in a row of 58 pixels, 8 stay free above and below the 42 pixel icon.
QRect MamezuIconRect(const QRect& cell) { return QRect(cell.left() + 8, cell.top() + (cell.height() - 42) / 2, 42, 42); }
QRect MamezuBtnRect(const QRect& cell)
{
    return QRect(cell.left() + (cell.width() - 96) / 2, cell.top() + (cell.height() - 25) / 2, 96, 25);
}

QFont PointFont(int points, bool bold = false) { return UiFont(PointSizeToPixels(points), bold); }

}  // namespace

// ---------------------------------------------------------------------------------
// The model over the rows

class TCalsKokubanModel : public QAbstractTableModel {
public:
    // The model keeps a reference and no copy, so a change made directly in the rows shows at the
    // next read; the views still have to be told of it.
    TCalsKokubanModel(TCalsKokubanRows& rows, QObject* parent) : QAbstractTableModel(parent), FRows(rows) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows.RowCount(); }
    int columnCount(const QModelIndex& parent) const override
    {
        // Grid column 0 is the blackboard number, so grid column c shows data column c - 1.
        // Without data columns the number column goes too and the grid is empty.
        return parent.isValid() || FRows.ColCount() == 0 ? 0 : FRows.ColCount() + 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Both roles give the same text, so an editor starts from exactly what the cell shows.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return FRows.CellText(index.row(), index.column());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Title cells stay enabled and merely lack the selectable flag, which keeps them from
        // looking disabled.
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        if (FRows.IsSelectableCell(index.row(), index.column()))
            f |= Qt::ItemIsSelectable;
        if (FRows.IsEditableCell(index.row(), index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !FRows.IsSelectableCell(index.row(), index.column()))
            return false;
        // A positive result is the character limit to report. The change is announced first, so
        // that the cell already shows the stored text when the message comes up.
        const int max = FRows.SetCellText(index.row(), index.column(), value.toString());
        emit dataChanged(index, index);
        if (max > 0 && OnLimit)
            OnLimit(max);
        return true;
    }

    void Reset(const std::function<void()>& change)
    {
        beginResetModel();
        // Ends the reset from a destructor, so the views are not left in the middle of one if the
        // change throws.
        struct TEnd {
            TCalsKokubanModel* M;
            ~TEnd() { M->endResetModel(); }
        } end{this};
        change();
    }
    void RefreshAll()
    {
        // An empty table has no last cell to name, hence the test before the signal.
        if (rowCount({}) > 0 && columnCount({}) > 0)
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
    }

    std::function<void(int)> OnLimit;

private:
    TCalsKokubanRows& FRows;
};

// ---------------------------------------------------------------------------------
// Drawing

class TCalsKokubanDelegate : public TOrqDrawGridDelegate {
public:
    TCalsKokubanDelegate(TOrqDrawGrid* grid, TCalsKokubanDataFrame* frame) : TOrqDrawGridDelegate(grid), F(frame) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TCalsKokubanRows& rows = F->FRows;
        const int row = index.row();
        const int col = index.column();
        p->save();
        // The title painter draws a band that can be wider than its cell, and wrapped text can be
        // taller than its row; the clip cuts both at the cell and at the viewport.
        p->setClipRect(option.rect.intersected(F->DGKokuban->viewport()->rect()));
        // Titles are sorted out first because the number and picture painters read the row as a
        // data row.
        if (!rows.IsDataRow(row))
            PaintTitle(p, option, row);
        else if (col == 0)
            PaintNumber(p, option.rect, row);
        else if (col == rows.MamezuGridCol())
            PaintMamezu(p, option, row);
        else
            PaintText(p, option, index);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(120, F->FRows.IsDataRow(index.row()) ? DataRowHeight : TitleRowHeight);
    }

private:
    void PaintTitle(QPainter* p, const QStyleOptionViewItem& option, int row) const
    {
        const QRect& rect = option.rect;
        const TCalsKokubanRows& rows = F->FRows;
        // The band starts at the grid's left edge whatever the horizontal scroll, so
        // the icon and the path stay in view.
        const int right = std::max(rect.right(), F->DGKokuban->viewport()->width());
        // Both corners count, so the band is 32 pixels high. The captions start at 33, which
        // leaves 21 of the 54 pixels of a title row for them.
        const QRect band(QPoint(0, rect.top()), QPoint(right, rect.top() + 31));
        p->fillRect(rect, Qt::white);
        const QFont tagFont = PointFont(11);
        const QFontMetrics fm(tagFont);
        // The tags are laid out with the widths of the font they are painted in; a different font
        // here would make names and tag edges disagree.
        const auto tags = rows.TitleTags(row, [&](const QString& s) { return fm.horizontalAdvance(s); });
        if (tags.empty())
            p->fillRect(band, rows.IsEizenKouji() ? QColor(194, 194, 194) : QColor(173, 214, 194));
        p->setFont(tagFont);
        for (const auto& tag : tags) {
            if (!tag.Separator.isEmpty())
                p->drawImage(band.left() + tag.SeparatorLeft, band.top(), LoadPngResource(tag.Separator));
            // Each colour is filled through to the right end of the band and the next tag paints
            // over it. The last tag's colour therefore covers the rest, as long as the tags come
            // from left to right.
            p->fillRect(QRect(QPoint(band.left() + tag.Left, band.top()), band.bottomRight()), tag.Color);
            const QRect text(band.left() + tag.Left + 8, band.top(), tag.TextWidth, band.height());
            p->setPen(Qt::black);
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        fm.elidedText(tag.Name, Qt::ElideRight, text.width()));
        }
        // Drawn after the tags, so their fills do not cover the icon.
        p->drawImage(band.left(), band.top(), LoadPngResource(TCalsKokubanRows::TitleIconName(rows.IsEizenKouji())));

        // The column captions below the band, column by column, where the view that
        // paints (the grid, or its fixed number column) shows them.
        const auto* view = qobject_cast<const QTableView*>(option.widget);
        if (!view)
            view = F->DGKokuban;
        p->setFont(PointFont(10));
        for (int c = 0; c <= rows.ColCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const QRect cap(view->columnViewportPosition(c), rect.top() + 33, view->columnWidth(c), rect.height() - 33);
            p->fillRect(cap, CaptionFill);
            p->setPen(TSkinColors::FixedLine());
            // A one pixel outline reaches one pixel past the rectangle's size; without the -1 it
            // would spill into the next column and below the row.
            p->drawRect(cap.adjusted(0, 0, -1, -1));
            p->setPen(TextGrey);
            p->drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, c == 0 ? QStringLiteral("黒板") : rows.Col(c - 1).Title());
        }
    }

    void PaintNumber(QPainter* p, const QRect& rect, int row) const
    {
        p->fillRect(rect, Qt::white);
        p->drawImage(rect.left() + 5, rect.top() + 5, LoadPngResource(QStringLiteral("GRID_KOKUBAN_ICON")));
        const QString number = QString::number(F->FRows.Row(row).Index());
        int points = 10;
        QFont font = PointFont(points, true);
        // The bold number shrinks a point at a time from 10 until it is narrower than 29 pixels.
        // At 5 points it stops and is drawn whatever its width.
        while (points > 5 && QFontMetrics(font).horizontalAdvance(number) >= 29)
            font = PointFont(--points, true);
        p->setFont(font);
        p->setPen(Qt::white);
        p->drawText(QRect(QPoint(rect.left() + 5, rect.top() + 13), QPoint(rect.left() + 41, rect.top() + 32)),
                    Qt::AlignCenter | Qt::TextSingleLine, number);
        // HitTest has the same condition: where the buttons are not drawn, they must not react
        // either.
        if (F->FRows.UseTCIM())
            return;
        // The pressed picture stays for as long as the mouse button is held, even with the pointer
        // elsewhere, because only the release resets FBtnDown.
        const bool here = F->FBtnDownRow == row && F->FBtnDownCol == 0;
        p->drawImage(PlusRect(rect).topLeft(),
                     LoadPngResource(here && F->FBtnDown == TCalsKokubanDataFrame::hPlus ? "GRID_PLUS_D" : "GRID_PLUS_N"));
        p->drawImage(MinusRect(rect).topLeft(), LoadPngResource(here && F->FBtnDown == TCalsKokubanDataFrame::hMinus
                                                                    ? "GRID_MINUS_D"
                                                                    : "GRID_MINUS_N"));
    }

    void PaintMamezu(QPainter* p, const QStyleOptionViewItem& option, int row) const
    {
        const QRect& rect = option.rect;
        p->fillRect(rect, option.state & QStyle::State_Selected ? SelectedFill : QColor(Qt::white));
        const QString path = F->FRows.Row(row).KokubanDataItem()->ExternalImageData().FilePath();
        // No path means a button for choosing a picture, otherwise an icon with the file's name.
        // HitTest makes the same choice from the cell's text.
        if (path.isEmpty()) {
            const bool down = F->FBtnDown == TCalsKokubanDataFrame::hMamezuBtn && F->FBtnDownRow == row;
            p->drawImage(MamezuBtnRect(rect).topLeft(), LoadPngResource(down ? "BTN_MAMEZU_D" : "BTN_MAMEZU_N"));
            return;
        }
        p->drawImage(MamezuIconRect(rect).topLeft(), LoadPngResource(QStringLiteral("BTN_MAMEZU2")));
        const QString name = QFileInfo(path).fileName();
        // The name starts 58 pixels in, after the icon's 8 + 42 and a gap of 8, and keeps 4 free
        // at the right: a column of 200 leaves 138. A column under 62 gives width 0 instead of a
        // negative one.
        const QRect text(rect.left() + 58, rect.top(), std::max(0, rect.width() - 62), rect.height());
        int points = 12;
        QFont font = PointFont(points);
        // Shrinking comes before cutting: from 12 down to 5 points the name may still fit whole,
        // and only what is too long at 5 ends in an ellipsis.
        while (points > 5 && QFontMetrics(font).horizontalAdvance(name) > text.width())
            font = PointFont(--points);
        p->setFont(font);
        p->setPen(TextGrey);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(font).elidedText(name, Qt::ElideRight, text.width()));
    }

    void PaintText(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const QRect& rect = option.rect;
        p->fillRect(rect, option.state & QStyle::State_Selected ? SelectedFill : QColor(Qt::white));
        QString text = index.data(Qt::DisplayRole).toString();
        // Leaves one character per line break, so a CR LF pair does not carry a stray sign into
        // the wrapping or the drawing.
        text.remove(QLatin1Char('\r'));
        const QRect inner = rect.adjusted(8, 2, -8, -2);
        p->setFont(F->DGKokuban->font());
        p->setPen(TextGrey);
        const QFontMetrics fm(p->font());
        const QStringList lines =
            F->DGKokuban->WordWrap() ? TCalsKokubanDataFrame::WrapCellText(text, inner.width(), p->font()) : QStringList();
        // Two or more lines start at the top of the cell and are cut off at its bottom. A single
        // line, or any text with wrapping off, is centred vertically instead.
        if (lines.size() > 1) {
            int y = inner.top();
            for (const QString& line : lines) {
                p->drawText(QRect(inner.left(), y, inner.width(), fm.height()),
                            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
                y += fm.height();
            }
        } else {
            p->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    }

    TCalsKokubanDataFrame* F;
};

// ---------------------------------------------------------------------------------
// The frame

TCalsKokubanDataFrame::TCalsKokubanDataFrame(QWidget* parent)
    : QWidget(parent), FPasteReader(std::make_shared<TTsvPasteReader>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DGKokuban = new TOrqDrawGrid(this);
    layout->addWidget(DGKokuban);
    DGKokuban->setFont(UiFont(16));
    DGKokuban->setStyleSheet(QStringLiteral("QTableView { background: white; gridline-color: rgb(220, 220, 220); }"));
    DGKokuban->horizontalHeader()->hide();
    DGKokuban->verticalHeader()->hide();
    DGKokuban->verticalHeader()->setDefaultSectionSize(DataRowHeight);
    DGKokuban->verticalHeader()->setMinimumSectionSize(20);
    DGKokuban->horizontalHeader()->setDefaultSectionSize(120);
    DGKokuban->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    DGKokuban->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    DGKokuban->setItemDelegate(new TCalsKokubanDelegate(DGKokuban, this));
    FModel = new TCalsKokubanModel(FRows, this);
    FModel->OnLimit = [this](int max) { ShowLimitMessage(max); };
    DGKokuban->setModel(FModel);
    // The number column stays in place while the columns scroll sideways.
    new TFrozenColumn(DGKokuban);
    // The grid leaves the choice of the row a cursor move ends on to the rows, so keys and clicks
    // treat title rows alike.
    DGKokuban->RowRule = [this](int from, int to) { return FRows.SelectableRow(from, to); };
    DGKokuban->MaxCount = [this](const QModelIndex& index) {
        // The number column and an invalid index have no data column behind them; the range test
        // keeps Col from being asked for one and answers 0.
        return index.column() >= 1 && index.column() <= FRows.ColCount() ? FRows.Col(index.column() - 1).MaxCount() : 0;
    };
    connect(DGKokuban, &TOrqDrawGrid::limitExceeded, this, [this](int max) { ShowLimitMessage(max); });
    // A horizontal scroll moves the title bands' captions: repaint everything.
    connect(DGKokuban->horizontalScrollBar(), &QScrollBar::valueChanged, DGKokuban->viewport(),
            qOverload<>(&QWidget::update));
    // A table view gets its mouse events on the viewport, so a filter on the grid itself would not
    // see them.
    DGKokuban->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over column edges and buttons.
    DGKokuban->viewport()->setMouseTracking(true);

    // A child of the viewport, so the x of a mouse event can be used for it as it is.
    FSizingLine = new QFrame(DGKokuban->viewport());
    FSizingLine->setFrameShape(QFrame::NoFrame);
    FSizingLine->setStyleSheet(QStringLiteral("background: rgb(40, 41, 42);"));
    FSizingLine->hide();

    const auto action = [this](const QString& text, const QKeySequence& key, void (TCalsKokubanDataFrame::*slot)()) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        // The shortcuts work while the focus is anywhere inside the frame, an open cell editor
        // included, and stay out of the way of the rest of the window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        // Adding the action to the frame is what arms its shortcut; being in the menu alone would
        // not tie it to this widget.
        addAction(a);
        return a;
    };
    AcCopy = action(QStringLiteral("コピー"), QKeySequence(Qt::CTRL | Qt::Key_C), &TCalsKokubanDataFrame::CopySelection);
    AcCut = action(QStringLiteral("切り取り"), QKeySequence(Qt::CTRL | Qt::Key_X), &TCalsKokubanDataFrame::CutSelection);
    AcPaste = action(QStringLiteral("貼り付け"), QKeySequence(Qt::CTRL | Qt::Key_V), &TCalsKokubanDataFrame::PasteClipboard);
    AcClear = action(QStringLiteral("クリアー"), QKeySequence(Qt::Key_Delete), &TCalsKokubanDataFrame::ClearSelection);
    AcSelectAll =
        action(QStringLiteral("すべて選択"), QKeySequence(Qt::CTRL | Qt::Key_A), &TCalsKokubanDataFrame::SelectAllCells);
    AcUndo = action(QStringLiteral("元に戻す"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TCalsKokubanDataFrame::UndoEditor);
    AcUndo->setEnabled(false);
    GridMenu = new QMenu(this);
    GridMenu->addActions({AcCopy, AcCut, AcPaste, AcClear, AcSelectAll, AcUndo});
    // Undo exists only inside a cell editor, so its state is taken afresh whenever the menu opens.
    connect(GridMenu, &QMenu::aboutToShow, this, [this] { AcUndo->setEnabled(DGKokuban->Editor() != nullptr); });
    DGKokuban->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DGKokuban, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { GridMenu->popup(DGKokuban->viewport()->mapToGlobal(pos)); });

    // Both questions to the user are held as functions and can be replaced. ChooseImage takes an
    // empty ChoosePicture as a cancelled dialog.
    ChoosePicture = [this](const QString& startFolder) {
        TDialogScope scope(this);  // the frame outlives its dialog
        return ChoosePictureFile(this, startFolder);
    };
    // PasteClipboard calls this without testing it, so it must not be set to an empty function.
    AskOkCancel = [this](const QString& text) {
        QApplication::beep();
        TDialogScope scope(this);
        return QMessageBox::question(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
}

QStringList TCalsKokubanDataFrame::WrapCellText(const QString& text, int width, const QFont& font)
{
    // The printed blackboards' rule: breaks at line breaks and spaces, never inside a
    // run of full-width characters, a word wider than the line where the line ends.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return WrapText(text, width, pixels, TFontTextMetrics(font));
}

TCalsKokubanDataFrame::~TCalsKokubanDataFrame()
{
    // The grid is a child widget and is destroyed only after this destructor has run; until then
    // its events must no longer reach the filter.
    DGKokuban->viewport()->removeEventFilter(this);
}

void TCalsKokubanDataFrame::SetData(TTargetAppType tat, TKoujiMasterItem* root, TKokubanColor color, int kokubanType,
                                    bool useTCIM, bool isEizenKouji)
{
    // An open editor still belongs to the old rows, so its text has to be settled before they are
    // replaced.
    DGKokuban->FinishEditor();
    FRows.Callback = [this](TCalsKokubanDataCallbackType type, int progress) {
        // Looked up at each report rather than captured, so Callback can be set, changed or
        // emptied after SetData.
        if (Callback)
            Callback(this, type, progress);
    };
    // Runs when SetData returns, after the reset has ended, and also when loading throws. The
    // cursor goes to (1, 1) because row 0 is a title and column 0 the number; PutCursor ignores
    // this if there is no such cell.
    struct TLayout {
        TCalsKokubanDataFrame* F;
        ~TLayout()
        {
            F->Relayout(false);
            F->PutCursor(1, 1);
        }
    } layout{this};
    FModel->Reset([&] { FRows.SetData(tat, root, color, kokubanType, useTCIM, isEizenKouji); });
}

void TCalsKokubanDataFrame::Relayout(bool keepWidths)
{
    // The widths are read before anything is laid out anew. Adding or removing a blackboard passes
    // true, so columns the user has sized keep their widths.
    std::vector<int> widths;
    if (keepWidths)
        for (int c = 0; c < FModel->columnCount({}); ++c)
            widths.push_back(DGKokuban->columnWidth(c));
    // Spans are tied to row positions, so after an insertion or removal old ones would lie across
    // data rows.
    DGKokuban->clearSpans();
    const int cols = FModel->columnCount({});
    // A reset keeps the heights the rows had by position: set each that differs.
    for (int r = 0; r < FRows.RowCount(); ++r) {
        const bool title = !FRows.IsDataRow(r);
        if (title)
            DGKokuban->setSpan(r, 0, 1, cols);
        const int height = title ? TitleRowHeight : DataRowHeight;
        if (DGKokuban->rowHeight(r) != height)
            DGKokuban->setRowHeight(r, height);
    }
    // A kept width wins; a column without one gets 47 if it is the number column and its own
    // default otherwise.
    for (int c = 0; c < cols; ++c)
        DGKokuban->setColumnWidth(c, size_t(c) < widths.size() ? widths[size_t(c)]
                                     : c == 0                  ? FixedColWidth
                                                               : FRows.Col(c - 1).DefaultWidth());
    FitColumns();
}

void TCalsKokubanDataFrame::FitColumns()
{
    const QFontMetrics fm(DGKokuban->font());
    FOneLineHeight = fm.boundingRect(QStringLiteral("Wg")).height();
    std::vector<int> widths;
    for (int c = 0; c < FModel->columnCount({}); ++c)
        widths.push_back(DGKokuban->columnWidth(c));
    // Starts from the present widths and measures in the grid's own font. Only columns whose width
    // really changes are set, which spares the view needless layouts.
    const std::vector<int> fitted = FRows.FittedWidths(widths, [&](const QString& s) { return fm.horizontalAdvance(s); });
    for (size_t c = 0; c < fitted.size(); ++c)
        if (fitted[c] != widths[c])
            DGKokuban->setColumnWidth(int(c), fitted[c]);
}

void TCalsKokubanDataFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitColumns();
}

void TCalsKokubanDataFrame::RefreshCells()
{
    // Announces changed contents, not changed rows: after adding or removing rows this is not
    // enough, they need Reset and Relayout.
    FModel->RefreshAll();
    DGKokuban->viewport()->update();
}

void TCalsKokubanDataFrame::PutCursor(int row, int col)
{
    // Cells that take no cursor are ignored silently, so callers can pass a position without
    // checking it first.
    if (!FRows.IsSelectableCell(row, col))
        return;
    DGKokuban->selectionModel()->setCurrentIndex(FModel->index(row, col), QItemSelectionModel::ClearAndSelect);
}

void TCalsKokubanDataFrame::RegistKokubanData()
{
    // Text still being typed is only in the editor; finishing it first lets the registration
    // include it. LitupKokubanData and SetMamezuFiles do the same.
    DGKokuban->FinishEditor();
    FRows.RegistKokubanData();
}

void TCalsKokubanDataFrame::LitupKokubanData(std::vector<TKokubanDataItem*>& list)
{
    DGKokuban->FinishEditor();
    FRows.LitupKokubanData(list);
}

void TCalsKokubanDataFrame::SetMamezuFiles(const QStringList& files)
{
    DGKokuban->FinishEditor();
    FRows.SetMamezuFiles(files);
    RefreshCells();
}

void TCalsKokubanDataFrame::ShowLimitMessage(int max)
{
    // Reached in two ways: from the grid's limitExceeded signal and from the model when a stored
    // text runs into the limit.
    ShowConfirmDialog(window(),
                      QStringLiteral("入力できる文字数を超えています。\r\n%1文字以内で入力してください。").arg(max), true, 0,
                      {});
}

// ---------------------------------------------------------------------------------
// Clipboard

QRect TCalsKokubanDataFrame::SelectionRect() const
{
    // Columns are x and rows are y. Separate ranges are joined into their bounding box: cells at
    // row 1, column 1 and row 3, column 2 give rows 1 to 3 and columns 1 to 2, with the unselected
    // cells between them.
    QRect rect;
    for (const QItemSelectionRange& range : DGKokuban->selectionModel()->selection())
        rect = rect.united(QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom())));
    const QModelIndex current = DGKokuban->currentIndex();
    // With nothing selected the current cell stands in. If there is none either, the result is
    // null and the callers do nothing.
    if (rect.isNull() && current.isValid())
        rect = QRect(current.column(), current.row(), 1, 1);
    return rect;
}

void TCalsKokubanDataFrame::CopySelection()
{
    if (TOrqInplaceEdit* editor = DGKokuban->Editor()) {
        editor->copy();
        return;
    }
    const QRect sel = SelectionRect();
    if (!sel.isNull())
        QGuiApplication::clipboard()->setText(FRows.CopyText(sel));
}

void TCalsKokubanDataFrame::CutSelection()
{
    if (TOrqInplaceEdit* editor = DGKokuban->Editor()) {
        editor->cut();
        return;
    }
    // Copied first, whatever the clipboard held, then cleared.
    CopySelection();
    ClearSelection();
}

void TCalsKokubanDataFrame::ClearSelection()
{
    if (TOrqInplaceEdit* editor = DGKokuban->Editor()) {
        // While editing, only the marked text goes and the cells stay as they are.
        editor->textCursor().removeSelectedText();
        return;
    }
    const QRect sel = SelectionRect();
    if (sel.isNull())
        return;
    FRows.Clear(sel);
    RefreshCells();
}

void TCalsKokubanDataFrame::PasteClipboard()
{
    if (TOrqInplaceEdit* editor = DGKokuban->Editor()) {
        editor->paste();
        return;
    }
    const QString text = QGuiApplication::clipboard()->text();
    const QRect sel = SelectionRect();
    if (text.isEmpty() || sel.isNull() || FRows.ColCount() == 0)
        return;
    const std::vector<QStringList> rows = FPasteReader->ReadRows(text);
    const QRect area = FRows.PasteArea(sel);
    // The check gets the same rows and area as the paste below, so the question is about exactly
    // what would be written. It comes before any change: Cancel leaves the cells untouched.
    if (FRows.PasteTooLong(rows, area) &&
        !AskOkCancel(QStringLiteral("クリップボードのデータは入力できる文字数を超えています。（超えている部分は切り捨てられ"
                                    "ます。）\r\n\r\nよろしいですか？")))
        return;
    FRows.Paste(rows, area);
    RefreshCells();
}

void TCalsKokubanDataFrame::SelectAllCells()
{
    if (TOrqInplaceEdit* editor = DGKokuban->Editor()) {
        editor->selectAll();
        return;
    }
    // Row 0 is a title, so it takes two rows to have something to select.
    if (FRows.RowCount() < 2 || FRows.ColCount() == 0)
        return;
    // Moving the current cell changes the selection itself, so it has to come before the
    // selecting. With 5 rows and 3 data columns the selection then runs from (1, 1) to (4, 3).
    DGKokuban->setCurrentIndex(FModel->index(1, 1));
    DGKokuban->selectionModel()->select(
        QItemSelection(FModel->index(1, 1), FModel->index(FRows.RowCount() - 1, FRows.ColCount())),
        QItemSelectionModel::ClearAndSelect);
}

void TCalsKokubanDataFrame::UndoEditor()
{
    if (TOrqInplaceEdit* editor = DGKokuban->Editor())
        editor->undo();
}

// ---------------------------------------------------------------------------------
// Mouse

TCalsKokubanDataFrame::THit TCalsKokubanDataFrame::HitTest(const QPoint& pos, int& row, int& col) const
{
    // Both results are filled in even when no button is hit, since MousePress goes on to use them;
    // -1 means the point is outside the rows or columns.
    row = DGKokuban->rowAt(pos.y());
    col = DGKokuban->columnAt(pos.x());
    if (row < 0 || col < 0)
        return hNone;
    // Built from the column and row positions because a title row is one spanned cell, whose own
    // rectangle would hide the column borders.
    const QRect cell(DGKokuban->columnViewportPosition(col), DGKokuban->rowViewportPosition(row),
                     DGKokuban->columnWidth(col), DGKokuban->rowHeight(row));
    // The grip is the last 9 pixels of a column, from 33 below the row's top, which is the caption
    // strip in a title row. A column at x 47 with width 120 ends at 166, so its grip is x 158 to
    // 166. Tested before the kind of row and the buttons, it applies to data rows too and wins
    // over a button beneath it.
    if (col >= 1 && pos.y() >= cell.top() + 33 && pos.x() >= cell.right() - 8)
        return hColSizing;
    if (!FRows.IsDataRow(row))
        return hNone;
    if (col == 0 && !FRows.UseTCIM()) {
        if (PlusRect(cell).contains(pos))
            return hPlus;
        if (MinusRect(cell).contains(pos) && FRows.CanMinus(row))
            return hMinus;
    }
    if (col == FRows.MamezuGridCol()) {
        const bool hasImage = !FRows.CellText(row, col).isEmpty();
        if (hasImage && MamezuIconRect(cell).contains(pos))
            return hMamezuIcon;
        if (!hasImage && MamezuBtnRect(cell).contains(pos))
            return hMamezuBtn;
    }
    return hNone;
}

bool TCalsKokubanDataFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DGKokuban->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a fast double click arrives as this event; treated as a press, it
        // lets quick clicks on plus or minus all count.
        case QEvent::MouseButtonDblClick:
            return MousePress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: return MouseMove(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: return MouseRelease(static_cast<QMouseEvent*>(event));
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TCalsKokubanDataFrame::MousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    int row = -1;
    int col = -1;
    const THit hit = HitTest(event->position().toPoint(), row, col);
    if (hit == hColSizing) {
        // The editor is closed before its column can change width under it.
        DGKokuban->FinishEditor();
        FColSizing = true;
        FColSizingCol = col;
        FSizingLine->setGeometry(event->position().toPoint().x(), 0, 1, DGKokuban->viewport()->height());
        FSizingLine->show();
        return true;
    }
    if (hit != hNone) {
        // A press only notes the button and its cell. The action waits for MouseRelease, so the
        // user can still slide off to cancel.
        FBtnDown = hit;
        FBtnDownRow = row;
        FBtnDownCol = col;
        DGKokuban->viewport()->update();
        return true;
    }
    if (row < 0 || col < 0)
        return false;
    if (col >= 1 && FRows.IsDataRow(row))
        return false;  // the grid selects and edits as usual
    // Title rows and the fixed column take no cursor: a click there moves it on as a
    // key would.
    if (col >= 1 && !FRows.IsDataRow(row)) {
        const QModelIndex current = DGKokuban->currentIndex();
        // Without a current cell the search starts from row 0; a negative answer means no row to
        // go to, and the cursor stays.
        const int to = FRows.SelectableRow(current.isValid() ? current.row() : 0, row);
        if (to >= 0)
            PutCursor(to, col);
    }
    // The grid never sees this press, so it would not take the focus by itself.
    DGKokuban->setFocus();
    return true;
}

bool TCalsKokubanDataFrame::MouseMove(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FColSizing) {
        // Only the line follows the mouse; the column gets its width once, at the release.
        FSizingLine->move(pos.x(), 0);
        return true;
    }
    // Swallowed so that a drag begun on a button does not select cells in the grid.
    if (FBtnDown != hNone)
        return true;
    if (event->buttons() == Qt::NoButton) {
        int row = -1;
        int col = -1;
        const THit hit = HitTest(pos, row, col);
        if (hit == hColSizing)
            DGKokuban->viewport()->setCursor(Qt::SplitHCursor);
        else if (hit != hNone)
            DGKokuban->viewport()->setCursor(Qt::PointingHandCursor);
        else
            DGKokuban->viewport()->unsetCursor();
    }
    return false;
}

bool TCalsKokubanDataFrame::MouseRelease(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FColSizing) {
        FColSizing = false;
        FSizingLine->hide();
        // The wanted width is the distance from the column's left edge: an edge at 200 and a
        // release at 350 ask for 150. SizedWidth has the last word, knowing the viewport's width.
        const int left = DGKokuban->columnViewportPosition(FColSizingCol);
        DGKokuban->setColumnWidth(FColSizingCol,
                                  FRows.SizedWidth(FColSizingCol, pos.x() - left, DGKokuban->viewport()->width()));
        DGKokuban->viewport()->update();
        return true;
    }
    if (FBtnDown == hNone)
        return false;
    // Copied and cleared before the action runs, since it may open a dialog with its own event
    // loop, and mouse events arriving there must not find a button still down.
    const THit down = FBtnDown;
    const int downRow = FBtnDownRow;
    const int downCol = FBtnDownCol;
    FBtnDown = hNone;
    FBtnDownRow = FBtnDownCol = -1;
    DGKokuban->viewport()->update();
    int row = -1;
    int col = -1;
    // Counts as a click only if the release meets the same button in the same cell as the press.
    if (HitTest(pos, row, col) == down && row == downRow && col == downCol)
        ButtonAction(down, row);
    return true;
}

void TCalsKokubanDataFrame::ButtonAction(THit hit, int row)
{
    DGKokuban->FinishEditor();
    // Read before the reset, which drops the current cell. No current cell gives -1 and the number
    // column 0; both become 1, the first data column.
    const int col = std::max(DGKokuban->currentIndex().column(), 1);
    if (hit == hPlus) {
        int added = -1;
        FModel->Reset([&] { added = FRows.Plus(row); });
        Relayout(true);
        // A negative result means no row was added, and the cursor then goes to the row whose plus
        // was clicked.
        PutCursor(added >= 0 ? added : row, col);
    } else if (hit == hMinus) {
        bool removed = false;
        FModel->Reset([&] { removed = FRows.Minus(row); });
        Relayout(true);
        // After a removal the next row has moved up into this place. If that is a title, the
        // cursor goes one up: with data in rows 1 and 2 and a title in row 3, removing row 2 puts
        // the title at 2 and the cursor at 1.
        PutCursor(removed && !FRows.IsDataRow(row) ? row - 1 : row, col);
    } else if (hit == hMamezuIcon || hit == hMamezuBtn) {
        ChooseImage(row);
    }
}

void TCalsKokubanDataFrame::ChooseImage(int row)
{
    const int col = FRows.MamezuGridCol();
    // The folder used last in this run comes first, then the folder of the cell's present picture
    // if it still exists, then the pictures folder.
    QString start = RememberedPictureFolder();
    if (start.isEmpty()) {
        const QString current = FRows.CellText(row, col);
        const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
        start = !folder.isEmpty() && QDir(folder).exists() ? folder : ExistingFolderOrHome(GetMyPicturesPath());
    }
    const QString file = ChoosePicture ? ChoosePicture(start) : QString();
    // A cancelled dialog and a path that is not an existing file both leave the cell and the
    // remembered folder as they were.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    RememberedPictureFolder() = QFileInfo(file).absolutePath();
    FRows.SetCellText(row, col, file);
    RefreshCells();
}
