#include "photo/ui/SelectRegistBookShelfFrame.h"

#include "album/LogCapture.h"
#include "photo/ui/CheckListBox.h"
#include "RegistWorkers.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Construction 3 (general civil works) appears twice under the trimmed name 橋梁補修工事,
// once with a trailing blank; 県道改良工事 exists once per standard.
const QByteArray kConstructions = R"({"nextConstructionId":9,"nextItemId":20,"constructions":[
{"constructionId":3,"constructionName":"県道改良工事","knack":{"knackId":9,"knackName":"一般土木工事"}},
{"constructionId":4,"constructionName":"県道改良工事","knack":{"knackId":561,"knackName":"CALS"}},
{"constructionId":5,"constructionName":"橋梁補修工事 ","knack":{"knackId":9,"knackName":"一般土木工事"}},
{"constructionId":6,"constructionName":"橋梁補修工事","knack":{"knackId":76,"knackName":"一般建築工事"}}]})";
// The album product lists 工事写真 before 2工区 (their key order is the other way round)
// and a system bookrack between them.
const QByteArray kTree3 = R"({"constructionId":3,"constructionName":"県道改良工事","bookrackItems":[
{"bookrackItemId":"bi-1","bookrackItemName":"工事写真","bookrackItemType":"BOOKRACK"},
{"bookrackItemId":"bi-2","bookrackItemName":"未整理写真","bookrackItemType":"BOOKRACK","bookrackKind":"system"},
{"bookrackItemId":"bi-3","bookrackItemName":"2工区","bookrackItemType":"BOOKRACK","bookrackItems":[
{"bookrackItemId":"bi-4","bookrackItemName":"舗装工","bookrackItemType":"BOX"}]}]})";
const QByteArray kTree4 = R"({"constructionId":4,"constructionName":"県道改良工事","bookrackItems":[
{"bookrackItemId":"bi-5","bookrackItemName":"電子納品写真","bookrackItemType":"BOOKRACK"}]})";
const QByteArray kTree5 = R"({"constructionId":5,"constructionName":"橋梁補修工事 ","bookrackItems":[
{"bookrackItemId":"bi-6","bookrackItemName":"橋脚","bookrackItemType":"BOOKRACK"}]})";

class SelectRegistBookShelfFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPellaro.UseStore(kConstructions);
        WriteTestFile(FPellaro.StoreDir() + u"/tree_3.json"_qs, kTree3);
        WriteTestFile(FPellaro.StoreDir() + u"/tree_4.json"_qs, kTree4);
        WriteTestFile(FPellaro.StoreDir() + u"/tree_5.json"_qs, kTree5);
        TP2019::InitializePellaroPath();
        NewFrame();
    }

    void NewFrame()
    {
        FFrame = std::make_unique<TSelectRegistBookShelfFrame>();
        FFrame->resize(800, 400);
        FFrame->show();
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < FFrame->LBBookShelfName->count(); ++i)
            rows << FFrame->LBBookShelfName->item(i)->text();
        return rows;
    }

    // A new page given the construction's id, its name and then the standard, as the
    // wizard builds it; answers the commands run.
    QStringList Fill(const QString& name, int referenceNumber, int koujiId = 0)
    {
        NewFrame();
        FPellaro.ClearCalls();
        FFrame->SetKoujiId(koujiId);
        FFrame->SetKoujiName(name);
        FFrame->SetReferenceNumber(referenceNumber);
        return CommandsOf(FPellaro);
    }

    TTestDataRoot FRoot;
    TAlbumProductStandIn FPellaro;
    std::unique_ptr<TSelectRegistBookShelfFrame> FFrame;
};

}  // namespace

TEST_F(SelectRegistBookShelfFrameTest, ListsTheBookshelvesOfTheOneMatchingConstruction)
{
    // Nothing is read before the standard is set.
    EXPECT_EQ(FFrame->ReferenceNumber(), -1);
    FFrame->SetKoujiName(u"県道改良工事"_qs);
    EXPECT_TRUE(CommandsOf(FPellaro).isEmpty());
    EXPECT_EQ(Rows(), QStringList{u"新しい本棚"_qs});

    const QString fresh = u"新しい本棚"_qs;
    struct Case {
        const char* what;
        QString Name;
        int Reference;
        QStringList Expected;
        QStringList Commands;
        int Id = 0;
    };
    const QStringList listOnly{u"get-constructions "_qs};
    const Case cases[] = {
        // In the album product's order, without the system bookrack and below the top.
        {"general works", u"県道改良工事"_qs, 0, {u"工事写真"_qs, u"2工区"_qs}, {u"get-constructions "_qs, u"get-bookrack-tree 3"_qs}},
        {"general works, trimmed name", u" 県道改良工事 "_qs, 0, {u"工事写真"_qs, u"2工区"_qs},
         {u"get-constructions "_qs, u"get-bookrack-tree 3"_qs}},
        {"standard given", u"県道改良工事"_qs, 561, {u"電子納品写真"_qs}, {u"get-constructions "_qs, u"get-bookrack-tree 4"_qs}},
        // A standard needs the exact name.
        {"standard, trailing blank", u"県道改良工事 "_qs, 561, {fresh}, listOnly},
        {"other standard", u"県道改良工事"_qs, 76, {fresh}, listOnly},
        // Two general-works constructions of one trimmed name (civil and building).
        {"several", u"橋梁補修工事"_qs, 0, {fresh}, listOnly},
        // The construction chosen by its id: no lookup by name.
        {"several, one chosen", u"橋梁補修工事"_qs, 0, {u"橋脚"_qs}, {u"get-bookrack-tree 5"_qs}, 5},
        {"none", u"トンネル工事"_qs, 0, {fresh}, listOnly},
        {"no name", QString(), 0, {fresh}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fill(c.Name, c.Reference, c.Id), c.Commands);
        EXPECT_EQ(Rows(), c.Expected);
        EXPECT_EQ(FFrame->BookShelfName(), QString());
    }
}

TEST_F(SelectRegistBookShelfFrameTest, ReportsTheChosenBookshelf)
{
    Fill(u"県道改良工事"_qs, 0);
    QSignalSpy chosen(FFrame.get(), &TSelectRegistBookShelfFrame::OnSelectBookShelf);
    const QRect row = FFrame->LBBookShelfName->visualItemRect(FFrame->LBBookShelfName->item(1));
    QTest::mouseClick(FFrame->LBBookShelfName->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<QWidget*>(), FFrame.get());
    EXPECT_EQ(chosen.at(0).at(1).toString(), u"2工区"_qs);
    EXPECT_EQ(FFrame->BookShelfName(), u"2工区"_qs);

    // Setting the name chooses the row in any letter case and reports it as a click
    // does; a name not listed chooses none and reports the empty name.
    FFrame->ShowBookShelfNames({u"Ａ工区"_qs, u"Photos"_qs});
    EXPECT_EQ(FFrame->BookShelfName(), QString());
    const struct {
        QString Set, Chosen;
    } cases[] = {{u"PHOTOS"_qs, u"Photos"_qs}, {u"ａ工区"_qs, u"Ａ工区"_qs}, {u"新しい本棚"_qs, QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set.toStdString());
        chosen.clear();
        FFrame->SetBookShelfName(c.Set);
        EXPECT_EQ(FFrame->BookShelfName(), c.Chosen);
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.at(0).at(1).toString(), c.Chosen);
    }
}

TEST_F(SelectRegistBookShelfFrameTest, AnUnreadableAlbumProductLeavesTheNewBookshelfAndIsLogged)
{
    TLogCapture log(FRoot);
    const struct {
        const char* what;
        QString Scenario;
        QString Logged;
    } cases[] = {
        {"tree locked",
         u"[get-bookrack-tree *]\n"
         u"out {\"command\":\"get-bookrack-tree\",\"target\":\"3\",\"error\":\"construction lock busy\",\"cause\":\"locked\"}\n"_qs,
         u"TSelectRegistBookShelfFrame.UpdateBookShelfList is Failed. ( EPellaroLockBusyError"_qs},
        {"list not an object", u"[get-constructions *]\nout [1]\n"_qs,
         u"TSelectRegistBookShelfFrame.UpdateBookShelfList is Failed. ( EPellaroBookShelfError"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FPellaro.SetScenario(c.Scenario);
        Fill(u"県道改良工事"_qs, 0);
        EXPECT_EQ(Rows(), QStringList{u"新しい本棚"_qs});
        EXPECT_TRUE(log.Text().contains(c.Logged)) << log.Text().toStdString();
    }
    // The next refill reads the album product again.
    FPellaro.SetScenario(QString());
    Fill(u"県道改良工事"_qs, 0);
    EXPECT_EQ(Rows(), (QStringList{u"工事写真"_qs, u"2工区"_qs}));
}
