#pragma once
// The registration wizard's page on which the user types blackboards row by row: one
// grid row per blackboard, one column per text entry of the template, then the image
// column and the delete column. Takes typing, clipboard exchange with spreadsheets,
// row deletion and image selection; builds the blackboards from the rows that hold
// anything. The cells and their rules live in TKokubanGridData.

#include "blackboard/KokubanClipboard.h"
#include "blackboard/KokubanData.h"
#include "blackboard/KokubanGridData.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QTableView;
class TKokubanGridModel;
class TKokubanGridView;

class TKokubanDataFrame : public QWidget {
    Q_OBJECT
public:
    explicit TKokubanDataFrame(QWidget* parent = nullptr);
    ~TKokubanDataFrame() override;

    // Stores what every blackboard made receives and builds the columns from the
    // installed template; the rows keep their cells. A template that cannot be read
    // raises its error.
    void SetKokubanData(TTargetAppType tat, const QString& koujiName, TKokubanColor color, int kokubanType);
    void SetTitles(std::vector<TKokubanGridColumn> titles);
    // Empties list (when given), appends the new blackboards in row order and returns
    // their number.
    int ListupModifiedKokubanData(std::vector<std::unique_ptr<TKokubanData>>* list);
    int ModifiedDataCount() const;
    void SetMamezuFiles(const QStringList& files);

    TTargetAppType TargetAppType() const;
    TKokubanTextInfo KokubanTextInfo() const;
    void SetKokubanTextInfo(const TKokubanTextInfo& info);
    TKokubanGridData& GridData();

    // The popup menu's commands; while a cell editor is open they act on its text.
    void CopyCells();
    void CutCells();
    void ClearCells();
    void PasteCells(TPasteMode mode);
    void UndoEdit();
    // Asks, then deletes the rows of the selection.
    void DeleteSelectedRows();

    // Editing (typing opens the cell editor) or range selection.
    bool Editing() const { return FEditing; }
    void SetEditing(bool on);
    // The selected cells in grid numbers (the current cell when nothing is selected).
    std::optional<TGridRect> SelectedRect() const;
    void SelectCells(const TGridRect& rect);
    // The row whose image button is drawn pressed, 0 when none.
    int MamezuBtnRow() const { return FMamezuBtnRow; }

    // Chooses a picture file starting in a folder; empty when the user cancels. Tests
    // replace it; an empty function restores the file dialog.
    using TPictureChooser = std::function<QString(QWidget* parent, const QString& startFolder)>;
    static void SetPictureChooser(TPictureChooser chooser);

    TKokubanGridModel* Model = nullptr;
    QTableView* SGCSV = nullptr;
    QMenu* GridMenu = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Add1 = nullptr;
    QAction* Insert1 = nullptr;
    QAction* Undo1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TKokubanGridView;
    TKokubanGridView* View() const;
    void LayoutColumns();
    void ChooseMamezu(int row);
    void DeleteRows(int top, int bottom, int col);
    // Header presses and drags: whole columns, whole rows, everything.
    bool HeaderMouse(Qt::Orientation orientation, QEvent* event);
    void SelectAllEntries();
    // Tells the view about changed cells or rows, keeping the selection.
    void Refresh(int oldRowCount);

    bool FEditing = true;
    int FMamezuBtnRow = 0;
    bool M_DragCol = false;
    bool M_DragRow = false;
    int S_Col = 0;
    int S_Row = 0;
};
