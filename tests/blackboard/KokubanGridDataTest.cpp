/*
 * Runs the blackboard entry grid against templates installed on disk and checks the columns, the
 * rows and the blackboards made from them. SetKokubanData comes first in each grid test: it reads
 * the template of the given type and decides the columns that later calls address. Cells are named
 * column first, then row; row 0 holds no entries but is included in RowCount. The last tests
 * follow image files into the image column, from a file list or out of folders.
 */
#include "blackboard/KokubanGridData.h"

#include "blackboard/KokubanTmpl.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"
#include "TmplStore.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Remarks and text fields with default values, a construction name with a title, a
// date field and a company.
const char* const kTemplate40 = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="3" type="40">
  <colors><_ type="black" foreground="https://tmpl.example/40/black.png"/></colors>
  <fields>
    <_ index="1" type="koujiName" fieldname="KoujiName" fieldtitle="工事名">
      <entrys><_ type="title" editable="true" left="0" top="0" width="10" height="10"/><_ type="value" editable="true" left="10" top="0" width="10" height="10"/></entrys>
    </_>
    <_ index="2" type="text" fieldname="locate" fieldtitle="測点" value="No.0">
      <entrys><_ type="title" editable="true" left="0" top="10" width="10" height="10"/><_ type="value" editable="true" left="10" top="10" width="10" height="10"/></entrys>
    </_>
    <_ index="3" type="date" fieldname="KoujiDate" fieldtitle="撮影日">
      <entrys><_ type="value" editable="true" left="0" top="20" width="10" height="10"/></entrys>
    </_>
    <_ index="4" type="comment" fieldname="KoujiComment" value="既定の備考">
      <entrys><_ type="value" editable="true" left="0" top="30" width="10" height="10"/></entrys>
    </_>
  </fields>
</template>
)";

// GoogleTest builds a new fixture for each test, so templates and files left by one test do not
// reach the next through FStore.
class KokubanGridDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Type 77 is not installed here; the widths test relies on that to get a grid without
        // entry columns.
        FStore.Install(tatNormal, 1);
        FStore.Install(tatNormal, 12);
        FStore.Install(tatNormal, 101);
        // The folder comes from the same lookup that is keyed by kind and type, so template 40 is
        // found by its number like the installed ones. It must exist before the file is written.
        const QString dir = TKokubanTmpl::GetTmplDir(tatNormal, 40);
        QDir().mkpath(dir);
        SaveFileBytes(QDir(dir).filePath(QStringLiteral("template.xml")), kTemplate40);
    }

    // Starts at column 0 and includes the fixed columns, so one comparison checks captions, order
    // and count together.
    static QStringList Captions(const TKokubanGridData& grid)
    {
        QStringList captions;
        for (int col = 0; col < grid.ColCount(); ++col)
            captions << grid.Caption(col);
        return captions;
    }

    // Constructed before SetUp, which installs into it. Its FRoot is also the parent folder for
    // the image files and the log of the tests.
    TTestTmplStore FStore;
};

TEST_F(KokubanGridDataTest, ColumnsFromTemplates)
{
    // captions covers the whole grid, limits only the entry columns. captions is therefore three
    // longer: the row number in front, the image and "..." columns at the end.
    struct TCase {
        int type;
        QStringList captions;
        std::vector<int> limits;
    };
    // Type 40 shows the rule: the name field gives one title column, the text field a title and a
    // value, the date nothing, the comment field one column of 2000. The caption does not decide
    // the limit: in type 12 the column 備考 takes 400.
    const std::vector<TCase> cases = {
        // Title and value of the construction name give the title column only; the
        // date and the company value give none.
        {1,
         {"No", "工事名タイトル", "工種タイトル", "工種", "測点タイトル", "測点", "備考", "豆図", "..."},
         {400, 400, 400, 400, 400, 2000}},
        // Classification fields get no column in this grid.
        {101, {"No", "工事名タイトル", "備考", "豆図", "..."}, {400, 2000}},
        // Untitled fields: "第%d項"; a construction name without title: no column.
        {12,
         {"No", "測点タイトル", "測点", "MEMO", "memo", "立会者", "立会者", "第6項", "備考", "位置タイトル", "豆図",
          "..."},
         {400, 400, 400, 400, 400, 400, 400, 400, 400}},
        {40, {"No", "工事名タイトル", "測点タイトル", "測点", "備考", "豆図", "..."}, {400, 400, 400, 2000}},
    };
    for (const TCase& c : cases) {
        TKokubanGridData grid;
        grid.SetKokubanData(tatNormal, QStringLiteral("河川改修工事"), kcWhite, c.type);
        EXPECT_EQ(Captions(grid), c.captions) << c.type;
        std::vector<int> limits;
        // Entry columns run from 1 to EntryColCount inclusive, as column 0 is the row number. Each
        // of them has a checker, so the pointer can be followed here.
        for (int col = 1; col <= grid.EntryColCount(); ++col)
            limits.push_back(grid.ColumnChecker(col)->Max());
        EXPECT_EQ(limits, c.limits) << c.type;
        EXPECT_EQ(grid.MamezuColIndex(), grid.ColCount() - 2);
        EXPECT_EQ(grid.WorkColIndex(), grid.ColCount() - 1);
        // The image column has no text limit and returns null, so a caller must test the pointer
        // before using it.
        EXPECT_EQ(grid.ColumnChecker(grid.MamezuColIndex()), nullptr);
    }
}

TEST_F(KokubanGridDataTest, WidthsShareWhatTheFixedColumnsLeave)
{
    TKokubanGridData grid;
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 101);
    // The fixed columns take 48 + 104 + 60 = 212. Taking the second argument once for each of the
    // 5 columns removes 10 more; the remaining 778 are halved to 389.
    EXPECT_EQ(grid.ColumnWidths(1000, 2), (std::vector<int>{48, 389, 389, 104, 60}));
    // A grid too small for its fixed columns keeps usable entry columns.
    EXPECT_EQ(grid.ColumnWidths(100, 2)[1], TKokubanGridData::MinEntryColWidth);
    // No entry column at all (no template installed): no share to compute.
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 77);
    EXPECT_EQ(Captions(grid), (QStringList{"No", "豆図", "..."}));
    EXPECT_EQ(grid.ColumnWidths(1000, 2), (std::vector<int>{48, 104, 60}));
    // The rows keep their images and the texts of the entry columns that remain.
    grid.SetCellText(1, 3, QStringLiteral("/tmp/a.jpg"));
    // Under type 77 the image column was column 1; under 101 it is column 3. The path has to move
    // with its column.
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 101);
    EXPECT_EQ(grid.CellText(3, 3), QStringLiteral("/tmp/a.jpg"));
    // Column 1 is now a text column and must not show the path that stood at the same index
    // before.
    EXPECT_EQ(grid.CellText(1, 3), QString());
    grid.SetCellText(1, 3, QStringLiteral("工事件名"));
    grid.SetCellText(2, 3, QStringLiteral("備考"));
    // Texts are kept by position, not by meaning: the text from 備考, column 2 of type 101, ends up
    // under 工種タイトル, column 2 of type 1.
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 1);  // six entry columns
    EXPECT_EQ(grid.CellText(1, 3), QStringLiteral("工事件名"));
    EXPECT_EQ(grid.CellText(2, 3), QStringLiteral("備考"));
    EXPECT_EQ(grid.CellText(7, 3), QStringLiteral("/tmp/a.jpg"));
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 77);  // none: the texts go, the image stays
    EXPECT_EQ(grid.CellText(1, 3), QStringLiteral("/tmp/a.jpg"));
    // A row with nothing but an image still counts as modified.
    EXPECT_EQ(grid.ModifiedDataCount(), 1);
}

TEST_F(KokubanGridDataTest, BlackboardsFromTheRowsThatHoldAnything)
{
    TKokubanGridData grid;
    grid.SetKokubanData(tatNormal, QStringLiteral("河川改修工事"), kcWhite, 40);
    // Order of the values: size, horizontal and vertical alignment. They belong to the grid, not
    // to a row, and are checked on both blackboards below.
    grid.KokubanTextInfo = {kfstBig, khalRight, kvalBottom};
    // Columns: 1 工事名タイトル, 2 測点タイトル, 3 測点, 4 備考, 5 豆図.
    grid.SetCellText(5, 2, QStringLiteral("/photos/zu1.jpg"));  // only an image
    grid.SetCellText(3, 3, QStringLiteral(" \t"));              // blanks only: no blackboard
    grid.SetCellText(1, 4, QStringLiteral("件名"));
    grid.SetCellText(2, 4, QStringLiteral("測点名"));
    // The literal is split because a hex escape takes all hex digits that follow: "\x0712" would
    // be one character. The control character must be gone from the finished item, leaving
    // "No.12".
    grid.SetCellText(3, 4, QStringLiteral("No.\x07" "12"));
    // Line breaks are control characters too, but remarks keep them.
    grid.SetCellText(4, 4, QStringLiteral("一行目\r\n二行目"));
    // Rows 2 and 4 count; row 3 has only blanks.
    EXPECT_EQ(grid.ModifiedDataCount(), 2);

    // The list follows row order, so entry 0 comes from row 2 and entry 1 from row 4.
    const auto list = grid.ListupModifiedKokubanData();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& entry : list) {
        const TKokubanDataItem& item = *entry->KokubanDataItem();
        EXPECT_EQ(entry->KokubanDataType(), kdtNew);
        EXPECT_EQ(item.KokubanType(), 40);
        EXPECT_EQ(item.KokubanColor(), kcWhite);
        EXPECT_EQ(item.KokubanAlpha(), 255);
        // The name given to SetKokubanData goes to every blackboard. Column 1 edits only the title
        // of that field, as the typed row shows further down.
        EXPECT_EQ(item.KoujiName(), QStringLiteral("河川改修工事"));
        EXPECT_TRUE(item.NewKokubanVersion());
        EXPECT_EQ(item.KokubanFontSizeType(), kfstBig);
        const TDataItem2* remarks = item.GetDataItem(QStringLiteral("KoujiComment"));
        EXPECT_EQ(remarks->ValueHAlign(), khalRight);
        EXPECT_EQ(remarks->ValueVAlign(), kvalBottom);
    }
    // The image row: every entry empty, the template's defaults cleared.
    const TKokubanDataItem& image = *list[0]->KokubanDataItem();
    EXPECT_EQ(image.ExternalImageData().FilePath(), QStringLiteral("/photos/zu1.jpg"));
    EXPECT_EQ(image.GetTitle(QStringLiteral("KoujiName")), QString());
    EXPECT_EQ(image.GetTitle(QStringLiteral("locate")), QString());
    // Without the clearing this would read "No.0", the value in the template.
    EXPECT_EQ(image.GetValue(QStringLiteral("locate")), QString());
    EXPECT_EQ(image.GetValue(QStringLiteral("KoujiComment")), QString());

    const TKokubanDataItem& typed = *list[1]->KokubanDataItem();
    EXPECT_EQ(typed.ExternalImageData().FilePath(), QString());
    EXPECT_EQ(typed.GetTitle(QStringLiteral("KoujiName")), QStringLiteral("件名"));
    EXPECT_EQ(typed.KoujiName(), QStringLiteral("河川改修工事"));
    EXPECT_EQ(typed.GetTitle(QStringLiteral("locate")), QStringLiteral("測点名"));
    EXPECT_EQ(typed.GetValue(QStringLiteral("locate")), QStringLiteral("No.12"));
    EXPECT_EQ(typed.GetValue(QStringLiteral("KoujiComment")), QStringLiteral("一行目\r\n二行目"));
}

// SetTypedText returns 0 when the text was stored whole, otherwise the limit it was cut to. A text
// of exactly the limit is not cut.
TEST_F(KokubanGridDataTest, TypingIsCutToTheColumnLimit)
{
    TKokubanGridData grid;
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 40);
    EXPECT_EQ(grid.SetTypedText(3, 1, QString(401, u'測')), 400);
    EXPECT_EQ(grid.CellText(3, 1), QString(400, u'測'));
    EXPECT_EQ(grid.SetTypedText(3, 1, QString(400, u'測')), 0);
    EXPECT_EQ(grid.SetTypedText(4, 1, QString(2001, u'備')), 2000);
    EXPECT_EQ(grid.CellText(4, 1).size(), 2000);
    EXPECT_EQ(grid.SetTypedText(4, 1, QString(2000, u'備')), 0);
}

TEST_F(KokubanGridDataTest, DeletingEveryRowLeavesOne)
{
    TKokubanGridData grid;
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 40);
    grid.SetCellText(1, 1, QStringLiteral("a"));
    grid.SetCellText(1, 3, QStringLiteral("c"));
    // The arguments are the first and last row, both included: only row 2 goes, the text of row 3
    // moves up to it, and the row count drops by one to 100.
    grid.DeleteRows(2, 2);
    EXPECT_EQ(grid.RowCount(), 100);
    EXPECT_EQ(grid.CellText(1, 2), QStringLiteral("c"));
    // A last row beyond the end is accepted. RowCount 2 means row 0 and one empty row, so the grid
    // can still be typed into.
    grid.DeleteRows(1, 500);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CellText(1, 1), QString());
    EXPECT_EQ(grid.ModifiedDataCount(), 0);
}

TEST_F(KokubanGridDataTest, MamezuFilesInNaturalOrderOverEmptyImageCells)
{
    TKokubanGridData grid;
    grid.SetKokubanData(tatNormal, QString(), kcGreen, 101);  // image column 3
    grid.SetRowCount(4);                                      // rows 1 to 3
    grid.SetCellText(3, 2, QStringLiteral("/kept.jpg"));
    const QString dir = FStore.FRoot.FilePath(QStringLiteral("zu"));
    QDir().mkpath(dir);
    QStringList files;
    for (const char* name : {"10.jpg", "2.jpg", "1.jpg", "b.bmp", "A.jpeg"}) {
        files << QDir(dir).filePath(QString::fromLatin1(name));
        // The content is no image: files are taken here without being decoded.
        SaveFileBytes(files.back(), "x");
    }
    files << QDir(dir).filePath(QStringLiteral("0.jpg"));  // missing: skipped
    // The result counts the placed files, without the missing one. Numbers sort by value (2 before
    // 10) and letters regardless of case (A before b). The occupied row 2 is stepped over, and the
    // grid grows from 3 rows to 13 to hold the rest.
    EXPECT_EQ(grid.SetMamezuFiles(files), 5);
    QStringList column;
    for (int row = 1; row < grid.RowCount(); ++row)
        column << QFileInfo(grid.CellText(3, row)).fileName();
    EXPECT_EQ(column, (QStringList{"1.jpg", "kept.jpg", "2.jpg", "10.jpg", "A.jpeg", "b.bmp", "", "", "", "", "", "",
                                   ""}));
}

// Only the last extension counts, in either case, so "e.jpg.txt" is left out; subfolders are not
// entered.
TEST_F(KokubanGridDataTest, MamezuFolderListsItsJpegAndBitmapFiles)
{
    const QDir dir(FStore.FRoot.FilePath(QStringLiteral("folder")));
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    for (const char* name : {"a.JPG", "b.jpeg", "c.Bmp", "d.png", "e.jpg.txt", "sub/f.jpg"})
        SaveFileBytes(dir.filePath(QString::fromLatin1(name)), "x");
    const QDir pngs(FStore.FRoot.FilePath(QStringLiteral("pngs")));
    QDir().mkpath(pngs.path());
    SaveFileBytes(pngs.filePath(QStringLiteral("1.png")), "x");

    // The file named beside its own folder appears once.
    EXPECT_EQ(ListMamezuFolderFiles({dir.path(), dir.filePath(QStringLiteral("a.JPG"))}),
              (QStringList{dir.filePath("a.JPG"), dir.filePath("b.jpeg"), dir.filePath("c.Bmp")}));
    EXPECT_TRUE(ListMamezuFolderFiles({pngs.path()}).isEmpty());
}

// A name from Japanese Windows (code page 932) is listed under its text and opens to its
// own file; an entry that cannot be read is named in the log.
TEST_F(KokubanGridDataTest, MamezuFolderReadsNamesAsBytes)
{
    const QString log = FStore.FRoot.FilePath(QStringLiteral("log"));
    QDir().mkpath(log);
    OpenLogFile(log, QStringLiteral("t.log"));
    const QDir dir(FStore.FRoot.FilePath(QStringLiteral("sjis")));
    QDir().mkpath(dir.path());
    const QByteArray native = QFile::encodeName(dir.path());
    {
        QFile file;
        // These bytes are not valid UTF-8, so the name is passed to the system call directly
        // instead of going through a QString.
        const int fd = ::open((native + "/\x8D\x48\x8E\x96.jpg").constData(), O_WRONLY | O_CREAT, 0644);  // 工事.jpg
        ASSERT_GE(fd, 0);
        // AutoCloseHandle hands the descriptor to QFile, which closes it at the end of the block,
        // so the content is written out before the folder is read.
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write("kouji");
    }
    SaveFileBytes(dir.filePath(QStringLiteral("a.jpg")), "a");
    // A link without a target is a directory entry whose file cannot be reached, which gives the
    // unreadable case even to a user with full rights.
    ASSERT_EQ(::symlink("/nonexistent/target", (native + "/gone.jpg").constData()), 0);

    const QStringList files = ListMamezuFolderFiles({dir.path()});
    // Closed before the log is read back below.
    CloseLogFile();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], dir.filePath(QStringLiteral("a.jpg")));
    EXPECT_EQ(QFileInfo(files[1]).fileName(), u"工事.jpg"_qs);
    // The returned string must lead back to the file with the original bytes, not merely display
    // well.
    QFile kouji(files[1]);
    ASSERT_TRUE(kouji.open(QIODevice::ReadOnly));
    EXPECT_EQ(kouji.readAll(), "kouji");
    QFile text(log + QStringLiteral("/t.log"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    // The log is UTF-16, so the byte count is halved to get code units.
    const QString logText = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(logText.contains(u"gone.jpg cannot be read."_qs)) << logText.toStdString();
}

}  // namespace
