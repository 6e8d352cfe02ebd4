#pragma once
// The page of the registration wizard on which the blackboards of an electronic
// delivery construction (CALS or 営繕 standard) are made from the photo-organisation
// tree: a grid with a title row per selected leaf (its classification path as a band
// of coloured tags and the column captions) followed by the node's blackboards. The
// rows, columns and rules live in TCalsKokubanRows; this frame draws them and turns
// mouse, keys and clipboard actions into calls on it.

#include "blackboard/CalsKokubanRows.h"

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class TCalsKokubanModel;
class TOrqDrawGrid;

class TCalsKokubanDataFrame : public QWidget {
    Q_OBJECT
public:
    using TCallback = std::function<void(TCalsKokubanDataFrame* sender, TCalsKokubanDataCallbackType type, int progress)>;

    explicit TCalsKokubanDataFrame(QWidget* parent = nullptr);
    ~TCalsKokubanDataFrame() override;

    // Rebuilds the grid; progress goes to Callback. A template that cannot be read
    // raises and leaves the grid empty.
    void SetData(TTargetAppType tat, TKoujiMasterItem* root, TKokubanColor color, int kokubanType, bool useTCIM,
                 bool isEizenKouji);
    // Applies KokubanTextInfo and attaches the new blackboards to their nodes.
    void RegistKokubanData();
    // Appends every blackboard in row order (not owned by the list).
    void LitupKokubanData(std::vector<TKokubanDataItem*>& list);
    // Gives the paths, in natural order, to the blackboards without an image.
    void SetMamezuFiles(const QStringList& files);

    // The lines a text cell of that inner width shows in the font (more than one: drawn
    // wrapped from the top left).
    static QStringList WrapCellText(const QString& text, int width, const QFont& font);

    TTargetAppType TargetAppType() const { return FRows.TargetAppType(); }
    int KokubanCount() const { return FRows.KokubanCount(); }
    int NewKokubanCount() const { return FRows.NewKokubanCount(); }
    const TKokubanTextInfo& KokubanTextInfo() const { return FRows.KokubanTextInfo; }
    void SetKokubanTextInfo(const TKokubanTextInfo& value) { FRows.KokubanTextInfo = value; }
    TCallback Callback;

    // The open-picture dialog: given the folder to start in, the chosen file or an
    // empty text. Replaceable (tests answer it).
    std::function<QString(const QString& startFolder)> ChoosePicture;
    // The OK/cancel question of a paste (asked after the question sound); true for OK.
    std::function<bool(const QString& text)> AskOkCancel;
    // Splits pasted text into rows; tab-separated text unless replaced.
    void SetPasteReader(std::shared_ptr<const TCalsPasteReader> reader) { FPasteReader = std::move(reader); }

    // The clipboard actions; while the cell editor is open they act on its text.
    void CopySelection();
    void CutSelection();
    void PasteClipboard();
    void ClearSelection();
    void SelectAllCells();
    void UndoEditor();

    const TCalsKokubanRows& Rows() const { return FRows; }
    // The selected cells' bounding rectangle (grid columns and rows).
    QRect SelectionRect() const;

    TOrqDrawGrid* DGKokuban = nullptr;
    QMenu* GridMenu = nullptr;
    QAction* AcCopy = nullptr;
    QAction* AcCut = nullptr;
    QAction* AcPaste = nullptr;
    QAction* AcClear = nullptr;
    QAction* AcSelectAll = nullptr;
    QAction* AcUndo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TCalsKokubanDelegate;
    enum THit { hNone, hColSizing, hPlus, hMinus, hMamezuIcon, hMamezuBtn };

    // Spans and heights of the rows; the column widths kept (or the defaults).
    void Relayout(bool keepWidths);
    void FitColumns();
    void RefreshCells();
    THit HitTest(const QPoint& pos, int& row, int& col) const;
    bool MousePress(QMouseEvent* event);
    bool MouseMove(QMouseEvent* event);
    bool MouseRelease(QMouseEvent* event);
    void ButtonAction(THit hit, int row);
    void ChooseImage(int row);
    void ShowLimitMessage(int max);
    void PutCursor(int row, int col);

    TCalsKokubanRows FRows;
    TCalsKokubanModel* FModel = nullptr;
    std::shared_ptr<const TCalsPasteReader> FPasteReader;
    QFrame* FSizingLine = nullptr;
    int FOneLineHeight = 0;
    THit FBtnDown = hNone;
    int FBtnDownCol = -1;
    int FBtnDownRow = -1;
    bool FColSizing = false;
    int FColSizingCol = -1;
};
