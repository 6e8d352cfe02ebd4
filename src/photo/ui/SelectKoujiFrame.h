#pragma once
// The construction page of the album creation wizard: the constructions found in the
// imported photos, newest photo first, each with the icons of the apps that took its
// photos. A click reports the chosen construction.

#include "album/KoujiItems.h"

#include <QList>
#include <QWidget>

class QLabel;
class TCheckListBox;

class TSelectKoujiFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectKoujiFrame(QWidget* parent = nullptr);

    // Lists the constructions (none chosen); without any, the list gives way to the
    // notice that there are no photos for an album.
    void SetKoujiItems(const QList<TKoujiItem*>& items);
    // The chosen construction, nullptr when none.
    TKoujiItem* KoujiItem() const;
    // Chooses the row of that construction; none when it is not listed.
    void SetKoujiItem(TKoujiItem* item);

    TCheckListBox* LBKoujiName = nullptr;
    QLabel* LBNotInstalled = nullptr;

signals:
    void OnSelected(QWidget* sender, TKoujiItem* koujiItem);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
