/*
 * Lets the user fill in blackboard texts in a table with cell editing, block selection, clipboard
 * actions, picture choice and row deletion. The view turns mouse and keys into calls on the frame,
 * the delegate paints the cells and makes the text editor, and the frame changes the grid data and
 * then tells the model. Grid data counts rows and columns from 1 and leaves 0 to the headers,
 * while Qt's indexes start at 0, so 1 is added or taken off at each crossing. Methods that read,
 * replace or delete data mostly end an open editor first, so that its text reaches the right cell.
 */
#include "blackboard/ui/KokubanDataFrame.h"

#include "blackboard/ui/KokubanGridModel.h"
#include "blackboard/ui/PictureFileDialog.h"
#include "blackboard/ui/QuestionBox.h"
#include "shell/AppFolders.h"
#include "shell/ui/SkinStyle.h"
#include "shell/ArtResources.h"
#include "shell/BusyCursor.h"
#include "shell/Fonts.h"
#include "shell/Log.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/DialogScope.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kTextColor(102, 102, 102);
const QColor kEmptyColor(220, 220, 220);
const QColor kSelectedColor(255, 240, 179);
const QColor kLineColor(200, 200, 200);
constexpr int kCellInset = 4;

// The folder the picture dialog used last in this run.
QString& PictureFolder()
{
    // Shared by all frames. It stays empty until a picture has been accepted, and until then
    // ChooseMamezu derives the start folder from the cell.
    static QString folder;
    return folder;
}

// One chooser for all frames. While it is empty, ChooseMamezu opens the ordinary picture dialog.
TKokubanDataFrame::TPictureChooser& PictureChooser()
{
    static TKokubanDataFrame::TPictureChooser chooser;
    return chooser;
}

QFont CellFont() { return UiFont(PointSizeToPixels(12)); }

}  // namespace

// The cells: "未入力" in empty entry cells, wrapped texts top-left, the image button or
// the image's file name, the delete button. The editor takes several lines (Alt+Enter
// breaks a line; Enter ends the editing).
class TKokubanCellDelegate : public QStyledItemDelegate {
public:
    explicit TKokubanCellDelegate(TKokubanDataFrame* frame) : QStyledItemDelegate(frame), FFrame(frame) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TKokubanGridData& data = FFrame->GridData();
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        const QRect rect = option.rect;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // The selection colour appears in entry columns only; the image and delete columns stay
        // white even when Qt counts them as selected.
        painter->fillRect(rect, selected && data.IsEntryCol(col) ? kSelectedColor : QColor(Qt::white));
        const QString text = index.data().toString();
        if (col == data.MamezuColIndex()) {
            if (text.isEmpty()) {
                // The pressed picture is shown while the dialog for this row is open. Outside that
                // time MamezuBtnRow is 0, which matches no row because rows count from 1.
                DrawCentered(*painter, rect,
                             FFrame->MamezuBtnRow() == row ? QStringLiteral("BTN_MAMEZU_D")
                                                           : QStringLiteral("BTN_MAMEZU_N"));
            } else {
                painter->setFont(CellFont());
                painter->setPen(kTextColor);
                const QRect box = rect.adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
                painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                                  painter->fontMetrics().elidedText(QFileInfo(text).fileName(), Qt::ElideRight,
                                                                    box.width()));
            }
        } else if (col == data.WorkColIndex()) {
            DrawCentered(*painter, rect, QStringLiteral("BTN_DELETE"));
        } else {
            painter->setFont(CellFont());
            const QRect box = rect.adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
            if (text.isEmpty()) {
                painter->setPen(kEmptyColor);
                painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("未入力"));
            } else {
                painter->setPen(kTextColor);
                // Stored texts break lines with CR LF. The CR is dropped so that measuring and
                // drawing see only the line feed.
                const QString shown = QString(text).remove(u'\r');
                // A single line that fits is centred vertically; anything else wraps from the top
                // left. In a column 100 wide the box is 92, so a text of 92 pixels stays on one
                // line and one of 93 wraps. Wrapping may break anywhere, since Japanese text has
                // no spaces to break at.
                const bool oneLine = !shown.contains(u'\n') &&
                                     painter->fontMetrics().horizontalAdvance(shown) <= box.width();
                painter->drawText(box, oneLine ? (Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine)
                                               : (Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere),
                                  shown);
            }
        }
        // The view's own grid lines are switched off. Each cell draws its right and bottom edge
        // only, so neighbours do not double a line.
        painter->setPen(kLineColor);
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

    // Remembers the editor for Editor(). The member is mutable because Qt declares this method
    // const, and a QPointer because the view deletes the editor later, which then turns it to
    // null.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QPlainTextEdit(parent);
        editor->setFrameShape(QFrame::NoFrame);
        editor->setFont(CellFont());
        // Tab leaves the editor instead of putting a tab character into the text, where it would
        // clash with the column separator of copied cells.
        editor->setTabChangesFocus(true);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        FEditor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = static_cast<QPlainTextEdit*>(editor);
        edit->setPlainText(index.data(Qt::EditRole).toString().remove(u'\r'));
        // With the cursor at the end, a key that opens the editor adds to the text instead of
        // replacing it.
        edit->moveCursor(QTextCursor::End);
    }

    // Turns the editor's line feeds back into the stored form, so "a\nb" becomes "a\r\nb" before
    // the comparison. An unchanged text is not written, so merely opening and closing a cell does
    // not count as an edit.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString text = static_cast<QPlainTextEdit*>(editor)->toPlainText();
        text.replace(u'\n', QStringLiteral("\r\n"));
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
    }

    // The open cell editor, or null.
    QPlainTextEdit* Editor() const { return FEditor; }

protected:
    // Handles Enter before the base class and the editor see it, because a multi-line editor would
    // take it as a line break. All other keys go the usual way.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QPlainTextEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (key->modifiers() & Qt::AltModifier) {
                    editor->insertPlainText(QStringLiteral("\n"));
                    return true;
                }
                // The text must be committed before the editor closes; closing alone would drop
                // it.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static void DrawCentered(QPainter& painter, const QRect& rect, const QString& name)
    {
        const QImage image = LoadPngResource(name);
        painter.drawImage(rect.x() + (rect.width() - image.width()) / 2,
                          rect.y() + (rect.height() - image.height()) / 2, image);
    }

    TKokubanDataFrame* FFrame;
    mutable QPointer<QPlainTextEdit> FEditor;
};

// The grid: the image and delete buttons, the editing modes, ten more rows when the
// editor opens in the last row, the popup menu.
class TKokubanGridView : public QTableView {
public:
    TKokubanGridView(TKokubanDataFrame* frame, TKokubanCellDelegate* delegate)
        : QTableView(frame), FFrame(frame), FDelegate(delegate)
    {
    }

    using QTableView::edit;

    // The view's state decides, not the pointer alone: a closed editor can live on until Qt
    // deletes it, and must not receive copy or paste any more.
    QPlainTextEdit* OpenEditor() const
    {
        return state() == EditingState ? FDelegate->Editor() : nullptr;
    }

    // Stores the text and closes the editor without moving to another cell. It does nothing when
    // no editor is open, so callers need not check.
    void EndEditor()
    {
        if (QPlainTextEdit* editor = OpenEditor()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    // Right clicks and clicks beside the cells are left to Qt. The image and delete buttons are
    // handled here and return without the base class, which would move the current cell to the
    // button column.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !index.isValid()) {
            QTableView::mousePressEvent(event);
            return;
        }
        const TKokubanGridData& data = FFrame->GridData();
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        // A row that shows only partly at the bottom: select the cell without
        // scrolling; the buttons react only in rows that show whole.
        const bool partly = visualRect(index).bottom() >= viewport()->height() ||
                            viewport()->height() < TKokubanGridData::DefaultRowHeight;
        if (partly) {
            if (data.IsEntryCol(col)) {
                EndEditor();
                // With auto scroll on, the view would bring the new current cell fully into sight
                // and shift the rows under the mouse.
                setAutoScroll(false);
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
                setAutoScroll(true);
            }
            setFocus();
            return;
        }
        if (col == data.MamezuColIndex()) {
            // The open text is stored first, as the dialog and the change of the image cell
            // follow.
            EndEditor();
            FFrame->ChooseMamezu(row);
            return;
        }
        if (col == data.WorkColIndex()) {
            EndEditor();
            const QModelIndex current = currentIndex();
            // Deletes this single row after the question. The column of the current cell goes
            // along so that the cursor can return to it; without a current cell it is column 1.
            FFrame->DeleteRows(row, row, current.isValid() ? current.column() + 1 : 1);
            return;
        }
        QTableView::mousePressEvent(event);
    }

    // Switches between the two modes: in editing mode a double-click ends the editor and the mode,
    // otherwise it starts the mode and opens the cell. The base class is not called, so Qt's own
    // double-click handling does not interfere.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !index.isValid() ||
            !FFrame->GridData().IsEntryCol(index.column() + 1)) {
            return;
        }
        if (FFrame->Editing()) {
            EndEditor();
            FFrame->SetEditing(false);
            return;
        }
        FFrame->SetEditing(true);
        setCurrentIndex(index);
        // This short form calls the virtual overload below, so opening the last row adds rows here
        // too.
        edit(index);
    }

    // Without an open editor Enter switches the editing mode on or off. While one is open, the
    // delegate's event filter takes the key.
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
            FFrame->SetEditing(!FFrame->Editing());
            return;
        }
        QTableView::keyPressEvent(event);
    }

    // Qt also calls this for events that open nothing, so rows are added only after a real
    // opening. With 50 rows the last index is 49, and opening it appends AddRowStep rows. The cast
    // relies on the constructor having set a TKokubanGridModel.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        const bool opened = QTableView::edit(index, trigger, event);
        if (opened && index.row() == model()->rowCount() - 1) {
            auto* gridModel = static_cast<TKokubanGridModel*>(model());
            gridModel->AppendRows(TKokubanGridData::AddRowStep);
        }
        return opened;
    }

    void contextMenuEvent(QContextMenuEvent* event) override { FFrame->GridMenu->popup(event->globalPos()); }

private:
    TKokubanDataFrame* FFrame;
    TKokubanCellDelegate* FDelegate;
};

TKokubanDataFrame::TKokubanDataFrame(QWidget* parent) : QWidget(parent)
{
    // Model, delegate and view are children of the frame and are deleted with it. The delegate
    // comes before the view, which keeps a pointer to it.
    Model = new TKokubanGridModel(this);
    auto* delegate = new TKokubanCellDelegate(this);
    auto* view = new TKokubanGridView(this, delegate);
    SGCSV = view;
    SGCSV->setObjectName(QStringLiteral("SGCSV"));
    SGCSV->setModel(Model);
    SGCSV->setItemDelegate(delegate);
    SGCSV->setShowGrid(false);
    SGCSV->setFont(UiFont(16));
    SGCSV->setWordWrap(true);
    SGCSV->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Headers and scroll bars in the skin's style (the window's style sheet).
    SGCSV->setStyleSheet(QStringLiteral("QTableView { background: white; color: rgb(102, 102, 102); }"));
    QHeaderView* horz = SGCSV->horizontalHeader();
    QHeaderView* vert = SGCSV->verticalHeader();
    horz->setFixedHeight(TKokubanGridData::HeaderRowHeight);
    // Qt's own header selection is off because HeaderMouse selects whole columns and rows itself,
    // limited to the entry columns.
    horz->setSectionsClickable(false);
    horz->setHighlightSections(false);
    horz->setSectionResizeMode(QHeaderView::Interactive);
    horz->setDefaultAlignment(Qt::AlignCenter);
    horz->setFont(UiFont(16));
    vert->setFixedWidth(TKokubanGridData::NumberColWidth);
    vert->setSectionsClickable(false);
    vert->setHighlightSections(false);
    vert->setSectionResizeMode(QHeaderView::Interactive);
    vert->setDefaultSectionSize(TKokubanGridData::DefaultRowHeight);
    vert->setMinimumSectionSize(8);
    vert->setDefaultAlignment(Qt::AlignCenter);
    vert->setFont(UiFont(16));
    // The filters catch header presses and drags, the viewport's change of size, and the corner
    // button. Qt gives no access to that button, so it is looked up by its type.
    horz->viewport()->installEventFilter(this);
    vert->viewport()->installEventFilter(this);
    SGCSV->viewport()->installEventFilter(this);
    if (auto* corner = SGCSV->findChild<QAbstractButton*>())
        corner->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SGCSV);

    GridMenu = new QMenu(this);
    // Takes the member by reference, so each call below fills in its own action. The shortcut
    // context limits the keys to the grid and its children, which leaves the same keys free for
    // other fields in the window.
    const auto addAction = [this](QAction*& action, const char* name, const QString& caption,
                                  const QKeySequence& shortcut, auto slot) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        SGCSV->addAction(action);
        GridMenu->addAction(action);
    };
    addAction(Copy1, "Copy1", QStringLiteral("コピー"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CopyCells(); });
    addAction(Cut1, "Cut1", QStringLiteral("切り抜き"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { CutCells(); });
    addAction(Clear1, "Clear1", QStringLiteral("クリアー"), QKeySequence(), [this] { ClearCells(); });
    addAction(Paste1, "Paste1", QStringLiteral("貼り付け"), QKeySequence(Qt::CTRL | Qt::Key_V),
              [this] { PasteCells(TPasteMode::Replace); });
    addAction(Add1, "Add1", QStringLiteral("後ろに張り付け"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
              [this] { PasteCells(TPasteMode::Behind); });
    addAction(Insert1, "Insert1", QStringLiteral("前に張り付け"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V),
              [this] { PasteCells(TPasteMode::InFront); });
    addAction(Undo1, "Undo1", QStringLiteral("元に戻す"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { UndoEdit(); });
    Add1->setData(int(TPasteMode::Behind));
    Insert1->setData(int(TPasteMode::InFront));

    connect(Model, &TKokubanGridModel::TextCut, this, [this](int max) {
        ShowConfirmDialog(window(),
                          QStringLiteral("入力できる文字数を超えています。\r\n%1文字以内で入力してください。").arg(max),
                          true, 0, {});
    });
    SetEditing(true);
}

TKokubanDataFrame::~TKokubanDataFrame() = default;

// The constructor stores a TKokubanGridView in SGCSV; the cast holds only as long as nothing else
// is put there.
TKokubanGridView* TKokubanDataFrame::View() const { return static_cast<TKokubanGridView*>(SGCSV); }

void TKokubanDataFrame::SetPictureChooser(TPictureChooser chooser) { PictureChooser() = std::move(chooser); }

TKokubanGridData& TKokubanDataFrame::GridData() { return Model->Data(); }
TTargetAppType TKokubanDataFrame::TargetAppType() const { return Model->Data().TargetAppType(); }
TKokubanTextInfo TKokubanDataFrame::KokubanTextInfo() const { return Model->Data().KokubanTextInfo; }
void TKokubanDataFrame::SetKokubanTextInfo(const TKokubanTextInfo& info) { Model->Data().KokubanTextInfo = info; }

// The editor is ended before the change, or its text would end up in the new grid or be lost. The
// columns are laid out afterwards because their number and widths may differ.
void TKokubanDataFrame::SetKokubanData(TTargetAppType tat, const QString& koujiName, TKokubanColor color,
                                       int kokubanType)
{
    View()->EndEditor();
    Model->Change([&](TKokubanGridData& data) { data.SetKokubanData(tat, koujiName, color, kokubanType); });
    LayoutColumns();
}

void TKokubanDataFrame::SetTitles(std::vector<TKokubanGridColumn> titles)
{
    View()->EndEditor();
    Model->Change([&](TKokubanGridData& data) { data.SetTitles(std::move(titles)); });
    LayoutColumns();
}

// Without a list it only counts. With one, earlier entries are dropped, the caller owns the new
// ones, and the result is the size of the list. Text still in the editor is stored first and so is
// included.
int TKokubanDataFrame::ListupModifiedKokubanData(std::vector<std::unique_ptr<TKokubanData>>* list)
{
    View()->EndEditor();
    if (!list)
        return Model->Data().ModifiedDataCount();
    list->clear();
    *list = Model->Data().ListupModifiedKokubanData();
    return int(list->size());
}

// Leaves an open editor alone, so text still being typed is not counted. ListupModifiedKokubanData
// with a null list ends the editor before it counts.
int TKokubanDataFrame::ModifiedDataCount() const { return Model->Data().ModifiedDataCount(); }

void TKokubanDataFrame::SetMamezuFiles(const QStringList& files)
{
    const TBusyCursor busy;
    // Taken before the change: Refresh compares it with the new count to choose between a repaint
    // and a rebuild.
    const int oldRows = Model->Data().RowCount();
    Model->Data().SetMamezuFiles(files);
    Refresh(oldRows);
}

// ColumnWidths also covers the number column, so the width of the vertical header is added to the
// viewport: 800 and 50 give 850. Entry 0 of the result is that column and is skipped; entry 1
// sizes Qt's section 0.
void TKokubanDataFrame::LayoutColumns()
{
    const int clientWidth = SGCSV->viewport()->width() + SGCSV->verticalHeader()->width();
    const std::vector<int> widths = Model->Data().ColumnWidths(clientWidth, 1);
    for (size_t col = 1; col < widths.size(); ++col)
        SGCSV->horizontalHeader()->resizeSection(int(col) - 1, widths[col]);
}

// In editing mode keys open the editor and one cell is selected. Otherwise no key opens it and a
// connected block can be selected. Double-click is in neither list because the view handles it.
void TKokubanDataFrame::SetEditing(bool on)
{
    FEditing = on;
    SGCSV->setEditTriggers(on ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed)
                              : QAbstractItemView::NoEditTriggers);
    SGCSV->setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::ContiguousSelection);
}

// Gives the rectangle around all selected ranges in grid coordinates. With nothing selected it is
// the current cell, and without a current cell it is empty, which callers must check.
std::optional<TGridRect> TKokubanDataFrame::SelectedRect() const
{
    const QItemSelection selection = SGCSV->selectionModel()->selection();
    std::optional<TGridRect> rect;
    for (const QItemSelectionRange& range : selection) {
        const TGridRect r{range.left() + 1, range.top() + 1, range.right() + 1, range.bottom() + 1};
        if (!rect) {
            rect = r;
            continue;
        }
        rect->Left = std::min(rect->Left, r.Left);
        rect->Top = std::min(rect->Top, r.Top);
        rect->Right = std::max(rect->Right, r.Right);
        rect->Bottom = std::max(rect->Bottom, r.Bottom);
    }
    if (!rect && SGCSV->currentIndex().isValid()) {
        const QModelIndex current = SGCSV->currentIndex();
        rect = TGridRect{current.column() + 1, current.row() + 1, current.column() + 1, current.row() + 1};
    }
    if (rect) {
        // The image and delete columns are never part of a selection.
        rect->Right = std::min(rect->Right, std::max(Model->Data().EntryColCount(), rect->Left));
    }
    return rect;
}

// Expects grid coordinates. If either corner gives no valid index, the selection stays as it was.
void TKokubanDataFrame::SelectCells(const TGridRect& rect)
{
    const QModelIndex topLeft = Model->index(rect.Top - 1, rect.Left - 1);
    const QModelIndex bottomRight = Model->index(rect.Bottom - 1, rect.Right - 1);
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    QItemSelectionModel* selection = SGCSV->selectionModel();
    // The current cell moves first and without touching the selection; the block then replaces the
    // old selection in one step. Moving it with a selecting flag would reduce the block to one
    // cell.
    selection->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
}

// Brings the view up to date after the data was changed directly. With the same number of rows a
// repaint is enough; otherwise the model has to announce a new size, and selection and scroll
// position are saved before that and put back after it.
void TKokubanDataFrame::Refresh(int oldRowCount)
{
    if (Model->Data().RowCount() == oldRowCount) {
        if (Model->rowCount() > 0 && Model->columnCount() > 0)
            Model->CellsChanged({1, 1, Model->columnCount(), Model->rowCount()});
        return;
    }
    const std::optional<TGridRect> selected = SelectedRect();
    const int scroll = SGCSV->verticalScrollBar()->value();
    // The change is empty because the data is already altered; the call is needed only for the
    // model's notice to the view.
    Model->Change([](TKokubanGridData&) {});
    LayoutColumns();
    if (selected)
        SelectCells(*selected);
    // Set last, since selecting cells makes one current and can scroll the view.
    SGCSV->verticalScrollBar()->setValue(scroll);
}

// While the editor is open only its marked text is copied. Otherwise the selected block goes to
// the clipboard as tab-separated text, and without a selection the clipboard stays as it is.
void TKokubanDataFrame::CopyCells()
{
    if (QPlainTextEdit* editor = View()->OpenEditor()) {
        editor->copy();
        return;
    }
    if (const std::optional<TGridRect> rect = SelectedRect())
        QApplication::clipboard()->setText(KokubanCopyAsTsv(Model->Data(), *rect));
}

void TKokubanDataFrame::CutCells()
{
    if (QPlainTextEdit* editor = View()->OpenEditor()) {
        editor->cut();
        return;
    }
    // Copy comes first; after clearing there would be only empty texts to copy.
    CopyCells();
    ClearCells();
}

void TKokubanDataFrame::ClearCells()
{
    if (QPlainTextEdit* editor = View()->OpenEditor()) {
        // textCursor() returns a copy, but removing text through it changes the editor's document.
        // Without marked text nothing happens.
        editor->textCursor().removeSelectedText();
        return;
    }
    if (const std::optional<TGridRect> rect = SelectedRect()) {
        KokubanClearCells(Model->Data(), *rect);
        Model->CellsChanged(*rect);
    }
}

// Works inside the open editor only; changes made to whole cells are not taken back here.
void TKokubanDataFrame::UndoEdit()
{
    if (QPlainTextEdit* editor = View()->OpenEditor())
        editor->undo();
}

// Pastes into the open editor, or hands the text to the planner, which works out the target cells
// and asks back through the function given to it. Without a selection or with an empty clipboard
// nothing happens.
void TKokubanDataFrame::PasteCells(TPasteMode mode)
{
    if (QPlainTextEdit* editor = View()->OpenEditor()) {
        editor->paste();
        return;
    }
    const std::optional<TGridRect> selected = SelectedRect();
    const QString text = QApplication::clipboard()->text();
    if (!selected || text.isEmpty())
        return;
    // The question runs its own event loop, in which the frame can be deleted. The guarded pointer
    // shows this after each return.
    QPointer<TKokubanDataFrame> alive(this);
    const auto ask = [this, alive, selected](TPasteQuestion question, const TGridRect& block) {
        TQuestionButtons buttons = TQuestionButtons::OkCancel;
        if (question == TPasteQuestion::ExtendRows)
            buttons = TQuestionButtons::YesNoCancel;
        // The block to be overwritten is shown as selected while the question is open; the user's
        // own selection comes back afterwards.
        if (question == TPasteQuestion::UpdateBlock)
            SelectCells(block);
        const TQuestionAnswer answer = AskQuestion(this, PasteQuestionText(question), buttons);
        // Once the frame is gone no member may be touched, so Cancel is returned before the
        // selection is restored.
        if (!alive)
            return TPasteAnswer::Cancel;
        if (question == TPasteQuestion::UpdateBlock)
            SelectCells(*selected);
        return answer == TQuestionAnswer::Yes ? TPasteAnswer::Yes
                                              : (answer == TQuestionAnswer::No ? TPasteAnswer::No : TPasteAnswer::Cancel);
    };
    // The paste can add rows, so the old count has to be read before it.
    const int oldRows = Model->Data().RowCount();
    const bool pasted = TKokubanPastePlanner(Model->Data(), ask).Paste(text, *selected, mode);
    if (!alive)
        return;
    if (pasted)
        Refresh(oldRows);
}

void TKokubanDataFrame::DeleteSelectedRows()
{
    View()->EndEditor();
    if (const std::optional<TGridRect> rect = SelectedRect())
        DeleteRows(rect->Top, rect->Bottom, rect->Left);
}

// Marks the whole rows so that the user sees what the question is about, then deletes them on Yes.
// Any other answer restores the former selection. The column serves only to place the cursor
// afterwards.
void TKokubanDataFrame::DeleteRows(int top, int bottom, int col)
{
    const int entries = Model->Data().EntryColCount();
    if (entries < 1)
        return;
    const std::optional<TGridRect> before = SelectedRect();
    SelectCells({1, top, entries, bottom});
    QPointer<TKokubanDataFrame> alive(this);
    const TQuestionAnswer answer =
        AskQuestion(this, QStringLiteral("選択中の行を削除します。よろしいですか？"), TQuestionButtons::YesNo);
    if (!alive)
        return;
    if (answer != TQuestionAnswer::Yes) {
        if (before)
            SelectCells(*before);
        return;
    }
    const int scroll = SGCSV->verticalScrollBar()->value();
    // Painting is held back until rows, widths and scroll position are all in place, so the steps
    // between do not flicker.
    SGCSV->setUpdatesEnabled(false);
    Model->Change([&](TKokubanGridData& data) { data.DeleteRows(top, bottom); });
    LayoutColumns();
    SGCSV->verticalScrollBar()->setValue(scroll);
    SGCSV->setUpdatesEnabled(true);
    // The cursor goes to the row above the deleted ones: after deleting rows 3 to 5 it is row 2,
    // after deleting row 1 it is max(0, 1) = 1. The upper bound keeps it on an existing row.
    const int row = std::min(std::max(top - 1, 1), Model->Data().RowCount() - 1);
    // The given column can be a button column; with 5 entry columns, column 6 becomes 5.
    const int column = std::clamp(col, 1, entries);
    SelectCells({column, row, column, row});
}

// Lets the user pick the picture for one row and stores its path in the image cell. Without an
// image column it does nothing.
void TKokubanDataFrame::ChooseMamezu(int row)
{
    const int col = Model->Data().MamezuColIndex();
    if (col < 1)
        return;
    // Makes the delegate draw this row's button as pressed while the dialog is open.
    FMamezuBtnRow = row;
    SGCSV->viewport()->update();
    // The folder used last has priority. Next comes the folder of the picture already in the cell,
    // if it still exists, and then the user's picture folder.
    QString start = PictureFolder();
    if (start.isEmpty()) {
        const QString current = Model->Data().CellText(col, row);
        const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
        start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : ExistingFolderOrHome(GetMyPicturesPath());
    }
    QPointer<TKokubanDataFrame> alive(this);
    QString path;
    {
        TDialogScope scope(this);  // the frame outlives its dialog
        const TPictureChooser& chooser = PictureChooser();
        path = chooser ? chooser(this, start) : ChoosePictureFile(this, start);
    }
    if (!alive)
        return;
    FMamezuBtnRow = 0;
    // A cancelled dialog gives an empty path. The row is checked again because the grid may have
    // become shorter while the dialog was open. The folder is remembered only for a picture that
    // is accepted.
    if (!path.isEmpty() && QFileInfo(path).isFile() && row < Model->Data().RowCount()) {
        PictureFolder() = QFileInfo(path).absolutePath();
        Model->Data().SetCellText(col, row, path);
        Model->CellsChanged({col, row, col, row});
    }
    SGCSV->viewport()->update();
}

void TKokubanDataFrame::SelectAllEntries()
{
    const int entries = Model->Data().EntryColCount();
    // RowCount includes the header row, so with a count of 51 the rows 1 to 50 are selected.
    if (entries > 0)
        SelectCells({1, 1, entries, Model->Data().RowCount() - 1});
}

// Selects whole columns or rows by pressing and dragging on a header. True means the event is used
// up; false passes it to the header, which needs it for sizing. The cast requires a mouse event,
// which eventFilter has checked.
bool TKokubanDataFrame::HeaderMouse(Qt::Orientation orientation, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    QHeaderView* header = orientation == Qt::Horizontal ? SGCSV->horizontalHeader() : SGCSV->verticalHeader();
    const int pos = orientation == Qt::Horizontal ? mouse->position().toPoint().x() : mouse->position().toPoint().y();
    const int entries = Model->Data().EntryColCount();
    const int lastRow = Model->Data().RowCount() - 1;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A press on a section's edge sizes the section.
        const int logical = header->logicalIndexAt(pos);
        if (logical < 0)
            return false;
        const int start = header->sectionViewportPosition(logical);
        const int end = start + header->sectionSize(logical);
        // A strip at both ends is left to the header for sizing. For a section from 100 to 180,
        // positions up to 103 and from 177 go there, and 104 to 176 select.
        if (pos <= start + 3 || pos >= end - 3)
            return false;
        if (mouse->button() == Qt::RightButton) {
            if (orientation == Qt::Horizontal)
                View()->EndEditor();
            return false;
        }
        if (mouse->button() != Qt::LeftButton)
            return false;
        View()->EndEditor();
        const int index = logical + 1;
        if (orientation == Qt::Horizontal) {
            // Presses on the image and delete headers are used up without selecting anything.
            if (index > entries)
                return true;
            SetEditing(false);
            M_DragCol = true;
            // The pressed column is the fixed end of the selection while the mouse is dragged.
            S_Col = index;
            SelectCells({index, 1, index, lastRow});
        } else {
            // Without entry columns the rectangle would end at column 0, before its start.
            if (entries < 1)
                return true;
            SetEditing(false);
            M_DragRow = true;
            S_Row = index;
            SelectCells({1, index, entries, index});
        }
        SGCSV->setFocus();
        return true;
    }
    case QEvent::MouseMove: {
        // Only a drag begun in this same header selects; other moves belong to the header, which
        // may be sizing a section.
        if (!(M_DragCol && orientation == Qt::Horizontal) && !(M_DragRow && orientation == Qt::Vertical))
            return false;
        // A position before the header counts as 0 and so as the first visible section. Behind the
        // last section Qt returns -1, which is taken as the last one.
        int index = header->logicalIndexAt(std::max(pos, 0));
        if (index < 0)
            index = header->count() - 1;
        ++index;
        if (orientation == Qt::Horizontal) {
            index = std::clamp(index, 1, entries);
            // The drag may run either way: from column 4 back to 2 gives 2 to 4. Clamping keeps
            // the button columns out.
            SelectCells({std::min(S_Col, index), 1, std::max(S_Col, index), lastRow});
        } else {
            index = std::clamp(index, 1, lastRow);
            SelectCells({1, std::min(S_Row, index), entries, std::max(S_Row, index)});
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The release is used up only if a drag was running; otherwise the header needs it to
        // finish its own sizing.
        const bool dragging = M_DragCol || M_DragRow;
        M_DragCol = false;
        M_DragRow = false;
        return dragging;
    }
    default:
        return false;
    }
}

bool TKokubanDataFrame::eventFilter(QObject* watched, QEvent* event)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
    if (watched == SGCSV->horizontalHeader()->viewport() && mouse)
        return HeaderMouse(Qt::Horizontal, event);
    if (watched == SGCSV->verticalHeader()->viewport() && mouse)
        return HeaderMouse(Qt::Vertical, event);
    // The widths follow the viewport, also when a scroll bar appears or goes. The event itself
    // continues to the base class.
    if (watched == SGCSV->viewport() && event->type() == QEvent::Resize)
        LayoutColumns();
    if (auto* corner = qobject_cast<QAbstractButton*>(watched); corner && corner->parent() == SGCSV) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Same order as for a header press: store the text, switch to block selection, then
            // select all entry cells.
            View()->EndEditor();
            SetEditing(false);
            SelectAllEntries();
            SGCSV->setFocus();
            return true;
        }
        // The corner is painted completely here and the event used up, since Qt's own painting
        // would otherwise cover the "No" caption.
        if (event->type() == QEvent::Paint) {
            QPainter painter(corner);
            painter.fillRect(corner->rect(), TSkinColors::FixedBack());
            painter.setPen(kLineColor);
            painter.drawLine(corner->rect().topRight(), corner->rect().bottomRight());
            painter.drawLine(corner->rect().bottomLeft(), corner->rect().bottomRight());
            painter.setPen(kTextColor);
            painter.setFont(UiFont(16));
            painter.drawText(corner->rect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("No"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
