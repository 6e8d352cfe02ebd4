/*
 * Keeps the listed constructions as rows of a read-only table and derives what the grid shows from
 * them. A listing replaces the whole list inside one model reset, and each cell text comes from
 * CellText, which data() hands to the views and FitBksColumnWidths measures. Rows are plain
 * positions in the list, so a row number or BookShelf pointer taken before a reset must not be
 * used after it. Text is measured through a function passed in, which lets the width and path
 * rules work without a widget.
 */
#include "album/SelectBksModel.h"

#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("…");

// A date of zero or below counts as not set and leaves the cell empty.
QString DateText(TDateTime value) { return value > 0 ? FormatDateTime(QStringLiteral("yyyy/mm/dd"), value) : QString(); }

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Takes off one separator at most, and a lone "/" stays because the length must exceed 1.
// "C:\Data\" becomes "C:\Data".
QString WithoutTrailingSeparator(const QString& path)
{
    return path.size() > 1 && IsSeparator(path.back()) ? path.chopped(1) : path;
}

// Characters cut from the middle until the text with the ellipsis fits.
QString ElideCharsMiddle(const QString& text, int width, const TTextWidthFunc& textWidth)
{
    // keep is the number of characters left over, and the left part gets the odd one. "abcdef" is
    // tried as "abc…ef" (keep 5, right 2), then as "ab…ef" (keep 4, right 2), and so on.
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        const qsizetype right = keep / 2;
        const QString candidate = text.left(keep - right) + kEllipsis + text.right(right);
        if (textWidth(candidate) <= width)
            return candidate;
    }
    // Reached when no shortened form fits or the text has fewer than two characters; the ellipsis
    // is returned even if it is wider than width.
    return kEllipsis;
}

}  // namespace

TSelectBksModel::TSelectBksModel(QObject* parent) : QAbstractTableModel(parent) {}

TSelectBksModel::~TSelectBksModel() = default;

bool TSelectBksModel::SetBookShelfGroups(const TPellaroKijunGroups& groups)
{
    if (groups == FBksGroups)
        return false;
    TPellaroBookShelfList list;
    TPellaroBookShelf::ListupBookShelfByGroups(groups, list);
    // Stored only once the listing has returned. Set earlier, the groups of a failed listing would
    // pass as current, and the next call with them would return false without trying again.
    FBksGroups = groups;
    SetBookShelfList(std::move(list));
    return true;
}

void TSelectBksModel::SetBookShelfList(TPellaroBookShelfList list)
{
    // FindBookShelf dereferences the entries without a check, so null ones must not get into the
    // list.
    std::erase_if(list, [](const auto& b) { return !b || b->KijunType() == pktUnknown; });
    beginResetModel();
    // The list may change only between the begin and end of the reset, since views drop their
    // indexes and selection there.
    FBksList = std::move(list);
    endResetModel();
}

TPellaroBookShelf* TSelectBksModel::BookShelf(int row) const
{
    // Any row out of range gives nullptr, including the -1 that FindBookShelf returns for no
    // match.
    return row >= 0 && row < Count() ? FBksList[std::size_t(row)].get() : nullptr;
}

int TSelectBksModel::FindBookShelf(const QString& name, const QString& dir, int referenceNumber) const
{
    const QString wantedDir = WithoutTrailingSeparator(dir);
    for (int row = 0; row < Count(); ++row) {
        const TPellaroBookShelf& b = *FBksList[std::size_t(row)];
        // All three must match. For the wanted folder "C:\A\" a row with "C:\A" qualifies, while
        // "c:\a" and "C:/A" do not.
        if (QString::localeAwareCompare(b.BookShelfName(), name) == 0
            && WithoutTrailingSeparator(b.DataFolderPath()) == wantedDir && b.KijunNo() == referenceNumber)
            return row;
    }
    return -1;
}

QString TSelectBksModel::HeaderText(int column)
{
    // Indexed by column number, so the order must follow TBksColumn. A new column needs the enum,
    // BksColumnCount, this table and the switch in CellText changed together.
    static const char16_t* const headers[BksColumnCount] = {u"No",         u"年度",       u"工事番号",
                                                            u"工事名称",   u"発注者",     u"工事開始日",
                                                            u"工事終了日", u"準拠する要領", u"データフォルダ"};
    return column >= 0 && column < BksColumnCount ? QString::fromUtf16(headers[column]) : QString();
}

QString TSelectBksModel::CellText(int row, int column) const
{
    const TPellaroBookShelf* b = BookShelf(row);
    if (!b)
        return QString();
    switch (column) {
    case bcNo:
        // The number is the position in the current list, not an identifier of the construction.
        return QString::number(row + 1);
    case bcNendo:
        return b->Nendo() > 0 ? QString::number(b->Nendo()) : QString();
    case bcKoujiNumber:
        return b->KoujiNumber();
    case bcName:
        return b->BookShelfName();
    case bcHachusha:
        return b->Hachusha();
    case bcStart:
        return DateText(b->StartDT());
    case bcFinish:
        return DateText(b->FinishDT());
    case bcKijun:
        return b->KijunName();
    case bcDataFolder:
        return b->DataFolderPath();
    default:
        return QString();
    }
}

Qt::Alignment TSelectBksModel::CellAlignment(int column)
{
    const bool left = column == bcName || column == bcHachusha || column == bcDataFolder;
    return (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

// A table has no child rows, so a valid parent must report 0 here and in columnCount.
int TSelectBksModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int TSelectBksModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : BksColumnCount; }

QVariant TSelectBksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The tooltip carries the full text, so a cell that is drawn shortened can still be read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(CellAlignment(index.column()));
    return {};
}

QVariant TSelectBksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return HeaderText(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

TBksColumnWidths FitBksColumnWidths(const TSelectBksModel& model, const TTextWidthFunc& textWidth)
{
    TBksColumnWidths widths{};
    for (int column = 0; column < BksColumnCount; ++column) {
        // The 16 covers the 8 pixels that the cell delegate leaves free on each side: a text 100
        // wide needs a column of 116.
        int width = textWidth(TSelectBksModel::HeaderText(column)) + 16;
        for (int row = 0; row < model.Count(); ++row)
            width = std::max(width, textWidth(model.CellText(row, column)) + 16);
        widths[std::size_t(column)] = width;
    }
    // The caps come after the measuring and only ever narrow a column. With a "W" 15 wide, this
    // column ends at 256 at most. The data folder column has no cap.
    widths[bcKoujiNumber] = std::min(widths[bcKoujiNumber], 16 * textWidth(QStringLiteral("W")) + 16);
    const int wideCap = 17 * textWidth(QStringLiteral("Ｗ")) + 16;
    widths[bcName] = std::min(widths[bcName], wideCap);
    widths[bcHachusha] = std::min(widths[bcHachusha], wideCap);
    return widths;
}

QString ElidePathMiddle(const QString& path, int width, const TTextWidthFunc& textWidth)
{
    if (textWidth(path) <= width)
        return path;
    // Separators after the first component ("/home", "C:").
    std::vector<qsizetype> separators;
    // Starts at 1 so that the leading "/" of an absolute path does not count as the end of its
    // first component.
    for (qsizetype i = 1; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            separators.push_back(i);
    // With a single separator, head and tail would meet there and the ellipsis would replace
    // nothing.
    if (separators.size() >= 2) {
        const QString head = path.left(separators.front() + 1);
        QString best;
        // The tail grows from the last component as long as the whole still fits.
        for (std::size_t k = separators.size() - 1; k >= 1; --k) {
            const QString candidate = head + kEllipsis + path.mid(separators[k]);
            if (textWidth(candidate) > width)
                break;
            best = candidate;
        }
        if (!best.isEmpty())
            return best;
    }
    return ElideCharsMiddle(path, width, textWidth);
}
