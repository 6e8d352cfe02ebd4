/*
 * Shows the catalogue of one app as tiles and lets the user build a selection from them.
 * SetTargetAppType loads the entries and starts the thumbnail maker; layout changes and scrolling
 * lead to UpdateQueue, which tells the maker what to prepare next, and its callback repaints the
 * finished tile. A click removes a selected entry at once, or opens a confirmation form whose yes
 * answer adds the entry through Choose. Either change emits OnSelect with the whole selection.
 */
#include "blackboard/ui/AddKokubanFrame.h"

#include "blackboard/KokubanThumbsnailMaker.h"
#include "blackboard/TmplCaches.h"
#include "shell/ArtResources.h"
#include "shell/BusyCursor.h"
#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/ImageResample.h"
#include "shell/Log.h"
#include "shell/WinInetUtils.h"
#include "shell/ui/ConfirmKokubanForm2.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <algorithm>

TAddKokubanFrame::TAddKokubanFrame(QWidget* parent)
    : TTileGridView(MinColWidth, parent),
      FTagBmp(LoadPngResource(QStringLiteral("KOKUBAN_TAG"))),
      FTagHeight(FTagBmp.height())
{
    connect(this, &TTileGridView::ViewportResized, this, [this] { Layout(); });
    connect(this, &TTileGridView::TopRowChanged, this, [this] { UpdateQueue(); });
    connect(this, &TTileGridView::CellReleased, this, [this](int index, const QPoint&) { Clicked(index); });
}

TAddKokubanFrame::~TAddKokubanFrame()
{
    if (FThumbsnailMaker)
        FThumbsnailMaker->Terminate();
}

void TAddKokubanFrame::SetTargetAppType(TTargetAppType value)
{
    FTargetAppType = value;
    FAllTmpls.clear();
    ListupTargetTmplCacheItems(value, FAllTmpls);
    if (!FThumbsnailMaker) {
        auto* maker = new TTargetKokubanThumbsnailMaker(this);
        maker->SetTargetAppType(value);
        maker->SetCallback([this](TKokubanThumbsnailMaker* sender, TTmplCacheItem* item) {
            if (sender != FThumbsnailMaker.data())
                return;
            // The list may have been reloaded since the job was queued, so the position is looked
            // up afresh and an item no longer listed is passed over.
            const auto found = std::find(FAllTmpls.begin(), FAllTmpls.end(), item);
            if (found != FAllTmpls.end())
                UpdateItem(int(found - FAllTmpls.begin()));
        });
        // Set before Start, as the callback drops notices whose sender is not FThumbsnailMaker.
        FThumbsnailMaker = maker;
        maker->Start();
    }
    Layout();
}

void TAddKokubanFrame::Layout()
{
    Relayout(int(FAllTmpls.size()), FTagHeight + RowExtra);
    UpdateQueue();
}

void TAddKokubanFrame::UpdateQueue()
{
    const int top = TopRow();
    const int height = viewport()->height();
    FVisibleTmpls.clear();
    for (int index : Grid().VisibleItems(top, height))
        FVisibleTmpls.push_back(FAllTmpls[size_t(index)]);
    if (FThumbsnailMaker) {
        TTmplCacheItemArray jobs;
        // FPreTopRow still holds the top row of the previous call here: going from 5 to 3 queues
        // extra items above the view, from 3 to 5 below it.
        for (int index : Grid().ThumbnailQueue(top, FPreTopRow, height))
            jobs.push_back(FAllTmpls[size_t(index)]);
        FThumbsnailMaker->SetNextItems(jobs);
    }
    FPreTopRow = top;
}

bool TAddKokubanFrame::IsSelected(const TTmplCacheItem* item) const
{
    return std::find(FSelectedTmpls.begin(), FSelectedTmpls.end(), item) != FSelectedTmpls.end();
}

void TAddKokubanFrame::Clicked(int index)
{
    // FConfirmTmpl is set while a confirmation is open, so further clicks do nothing until it is
    // answered.
    if (index < 0 || index >= int(FAllTmpls.size()) || FConfirmTmpl)
        return;
    TTmplCacheItem* item = FAllTmpls[size_t(index)];
    if (IsSelected(item)) {
        FSelectedTmpls.erase(std::find(FSelectedTmpls.begin(), FSelectedTmpls.end(), item));
        UpdateItem(index);
        emit OnSelect(FSelectedTmpls);
        return;
    }
    // The image stays null when the download raises an Exception or yields no bytes; the
    // confirmation opens all the same.
    QImage image;
    try {
        const TBusyCursor busy;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWinInetUtils::UrlDownloadToStream(item->ThumbsUrl(), &buffer, {});
        if (!bytes.isEmpty())
            image = QImage::fromData(bytes, "PNG");
    } catch (const Exception& e) {
        WriteLog(QStringLiteral("TAddKokubanFrame"),
                 QStringLiteral("thumbnail of %1 not downloaded: %2").arg(item->Id()).arg(e.message()));
    }
    FConfirmTmpl = item;
    // The form may answer after the frame is gone; the guarded pointer is null then and the answer
    // is dropped.
    QPointer<TAddKokubanFrame> self(this);
    ShowConfirmKokuban(window(), image, [self, item](TConfirmKokubanForm2*, bool yes) {
        if (!self)
            return;
        self->FConfirmTmpl = nullptr;
        if (yes)
            self->Choose(item);
    });
}

void TAddKokubanFrame::Choose(TTmplCacheItem* item)
{
    // Checked again because the list or the selection may have changed while the form was open.
    const auto found = std::find(FAllTmpls.begin(), FAllTmpls.end(), item);
    if (found == FAllTmpls.end() || IsSelected(item))
        return;
    FSelectedTmpls.push_back(item);
    UpdateItem(int(found - FAllTmpls.begin()));
    emit OnSelect(FSelectedTmpls);
}

void TAddKokubanFrame::PaintCell(QPainter& painter, int index, const QRect& cell)
{
    const TTmplCacheItem* item = FAllTmpls[size_t(index)];
    const bool selected = IsSelected(item);
    if (selected)
        DrawSelection(painter, cell);
    QImage thumb;
    // Without a cached thumbnail the cell shows at most the selection; the maker's callback
    // repaints it later.
    if (!GetTargetTmplThumbnail(FTargetAppType, item, thumb) || thumb.isNull())
        return;
    // Tag and thumbnail are centred as one block: a thumbnail 160 wide in a cell 200 wide starts
    // 20 from its left edge.
    const int blockHeight = FTagHeight + thumb.height();
    const int left = cell.left() + (cell.width() - thumb.width()) / 2;
    const int top = cell.top() + (cell.height() - blockHeight) / 2;
    DrawTag(painter, FTagBmp, QPoint(left, top), item->Id());
    if (item->Downloaded()) {
        thumb = thumb.convertToFormat(QImage::Format_RGB32);
        AdjustBitmapColors(thumb, -40, -40, 100, -30, 0, -40);
    }
    painter.drawImage(QPoint(left, top + FTagHeight), thumb);
    if (item->Downloaded()) {
        painter.setPen(Qt::white);
        painter.setFont(UiFont(PointSizeToPixels(12), true));
        painter.drawText(cell.adjusted(0, FTagHeight, 0, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         QStringLiteral("ダウンロード済み"));
    }
    // QRect::right() is left + width - 1, so the added 1 puts the mark flush with the cell's right
    // edge.
    if (selected)
        DrawKokubanCheck(painter, QRect(cell.right() + 1 - CheckSize, cell.top(), CheckSize, CheckSize));
}
