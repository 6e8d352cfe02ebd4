/*
 * Lays a second QTableView over the left edge of a table and keeps the two in step. The
 * constructor shares the table's model, selection model and delegate, then connects the signals
 * that can change row heights, the width of column 0 or the vertical scroll position. State flows
 * from the table to the fixed view, while mouse and wheel input flows back through eventFilter and
 * Forward. SyncSections copies the section sizes and ends in UpdateGeometry, which places the
 * view.
 */
#include "shell/ui/FrozenColumn.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

TFrozenColumn::TFrozenColumn(QTableView* table, QHeaderView* header) : QObject(table), FTable(table)
{
    // A child of the table, not of its viewport, so the view can also cover the header row and
    // does not move when the viewport's contents scroll.
    FView = new QTableView(table);
    FView->setObjectName(table->objectName() + QStringLiteral("Fixed"));
    FView->setFocusPolicy(Qt::NoFocus);
    FView->setFrameShape(QFrame::NoFrame);
    FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // These settings are read once, here; a later change of the table's font, style sheet or grid
    // does not reach the fixed view.
    FView->setVerticalScrollMode(table->verticalScrollMode());
    FView->setSelectionBehavior(table->selectionBehavior());
    FView->setShowGrid(table->showGrid());
    FView->setWordWrap(table->wordWrap());
    FView->setFont(table->font());
    FView->setStyleSheet(table->styleSheet());
    FView->verticalHeader()->hide();
    if (header)
        FView->setHorizontalHeader(header);
    else
        FView->horizontalHeader()->hide();
    // The model has to be set before the selection model: setModel installs a fresh selection
    // model, and a shared one must belong to the same model.
    FView->setModel(table->model());
    FView->setSelectionModel(table->selectionModel());
    FView->setItemDelegate(table->itemDelegate());
    // The fixed view never edits: the delegate's editor signals are the table's alone.
    QObject::disconnect(table->itemDelegate(), nullptr, FView, nullptr);
    FViewport = FView->viewport();
    FTableViewport = table->viewport();

    QAbstractItemModel* model = table->model();
    connect(model, &QAbstractItemModel::modelReset, this, &TFrozenColumn::SyncSections);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TFrozenColumn::SyncSections);
    connect(model, &QAbstractItemModel::columnsInserted, this, &TFrozenColumn::SyncSections);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TFrozenColumn::SyncSections);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TFrozenColumn::SyncSections);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == 0) {
            FView->setColumnWidth(0, size);
            UpdateGeometry();
        }
    });
    connect(table->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { FView->setRowHeight(row, size); });
    // One way only: the wheel over the fixed view is forwarded to the table, whose scroll bar then
    // moves this one.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, FView->verticalScrollBar(), &QScrollBar::setValue);
    // A scroll bar clamps its value to its range, so the table's value is applied again once the
    // range has changed.
    connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { FView->verticalScrollBar()->setValue(FTable->verticalScrollBar()->value()); });

    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    FView->viewport()->installEventFilter(this);
    // Without tracking, moves with no button held would not arrive, and the table could not show
    // hover effects or a cursor for this column.
    FView->viewport()->setMouseTracking(true);
    SyncSections();
    FView->show();
}

// Hides every column but the first and copies each row's height. The loop visits all rows, so its
// cost grows with the model at each reset or insertion.
void TFrozenColumn::SyncSections()
{
    QHeaderView* rows = FTable->verticalHeader();
    FView->verticalHeader()->setMinimumSectionSize(rows->minimumSectionSize());
    FView->verticalHeader()->setDefaultSectionSize(rows->defaultSectionSize());
    // Fixed stops only the user from dragging rows; setRowHeight still works.
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int columns = FTable->model()->columnCount();
    for (int c = 1; c < columns; ++c)
        FView->setColumnHidden(c, true);
    if (columns > 0)
        FView->setColumnWidth(0, FTable->columnWidth(0));
    const int count = FTable->model()->rowCount();
    for (int r = 0; r < count; ++r)
        FView->setRowHeight(r, FTable->rowHeight(r));
    FView->setVisible(columns > 0);
    UpdateGeometry();
}

// With a header shown, the view starts above the viewport by the header's height: a viewport at y
// 24 under a 24 pixel header gives y 0 and 24 pixels of extra height.
void TFrozenColumn::UpdateGeometry()
{
    const QRect viewport = FTable->viewport()->geometry();
    const int headerHeight = FView->horizontalHeader()->isHidden() ? 0 : FTable->horizontalHeader()->height();
    FView->setGeometry(viewport.left(), viewport.top() - headerHeight, FTable->columnWidth(0),
                       viewport.height() + headerHeight);
    FView->verticalScrollBar()->setValue(FTable->verticalScrollBar()->value());
}

bool TFrozenColumn::Forward(QEvent* event)
{
    // The fixed view shows the column at x 0; the table has it where its sideways
    // scroll put it.
    const auto shift = [this] { return QPoint(FTable->columnViewportPosition(0), 0); };
    QWidget* target = FTableViewport;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // With the table scrolled 50 pixels sideways, column 0 lies at x -50, so a press at x 10
        // here reaches the table at x -40, still inside column 0.
        const QPointF local = mouse->position() + shift();
        QMouseEvent copy(mouse->type(), local, target->mapToGlobal(local), mouse->button(), mouse->buttons(),
                         mouse->modifiers());
        QCoreApplication::sendEvent(target, &copy);
        // Copied after the table has handled the event, so a cursor it has just chosen shows here
        // too.
        FViewport->setCursor(target->cursor());
        FViewport->update();
        // Consumes the original; otherwise the fixed view would act on the same click and change
        // the shared selection a second time.
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF local = wheel->position() + shift();
        QWheelEvent copy(local, target->mapToGlobal(local), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }
    default: return false;
    }
}

bool TFrozenColumn::eventFilter(QObject* watched, QEvent* event)
{
    // Only the watched pointers are compared here: events also arrive while the views
    // are being destroyed.
    if (!FViewport || !FTableViewport)
        return false;
    // Events that Forward does not take, painting among them, go on to the fixed view itself.
    if (watched == FViewport)
        return Forward(event);
    if (watched == FTableViewport && event->type() == QEvent::Paint)
        FViewport->update();  // the fixed column shows what the table draws
    if ((watched == FTable || watched == FTableViewport)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::LayoutRequest))
        UpdateGeometry();
    return QObject::eventFilter(watched, event);
}
