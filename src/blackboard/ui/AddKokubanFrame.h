#pragma once
// The download page: the template catalogue of an app as tiles with their thumbnails
// (made in the background by a thumbnail maker fed from the rows on screen plus a
// band in the scroll direction). Entries already downloaded are dimmed with
// "ダウンロード済み". A click on an entry asks with its picture before choosing it;
// a click on a chosen entry unchooses it at once.

#include "blackboard/KokubanThumbsnailMaker.h"
#include "blackboard/TmplCacheItem.h"
#include "blackboard/ui/TileGridView.h"
#include "shell/AppTypes.h"

#include <QPointer>


class TAddKokubanFrame : public TTileGridView {
    Q_OBJECT
public:
    static constexpr int MinColWidth = 210;
    static constexpr int RowExtra = 214;
    static constexpr int CheckSize = 60;

    explicit TAddKokubanFrame(QWidget* parent = nullptr);
    // Terminates the thumbnail maker without waiting.
    ~TAddKokubanFrame() override;

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    // Loads the app's catalogue and starts a thumbnail maker unless one runs.
    void SetTargetAppType(TTargetAppType value);
    TTmplCacheItemArray SelectedTmpls() const { return FSelectedTmpls; }
    const TTmplCacheItemArray& AllTmpls() const { return FAllTmpls; }
    // The entries on screen plus one row, as last handed to the thumbnail maker.
    const TTmplCacheItemArray& VisibleTmpls() const { return FVisibleTmpls; }
    TTargetKokubanThumbsnailMaker* ThumbsnailMaker() const { return FThumbsnailMaker.data(); }
    // The entry the confirmation shows, null while none is asked.
    TTmplCacheItem* ConfirmTmpl() const { return FConfirmTmpl; }

signals:
    void OnSelect(const TTmplCacheItemArray& selectedTmpls);

protected:
    void PaintCell(QPainter& painter, int index, const QRect& cell) override;

private:
    void Layout();
    void UpdateQueue();
    void Clicked(int index);
    void Choose(TTmplCacheItem* item);
    bool IsSelected(const TTmplCacheItem* item) const;

    TTargetAppType FTargetAppType = tatNone;
    TTmplCacheItemArray FAllTmpls;
    TTmplCacheItemArray FSelectedTmpls;
    TTmplCacheItemArray FVisibleTmpls;
    TTmplCacheItem* FConfirmTmpl = nullptr;
    QPointer<TTargetKokubanThumbsnailMaker> FThumbsnailMaker;
    QImage FTagBmp;
    int FTagHeight;
    int FPreTopRow = 0;
};
