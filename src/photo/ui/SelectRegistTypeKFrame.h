#pragma once
// The registration-type page of the album creation wizard for sorting by the
// blackboard's items: "標準" (one album per second item) or "カスタム" (boxes by the
// third item). A click anywhere on a panel chooses its type and reports it.

#include "photo/AlbumRegistNode.h"

#include <QImage>
#include <QWidget>

class QLabel;

// A paint box that draws the first picture when its test holds, else the second,
// at the place its placer gives.
class TTypePictureBox : public QWidget {
    Q_OBJECT
public:
    TTypePictureBox(const QString& chosen, const QString& unchosen, QWidget* parent);
    void SetChosen(bool value);
    bool Chosen() const { return FChosen; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FChosenImage, FUnchosenImage;
    bool FChosen = false;
};

class TSelectRegistTypeKFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectRegistTypeKFrame(QWidget* parent = nullptr);
    TAlbumRegistType2 RegistType() const { return FRegistType; }
    // Keeps art2Album and art2Box; anything else becomes art2None. Colours the
    // panels, reports the type and repaints.
    void SetRegistType(TAlbumRegistType2 value);

    QWidget* PanelAlbum = nullptr;
    QWidget* PanelBox = nullptr;
    TTypePictureBox* PBAlbum = nullptr;
    TTypePictureBox* PBBox = nullptr;
    TTypePictureBox* PBAlbumIcon = nullptr;
    TTypePictureBox* PBBoxIcon = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;

signals:
    void OnChange(QWidget* sender, TAlbumRegistType2 art2);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* MakePanel(TTypePictureBox*& check, TTypePictureBox*& icon, const QString& iconName, QLabel*& title,
                       QLabel*& line1, QLabel*& line2, const QString& titleText, const QString& text1,
                       const QString& text2);
    void LayoutPanel(QWidget* panel, TTypePictureBox* check, TTypePictureBox* icon, QLabel* title, QLabel* line1,
                     QLabel* line2);
    void Colour(QWidget* panel, bool chosen, const QList<QLabel*>& labels);

    TAlbumRegistType2 FRegistType = art2None;
};
