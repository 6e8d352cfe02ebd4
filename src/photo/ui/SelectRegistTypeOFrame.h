#pragma once
// The registration-type page of the album creation wizard for sorting by the photo
// organisation information: one picture per level the standard offers (three for
// 営繕, four otherwise), each with its caption under the picture. A click chooses the
// type and reports it.

#include "photo/RegistTypeChoices.h"

#include <QImage>
#include <QWidget>
#include <vector>

// A picture button: the "_N" picture, or "_S" while chosen, one pixel right and down
// while the left button holds it; the caption stands CaptionOffset pixels below the
// picture's top.
class TRegistTypeButton : public QWidget {
    Q_OBJECT
public:
    TRegistTypeButton(int tag, const QString& image, const QString& caption, int captionOffset, int points, bool bold,
                      QWidget* parent);
    int Tag() const { return FTag; }
    bool Chosen() const { return FChosen; }
    void SetChosen(bool value);
    QString Caption() const { return FCaption; }
    // A second text below the caption (the confirmation page's notice).
    void SetNote(const QString& note, int offset, int points);

signals:
    void Clicked(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int FTag;
    QImage FNormal, FSelected;
    QString FCaption;
    int FCaptionOffset, FPoints;
    bool FBold;
    QString FNote;
    int FNoteOffset = 0, FNotePoints = 10;
    bool FChosen = false;
    bool FDown = false;
};

class TSelectRegistTypeOFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectRegistTypeOFrame(QWidget* parent = nullptr);
    int ReferenceNumber() const { return FReferenceNumber; }
    // Decides the kind of standard and rebuilds the buttons.
    void SetReferenceNumber(int value);
    TAlbumRegistType2 RegistType() const { return FRegistType; }
    // Repaints the buttons and reports the type.
    void SetRegistType(TAlbumRegistType2 value);
    const std::vector<TRegistTypeButton*>& Buttons() const { return FButtons; }

signals:
    void OnChange(QWidget* sender, TAlbumRegistType2 art);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int FReferenceNumber = 0;
    TAlbumRegistType2 FRegistType = art2None;
    TRegistKoujiType FRegistKoujiType = rktNormal;
    std::vector<TAlbumRegistType2> FRegistTypes;
    std::vector<TRegistTypeButton*> FButtons;
};
