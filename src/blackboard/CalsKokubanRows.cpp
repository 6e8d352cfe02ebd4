/*
 * Keeps the rows and columns behind a grid in which the blackboards of construction tree nodes are
 * edited. SetData comes first: it builds the columns from the template and, for each selected
 * leaf, a title row followed by its data rows. Grid column 0 is the fixed number column, so grid
 * column c is Col(c - 1), and the image column is last. Typing, Clear and Paste all store through
 * SetCellText, which normalises and shortens the text. A new blackboard belongs to its row until
 * RegistKokubanData passes it to the node; one the node already holds is edited in place.
 */
#include "blackboard/CalsKokubanRows.h"

#include "blackboard/KokubanClipboard.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/MaxCountChecker.h"
#include "shell/Compat.h"
#include "shell/CsvUtils.h"
#include "shell/FilePathSort.h"

#include <QBuffer>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Cell text as stored: bad control characters out, CR gone, LF as CR LF.
QString NormalizeCellText(const QString& text)
{
    // CR is removed before LF is expanded, so "a\nb" and "a\r\nb" both become "a\r\nb" and a
    // second pass changes nothing. SetCellText and SetText both normalise and rely on that.
    QString s = TMaxCountChecker::DeleteBadCtrlCode(text);
    s.remove(QLatin1Char('\r'));
    s.replace(QLatin1Char('\n'), CRLF);
    return s;
}

struct TTagStyle {
    QColor Color;
    const char* Separator;  // before this tag; nullptr for none
};

// Colours by tag position and the separator image before each tag. A sixth 営繕 tag
// takes the last colour without a separator.
const TTagStyle CalsTags[] = {{QColor(173, 214, 194), nullptr},
                              {QColor(173, 214, 235), "GRID_SP_GREEN_BLUE"},
                              {QColor(255, 214, 153), "GRID_SP_BLUE_ORANGE"},
                              {QColor(173, 235, 235), "GRID_SP_ORANGE_GREEN"},
                              {QColor(210, 231, 175), "GRID_SP_BLUE_GREEN"}};
// Filled up to five entries so that TitleTags can use one count for both tables.
const TTagStyle EizenTags[] = {{QColor(194, 194, 194), nullptr},
                               {QColor(173, 214, 194), "GRID_SP_BLACK_GREEN"},
                               {QColor(173, 214, 235), "GRID_SP_GREEN_BLUE"},
                               {QColor(173, 214, 235), nullptr},
                               {QColor(173, 214, 235), nullptr}};

}  // namespace

// ---------------------------------------------------------------------------------
// Clipboard text

std::vector<QStringList> TTsvPasteReader::ReadRows(const QString& text) const { return SplitTsvRows(text); }


// ---------------------------------------------------------------------------------
// Columns

TCalsKokubanRows::TColItem::TColItem(TColType colType, const QString& title, const QString& fieldName,
                                     TKokubanFieldType fieldType, TKokubanEntryType entryType)
    : FColType(colType), FTitle(title), FFieldName(fieldName), FFieldType(fieldType), FEntryType(entryType)
{
}

// For the image column, which has no template field; MaxCount and GetText look at the column type
// before they use one.
TCalsKokubanRows::TColItem::TColItem(TColType colType, const QString& title) : FColType(colType), FTitle(title) {}

// 0 means no limit, which is why callers test for max > 0.
int TCalsKokubanRows::TColItem::MaxCount() const
{
    return FColType == ctText ? TMaxCountChecker::MaxCountOf(FFieldType) : 0;
}

int TCalsKokubanRows::TColItem::DefaultWidth() const
{
    return FColType == ctText && FFieldType == kftComment ? 500 : 120;
}

// ---------------------------------------------------------------------------------
// Rows

TCalsKokubanRows::TRowItem::TRowItem(TKoujiMasterItem* node, std::unique_ptr<TKokubanDataItem> newItem)
    : FRowType(rtData), FKoujiMasterItem(node), FKokubanDataItem(newItem.get()),
      FOwned(std::make_unique<TKokubanNodeData>(std::move(newItem))), FNewKokubanData(true)
{
}

// Borrows a blackboard the node already holds: FOwned stays empty, so the row never frees it.
TCalsKokubanRows::TRowItem::TRowItem(TKoujiMasterItem* node, TKokubanDataItem* nodeItem)
    : FRowType(rtData), FKoujiMasterItem(node), FKokubanDataItem(nodeItem)
{
}

TCalsKokubanRows::TRowItem::TRowItem(TKoujiMasterItem* node) : FRowType(rtTitle), FKoujiMasterItem(node) {}

void TCalsKokubanRows::TRowItem::RegistKokubanData()
{
    // A row whose blackboard has already been handed over stops here, so registering twice adds
    // nothing twice.
    if (!FNewKokubanData || !FOwned || !FKoujiMasterItem)
        return;
    // AddData works on a holder of the base type, so ownership moves into one first and has to be
    // brought back if the node refuses it.
    std::unique_ptr<TKoujiMasterData> holder = std::move(FOwned);
    if (FKoujiMasterItem->AddData(holder)) {
        // FKokubanDataItem is kept: the row goes on editing the same blackboard, which now belongs
        // to the node.
        FNewKokubanData = false;
        return;
    }
    // Refused: the row keeps its blackboard.
    FOwned.reset(static_cast<TKokubanNodeData*>(holder.release()));
}

// Frees only a blackboard the row still owns. The pointer is cleared with it because it pointed
// into FOwned; a blackboard held by the node stays as it is.
void TCalsKokubanRows::TRowItem::DisposeKokubanData()
{
    if (FNewKokubanData) {
        FOwned.reset();
        FKokubanDataItem = nullptr;
    }
    FNewKokubanData = false;
}

QString TCalsKokubanRows::TRowItem::GetText(const TColItem& col) const
{
    if (!FKokubanDataItem)
        return {};
    if (col.ColType() == ctMamezu)
        return FKokubanDataItem->ExternalImageData().FilePath();
    if (col.ColType() != ctText)
        return {};
    return col.EntryType() == ketTitle ? FKokubanDataItem->GetTitle(col.FieldName())
                                       : FKokubanDataItem->GetValue(col.FieldName());
}

void TCalsKokubanRows::TRowItem::SetText(const TColItem& col, const QString& text)
{
    if (FRowType != rtData || !FKokubanDataItem)
        return;
    const QString s = NormalizeCellText(text);
    // An empty text clears the image path, and a path that names no existing file is ignored,
    // leaving the old one.
    if (col.ColType() == ctMamezu) {
        if (s.isEmpty())
            FKokubanDataItem->ExternalImageData().SetFilePath(QString());
        else if (QFileInfo(s).isFile())
            FKokubanDataItem->ExternalImageData().SetFilePath(s);
    } else if (col.ColType() == ctText) {
        if (col.EntryType() == ketTitle)
            FKokubanDataItem->SetTitle(col.FieldName(), s);
        else
            FKokubanDataItem->SetValue(col.FieldName(), s);
    }
}

// ---------------------------------------------------------------------------------
// The editor's rows

TCalsKokubanRows::TCalsKokubanRows() = default;
TCalsKokubanRows::~TCalsKokubanRows() = default;

void TCalsKokubanRows::Reset()
{
    FRowItems.clear();
    FColItems.clear();
    // Drops the cached base blackboard, so the next new one is made with the type and colour of
    // the coming SetData.
    FHasBase = false;
    FBaseKokubanDataStream.clear();
}

void TCalsKokubanRows::Report(TCalsKokubanDataCallbackType type, int progress)
{
    // Equal interim values are reported once. The start report stores 0, so with 200 nodes the
    // values for nodes 0 and 1 (both 0) are swallowed and node 2 reports 1.
    if (type == ckdctInterim && progress == FPreProgress)
        return;
    FPreProgress = progress;
    if (Callback)
        Callback(type, progress);
}

void TCalsKokubanRows::BuildColumns()
{
    const TKokubanTmpl tmpl(FTargetAppType, FKokubanType, false);
    for (int i = 0; i < tmpl.FieldCount(); ++i) {
        const TKokubanField* f = tmpl.GetField(i);
        for (int e = 0; e < f->EntryCount(); ++e) {
            const TKokubanEntry* entry = f->Entrys(e);
            if (!entry->Editable())
                continue;
            // Construction name and company give at most a title column; their values cannot be
            // edited in the grid.
            if (entry->EntryType() != ketTitle && (f->FieldType() == kftKoujiName || f->FieldType() == kftCompany))
                continue;
            QString caption = f->FieldTitle();
            // A field without a title is named by its type or number: index 3 gives 第3項, and its
            // title entry 第3項タイトル.
            if (caption.isEmpty()) {
                if (f->FieldType() == kftKoujiName)
                    caption = QStringLiteral("工事名");
                else if (f->FieldType() == kftComment)
                    caption = QStringLiteral("備考");
                else
                    caption = QStringLiteral("第%1項").arg(f->FieldIndex());
            }
            if (entry->EntryType() == ketTitle)
                caption += QStringLiteral("タイトル");
            FColItems.push_back(
                std::make_unique<TColItem>(ctText, caption, f->FieldName(), f->FieldType(), entry->EntryType()));
        }
    }
    // The image column must stay last: MamezuGridCol and FittedWidths count on it.
    FColItems.push_back(std::make_unique<TColItem>(ctMamezu, QStringLiteral("豆図")));
}

std::unique_ptr<TKokubanDataItem> TCalsKokubanRows::NewKokubanForNode(const TKoujiMasterItem* node)
{
    // A node without path names gives no blackboard. SetData then adds no rows for it, and Plus
    // returns -1.
    const QStringList names = GetKoujiMasterPathNames(node);
    if (names.isEmpty())
        return nullptr;
    // The base is set up and saved to a stream once; each new blackboard, the first included, is
    // loaded from that stream.
    if (!FHasBase) {
        TKokubanDataItem base(FTargetAppType);
        base.SetKokubanType(FKokubanType);
        base.SetKokubanColor(FKokubanColor);
        base.SetKokubanAlpha(255);
        base.SetKoujiName(FKoujiMasterRoot ? FKoujiMasterRoot->Name() : QString());
        base.SetNewKokubanVersion(true);
        FBaseTmplVersion = base.TmplVersion();
        FBaseTmplRevision = base.TmplRevision();
        QBuffer buffer(&FBaseKokubanDataStream);
        buffer.open(QIODevice::WriteOnly);
        base.SaveToStream(buffer, 0);
        FHasBase = true;
    }
    auto item = std::make_unique<TKokubanDataItem>(FTargetAppType);
    QBuffer buffer(&FBaseKokubanDataStream);
    buffer.open(QIODevice::ReadOnly);
    item->LoadFromStream(buffer);
    // Version and revision are taken from the remembered base and set again after loading, so they
    // match it whatever the load left there.
    item->SetTmplVersion(FBaseTmplVersion);
    item->SetTmplRevision(FBaseTmplRevision);
    // The stream carries the base's created key; every blackboard needs its own.
    item->RenewCreatedKey();
    for (int i = 0; i < item->DataCount(); ++i) {
        TDataItem2* field = item->GetDataItem(i);
        // Fields whose title stands for a level take the path name of that level, so level 0 gets
        // names[0]. Other fields and levels deeper than the path keep the base's value.
        const int level = OrganizeTitleToLevel(FIsEizenKouji, field->Title());
        if (level >= 0 && level < names.size())
            field->SetValue(names[level]);
    }
    return item;
}

// Counts data rows on across all nodes: title, data, data, title, data gives 0, 1, 2, 0, 3. It has
// to run again after each insertion or removal.
void TCalsKokubanRows::Number()
{
    int index = 0;
    for (auto& row : FRowItems)
        row->FIndex = row->FRowType == rtData ? ++index : 0;
}

void TCalsKokubanRows::SetData(TTargetAppType tat, TKoujiMasterItem* root, TKokubanColor color, int kokubanType,
                               bool useTCIM, bool isEizenKouji)
{
    FPreProgress = -1;
    Report(ckdctStarted, 0);
    // Reports the end from a destructor, so the callback gets its finish on every way out of
    // SetData, an exception included.
    struct TFinish {
        TCalsKokubanRows* Self;
        ~TFinish() { Self->Report(ckdctFinished, 100); }
    } finish{this};

    Reset();
    FTargetAppType = tat;
    FKoujiMasterRoot = root;
    FKokubanColor = color;
    FKokubanType = kokubanType;
    FUseTCIM = useTCIM;
    FIsEizenKouji = isEizenKouji;
    BuildColumns();

    TKoujiMasterItemArray nodes;
    // Without a root the columns still exist, but there are no rows.
    if (root)
        root->ListupSelectedLeaves(nodes, true);
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        // The nodes take the first half of the progress: four of them report 0, 13, 25 and 38.
        Report(ckdctInterim, int(double(i) * 50 / double(n) + 0.5));
        TKoujiMasterItem* node = nodes[i];
        std::vector<std::unique_ptr<TRowItem>> group;
        // With useTCIM the blackboards held by the nodes are passed over and each node starts with
        // a new one.
        if (!useTCIM) {
            for (TKokubanNodeData* held : node->ListupDatasOf<TKokubanNodeData>()) {
                if (held->KokubanDataItem() && held->KokubanDataItem()->KokubanType() == kokubanType)
                    group.push_back(std::make_unique<TRowItem>(node, held->KokubanDataItem()));
            }
        }
        // A node without a blackboard of the wanted type gets a single new one, owned by its row.
        if (group.empty()) {
            std::unique_ptr<TKokubanDataItem> item = NewKokubanForNode(node);
            if (item)
                group.push_back(std::make_unique<TRowItem>(node, std::move(item)));
        }
        // A node that gives no blackboard gets no rows at all, not a lone title row.
        if (group.empty())
            continue;
        FRowItems.push_back(std::make_unique<TRowItem>(node));
        for (auto& row : group)
            FRowItems.push_back(std::move(row));
    }
    Number();
    const size_t rows = FRowItems.size();
    for (size_t i = 0; i < rows; ++i)
        Report(ckdctInterim, int(double(i) * 50 / double(rows) + 0.5 + 50));
}

// Equals ColCount() and not ColCount() - 1, because the fixed number column shifts the others by
// one.
int TCalsKokubanRows::MamezuGridCol() const { return FColItems.empty() ? -1 : ColCount(); }

bool TCalsKokubanRows::IsDataRow(int row) const
{
    return row >= 0 && row < RowCount() && FRowItems[size_t(row)]->FRowType == rtData;
}

int TCalsKokubanRows::KokubanCount() const
{
    return int(std::count_if(FRowItems.begin(), FRowItems.end(), [](auto& r) { return r->FRowType == rtData; }));
}

int TCalsKokubanRows::NewKokubanCount() const
{
    // Counts the blackboards not yet taken by a node; the number falls as rows are registered.
    return int(std::count_if(FRowItems.begin(), FRowItems.end(), [](auto& r) { return r->FNewKokubanData; }));
}

QString TCalsKokubanRows::CellText(int row, int gridCol) const
{
    // ColCount() itself is a valid grid column because of the fixed column 0.
    if (row < 0 || row >= RowCount() || gridCol < 0 || gridCol > ColCount())
        return {};
    const TRowItem& r = Row(row);
    if (gridCol == 0)
        return r.FRowType == rtData ? QString::number(r.FIndex) : QStringLiteral("黒板");
    if (r.FRowType == rtTitle)
        return Col(gridCol - 1).Title();
    return r.GetText(Col(gridCol - 1));
}

// Returns the limit when the text had to be shortened to it, otherwise 0. A title row, the fixed
// column or a position outside the grid also gives 0, and nothing is stored.
int TCalsKokubanRows::SetCellText(int row, int gridCol, const QString& text)
{
    if (!IsDataRow(row) || gridCol < 1 || gridCol > ColCount())
        return 0;
    const TColItem& col = Col(gridCol - 1);
    const int max = col.MaxCount();
    // The limit counts the text as it will be stored (line breaks as CR LF).
    const QString s = NormalizeCellText(text);
    const bool over = max > 0 && !TMaxCountChecker::CheckCharCount(s, max);
    FRowItems[size_t(row)]->SetText(col, over ? TMaxCountChecker::AdjustCharCount(s, max) : s);
    return over ? max : 0;
}

// Steps over a title row in the direction of the move. With title rows 0 and 2 and data rows 1 and
// 3, going from 1 to 2 gives 3 and from 3 to 2 gives 1. One step is enough, because each title row
// is followed by at least one data row. Row 0 is a title row and gives -1.
int TCalsKokubanRows::SelectableRow(int fromRow, int toRow) const
{
    if (toRow <= 0 || toRow >= RowCount())
        return -1;
    if (IsDataRow(toRow))
        return toRow;
    if (toRow > fromRow)
        return IsDataRow(toRow + 1) ? toRow + 1 : -1;
    return IsDataRow(toRow - 1) ? toRow - 1 : -1;
}

bool TCalsKokubanRows::IsSelectableCell(int row, int gridCol) const
{
    return IsDataRow(row) && gridCol >= 1 && gridCol <= ColCount();
}

bool TCalsKokubanRows::IsEditableCell(int row, int gridCol) const
{
    return IsSelectableCell(row, gridCol) && Col(gridCol - 1).ColType() == ctText;
}

bool TCalsKokubanRows::CanPlus(int row) const { return !FUseTCIM && IsDataRow(row); }

// Adds a copy of the row's blackboard below it for the same node and returns its row, or -1. The
// copy starts from NewKokubanForNode so that it has a created key of its own.
int TCalsKokubanRows::Plus(int row)
{
    if (!CanPlus(row))
        return -1;
    TRowItem& source = *FRowItems[size_t(row)];
    std::unique_ptr<TKokubanDataItem> item = NewKokubanForNode(source.FKoujiMasterItem);
    if (!item)
        return -1;
    const TKokubanDataItem* from = source.FKokubanDataItem;
    for (int i = 0; i < item->DataCount(); ++i) {
        TDataItem2* field = item->GetDataItem(i);
        // Matched by key and not by position; a field the source lacks keeps its new value.
        if (const TDataItem2* f = from->GetDataItem(field->Key())) {
            field->SetTitle(f->Title());
            field->SetValue(f->Value());
        }
    }
    item->ExternalImageData().SetFilePath(from->ExternalImageData().FilePath());
    // source refers to the row object and not to its place in the vector, so moving the elements
    // does not disturb it.
    FRowItems.insert(FRowItems.begin() + row + 1, std::make_unique<TRowItem>(source.FKoujiMasterItem, std::move(item)));
    Number();
    return row + 1;
}

// A node keeps at least one data row, so removal needs another row of the same node. Rows of a
// node lie together, so looking at both neighbours is enough; IsDataRow rejects positions outside
// the list.
bool TCalsKokubanRows::CanMinus(int row) const
{
    if (FUseTCIM || !IsDataRow(row))
        return false;
    const TKoujiMasterItem* node = Row(row).FKoujiMasterItem;
    const auto sameNode = [&](int r) { return IsDataRow(r) && Row(r).FKoujiMasterItem == node; };
    return sameNode(row - 1) || sameNode(row + 1);
}

bool TCalsKokubanRows::Minus(int row)
{
    if (!CanMinus(row))
        return false;
    TRowItem& r = *FRowItems[size_t(row)];
    // A blackboard the row still owns needs nothing here: erasing the row frees it.
    if (!r.FNewKokubanData && r.FKoujiMasterItem) {
        // The node's own blackboard: its holder leaves the node and frees it.
        for (TKokubanNodeData* held : r.FKoujiMasterItem->ListupDatasOf<TKokubanNodeData>()) {
            // Found by address, since several blackboards of the node can have the same contents.
            // The loop ends at once, as held must not be used after its removal.
            if (held->KokubanDataItem() == r.FKokubanDataItem) {
                r.FKoujiMasterItem->RemoveData(held);
                break;
            }
        }
    }
    FRowItems.erase(FRowItems.begin() + row);
    Number();
    return true;
}

QString TCalsKokubanRows::CopyText(const QRect& sel) const
{
    std::vector<QStringList> rows;
    for (int row = std::max(sel.top(), 0); row <= sel.bottom() && row < RowCount(); ++row) {
        // Title rows in the selection are left out, and the column loop starts at 1, so the copied
        // text has neither titles nor row numbers.
        if (!IsDataRow(row))
            continue;
        QStringList cells;
        for (int c = std::max(sel.left(), 1); c <= sel.right() && c <= ColCount(); ++c)
            cells << CellText(row, c);
        rows.push_back(std::move(cells));
    }
    return KokubanCellsToTsv(rows);
}

void TCalsKokubanRows::Clear(const QRect& sel)
{
    // Title rows need no test here because SetCellText refuses them. An image column in the
    // selection loses its path too.
    for (int row = std::max(sel.top(), 0); row <= sel.bottom() && row < RowCount(); ++row)
        for (int c = std::max(sel.left(), 1); c <= sel.right() && c <= ColCount(); ++c)
            SetCellText(row, c, QString());
}

QRect TCalsKokubanRows::PasteArea(const QRect& sel) const
{
    QRect area = sel;
    // A single cell means from here to the end, a larger selection is the limit itself. With 8
    // columns and 20 rows, cell (3, 5) opens columns 3 to 8 and rows 5 to 19.
    if (sel.width() == 1 && sel.height() == 1)
        area = QRect(QPoint(sel.left(), sel.top()), QPoint(ColCount(), RowCount() - 1));
    area.setLeft(std::max(area.left(), 1));
    area.setRight(std::min(area.right(), ColCount()));
    return area;
}

bool TCalsKokubanRows::PasteTooLong(const std::vector<QStringList>& rows, const QRect& area) const
{
    for (const QStringList& cells : rows)
        for (qsizetype j = 0; j < cells.size(); ++j) {
            const int c = area.left() + int(j);
            // Cells to the right of the area are dropped by Paste, so their length does not
            // matter.
            if (c > area.right())
                break;
            const int max = Col(c - 1).MaxCount();
            if (max > 0 && !TMaxCountChecker::CheckCharCount(cells[j], max))
                return true;
        }
    return false;
}

void TCalsKokubanRows::Paste(const std::vector<QStringList>& rows, const QRect& area)
{
    int row = area.top();
    for (const QStringList& cells : rows) {
        // A title row is stepped over without using up a pasted line. With title rows 0 and 3,
        // three lines pasted from row 1 land in rows 1, 2 and 4.
        while (row <= area.bottom() && row < RowCount() && !IsDataRow(row))
            ++row;
        if (row > area.bottom() || row >= RowCount())
            break;
        for (qsizetype j = 0; j < cells.size(); ++j) {
            const int c = area.left() + int(j);
            if (c > area.right())
                break;
            SetCellText(row, c, cells[j]);
        }
        ++row;
    }
}

void TCalsKokubanRows::RegistKokubanData()
{
    for (auto& row : FRowItems)
        if (row->FRowType == rtData && row->FKokubanDataItem) {
            // The text settings go to every blackboard, also those the node already holds; the
            // next call then hands over only the new ones.
            row->FKokubanDataItem->ApplyTextInfo(KokubanTextInfo);
            row->RegistKokubanData();
        }
}

// Appends to the list without emptying it. The pointers stay owned by the rows or nodes, so
// removing a row or loading other data can leave them dangling.
void TCalsKokubanRows::LitupKokubanData(std::vector<TKokubanDataItem*>& list)
{
    for (auto& row : FRowItems)
        if (row->FRowType == rtData && row->FKokubanDataItem) {
            row->FKokubanDataItem->ApplyTextInfo(KokubanTextInfo);
            list.push_back(row->FKokubanDataItem);
        }
}

// Gives the files in path order to the data rows that have no image yet and returns how many were
// used. Three files for two free rows give 2, and the last file is left over. The list is taken by
// value, so sorting does not touch the caller's.
int TCalsKokubanRows::SetMamezuFiles(QStringList files)
{
    TFilePathSort::SortPath(files);
    qsizetype next = 0;
    for (auto& row : FRowItems) {
        if (next >= files.size())
            break;
        if (row->FRowType != rtData || !row->FKokubanDataItem ||
            !row->FKokubanDataItem->ExternalImageData().FilePath().isEmpty())
            continue;
        row->FKokubanDataItem->ExternalImageData().SetFilePath(files[next++]);
    }
    return int(next);
}

// Lays out the path names of a title row from left to right, with textWidth supplying the measured
// widths. Names 40 and 60 px wide give a first tag at 58 with text width 48, then a separator at
// 114 and a second tag at 125 with text width 68. A row that is not a title row gives no tags.
std::vector<TCalsKokubanRows::TTitleTag> TCalsKokubanRows::TitleTags(
    int row, const std::function<int(const QString&)>& textWidth) const
{
    std::vector<TTitleTag> tags;
    if (row < 0 || row >= RowCount() || Row(row).FRowType != rtTitle)
        return tags;
    QStringList names = GetKoujiMasterPathNames(Row(row).FKoujiMasterItem);
    if (!FIsEizenKouji && !names.isEmpty())
        names.removeFirst();  // the 写真-大分類 is not shown
    const TTagStyle* styles = FIsEizenKouji ? EizenTags : CalsTags;
    constexpr int styleCount = 5;
    int x = 58;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Positions beyond the table reuse its last style.
        const TTagStyle& style = styles[std::min<qsizetype>(i, styleCount - 1)];
        TTitleTag tag;
        tag.Name = names[i].isEmpty() ? QStringLiteral("(未記入)") : names[i];
        tag.Color = style.Color;
        if (i > 0) {
            // The position is tested as well, so a sixth tag does not repeat the fifth's separator
            // image; its 11 px gap remains.
            if (i < styleCount && style.Separator)
                tag.Separator = QString::fromLatin1(style.Separator);
            tag.SeparatorLeft = x;
            x += 11;
        }
        tag.Left = x;
        int field = textWidth(tag.Name) + 8;
        // Only tags with another one after them are held to 300 px; the last may run on.
        if (i + 1 < names.size())
            field = std::min(field, 300);
        tag.TextWidth = field;
        x += 8 + field;
        tags.push_back(tag);
    }
    return tags;
}

// Widens columns to fit their data and never narrows one. Title rows are not measured.
std::vector<int> TCalsKokubanRows::FittedWidths(const std::vector<int>& widths,
                                                const std::function<int(const QString&)>& textWidth) const
{
    std::vector<int> result = widths;
    // Every column after the fixed one but the last (the image column).
    for (int c = 1; c < ColCount() && size_t(c) < result.size(); ++c) {
        int widest = 0;
        for (int row = 0; row < RowCount(); ++row) {
            if (!IsDataRow(row))
                continue;
            const QString text = CellText(row, c);
            if (text.isEmpty())
                continue;
            // A cell with several lines needs the width of its longest line. Splitting at CR LF
            // matches the form in which SetCellText stores breaks.
            for (const QString& line : text.split(CRLF))
                widest = std::max(widest, textWidth(line));
        }
        // 500 limits only the growth: a widest text of 200 turns 120 into 216, one of 600 gives
        // 500, and a column already at 700 stays there.
        result[size_t(c)] = std::max(result[size_t(c)], std::min(widest + 16, 500));
    }
    return result;
}

int TCalsKokubanRows::SizedWidth(int gridCol, int width, int clientWidth) const
{
    const int least = gridCol == MamezuGridCol() ? 120 : 80;
    // The minimum wins over the window: at a client width of 120 the limit is 65, yet a text
    // column still gets 80.
    return std::max(least, std::min(width, clientWidth - 55));
}
