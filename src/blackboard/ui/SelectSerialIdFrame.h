#pragma once
// The page on which the user chooses the target installations of a delivery and
// arranges them: tiles by serial id and memo, in named groups that open and close,
// ordered by dragging a tile's grip in management mode. The logic lives in
// TSelectSerialIdModel; this widget paints it, turns the mouse into clicks and drags
// (tracked inside the widget, no platform drag loop) and shows the dialogs.
//
// Memo, group and order of every installation and the order of every group are
// written to the stores when the frame goes away.

#include "blackboard/SelectSerialIdModel.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <functional>

class TSelectSerialIdFrame : public QAbstractScrollArea {
    Q_OBJECT
public:
    using TRowType = TSelectSerialIdModel::TRowType;
    static constexpr int DragStartDistance = 4;
    static constexpr int AutoScrollMargin = 16;
    static constexpr int AutoScrollIntervalMs = 100;

    explicit TSelectSerialIdFrame(QWidget* parent = nullptr);
    ~TSelectSerialIdFrame() override;

    TTargetAppType TargetAppType() const { return FModel.TargetAppType(); }
    void SetTargetAppType(TTargetAppType app) { FModel.SetTargetAppType(app); }
    bool ManageMode() const { return FModel.ManageMode(); }
    void SetManageMode(bool value);
    bool SingleSelect() const { return FModel.SingleSelect(); }
    void SetSingleSelect(bool value) { FModel.SetSingleSelect(value); }

    // The wizard removes a deleted installation from its list and the stores; without
    // it the installation's own stored values are deleted.
    std::function<void(const TPairingInfoPtr&)> OnDeleteSerialId;

    void SetPairingInfos(const TPairingInfoArray& infos, const TPairingInfoArray& chosen);
    // Edits the memo or the name of the one selected item.
    void EditSerialId();
    // Asks for a group name and moves the selected installations into that group.
    void CreateNewGroup();
    // Asks and deletes the selected items.
    void DeleteSerialId();

    TSelectSerialIdModel& Model() { return FModel; }
    // Shows the tree again after it was changed through Model().
    void Rebuild();
    // The grid's client width: the widget without a vertical scroll bar's width.
    int ClientWidth() const { return FModel.ClientWidth(); }
    // The content's y at the top of the view.
    int TopOffset() const;
    bool Dragging() const { return FMouseDraging; }
    const TSelectSerialIdModel::TDropTarget& DropTarget() const { return FDrop; }
    // The drag image of the running drag: the pressed cell on the grid's colour.
    const QImage& DragImage() const { return FDragImage; }

signals:
    // After every click, rebuild and change of management mode.
    void Callback(const TListItemArray& items, TSerialIdActions actions);
    void SelectIdChanged(const TPairingInfoArray& infos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TSelectSerialIdModel FModel;
    QImage FGrpBackN, FGrpBackS, FGrpBackTop, FGrpBackMid, FGrpBackBot;
    QImage FSerialBackN_N, FSerialBackN_S, FSerialBackG_N, FSerialBackG_S;
    QImage FGroupOpenN, FGroupCloseN;

    bool FMouseDown = false;
    QPoint FMouseDownPos;  // content coordinates
    TCustomListItem* FMoueDownItem = nullptr;
    bool FMouseDragDown = false;
    bool FMouseDraging = false;
    TListItemArray FDragItems;
    QImage FDragImage;
    QPoint FDragPos;  // viewport coordinates
    TSelectSerialIdModel::TDropTarget FDrop;
    qint64 FSCTime = -1;
    QTimer FScrollTimer;

    QPoint ToContent(const QPoint& viewportPos) const;
    void Relayout();
    void RaiseEvents();
    void Changed();
    void PaintRow(QPainter& painter, int row);
    void PaintTile(QPainter& painter, int row, int column, const TCustomListItem* item);
    void PaintMark(QPainter& painter);
    void StartDrag();
    void DragOver(const QPoint& viewportPos);
    void EndDrag(bool drop);
    void UpdateHoverCursor(const QPoint& contentPos);
    bool Contains(const TCustomListItem* item);
    void DeleteNow();
};
