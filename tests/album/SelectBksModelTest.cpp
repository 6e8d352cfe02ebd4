#include "album/SelectBksModel.h"

#include "BksFixture.h"
#include "album/P2019.h"
#include "support/AlbumProductStandIn.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

QStringList Names(const TSelectBksModel& model)
{
    QStringList names;
    for (int row = 0; row < model.Count(); ++row)
        names << model.BookShelf(row)->BookShelfName();
    return names;
}

// Every character 10 wide, a character beyond ASCII 20 (a stand-in for font metrics).
int FakeWidth(const QString& text)
{
    int width = 0;
    // Counts UTF-16 units, so a character stored as a surrogate pair would measure 40.
    for (QChar c : text)
        width += c.unicode() < 0x80 ? 10 : 20;
    return width;
}

}  // namespace

class SelectBksModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TP2019::InitializePellaroPath();
        FStandIn.SetScenario(BksScenario());
    }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TAlbumProductStandIn FStandIn{2021};
    TSelectBksModel FModel;
};

TEST_F(SelectBksModelTest, ListsTheGroupsOnceAndLeavesUnknownStandardsOut)
{
    EXPECT_FALSE(FModel.SetBookShelfGroups({}));  // the first empty set loads nothing
    EXPECT_TRUE(FStandIn.Calls().isEmpty());

    EXPECT_TRUE(FModel.SetBookShelfGroups({pkgKokudo}));
    EXPECT_EQ(Names(FModel), QStringList({"一般国道１２３号 〇〇地区道路改良工事", "〇〇小学校 体育館改修工事"}));
    // An unchanged set returns false and does not ask the client again, so the call count below is
    // still one.
    EXPECT_FALSE(FModel.SetBookShelfGroups({pkgKokudo}));
    ASSERT_EQ(FStandIn.Calls().size(), 1);
    EXPECT_EQ(FStandIn.Calls()[0].Args, QStringList({"--command", "get-constructions"}));

    EXPECT_TRUE(FModel.SetBookShelfGroups(KijunKindToGroups(pkkCals)));
    EXPECT_EQ(FModel.Count(), 3);
    EXPECT_TRUE(FModel.SetBookShelfGroups({pkgNormal, pkgUnknown}));
    EXPECT_EQ(Names(FModel), QStringList({"〇〇川護岸改修工事"}));
    // Only constructions of standards the program does not know: none remain.
    EXPECT_TRUE(FModel.SetBookShelfGroups({pkgUnknown}));
    EXPECT_EQ(FModel.Count(), 0);
    // Four changed sets made four calls; the empty first set and the repeated one made none.
    EXPECT_EQ(FStandIn.Calls().size(), 4);
}

TEST_F(SelectBksModelTest, CellTexts)
{
    FModel.SetBookShelfGroups(KijunKindToGroups(pkkCals));
    ASSERT_EQ(FModel.Count(), 3);
    QStringList first;
    QStringList third;
    for (int column = 0; column < BksColumnCount; ++column) {
        first << FModel.CellText(0, column);
        third << FModel.CellText(1, column);
    }
    EXPECT_EQ(first, QStringList({"1", "2026", "R8-土-0123", "一般国道１２３号 〇〇地区道路改良工事",
                                  "国土交通省 関東地方整備局 〇〇河川国道事務所", "2026/04/01", "2027/03/19",
                                  "国交省 工事 R3.3", "/home/sato/Pellaro/Data/BKS00101"}));
    // No year, number or dates: empty cells.
    EXPECT_EQ(third, QStringList({"2", "", "", "市道△△線 舗装修繕工事（その２）", "△△市 建設部 道路維持課", "", "",
                                  "農水省 工事 H31.3",
                                  "/home/sato/Documents/写真管理/工事データ/2026年度/市道△△線 舗装修繕工事/BKS00103"}));
    EXPECT_EQ(FModel.data(FModel.index(0, bcNo), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(FModel.data(FModel.index(0, bcDataFolder), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
}

TEST_F(SelectBksModelTest, FindsABookShelfByNameFolderAndStandard)
{
    FModel.SetBookShelfGroups(KijunKindToGroups(pkkCals));
    const QString name = QStringLiteral("〇〇小学校 体育館改修工事");
    struct Case {
        QString Name;
        QString Dir;
        int Reference;
        int Row;
    };
    // A slash at the end of the folder is ignored, but a difference in case is not. The name must
    // match completely, and the reference too: 861 instead of 691 gives -1, the answer for no
    // match.
    const Case cases[] = {
        {name, QStringLiteral("/home/sato/Pellaro/Data/BKS00104"), 691, 2},
        {name, QStringLiteral("/home/sato/Pellaro/Data/BKS00104/"), 691, 2},
        {name, QStringLiteral("/home/sato/Pellaro/Data/BKS00104"), 861, -1},
        {name, QStringLiteral("/home/sato/pellaro/data/BKS00104"), 691, -1},
        {QStringLiteral("〇〇小学校"), QStringLiteral("/home/sato/Pellaro/Data/BKS00104"), 691, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FModel.FindBookShelf(c.Name, c.Dir, c.Reference), c.Row) << c.Dir.toStdString() << c.Reference;
}

TEST(SelectBksColumnsTest, WidthsGrowToTheTextsAndStopAtTheCaps)
{
    TSelectBksModel model;
    TPellaroBookShelfList list;
    TPellaroBookShelf::ParseBookShelfList(
        QStringLiteral(R"({"constructions":[{"year":2026,"constructionNumber":"ABCDEFGHIJKLMNOPQRSTUVWXYZ",)"
                       R"("constructionName":"%1","contractee":{"contracteeName":"市"},"knack":{"knackId":9},)"
                       R"("startDate":"2026/04/01","dataFolder":"/a"}]})")
            .arg(QString(40, QChar(0x5DE5))),  // 40 full-width characters
        [](const TPellaroBookShelf&) { return true; }, list);
    model.SetBookShelfList(std::move(list));
    const TBksColumnWidths widths = FitBksColumnWidths(model, FakeWidth);
    // A text gets 16 on top of its measured width: 2026 is 40 wide and gives 56, the start date is
    // 100 wide and gives 116. The 26 letters measure 260 and the 40 full-width characters 800, so
    // those two columns stop at their caps, 176 and 356.
    EXPECT_EQ(widths, (TBksColumnWidths{36, 56, 176, 356, 76, 116, 116, 136, 156}));
}

TEST(SelectBksColumnsTest, PathsShortenInTheMiddle)
{
    const QString path = QStringLiteral("/home/sato/写真/2026年度/BKS00103");
    struct Case {
        int Width;
        QString Text;
    };
    // The whole path measures 330. At 329 the folder sato gives way to the ellipsis, leaving 310;
    // at 300 the next folder goes too, leaving 260. At 100, four characters on either side of the
    // ellipsis make 40 + 20 + 40. The ellipsis, itself 20 wide, is still returned when the width
    // is 5.
    const Case cases[] = {
        {FakeWidth(path), path},
        {FakeWidth(path) - 1, QStringLiteral("/home/…/写真/2026年度/BKS00103")},
        {300, QStringLiteral("/home/…/2026年度/BKS00103")},
        {FakeWidth(QStringLiteral("/home/…/BKS00103")), QStringLiteral("/home/…/BKS00103")},
        // Not even the last folder fits: characters go from the middle.
        {100, QStringLiteral("/hom…0103")},
        {5, QStringLiteral("…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElidePathMiddle(path, c.Width, FakeWidth), c.Text) << c.Width;
    // Backslash paths keep their separator. With Sub the text would measure 140, over the 130
    // allowed, so the drive and the last folder remain, at 100.
    EXPECT_EQ(ElidePathMiddle(QStringLiteral("C:\\Data\\Sub\\BKS1"), 130, FakeWidth), QStringLiteral("C:\\…\\BKS1"));
}
