#pragma once
// The page of the constructions delivered before: one row per construction, the one
// changed last on top, a tick box on the chosen row. The page does not own the items.

#include "album/KoujiCache.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QListWidget;

class TSelectKoujiCacheFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 60;

    explicit TSelectKoujiCacheFrame(QWidget* parent = nullptr);

    // Shows the items newest first with nothing selected, or the empty message.
    void SetKoujiCacheItems(TKoujiCacheItemList list);
    TKoujiCacheItem* KoujiCacheItem() const;
    // Selects the row of that item (none when absent) and reports the selection.
    void SetKoujiCacheItem(TKoujiCacheItem* item);

    QLabel* LBNotInstalled = nullptr;
    QListWidget* LBKoujiName = nullptr;

signals:
    void OnSelected(TKoujiCacheItem* item);
};
