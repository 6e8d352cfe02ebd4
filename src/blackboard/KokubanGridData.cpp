/*
 * Holds the texts of a blackboard grid and turns the filled rows into blackboards. SetKokubanData
 * derives the entry columns from a template and hands them to SetTitles, which lays the stored
 * rows out anew. Typed texts and image paths then go into the same rows, and
 * ListupModifiedKokubanData reads them back, with each column's checker telling which field and
 * entry a text belongs to. Grid row r is FRows[r - 1] and entry column c is FColumns[c - 1], and
 * each row must hold FColCount cells. ListMamezuFolderFiles stands apart and gathers image paths
 * of the kind SetMamezuFiles takes.
 */
#include "blackboard/KokubanGridData.h"

#include "blackboard/KokubanTmpl.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/FilePathSort.h"
#include "shell/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A field without a title is captioned by its type or else by its index, so a text field of index
// 3 becomes "第3項".
QString FieldCaption(const TKokubanField& field)
{
    if (!field.FieldTitle().isEmpty())
        return field.FieldTitle();
    switch (field.FieldType()) {
    case kftKoujiName:
        return QStringLiteral("工事名");
    case kftComment:
        return QStringLiteral("備考");
    default:
        return QStringLiteral("第%1項").arg(field.FieldIndex());
    }
}

// A field of a type not named here gets no column, so ListupModifiedKokubanData has no cell to
// read for it.
bool HasGridColumns(TKokubanFieldType type)
{
    return type == kftKoujiName || type == kftAlbumName || type == kftCompany || type == kftText ||
           type == kftComment;
}

}  // namespace

// The columns are not known yet, so this makes 100 rows (101 less the fixed one) of two cells
// each; SetTitles widens them later.
TKokubanGridData::TKokubanGridData() { SetRowCount(InitialRowCount); }

std::vector<TKokubanGridColumn> TKokubanGridData::ColumnsFromTemplate(const TKokubanTmpl& tmpl)
{
    std::vector<TKokubanGridColumn> columns;
    for (int i = 0; i < tmpl.FieldCount(); ++i) {
        const TKokubanField& field = *tmpl.GetField(i);
        if (!HasGridColumns(field.FieldType()))
            continue;
        // The construction's name and company come from the construction itself.
        const bool valueFromKouji = field.FieldType() == kftKoujiName || field.FieldType() == kftCompany;
        // A text field with a title and a value entry gives two columns, a company field with the
        // same entries only the title column.
        for (int e = 0; e < field.EntryCount(); ++e) {
            const TKokubanEntryType entryType = field.Entrys(e)->EntryType();
            if (valueFromKouji && entryType == ketValue)
                continue;
            QString caption = FieldCaption(field);
            // The suffix tells the two columns of one field apart, as in "備考タイトル" beside "備考".
            if (entryType == ketTitle)
                caption += QStringLiteral("タイトル");
            // The entry type and field name stored in the checker are what later decide between
            // SetTitle and SetValue, and for which field.
            columns.push_back({caption, std::make_unique<TMaxCountChecker>(
                                            field.FieldIndex(), TMaxCountChecker::MaxCountOf(field.FieldType()),
                                            entryType, field.FieldType(), field.FieldName())});
        }
    }
    return columns;
}

void TKokubanGridData::SetKokubanData(TTargetAppType tat, const QString& koujiName, TKokubanColor color,
                                      int kokubanType)
{
    // The template is read before any member is assigned, so an error raised here leaves the grid
    // as it was.
    const TKokubanTmpl tmpl(tat, kokubanType, false);
    FTargetAppType = tat;
    FKoujiName = koujiName;
    FKokubanColor = color;
    FKokubanType = kokubanType;
    FKokubanAlpha = 255;
    SetTitles(ColumnsFromTemplate(tmpl));
}

void TKokubanGridData::SetTitles(std::vector<TKokubanGridColumn> titles)
{
    // Both old positions must be taken before FColumns is replaced, because EntryColCount follows
    // FColumns and the rows are still laid out the old way.
    const int oldEntries = EntryColCount();
    const int oldMamezu = FMamezuColIndex;
    FColumns = std::move(titles);
    // The image and delete columns follow the entry columns, also when the template
    // gives none: a row can then still carry an image.
    FMamezuColIndex = EntryColCount() + 1;
    FWorkColIndex = EntryColCount() + 2;
    // With three entry columns the image column is 4, the delete column 5 and the count 6, column
    // 0 included.
    FColCount = EntryColCount() + 3;
    // The rows keep their texts in the entry columns that remain and their images in
    // the image column; a text never lands in the image column.
    const int keptEntries = std::min(oldEntries, EntryColCount());
    for (auto& row : FRows) {
        std::vector<QString> cells(static_cast<size_t>(FColCount));
        // Texts are kept by position, not by field: going from five entry columns to three keeps
        // columns 1 to 3 and drops the texts of 4 and 5.
        for (int col = 1; col <= keptEntries; ++col)
            cells[size_t(col)] = std::move(row[size_t(col)]);
        // On the first call the old index is -1 and there is no image cell to move.
        if (oldMamezu > 0)
            cells[size_t(FMamezuColIndex)] = std::move(row[size_t(oldMamezu)]);
        row = std::move(cells);
    }
}

QString TKokubanGridData::Caption(int col) const
{
    if (col == 0)
        return QStringLiteral("No");
    if (IsEntryCol(col))
        return FColumns[size_t(col - 1)].Caption;
    if (col == FMamezuColIndex)
        return QStringLiteral("豆図");
    if (col == FWorkColIndex)
        return QStringLiteral("...");
    return {};
}

std::vector<int> TKokubanGridData::ColumnWidths(int clientWidth, int borderWidth) const
{
    std::vector<int> widths(size_t(FColCount), DefaultRowHeight);
    widths[0] = NumberColWidth;
    // Before the columns are set there are only two, and the result is 48 and 52.
    if (FMamezuColIndex < 0)
        return widths;
    widths[size_t(FMamezuColIndex)] = MamezuColWidth;
    widths[size_t(FWorkColIndex)] = WorkColWidth;
    // The entry columns share what the fixed columns leave; without entry columns
    // there is nothing to share.
    const int entries = EntryColCount();
    if (entries > 0) {
        const int fixed = NumberColWidth + MamezuColWidth + WorkColWidth + 2;
        // For a client width of 1000, a border of 1 and four entries, fixed is 214 and each column
        // gets (1000 - 4 - 214) / 4 = 195. At a width of 250 the share would be 8, so the minimum
        // of 24 applies and the columns together are wider than the grid.
        const int each = std::max(MinEntryColWidth, (clientWidth - 4 * borderWidth - fixed) / entries);
        for (int col = 1; col <= entries; ++col)
            widths[size_t(col)] = each;
    }
    return widths;
}

void TKokubanGridData::SetRowCount(int count)
{
    // The count includes the fixed row, which is not stored: 101 keeps 100 rows, and 0 still keeps
    // one. A smaller count drops rows from the end with their contents.
    FRows.resize(size_t(std::max(count, 2) - 1), std::vector<QString>(size_t(FColCount)));
}

QString TKokubanGridData::CellText(int col, int row) const
{
    // Row 0 has no stored cells, so it is answered from the captions before the range check.
    if (row == 0)
        return Caption(col);
    if (row < 1 || row >= RowCount() || col < 0 || col >= FColCount)
        return {};
    return FRows[size_t(row - 1)][size_t(col)];
}

void TKokubanGridData::SetCellText(int col, int row, const QString& text)
{
    // Row 0 and column 0 are refused, which keeps the captions and the row-number cells out of
    // reach of pasted or typed text.
    if (row < 1 || row >= RowCount() || col < 1 || col >= FColCount)
        return;
    FRows[size_t(row - 1)][size_t(col)] = text;
}

const TMaxCountChecker* TKokubanGridData::ColumnChecker(int col) const
{
    // Null means a column without a limit, as the image column is; SetTypedText then stores the
    // text as given.
    return IsEntryCol(col) ? FColumns[size_t(col - 1)].Checker.get() : nullptr;
}

int TKokubanGridData::SetTypedText(int col, int row, const QString& text)
{
    const TMaxCountChecker* checker = ColumnChecker(col);
    if (checker && !checker->Check(text)) {
        SetCellText(col, row, checker->Adjust(text));
        return checker->Max();
    }
    SetCellText(col, row, text);
    return 0;
}

void TKokubanGridData::DeleteRows(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, RowCount() - 1);
    if (first > last)
        return;
    // Grid row n is at index n - 1 and the end of an erase is exclusive, so rows 2 to 3 erase
    // indexes 1 and 2.
    FRows.erase(FRows.begin() + (first - 1), FRows.begin() + last);
    // An empty row is put back so that RowCount never falls below two here, the same minimum
    // SetRowCount keeps.
    if (FRows.empty())
        FRows.emplace_back(size_t(FColCount));
}

int TKokubanGridData::SetMamezuFiles(QStringList files)
{
    if (FMamezuColIndex < 0)
        return 0;
    // The list was passed by value, so sorting it leaves the caller's order alone.
    TFilePathSort::SortPath(files);
    const size_t col = size_t(FMamezuColIndex);
    int row = 0;  // the row used last
    int placed = 0;
    for (const QString& path : files) {
        // Checked before the row moves on, so a path that is no file leaves no gap in the rows.
        if (!QFileInfo(path).isFile())
            continue;
        // The row only moves forward: with images already in rows 1 and 3, two new files go to
        // rows 2 and 4. Rows added at the end have empty image cells, so the search always stops.
        do {
            ++row;
            if (row >= RowCount())
                SetRowCount(RowCount() + AddRowStep);
        } while (!FRows[size_t(row - 1)][col].isEmpty());
        FRows[size_t(row - 1)][col] = path;
        ++placed;
    }
    return placed;
}

bool TKokubanGridData::RowCounts(int row) const
{
    if (row < 1 || row >= RowCount())
        return false;
    const std::vector<QString>& cells = FRows[size_t(row - 1)];
    // Starts after column 0 and runs to the end of the row, so the image cell is tested along with
    // the entry texts.
    return std::any_of(cells.begin() + 1, cells.end(), [](const QString& s) { return !Trim(s).isEmpty(); });
}

// Uses the same test as ListupModifiedKokubanData, so the count equals the number of blackboards
// that method returns for the same cells.
int TKokubanGridData::ModifiedDataCount() const
{
    int count = 0;
    for (int row = 1; row < RowCount(); ++row)
        count += RowCounts(row) ? 1 : 0;
    return count;
}

std::vector<std::unique_ptr<TKokubanData>> TKokubanGridData::ListupModifiedKokubanData() const
{
    std::vector<std::unique_ptr<TKokubanData>> list;
    std::unique_ptr<TKokubanTmpl> tmpl;  // read once, when a row counts
    for (int row = 1; row < RowCount(); ++row) {
        if (!RowCounts(row))
            continue;
        // With no counted row the template is not read at all, so an unreadable one raises no
        // error for an empty grid.
        if (!tmpl)
            tmpl = std::make_unique<TKokubanTmpl>(FTargetAppType, FKokubanType, false);
        auto item = std::make_unique<TKokubanDataItem>(FTargetAppType);
        item->SetKokubanType(FKokubanType, *tmpl);
        item->SetKokubanColor(FKokubanColor);
        item->SetKokubanAlpha(FKokubanAlpha);
        item->SetKoujiName(FKoujiName);
        item->SetNewKokubanVersion(true);
        if (FMamezuColIndex > 0)
            item->ExternalImageData().SetFilePath(CellText(FMamezuColIndex, row));
        for (int col = 1; col <= EntryColCount(); ++col) {
            const TMaxCountChecker& checker = *FColumns[size_t(col - 1)].Checker;
            // The control codes are removed from a copy; the cell keeps its text.
            const QString text = TMaxCountChecker::DeleteBadCtrlCode(CellText(col, row));
            if (checker.EntryType() == ketTitle)
                item->SetTitle(checker.FieldName(), text);
            else
                item->SetValue(checker.FieldName(), text);
        }
        item->ApplyTextInfo(KokubanTextInfo);
        list.push_back(std::make_unique<TKokubanData>(std::move(item)));
    }
    return list;
}

namespace {

const QString MamezuLogTag = QStringLiteral("TKokubanGridData");

// Only the part after the last dot is compared, so "a.b.JPG" passes as "jpg".
bool IsMamezuName(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"bmp";
}

// A file whose name is no UTF-8 (code page 932, as archives from Japanese Windows leave
// names) cannot be opened through a text path. It is reached through a link named by
// its decoded name, in a folder of the program's own, which keeps the original bytes.
QString LinkForNativeName(const QByteArray& target, const QString& name)
{
    // The folder is named by a hash of the file's full path, so files of the same name from
    // different folders do not share a link, and the same file gets the same link path each time.
    const QString folder = GetAppTempDir() + QStringLiteral("/MamezuNames/") +
                           QString::fromLatin1(QCryptographicHash::hash(target, QCryptographicHash::Md5).toHex());
    const QString link = folder + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    // symlink fails when the name is taken, so a link left by an earlier call must go first. This
    // removes the link, not the file it points to.
    QFile::remove(link);
    // The target is passed as raw bytes, since converting it to text and back could change them. A
    // folder that could not be made also shows up here, as a failed link.
    if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0)
        return QString();
    return link;
}

}  // namespace

QStringList ListMamezuFolderFiles(const QStringList& folders)
{
    QStringList files;
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        // The names as the file system holds them: UTF-8, else code page 932.
        const QByteArray native = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
        DIR* dir = opendir(native.constData());
        if (!dir) {
            WriteLog(MamezuLogTag, QStringLiteral("The folder %1 cannot be read.").arg(folder));
            continue;
        }
        QList<std::pair<QString, QString>> found;  // name, path to open
        while (const dirent* entry = readdir(dir)) {
            const QByteArray bytes(entry->d_name);
            if (bytes == "." || bytes == "..")
                continue;
            // A decoder is made for each name, so an error in one name does not mark the next as
            // bad.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString name = utf8.decode(bytes);
            const bool isUtf8 = !utf8.hasError();
            if (!isUtf8)
                name = DecodeCp932(bytes);
            // Tested before stat, so unreadable entries with other extensions are not logged.
            if (!IsMamezuName(name))
                continue;
            // Joined from the bytes read, which reaches the file whatever its name is encoded in.
            // The folder part is absolute, as a link target must be when the link lies in another
            // folder.
            const QByteArray path = native + '/' + bytes;
            struct stat st;
            if (stat(path.constData(), &st) != 0) {
                WriteLog(MamezuLogTag, QStringLiteral("%1/%2 cannot be read.").arg(folder, name));
                continue;
            }
            // stat follows links, so a link to a regular file is accepted, while a subfolder named
            // like an image is not.
            if (!S_ISREG(st.st_mode))
                continue;
            const QString open = isUtf8 ? QDir(folder).absoluteFilePath(name) : LinkForNativeName(path, name);
            if (open.isEmpty()) {
                WriteLog(MamezuLogTag, QStringLiteral("%1/%2 cannot be opened under its name.").arg(folder, name));
                continue;
            }
            found.append({name, open});
        }
        closedir(dir);
        // Orders by name first, comparing characters and not numbers: "10.jpg" comes before
        // "2.jpg".
        std::sort(found.begin(), found.end());
        for (const auto& [name, path] : std::as_const(found))
            files << path;
    }
    return files;
}

