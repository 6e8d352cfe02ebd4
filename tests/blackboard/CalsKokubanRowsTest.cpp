#include "blackboard/CalsKokubanRows.h"

#include "blackboard/CalsTree.h"
#include "blackboard/TmplStore.h"
#include "shell/FileFunctions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <set>

using ::testing::ElementsAre;

namespace {

constexpr int CalsType = 111;   // every CALS level, a title entry, a date and a remarks field
constexpr int EizenType = 112;  // 工種, 施工状況, 詳細

class CalsKokubanRowsTest : public ::testing::Test {
protected:
    CalsKokubanRowsTest()
    {
        FStore.Install(tatNormal, CalsType);
        FStore.Install(tatNormal, EizenType);
    }

    // Captions of the columns.
    static QStringList Captions(const TCalsKokubanRows& rows)
    {
        QStringList list;
        for (int c = 0; c < rows.ColCount(); ++c)
            list << rows.Col(c).Title();
        return list;
    }
    static int GridCol(const TCalsKokubanRows& rows, const QString& caption)
    {
        return int(Captions(rows).indexOf(caption)) + 1;
    }
    // Row types as a string: T for a title row, N for a new blackboard, D for a node's own.
    static QString Shape(const TCalsKokubanRows& rows)
    {
        QString s;
        for (int r = 0; r < rows.RowCount(); ++r)
            s += rows.Row(r).RowType() == TCalsKokubanRows::rtTitle ? 'T' : rows.Row(r).NewKokubanData() ? 'N' : 'D';
        return s;
    }

    TTestTmplStore FStore;
};

// 写真-大分類 / 写真区分 / 工種 with two leaves below, and a second 工種.
struct TSampleTree : TCalsTree {
    TSampleTree()
    {
        Leaf1 = AddPath({"工事写真", "施工状況", "道路土工", "路体盛土工"});
        Leaf2 = AddPath({"工事写真", "施工状況", "道路土工", "掘削工"});
        Leaf3 = AddPath({"工事写真", "品質管理", "舗装工"});
    }
    TKoujiMasterItem* Leaf1;
    TKoujiMasterItem* Leaf2;
    TKoujiMasterItem* Leaf3;
};

}  // namespace

TEST_F(CalsKokubanRowsTest, ColumnsFollowTheEditableEntries)
{
    TSampleTree tree;
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    // No column for the construction name's or the company's value, nor for entries
    // that are not editable; date and classification fields get columns here.
    EXPECT_EQ(Captions(rows), QStringList({"写真-大分類", "写真区分", "工種", "種別", "細別", "写真タイトル", "測点タイトル",
                                           "測点", "撮影日", "備考", "第11項", "豆図"}));
    EXPECT_EQ(rows.MamezuGridCol(), 12);
    const int remarks = GridCol(rows, "備考");
    EXPECT_EQ(rows.Col(remarks - 1).DefaultWidth(), 500);
    EXPECT_EQ(rows.Col(remarks - 1).MaxCount(), 2000);
    EXPECT_EQ(rows.Col(0).DefaultWidth(), 120);
    EXPECT_EQ(rows.Col(0).MaxCount(), 400);
    EXPECT_EQ(rows.Col(11).ColType(), TCalsKokubanRows::ctMamezu);
    EXPECT_EQ(rows.Col(11).MaxCount(), 0);
}

TEST_F(CalsKokubanRowsTest, RowsPerSelectedLeafWithTheNodesOwnBlackboards)
{
    TSampleTree tree;
    TKokubanDataItem* own1 = TCalsTree::Attach(tree.Leaf1, CalsType);
    TKokubanDataItem* own2 = TCalsTree::Attach(tree.Leaf1, CalsType);
    TCalsTree::Attach(tree.Leaf2, EizenType);  // another type: not shown
    tree.Add(tree.Leaf3->Parent(), kmkKoushu, "未選択", false);
    // A selected node without classification level gives no blackboard and no row.
    tree.Add(nullptr, kmkUnknown, "分類なし");

    std::vector<std::pair<TCalsKokubanDataCallbackType, int>> reports;
    TCalsKokubanRows rows;
    rows.Callback = [&](TCalsKokubanDataCallbackType t, int p) { reports.emplace_back(t, p); };
    rows.SetData(tatNormal, tree.Root.get(), kcWhite, CalsType, false, false);

    EXPECT_EQ(Shape(rows), "TDDTNTN");
    EXPECT_EQ(rows.Row(1).KokubanDataItem(), own1);
    EXPECT_EQ(rows.Row(2).KokubanDataItem(), own2);
    EXPECT_EQ(rows.KokubanCount(), 4);
    EXPECT_EQ(rows.NewKokubanCount(), 2);
    EXPECT_EQ(rows.CellText(0, 0), "黒板");
    EXPECT_EQ(rows.CellText(6, 0), "4");
    const TKokubanDataItem* made = rows.Row(4).KokubanDataItem();
    EXPECT_EQ(made->KokubanColor(), kcWhite);
    EXPECT_EQ(made->KokubanAlpha(), 255);
    EXPECT_EQ(made->KoujiName(), tree.Root->Name());
    EXPECT_TRUE(made->NewKokubanVersion());
    EXPECT_EQ(made->TmplRevision(), 4);
    // Each blackboard made from the base has a key of its own.
    EXPECT_NE(made->CreatedKey(), rows.Row(6).KokubanDataItem()->CreatedKey());

    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), std::make_pair(ckdctStarted, 0));
    EXPECT_EQ(reports.back(), std::make_pair(ckdctFinished, 100));
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, ckdctInterim);
        EXPECT_LT(reports[i - 1].second, reports[i].second);  // reported only when it changes
    }

    // A partner system ignores the node's blackboards: one new one per leaf, and
    // neither plus nor minus.
    rows.SetData(tatNormal, tree.Root.get(), kcWhite, CalsType, true, false);
    EXPECT_EQ(Shape(rows), "TNTNTN");
    EXPECT_FALSE(rows.CanPlus(1));
    EXPECT_EQ(rows.Plus(1), -1);
    EXPECT_EQ(tree.Leaf1->DataCount(), 2);
}

TEST_F(CalsKokubanRowsTest, PathNamesFillTheClassificationFields)
{
    struct Case {
        bool eizen;
        int type;
        QStringList path;
        std::vector<std::pair<QString, QString>> fields;  // field key, value
    };
    const std::vector<Case> cases = {
        {false, CalsType, {"工事写真", "施工状況", "道路土工"},
         {{"PhotoMajorClass", "工事写真"}, {"PhotoClass", "施工状況"}, {"ConstructionType", "道路土工"}, {"Kind", ""}}},
        {false, CalsType, {"工事写真", "施工状況", "道路土工", "盛土工", "路体盛土工", "敷均し"},
         {{"Kind", "盛土工"}, {"Detail", "路体盛土工"}, {"PhotoTitle", "敷均し"}}},
        // Building standard: "工種" is the first level, 施工状況 and 詳細 follow; 写真タイトル
        // is no building title and keeps the template's text.
        {true, EizenType, {"鉄筋工事", "配筋検査", "基礎"},
         {{"Koushu", "鉄筋工事"}, {"Situation", "配筋検査"}, {"Detail", "基礎"}, {"PhotoTitle", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        TCalsTree tree;
        tree.AddPath(c.path);
        TCalsKokubanRows rows;
        rows.SetData(tatNormal, tree.Root.get(), kcGreen, c.type, false, c.eizen);
        ASSERT_EQ(rows.RowCount(), 2);
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(rows.Row(1).KokubanDataItem()->GetValue(key), value) << key.toStdString();
    }
}

TEST_F(CalsKokubanRowsTest, TitleBandTags)
{
    const auto width = [](const QString& s) { return int(s.size()) * 10; };
    TCalsTree tree;
    tree.AddPath({"工事写真", "施工状況", QString(), QString(40, QChar(u'長')), "末尾"});
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    const auto tags = rows.TitleTags(0, width);
    // The 写真-大分類 is not shown; an empty name shows "(未記入)"; a long name's field
    // stops at 300 px unless it is the last tag.
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[0].Name, "施工状況");
    EXPECT_EQ(tags[0].Left, 58);
    EXPECT_EQ(tags[0].TextWidth, 48);
    EXPECT_TRUE(tags[0].Separator.isEmpty());
    EXPECT_EQ(tags[1].Name, "(未記入)");
    EXPECT_EQ(tags[1].SeparatorLeft, 58 + 8 + 48);
    EXPECT_EQ(tags[1].Separator, "GRID_SP_GREEN_BLUE");
    EXPECT_EQ(tags[1].Left, 58 + 8 + 48 + 11);
    EXPECT_EQ(tags[1].Color, QColor(173, 214, 235));
    EXPECT_EQ(tags[2].TextWidth, 300);
    EXPECT_EQ(tags[3].Separator, "GRID_SP_ORANGE_GREEN");
    EXPECT_EQ(tags[3].Left, tags[2].Left + 8 + 300 + 11);

    // 営繕 shows every name with its own colours; a sixth tag takes the last colour
    // without separator.
    TCalsTree eizen;
    eizen.AddPath({"建築", "躯体", "鉄筋", "配筋", "柱", "一階"});
    rows.SetData(tatNormal, eizen.Root.get(), kcGreen, EizenType, false, true);
    const auto etags = rows.TitleTags(0, width);
    ASSERT_EQ(etags.size(), 6u);
    EXPECT_EQ(etags[0].Color, QColor(194, 194, 194));
    EXPECT_EQ(etags[1].Separator, "GRID_SP_BLACK_GREEN");
    EXPECT_TRUE(etags[3].Separator.isEmpty());
    EXPECT_EQ(etags[5].Color, QColor(173, 214, 235));
    EXPECT_TRUE(etags[5].Separator.isEmpty());
    EXPECT_TRUE(rows.TitleTags(1, width).empty());
}

TEST_F(CalsKokubanRowsTest, SelectionSkipsTitleRows)
{
    TSampleTree tree;
    TCalsTree::Attach(tree.Leaf1, CalsType);
    TCalsTree::Attach(tree.Leaf1, CalsType);
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    ASSERT_EQ(Shape(rows), "TDDTNTN");
    struct Case {
        int from, to, expected;
    };
    for (const Case& c : std::vector<Case>{{1, 2, 2},
                                           {2, 3, 4},    // down across a title row
                                           {4, 3, 2},    // up across a title row
                                           {1, 0, -1},   // row 0 is refused
                                           {6, 7, -1},   // beyond the last row
                                           {2, 5, 6}}) { // a click on a title row below
        EXPECT_EQ(rows.SelectableRow(c.from, c.to), c.expected) << c.from << "->" << c.to;
    }
    EXPECT_FALSE(rows.IsSelectableCell(0, 1));
    EXPECT_FALSE(rows.IsSelectableCell(1, 0));
    EXPECT_TRUE(rows.IsEditableCell(1, 1));
    EXPECT_TRUE(rows.IsSelectableCell(1, rows.MamezuGridCol()));
    EXPECT_FALSE(rows.IsEditableCell(1, rows.MamezuGridCol()));

    // A title row that ends the grid is refused too.
    TCalsTree lone;
    lone.AddPath({"工事写真"});
    TCalsKokubanRows one;
    one.SetData(tatNormal, lone.Root.get(), kcGreen, CalsType, false, false);
    EXPECT_EQ(one.SelectableRow(1, 2), -1);
}

TEST_F(CalsKokubanRowsTest, CellTextsAndTheirLimits)
{
    TSampleTree tree;
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    const int locate = GridCol(rows, "測点");
    const int remarks = GridCol(rows, "備考");
    const int title = GridCol(rows, "測点タイトル");

    EXPECT_EQ(rows.SetCellText(1, locate, QString(401, QChar(u'測'))), 400);
    EXPECT_EQ(rows.CellText(1, locate).size(), 400);
    EXPECT_EQ(rows.SetCellText(1, remarks, QString(2001, QChar(u'備'))), 2000);
    EXPECT_EQ(rows.CellText(1, remarks).size(), 2000);
    EXPECT_EQ(rows.SetCellText(1, remarks, QString(2000, QChar(u'備'))), 0);

    // Control characters out, line breaks stored as CR LF; a title entry sets the title.
    EXPECT_EQ(rows.SetCellText(1, locate, QString("No.1\x01\r\n+20\n\r")), 0);
    EXPECT_EQ(rows.CellText(1, locate), "No.1\r\n+20\r\n");
    rows.SetCellText(1, title, "測点名");
    EXPECT_EQ(rows.Row(1).KokubanDataItem()->GetTitle("locate"), "測点名");

    // Title rows take nothing.
    rows.SetCellText(0, locate, "x");
    EXPECT_EQ(rows.CellText(0, locate), "測点");

    // The image column takes existing files only; an empty text clears it.
    const int image = rows.MamezuGridCol();
    const QString file = FStore.FRoot.FilePath("mamezu.jpg");
    SaveFileBytes(file, TTestTmplStore::DrawImage(Qt::red, "JPG"));
    rows.SetCellText(1, image, file);
    EXPECT_EQ(rows.CellText(1, image), file);
    rows.SetCellText(1, image, FStore.FRoot.FilePath("missing.jpg"));
    EXPECT_EQ(rows.CellText(1, image), file);
    rows.Clear(QRect(QPoint(image, 0), QPoint(image, 1)));
    EXPECT_EQ(rows.CellText(1, image), "");
}

TEST_F(CalsKokubanRowsTest, PlusCopiesTheRowAndMinusKeepsOneRowPerNode)
{
    TSampleTree tree;
    TKokubanDataItem* own = TCalsTree::Attach(tree.Leaf2, CalsType);
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    ASSERT_EQ(Shape(rows), "TNTDTN");
    const int locate = GridCol(rows, "測点");
    const QString file = FStore.FRoot.FilePath("a.jpg");
    SaveFileBytes(file, TTestTmplStore::DrawImage(Qt::red, "JPG"));
    rows.SetCellText(1, locate, "No.5");
    rows.SetCellText(1, rows.MamezuGridCol(), file);

    EXPECT_FALSE(rows.CanMinus(1));
    EXPECT_FALSE(rows.Minus(1));
    EXPECT_EQ(rows.Plus(1), 2);
    EXPECT_EQ(Shape(rows), "TNNTDTN");
    EXPECT_EQ(rows.CellText(2, locate), "No.5");
    EXPECT_EQ(rows.CellText(2, rows.MamezuGridCol()), file);
    EXPECT_EQ(rows.CellText(2, GridCol(rows, "工種")), "道路土工");
    EXPECT_EQ(rows.CellText(2, 0), "2");
    EXPECT_EQ(rows.CellText(6, 0), "4");
    EXPECT_TRUE(rows.CanMinus(1));
    EXPECT_TRUE(rows.CanMinus(2));

    // Plus on a node's own blackboard, then minus on it: it leaves the node's data.
    EXPECT_EQ(rows.Plus(4), 5);
    EXPECT_EQ(tree.Leaf2->DataCount(), 1);
    EXPECT_EQ(rows.Row(4).KokubanDataItem(), own);
    EXPECT_TRUE(rows.Minus(4));
    EXPECT_EQ(tree.Leaf2->DataCount(), 0);
    EXPECT_EQ(Shape(rows), "TNNTNTN");
    EXPECT_FALSE(rows.CanMinus(4));
    EXPECT_EQ(rows.Plus(0), -1);  // a title row
}

TEST_F(CalsKokubanRowsTest, PlusMakesNothingForANodeWithoutPath)
{
    TCalsTree tree;
    TKoujiMasterItem* plain = tree.Add(nullptr, kmkUnknown, "分類なし");
    TCalsTree::Attach(plain, CalsType);
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    ASSERT_EQ(Shape(rows), "TD");
    EXPECT_EQ(rows.Plus(1), -1);
    EXPECT_EQ(Shape(rows), "TD");
}

TEST_F(CalsKokubanRowsTest, CopyAndPasteSkipTitleRows)
{
    TSampleTree tree;
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    ASSERT_EQ(Shape(rows), "TNTNTN");
    const int locate = GridCol(rows, "測点");
    const int date = GridCol(rows, "撮影日");

    // Three lines pasted onto the row above a title row: the second line goes to the
    // first blackboard row after it.
    const TTsvPasteReader reader;
    const auto pasted = reader.ReadRows("A1\tB1\r\n\"A\r\n2\"\tB2\nA3\t\tC3\n");
    const QRect area = rows.PasteArea(QRect(locate, 1, 1, 1));
    EXPECT_EQ(area, QRect(QPoint(locate, 1), QPoint(rows.ColCount(), 5)));
    EXPECT_FALSE(rows.PasteTooLong(pasted, area));
    rows.Paste(pasted, area);
    EXPECT_EQ(rows.CellText(1, locate), "A1");
    EXPECT_EQ(rows.CellText(1, date), "B1");
    EXPECT_EQ(rows.CellText(3, locate), "A\r\n2");
    EXPECT_EQ(rows.CellText(5, locate), "A3");
    EXPECT_EQ(rows.CellText(5, date), "");

    // Copy: title rows skipped, a cell with a line break quoted, trailing empty cells
    // dropped; the text reads back as it was.
    rows.SetCellText(5, locate, "say \"hi\"");
    const QRect sel(QPoint(locate, 0), QPoint(date + 1, 5));
    const QString copied = rows.CopyText(sel);
    // (the empty cell between two filled ones stays)
    EXPECT_EQ(copied, "A1\tB1\r\n\"A\r\n2\"\tB2\r\n\"say \"\"hi\"\"\"\t\tC3\r\n");
    const auto back = reader.ReadRows(copied);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], QStringList({"A\r\n2", "B2"}));
    EXPECT_EQ(back[2], QStringList({"say \"hi\"", "", "C3"}));

    // A selected block bounds the paste; a pasted cell beyond the block is dropped.
    rows.Paste(reader.ReadRows("x\ty\r\nz\r\n"), QRect(locate, 3, 1, 1));
    EXPECT_EQ(rows.CellText(3, locate), "x");
    EXPECT_EQ(rows.CellText(3, date), "B2");
    EXPECT_EQ(rows.CellText(5, locate), "say \"hi\"");

    // Too long for its column: asked about, then cut to the limit.
    const auto longRows = reader.ReadRows(QString(401, QChar(u'長')));
    EXPECT_TRUE(rows.PasteTooLong(longRows, area));
    EXPECT_FALSE(rows.PasteTooLong(longRows, rows.PasteArea(QRect(GridCol(rows, "備考"), 1, 1, 1))));
    rows.Paste(longRows, area);
    EXPECT_EQ(rows.CellText(1, locate).size(), 400);

    rows.Clear(sel);
    EXPECT_EQ(rows.CopyText(sel), "\r\n\r\n\r\n");
}

TEST_F(CalsKokubanRowsTest, RegistHandsNewBlackboardsToTheirNodes)
{
    TSampleTree tree;
    TKokubanDataItem* own = TCalsTree::Attach(tree.Leaf2, CalsType);
    auto rows = std::make_unique<TCalsKokubanRows>();
    rows->SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    rows->Plus(1);
    ASSERT_EQ(Shape(*rows), "TNNTDTN");
    rows->KokubanTextInfo = {kfstLarge, khalCenter, kvalBottom};

    std::vector<TKokubanDataItem*> list;
    rows->LitupKokubanData(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2], own);
    EXPECT_EQ(rows->NewKokubanCount(), 3);

    rows->RegistKokubanData();
    EXPECT_EQ(rows->NewKokubanCount(), 0);
    EXPECT_EQ(tree.Leaf1->DataCount(), 2);
    EXPECT_EQ(tree.Leaf2->DataCount(), 1);
    EXPECT_EQ(tree.Leaf3->DataCount(), 1);
    std::set<QString> keys;
    for (TKokubanDataItem* item : list) {
        EXPECT_EQ(item->KokubanFontSizeType(), kfstLarge);
        const TDataItem2* remarks = item->GetDataItem("KoujiComment");
        ASSERT_TRUE(remarks);
        EXPECT_EQ(remarks->ValueHAlign(), khalCenter);
        EXPECT_EQ(remarks->ValueVAlign(), kvalBottom);
        EXPECT_EQ(item->GetDataItem("locate")->ValueHAlign(), khalLeft);
        keys.insert(item->CreatedKey());
    }
    EXPECT_EQ(keys.size(), 4u);

    // The nodes own them now: the editor going away frees nothing of theirs (the
    // sanitizer would report a double free), and they are still readable.
    rows.reset();
    auto* held = dynamic_cast<TKokubanNodeData*>(tree.Leaf1->ListupDatas().at(0));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->KokubanDataItem()->GetValue("PhotoClass"), "施工状況");
}

TEST_F(CalsKokubanRowsTest, MamezuFilesGoToRowsWithoutImageInNaturalOrder)
{
    TSampleTree tree;
    TCalsTree::Attach(tree.Leaf2, CalsType)->ExternalImageData().SetFilePath("/p/keep.jpg");
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    rows.Plus(1);
    ASSERT_EQ(Shape(rows), "TNNTDTN");
    EXPECT_EQ(rows.SetMamezuFiles({"/p/10.jpg", "/p/b.jpg", "/p/2.jpg", "/p/1.jpg", "/p/a.jpg"}), 3);
    const int image = rows.MamezuGridCol();
    EXPECT_EQ(rows.CellText(1, image), "/p/1.jpg");
    EXPECT_EQ(rows.CellText(2, image), "/p/2.jpg");
    EXPECT_EQ(rows.CellText(4, image), "/p/keep.jpg");
    EXPECT_EQ(rows.CellText(6, image), "/p/10.jpg");
}

TEST_F(CalsKokubanRowsTest, WidthsFitTheWidestLineAndSizingHasBounds)
{
    TSampleTree tree;
    TCalsKokubanRows rows;
    rows.SetData(tatNormal, tree.Root.get(), kcGreen, CalsType, false, false);
    const int locate = GridCol(rows, "測点");
    rows.SetCellText(1, locate, QString(20, 'x') + "\n" + QString(15, 'y'));
    rows.SetCellText(3, GridCol(rows, "備考"), QString(100, 'z'));
    std::vector<int> widths(size_t(rows.ColCount() + 1), 120);
    widths[0] = 47;
    const auto fitted = rows.FittedWidths(widths, [](const QString& s) { return int(s.size()) * 10; });
    EXPECT_EQ(fitted[size_t(locate)], 216);
    EXPECT_EQ(fitted[size_t(GridCol(rows, "備考"))], 500);
    EXPECT_EQ(fitted[1], 120);  // 写真-大分類 "工事写真" is narrower: never shrinks
    EXPECT_EQ(fitted[0], 47);

    EXPECT_EQ(rows.SizedWidth(locate, 10, 800), 80);
    EXPECT_EQ(rows.SizedWidth(rows.MamezuGridCol(), 10, 800), 120);
    EXPECT_EQ(rows.SizedWidth(locate, 900, 800), 745);
}

TEST_F(CalsKokubanRowsTest, AnUnreadableTemplateStillReportsTheEnd)
{
    TSampleTree tree;
    const QString dir = TKokubanTmpl::GetTmplDir(tatNormal, 113);
    QDir().mkpath(dir);
    SaveFileBytes(QDir(dir).filePath("template.xml"), "<template");
    TCalsKokubanRows rows;
    std::vector<TCalsKokubanDataCallbackType> reports;
    rows.Callback = [&](TCalsKokubanDataCallbackType t, int) { reports.push_back(t); };
    EXPECT_THROW(rows.SetData(tatNormal, tree.Root.get(), kcGreen, 113, false, false), Exception);
    EXPECT_THAT(reports, ElementsAre(ckdctStarted, ckdctFinished));
    EXPECT_EQ(rows.RowCount(), 0);
}
