#pragma once
// The template page: the installed templates as tiles ("No.%d" on a tag above each
// thumbnail) in the chosen colour, one selected. Reports every change of the
// selected template with its type id (-1 for none) and the colour.

#include "blackboard/GridTmplItems.h"
#include "blackboard/ui/TileGridView.h"

#include <QHash>

class TSelectKokubanFrame : public TTileGridView {
    Q_OBJECT
public:
    static constexpr int MinColWidth = 210;
    static constexpr int RowExtra = 214;

    explicit TSelectKokubanFrame(QWidget* parent = nullptr);

    void InitKokubans(TTargetAppType tat, const std::vector<int>& types, TKokubanColor color,
                      const std::vector<int>& priorityTypes);
    TTargetAppType TargetAppType() const { return FItems.TargetAppType(); }
    int KokubanType() const { return FItems.KokubanType(); }
    void SetKokubanType(int type);
    TKokubanColor KokubanColor() const { return FItems.KokubanColor(); }
    void SetKokubanColor(TKokubanColor color);
    // The middle-size image of the selected template in the current colour; null for none.
    QImage GetSelectedKokubanImage() const;
    const TGridTmplList& Items() const { return FItems; }

signals:
    void OnSelectKokuban(int kokubanType, TKokubanColor kokubanColor);

protected:
    void PaintCell(QPainter& painter, int index, const QRect& cell) override;

private:
    template <class F>
    void Change(F&& change);
    void Layout();
    QImage Thumbnail(const TGridTmplItem* item);

    TGridTmplList FItems;
    QImage FTagBmp;
    int FTagHeight;
    QHash<int, QImage> FThumbnails;  // by type id, of the current colour
};
