#pragma once
// The confirmation page: every blackboard about to be registered as a tile with its
// thumbnail and its texts; in the as-built use one tile per measurement file book
// with a "%d 枚" header, chosen and unchosen by a click. The cell under the mouse
// gives the hint rectangle and text that the wizard shows in a TKokubanHint.

#include "blackboard/ConfirmKokubanList.h"
#include "blackboard/ui/TileGridView.h"

#include <QHash>

class TConfirmRegistKokubanFrame : public TTileGridView {
    Q_OBJECT
public:
    static constexpr int MinColWidth = 432;
    static constexpr int RowExtra = 216;

    explicit TConfirmRegistKokubanFrame(QWidget* parent = nullptr);

    void SetKokubanDatas(const std::vector<std::unique_ptr<TKokubanData>>& list);
    void SetKoujiMasterItem(const TKoujiMasterItem* tree);
    void SetDekigataFileBooks(const std::vector<TDekigataFileBook*>& books);
    const TConfirmKokubanList& Items() const { return FAllItems; }

    // The text area of the cell under the mouse (viewport coordinates) and its item
    // text; empty when the mouse is over no text.
    QRect HintRect() const { return FHintRect; }
    QString HintText() const { return FHintText; }

signals:
    void SelectChanged(int selectedCount);
    // The hint cell changed.
    void HintChanged();

protected:
    void PaintCell(QPainter& painter, int index, const QRect& cell) override;

private:
    void Layout();
    void Reload();
    void MouseAt(const QPoint& pos);
    QImage Thumbnail(int index);

    TConfirmKokubanList FAllItems;
    QImage FTagBmp;
    int FTagHeight;
    QImage FSelectedPNG;
    int FHintCol = -1;
    int FHintRow = -1;
    QRect FHintRect;
    QString FHintText;
    QHash<int, QImage> FThumbnails;
};
