#pragma once
// The page that offers the album creation wizard's earlier registration type again:
// keep it (left, drawn chosen at first) or choose anew (right). A click only marks
// the answer; the wizard reads it on Next.

#include "photo/RegistTypeChoices.h"

#include <QWidget>
#include <array>

class TRegistTypeButton;

class TConfirmSameRegistTypeFrame : public QWidget {
    Q_OBJECT
public:
    explicit TConfirmSameRegistTypeFrame(QWidget* parent = nullptr);
    TAlbumRegistType2 RegistType() const { return FRegistType; }
    int ReferenceNumber() const { return FReferenceNumber; }
    // Ignores a type outside art2Album .. art2BookShelf; otherwise stores both, picks
    // the pictures for the standard and repaints.
    void SetRegistType(TAlbumRegistType2 type, int referenceNumber);
    bool NeedChangeRegistType() const { return FNeedChangeRegistType; }
    void SetNeedChangeRegistType(bool value);
    TRegistTypeButton* Button(int tag) const { return FButtons.at(size_t(tag)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Rebuild();

    TAlbumRegistType2 FRegistType = art2Album;
    int FReferenceNumber = 0;
    TRegistKoujiType FRegistKoujiType = rktNormal;
    bool FNeedChangeRegistType = false;
    std::array<TRegistTypeButton*, 2> FButtons{};
};
