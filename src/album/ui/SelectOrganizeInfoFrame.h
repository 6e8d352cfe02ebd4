#pragma once
// The organisation item selection frame: a photo-organisation master tree as an
// indented, expandable list with check boxes. Ticks and expansions are the tree's own
// flags (TOrganizeInfoSelection holds the rules); the frame draws the rows and turns
// mouse releases on a row's boxes into clicks.

#include "album/OrganizeInfoSelection.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QWidget>
#include <array>

class TSelectOrganizeInfoFrame;

// The owner-drawn list of the frame: one row of 42 pixels per visible node.
class TOrganizeInfoListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 42;

    explicit TOrganizeInfoListBox(TSelectOrganizeInfoFrame* frame);

    // The row at a point of the viewport, -1 below the last row.
    int RowAt(QPoint viewportPos) const;
    // The row's rectangle in the viewport.
    QRect RowRect(int row) const;
    int FocusedRow() const { return FFocusedRow; }
    void UpdateRows();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TSelectOrganizeInfoFrame* FFrame;
    int FFocusedRow = -1;
};

class TSelectOrganizeInfoFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectOrganizeInfoFrame(QWidget* parent = nullptr);

    TOrganizeInfoListBox* LBInfo() const { return FList; }
    TOrganizeInfoSelection& Selection() { return FSelection; }
    const TOrganizeInfoSelection& Selection() const { return FSelection; }

    TKoujiMasterItem* KoujiMasterRoot() const { return FSelection.KoujiMasterRoot(); }
    // Shows a tree (not owned; it must outlive the frame or be replaced first).
    void SetKoujiMasterRoot(TKoujiMasterItem* root, bool isCals, bool isEizen);
    bool UseCheckBtn() const { return FSelection.UseCheckBtn(); }
    void SetUseCheckBtn(bool value);
    bool MultiSelect() const { return FSelection.MultiSelect(); }
    void SetMultiSelect(bool value);
    bool LastItemOnly() const { return FSelection.LastItemOnly(); }
    void SetLastItemOnly(bool value);
    bool HasSelected() const { return FSelection.HasSelected(); }
    void ClearAll();

    // The pictures of the rows.
    const QImage& CollapsedBmp() const { return FCollapsedBmp; }
    const QImage& ExpandedBmp() const { return FExpandedBmp; }
    const QImage& CheckOnBmp() const { return FCheckOnBmp; }
    const QImage& CheckOffBmp() const { return FCheckOffBmp; }
    const QImage& CheckGrayBmp() const { return FCheckGrayBmp; }
    const QImage& TitleBmp(TKoujiMasterKind kind) const { return FTitleBmpArray[kind]; }

signals:
    // The ticks changed; whether some item is ticked now.
    void OnChanged(TSelectOrganizeInfoFrame* sender, bool selected);

private:
    void LoadTitleBmps();

    TOrganizeInfoSelection FSelection;
    TOrganizeInfoListBox* FList = nullptr;
    QImage FCollapsedBmp;
    QImage FExpandedBmp;
    QImage FCheckOnBmp;
    QImage FCheckOffBmp;
    QImage FCheckGrayBmp;
    std::array<QImage, KoujiMasterKindCount> FTitleBmpArray;
};
