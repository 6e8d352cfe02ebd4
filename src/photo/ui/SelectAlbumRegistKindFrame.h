#pragma once
// The sorting-kind page of the album creation wizard: two pictures, by the
// blackboard's items (left) or by the photo organisation information (right), each
// with its title and description under the picture. A click chooses a kind and
// reports it; the wizard decides what follows.

#include "photo/AlbumRegistNode.h"

#include <QImage>
#include <QWidget>
#include <array>

// One picture of the page: the "_N" picture, or "_S" while its kind is chosen, drawn
// one pixel right and down while the left button holds it.
class TAlbumKindButton : public QWidget {
    Q_OBJECT
public:
    TAlbumKindButton(TAlbumRegistKind kind, const QString& image, const QString& title, const QString& description,
                     QWidget* parent);
    TAlbumRegistKind Kind() const { return FKind; }
    bool Chosen() const { return FChosen; }
    void SetChosen(bool value);
    bool Pressed() const { return FDown; }

signals:
    void Clicked(TAlbumRegistKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TAlbumRegistKind FKind;
    QImage FNormal, FSelected;
    QString FTitle, FDescription;
    bool FChosen = false;
    bool FDown = false;
};

class TSelectAlbumRegistKindFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectAlbumRegistKindFrame(QWidget* parent = nullptr);
    TAlbumRegistKind AlbumRegistkind() const { return FKind; }
    // Repaints both pictures and reports the kind.
    void SetAlbumRegistkind(TAlbumRegistKind value);
    TAlbumKindButton* Button(int tag) const { return FButtons.at(size_t(tag - 1)); }

signals:
    void Callback(QWidget* sender, TAlbumRegistKind art);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TAlbumRegistKind FKind = arkNone;
    std::array<TAlbumKindButton*, 2> FButtons{};
};
