/*
 * Gathers the blackboards to be confirmed from one of three sources and turns each into the elided
 * text lines of a tile. Each setter replaces the previous contents and keeps pointers into its
 * source, so the source must outlive their use here. Items and file books sit in two parallel
 * lists that share an index. ItemText ends each line with CR LF, which TileLines relies on to
 * split the text again.
 */
#include "blackboard/ConfirmKokubanList.h"

#include "album/KoujiMasterItem.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanNodeData.h"

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

// Dropping line breaks keeps a field on one line, since TileLines splits at CR LF.
QString Clean(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\b'));
    return text;
}

}  // namespace

void TConfirmKokubanList::SetKokubanDatas(const std::vector<std::unique_ptr<TKokubanData>>& list)
{
    FAllItems.clear();
    FBooks.clear();
    for (const auto& data : list)
        if (data && data->KokubanDataItem()) {
            FAllItems.push_back(data->KokubanDataItem());
            // The null entry keeps both lists the same length; FileBook then returns null for this
            // index and ToggleFileBook returns false.
            FBooks.push_back(nullptr);
        }
}

void TConfirmKokubanList::SetKoujiMasterItem(const TKoujiMasterItem* tree)
{
    FAllItems.clear();
    FBooks.clear();
    if (!tree)
        return;
    TKoujiMasterItemArray nodes;
    tree->ListupItemsWithData(nodes, true);
    for (const TKoujiMasterItem* node : nodes)
        for (TKokubanNodeData* holder : node->ListupDatasOf<TKokubanNodeData>())
            if (holder->KokubanDataItem()) {
                FAllItems.push_back(holder->KokubanDataItem());
                FBooks.push_back(nullptr);
            }
}

void TConfirmKokubanList::SetDekigataFileBooks(const std::vector<TDekigataFileBook*>& books)
{
    FAllItems.clear();
    FBooks.clear();
    for (TDekigataFileBook* book : books) {
        if (!book)
            continue;
        // Runs before the item check, so a book left out of the list loses its selection too.
        book->SetSelected(false);
        TKokubanDataItem* item = book->GetFirstKokubanDataItem();
        if (!item)
            continue;
        // These calls change the book's own blackboard, not a copy.
        item->SetFileBookName(book->Name());
        item->SetMeasurementCount(1);
        item->SetRelatedObject(book);
        FAllItems.push_back(item);
        FBooks.push_back(book);
    }
}

TDekigataFileBook* TConfirmKokubanList::FileBook(int index) const
{
    return index >= 0 && index < Count() ? FBooks[size_t(index)] : nullptr;
}

bool TConfirmKokubanList::ToggleFileBook(int index)
{
    TDekigataFileBook* book = FileBook(index);
    if (!book)
        return false;
    book->SetSelected(!book->Selected());
    return true;
}

int TConfirmKokubanList::SelectedFileBookCount() const
{
    return int(std::count_if(FBooks.begin(), FBooks.end(), [](const TDekigataFileBook* b) { return b && b->Selected(); }));
}

QString TConfirmKokubanList::ItemText(const TKokubanDataItem& item)
{
    QString text;
    for (int i = 0; i < item.DataCount(); ++i) {
        const TDataItem2* field = item.GetDataItem(i);
        switch (field->FieldType()) {
        case kftComment:
            // A remark that is empty after cleaning adds no line, whereas the default case keeps
            // the title even without a value.
            if (const QString value = Clean(field->Value()); !value.isEmpty())
                text += value + QStringLiteral("\r\n");
            break;
        case kftCompany:
        case kftDate:
            break;
        default:
            text += QStringLiteral("%1 : %2\r\n").arg(Clean(field->Title()), Clean(field->Value()));
        }
    }
    return text;
}

QRect TConfirmKokubanList::TextArea(const QRect& cell, int tagHeight)
{
    // A 400 x 200 cell at (0, 0) with tagHeight 20 gives x 224, y 36, width 160, height 148.
    return cell.adjusted(8, 8, -8, -8).adjusted(208, tagHeight, 0, 0).adjusted(8, 8, -8, -8);
}

QStringList TConfirmKokubanList::TileLines(const QString& text, const QFontMetricsF& metrics, const QSizeF& area)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The closing CR LF leaves an empty last element; an empty text likewise ends up with no
    // lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const auto elided = [&](const QString& line) {
        return metrics.elidedText(line, Qt::ElideRight, area.width(), Qt::TextSingleLine);
    };
    QStringList shown;
    for (const QString& line : lines)
        shown << elided(line);
    // The lines are measured as they are drawn: one text, top-left aligned.
    const auto height = [&](qsizetype count) {
        return metrics.boundingRect(QRectF(QPointF(0, 0), area), Qt::AlignLeft | Qt::AlignTop, shown.first(count).join('\n'))
            .height();
    };
    qsizetype fitting = shown.size();
    // Reaches 0 when not even one line fits, and the result is then empty.
    while (fitting > 0 && height(fitting) > area.height())
        --fitting;
    if (fitting < shown.size()) {
        shown.resize(fitting);
        // The last line shown ends in the ellipsis that says more follows.
        if (fitting > 0)
            shown.last() = elided(lines[fitting - 1] + kEllipsis);
    }
    return shown;
}
