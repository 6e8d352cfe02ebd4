#pragma once
// The lists of the album creation wizard's pages: rows without border on the window's
// colour; the chosen row in RGB 255, 204, 0 with black text and the "CHECK_S_IMAGE"
// tick, the others in white with their own unchecked picture. The picture stands 16
// pixels from the left, the text 32 pixels after it, on one line with an ellipsis.

#include <QImage>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>

class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    // Draws what a row shows at its right end into the row's rectangle and answers
    // the width it took (reserved from the text).
    using TRightPainter = std::function<int(QPainter&, const QRect&, QListWidgetItem*)>;

    TCheckListBox(const QString& uncheckedImage, int rowHeight, QWidget* parent);
    void SetRightPainter(TRightPainter painter) { FRightPainter = std::move(painter); }
    const TRightPainter& RightPainter() const { return FRightPainter; }
    QImage Checked() const { return FChecked; }
    QImage Unchecked() const { return FUnchecked; }
    int RowHeight() const { return FRowHeight; }

private:
    QImage FChecked;
    QImage FUnchecked;
    int FRowHeight;
    TRightPainter FRightPainter;
};

class TCheckListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TCheckListDelegate(TCheckListBox* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TCheckListBox* FList;
};
