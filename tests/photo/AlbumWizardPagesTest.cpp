/*
 * Drives each wizard page as a widget on its own, with no controller, and checks the free
 * functions that supply the pages' texts, pictures and preview rows. A page is filled through its
 * setters and usually resized and shown, then clicked or pressed through QTest. A QSignalSpy shows
 * what the page reported, and its getters show what it kept. Signal arguments are read by
 * position, so reordering a signal's parameters breaks these checks even when the page behaves the
 * same.
 */
#include "photo/AlbumPageText.h"
#include "photo/ui/AlbumMessageFrames.h"
#include "photo/ui/CheckListBox.h"
#include "photo/ui/SelectAlbumRegistKindFrame.h"
#include "photo/RegistTypeChoices.h"
#include "photo/ui/ConfirmSameRegistTypeFrame.h"
#include "photo/ui/SelectAlbumRegistType2Frame.h"
#include "photo/ui/SelectKoujiFrame.h"
#include "photo/ui/SelectRegistTypeOFrame.h"
#include "photo/ui/SelectRegistTypeKFrame.h"

#include "RegistPhotos.h"
#include "shell/Fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AlbumPageText, ConfirmMessageByUse)
{
    struct Case {
        bool NeedBookShelf, IsDekigata;
        QString Expected;
    };
    // The first two rows differ only in IsDekigata and expect one text: a needed bookshelf decides
    // the message, and the flag chooses between the two wordings only when none is needed.
    const Case cases[] = {
        {true, false, u"『工事A』の\r\n『本棚B』の本棚に\r\n台帳を作成します。"_qs},
        {true, true, u"『工事A』の\r\n『本棚B』の本棚に\r\n台帳を作成します。"_qs},
        {false, true, u"『工事A』に\r\n帳票を作成します。"_qs},
        {false, false, u"『工事A』の工事に\r\n台帳を作成します。"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfirmRegistKoujiMessage(u"工事A"_qs, u"本棚B"_qs, c.NeedBookShelf, c.IsDekigata), c.Expected);
}

TEST(AlbumPageText, WrapsAtSpacesOnlyAndKeepsFullWidthRunsWhole)
{
    QFont font = UiFont(PointSizeToPixels(12));
    const QFontMetrics metrics(font);
    // Measured with the same metrics that do the wrapping, so the box is exactly as wide as "abc
    // def" in whatever font is installed. A line that just fits must stay whole, and "ghi" moves
    // to the next one.
    const int narrow = metrics.horizontalAdvance(u"abc def"_qs);
    EXPECT_EQ(WrapMessageLines(u"abc def ghi"_qs, metrics, narrow), (QStringList{u"abc def"_qs, u"ghi"_qs}));
    // A run of full-width characters wider than the box stays one line.
    EXPECT_EQ(WrapMessageLines(u"全角文字だけの長い工事名称"_qs, metrics, 20), QStringList{u"全角文字だけの長い工事名称"_qs});
    // At 1000 pixels nothing needs wrapping, so the three entries come from the line breaks alone.
    // The blank line between them must survive as an empty entry.
    EXPECT_EQ(WrapMessageLines(u"一行目\r\n\r\n三行目"_qs, metrics, 1000),
              (QStringList{u"一行目"_qs, QString(), u"三行目"_qs}));
}

TEST(AlbumPageText, FitsFromTwentyPointsDownAndStopsAtTheLowerBound)
{
    const QString family = UiFontFamily();
    const QString shortText = u"『工事』の工事に\r\n台帳を作成します。"_qs;
    EXPECT_EQ(FitMessage(shortText, family, QSize(900, 300)).PointSize, kFitMaxPoints);

    // Two lines in 45 pixels are meant to be too tall at the largest size yet possible above the
    // smallest, so the strict bounds on both sides prove that sizes in between are tried.
    const TFittedMessage smaller = FitMessage(shortText, family, QSize(900, 45));
    EXPECT_LT(smaller.PointSize, kFitMaxPoints);
    EXPECT_GT(smaller.PointSize, kFitMinPoints);
    EXPECT_LE(smaller.Height(), 45);

    // Each of the 30 copies holds one line break, which makes at least 31 lines for a height of 20
    // pixels. Nothing can fit, so the height is not checked: the result is the smallest size,
    // still with its lines.
    const TFittedMessage never = FitMessage(shortText.repeated(30), family, QSize(200, 20));
    EXPECT_EQ(never.PointSize, kFitMinPoints);
    EXPECT_FALSE(never.Lines.isEmpty());
}

// Owns the constructions through Items, while List holds plain pointers to them in the order they
// were added. Tests use that order as indices, and the pointers are good only as long as this
// object lives.
struct KoujiList {
    std::vector<std::shared_ptr<TKoujiItem>> Items;
    QList<TKoujiItem*> List;
    void Add(const QString& name, TDateTime date)
    {
        TPhotoSpec shape;
        shape.ExifDate = date;
        auto kouji = MakeKouji(0, {}, QString(), name);
        TKoujiInfoItem* photo = MakePhoto(shape);
        photo->SetDate(date);
        kouji->AddItem(photo);
        Items.push_back(kouji);
        List << kouji.get();
    }
};

TEST(SelectKoujiFrame, ListsNewestFirstAndReportsTheClickedConstruction)
{
    KoujiList constructions;
    // The dates are added as oldest, newest, middle, so neither the order of adding nor its
    // reverse passes for newest first.
    constructions.Add(u"古い工事"_qs, 45000);
    constructions.Add(u"新しい工事"_qs, 46000);
    constructions.Add(u"中間の工事"_qs, 45500);
    TSelectKoujiFrame frame;
    frame.resize(800, 400);
    frame.SetKoujiItems(constructions.List);
    frame.show();
    ASSERT_EQ(frame.LBKoujiName->count(), 3);
    EXPECT_EQ(frame.LBKoujiName->item(0)->text(), u"新しい工事"_qs);
    EXPECT_EQ(frame.LBKoujiName->item(2)->text(), u"古い工事"_qs);
    EXPECT_EQ(frame.KoujiItem(), nullptr);
    EXPECT_TRUE(frame.LBNotInstalled->isHidden());

    QSignalSpy selected(&frame, &TSelectKoujiFrame::OnSelected);
    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the list widget itself.
    const QRect row = frame.LBKoujiName->visualItemRect(frame.LBKoujiName->item(1));
    QTest::mouseClick(frame.LBKoujiName->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_EQ(selected.count(), 1);
    // Row 1 shows the middle date, which was added third. The page must therefore map the row
    // through its sorted order: taking the row number as an index into the given list would yield
    // List.at(1), the newest.
    EXPECT_EQ(selected.at(0).at(1).value<TKoujiItem*>(), constructions.List.at(2));
    EXPECT_EQ(frame.KoujiItem(), constructions.List.at(2));

    frame.SetKoujiItem(constructions.List.at(0));
    EXPECT_EQ(frame.KoujiItem(), constructions.List.at(0));
    KoujiList other;
    other.Add(u"別の工事"_qs, 1);
    // A construction that is not in the list clears the selection; the one set just before does
    // not stay selected.
    frame.SetKoujiItem(other.List.at(0));
    EXPECT_EQ(frame.KoujiItem(), nullptr);
}

TEST(SelectKoujiFrame, EmptyListShowsTheNotice)
{
    TSelectKoujiFrame frame;
    frame.SetKoujiItems({});
    // This frame is never shown, so isVisible would be false for both widgets. isHidden still
    // tells which one was hidden explicitly.
    EXPECT_TRUE(frame.LBKoujiName->isHidden());
    EXPECT_FALSE(frame.LBNotInstalled->isHidden());
    EXPECT_EQ(frame.LBNotInstalled->text(), u"台帳にする写真がありません。"_qs);
}

TEST(SelectAlbumRegistKindFrame, ClickChoosesAndOnlyTheLeftButtonPresses)
{
    TSelectAlbumRegistKindFrame frame;
    frame.resize(976, 560);
    frame.show();
    QSignalSpy kinds(&frame, &TSelectAlbumRegistKindFrame::Callback);
    TAlbumKindButton* right = frame.Button(2);
    EXPECT_GT(right->x(), frame.Button(1)->x());

    // The right button is both pressed and released, so neither half may mark the button as
    // pressed or report a kind.
    QTest::mousePress(right, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(right->Pressed());
    QTest::mouseRelease(right, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(kinds.count(), 0);

    QTest::mousePress(right, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(right->Pressed());
    QTest::mouseRelease(right, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(kinds.count(), 1);
    EXPECT_EQ(kinds.at(0).at(1).value<TAlbumRegistKind>(), arkOrganizeInfo);
    EXPECT_EQ(frame.AlbumRegistkind(), arkOrganizeInfo);
    EXPECT_TRUE(right->Chosen());
    EXPECT_FALSE(frame.Button(1)->Chosen());
}

TEST(SelectRegistTypeKFrame, KeepsOnlyItsTwoTypesAndAClickOnAPanelChooses)
{
    TSelectRegistTypeKFrame frame;
    frame.resize(976, 560);
    frame.show();
    QSignalSpy types(&frame, &TSelectRegistTypeKFrame::OnChange);
    struct Case {
        TAlbumRegistType2 Given, Kept;
    };
    // The two types this page does not offer turn into art2None instead of leaving the previous
    // choice: after art2Box, giving art2Divider clears both pictures.
    for (const Case& c : {Case{art2Box, art2Box}, Case{art2Divider, art2None}, Case{art2Album, art2Album},
                          Case{art2BookShelf, art2None}}) {
        frame.SetRegistType(c.Given);
        EXPECT_EQ(frame.RegistType(), c.Kept);
        // A refused type is reported too, with the value kept and not the one given. takeLast also
        // removes the entry, which the final count relies on.
        EXPECT_EQ(types.takeLast().at(1).value<TAlbumRegistType2>(), c.Kept);
        EXPECT_EQ(frame.PBAlbum->Chosen(), c.Kept == art2Album);
        EXPECT_EQ(frame.PBBoxIcon->Chosen(), c.Kept == art2Box);
    }
    // A click on a label inside the panel counts as a click on the panel.
    QTest::mouseClick(frame.Label5, Qt::LeftButton);
    EXPECT_EQ(frame.RegistType(), art2Box);
    QTest::mouseClick(frame.PanelAlbum, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(frame.RegistType(), art2Album);
    // Each pass above took one report away, so exactly two remain for the two clicks. A setter
    // that reported twice would leave more.
    EXPECT_EQ(types.count(), 2);
}

TEST(RegistTypeChoices, PicturesLabelsAndTheLastLevelFollowTheStandard)
{
    // 691: 営繕; 76: the general building standard; 9: any other.
    EXPECT_EQ(RegistKoujiTypeOf(691), rktEizen);
    EXPECT_EQ(RegistKoujiTypeOf(76), rktKentiku);
    EXPECT_EQ(RegistKoujiTypeOf(9), rktNormal);
    EXPECT_EQ(OfferedRegistTypes(rktEizen), (std::vector<TAlbumRegistType2>{art2Album, art2Box, art2Divider}));
    EXPECT_EQ(OfferedRegistTypes(rktKentiku).size(), 4u);
    EXPECT_EQ(RegistTypeCaption(rktKentiku, art2Album), u"【大分類】ごとに\r\n台帳を作成"_qs);
    EXPECT_EQ(RegistTypeImage(rktNormal, art2BookShelf), u"CALS_ALBUM_SAIBETU"_qs);
    EXPECT_EQ(RegistTypeImage(rktEizen, art2Box), u"EIZEN_ALBUM_SEKOU"_qs);
    // A combination without a picture gives an empty name and no substitute. The fourth level is
    // also missing from the types offered for rktEizen above.
    EXPECT_EQ(RegistTypeImage(rktEizen, art2BookShelf), QString());
    EXPECT_EQ(SameRegistTypeImage(rktKentiku, art2Divider), u"CALS2_ALBUM_KOUSHU"_qs);
    EXPECT_EQ(ChangeRegistTypeImage(rktKentiku), u"KENTIKU_CHANGE_ALBUM"_qs);
    EXPECT_EQ(LevelLabelImage(rktEizen, 1), u"ART_E_KOUSHU"_qs);
    EXPECT_EQ(LevelLabelImage(rktNormal, 4), u"ART_SAIBETU"_qs);
    EXPECT_EQ(LevelLabelImage(rktEizen, 4), QString());

    struct Case {
        TAlbumRegistKind Kind;
        TRegistKoujiType Rkt;
        TAlbumRegistType2 Type;
        bool Can;
    };
    // The limit depends on the kind as well as the standard: for rktEizen, art2Divider is the end
    // with arkOrganizeInfo but can still be increased with arkKokuban.
    const Case cases[] = {
        {arkOrganizeInfo, rktEizen, art2Box, true},        {arkOrganizeInfo, rktEizen, art2Divider, false},
        {arkKokuban, rktEizen, art2Divider, true},         {arkOrganizeInfo, rktNormal, art2Divider, true},
        {arkOrganizeInfo, rktKentiku, art2BookShelf, false}, {arkKokuban, rktNormal, art2BookShelf, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanIncAlbumRegistType(c.Kind, c.Rkt, c.Type), c.Can) << int(c.Kind) << int(c.Rkt) << int(c.Type);
}

TEST(SelectRegistTypeOFrame, OffersTheStandardsLevelsAndReportsTheClickedOne)
{
    TSelectRegistTypeOFrame frame;
    frame.resize(976, 560);
    frame.show();
    frame.SetReferenceNumber(691);
    EXPECT_EQ(frame.Buttons().size(), 3u);
    // The number is changed while the page is visible, going from three buttons to four. Buttons()
    // is asked again after each change, because the set depends on the number.
    frame.SetReferenceNumber(76);
    ASSERT_EQ(frame.Buttons().size(), 4u);
    EXPECT_EQ(frame.Buttons()[0]->Caption(), u"【大分類】ごとに\r\n台帳を作成"_qs);
    // Qt leaves a child widget hidden when it is created under a parent already visible, until it
    // is shown explicitly. Counting the buttons alone would not notice that.
    EXPECT_TRUE(frame.Buttons()[3]->isVisible());

    QSignalSpy types(&frame, &TSelectRegistTypeOFrame::OnChange);
    // Index 2 is the third type offered, after art2Album and art2Box, so the click must report
    // art2Divider.
    QTest::mouseClick(frame.Buttons()[2], Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types.at(0).at(1).value<TAlbumRegistType2>(), art2Divider);
    EXPECT_TRUE(frame.Buttons()[2]->Chosen());
    EXPECT_FALSE(frame.Buttons()[0]->Chosen());
}

TEST(ConfirmSameRegistTypeFrame, KeepsAtFirstAndAClickOnChangeAsksForANewType)
{
    TConfirmSameRegistTypeFrame frame;
    frame.resize(976, 560);
    frame.show();
    frame.SetRegistType(art2Box, 9);
    frame.SetRegistType(art2None, 691);  // ignored
    // A call with art2None is dropped whole: the number stays 9 as well, so type and number remain
    // a matching pair.
    EXPECT_EQ(frame.RegistType(), art2Box);
    EXPECT_EQ(frame.ReferenceNumber(), 9);
    EXPECT_FALSE(frame.NeedChangeRegistType());
    EXPECT_TRUE(frame.Button(0)->Chosen());
    QTest::mouseClick(frame.Button(1), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(frame.NeedChangeRegistType());
    QTest::mouseClick(frame.Button(0), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(frame.NeedChangeRegistType());

    // No 営繕 picture of a fourth level: the keep button is hidden and the page
    // answers "change".
    frame.SetRegistType(art2BookShelf, 691);
    EXPECT_TRUE(frame.Button(0)->isHidden());
    // The last click had chosen to keep, so this answer comes from SetRegistType itself and not
    // from an earlier choice.
    EXPECT_TRUE(frame.NeedChangeRegistType());
}

TPhotoSpec Organized(std::vector<QString> organize, bool registered = false)
{
    TPhotoSpec shape;
    shape.Organize = std::move(organize);
    shape.Registered = registered;
    return shape;
}

// Three photos share their first three levels and then split into 掘削工 and 盛土工. The third is
// registered already, which leaves two new photos, one on each branch.
std::shared_ptr<TKoujiItem> RoadWorks(int referenceNumber)
{
    return MakeKouji(referenceNumber,
                     {Organized({u"工事"_qs, u"施工状況写真"_qs, u"道路土工"_qs, u"掘削工"_qs, u"土砂掘削"_qs, u"題"_qs}),
                      Organized({u"工事"_qs, u"施工状況写真"_qs, u"道路土工"_qs, u"盛土工"_qs, u"路体盛土"_qs, u"題"_qs}),
                      Organized({u"工事"_qs, u"施工状況写真"_qs, u"道路土工"_qs, u"盛土工"_qs, u"路床盛土"_qs, u"題"_qs},
                                true)});
}

TEST(SelectAlbumRegistType2Frame, ShowsBookShelvesOnlyForTheBookShelfTypeAndIndentsLessOtherwise)
{
    TSelectAlbumRegistType2Frame frame;
    QSignalSpy changes(&frame, &TSelectAlbumRegistType2Frame::OnChange);
    frame.SetRegistKoujiName(u"県道改良工事"_qs);
    frame.SetRegistBookShelfName(u"新しい本棚"_qs);
    frame.SetAlbumRegistKind(arkOrganizeInfo);
    frame.SetAlbumRegistType2(art2BookShelf);
    frame.SetKoujiItem(RoadWorks(9));
    ASSERT_NE(frame.KoujiNode(), nullptr);
    // The earlier setters may report as well, so only the newest signal is compared with the tree
    // now shown.
    EXPECT_EQ(changes.takeLast().at(2).value<TAlbumRegistNode*>(), frame.KoujiNode());

    const auto shelfRows = AlbumPreviewRows(frame.KoujiNode(), arkOrganizeInfo, art2BookShelf, rktNormal);
    ASSERT_FALSE(shelfRows.empty());
    EXPECT_EQ(frame.LBAlbumTree->count(), int(shelfRows.size()));
    EXPECT_EQ(shelfRows.front().Node->NodeType(), arntBookShelf);
    // A bookshelf row starts one indent in. For the other types, whose rows hold no bookshelves,
    // the indent is one less than the node's level: a node at level 2 sits at kPreviewLeft +
    // kPreviewIndent.
    EXPECT_EQ(shelfRows.front().Left, kPreviewLeft + kPreviewIndent);
    EXPECT_EQ(shelfRows.front().LevelImage, u"ART_KUBUN"_qs);
    // The album of new photos counts them; registered photos stay out of the tree.
    EXPECT_EQ(shelfRows.back().Node->NodeType(), arntAlbum);
    EXPECT_TRUE(shelfRows.back().Text.endsWith(u"（1枚）"_qs)) << shelfRows.back().Text.toStdString();

    frame.SetAlbumRegistType2(art2Box);
    // The root is fetched again after the type change, since a pointer taken before it may belong
    // to the earlier tree.
    const auto boxRows = AlbumPreviewRows(frame.KoujiNode(), arkOrganizeInfo, art2Box, rktNormal);
    ASSERT_FALSE(boxRows.empty());
    for (const TAlbumPreviewRow& row : boxRows) {
        EXPECT_NE(row.Node->NodeType(), arntBookShelf);
        EXPECT_EQ(row.Left, kPreviewLeft + (row.Node->NodeLebel() - 1) * kPreviewIndent);
    }
    EXPECT_EQ(boxRows.front().Node->NodeType(), arntBox);
    EXPECT_EQ(boxRows.front().NodeImage, u"ALBUM_REGIST_BOX"_qs);
}

TEST(SelectAlbumRegistType2Frame, IncreaseStopsAtTheStandardsLastLevelAndReleaseHandsTheTreeOver)
{
    struct Case {
        int Reference;
        TAlbumRegistKind Kind;
        TAlbumRegistType2 Last;
    };
    // 691 appears with both kinds and ends at different levels, so a limit taken from the number
    // alone would fail one of them.
    for (const Case& c : {Case{691, arkOrganizeInfo, art2Divider}, Case{9, arkOrganizeInfo, art2BookShelf},
                          Case{691, arkKokuban, art2BookShelf}}) {
        TSelectAlbumRegistType2Frame frame;
        frame.SetAlbumRegistKind(c.Kind);
        frame.SetAlbumRegistType2(art2Album);
        frame.SetKoujiItem(RoadWorks(c.Reference));
        QSignalSpy changes(&frame, &TSelectAlbumRegistType2Frame::OnChange);
        // The loop ends only because CanIncAlbumRegistType turns false at the last level; if it
        // stayed true there, the test would hang.
        while (frame.CanIncAlbumRegistType())
            frame.IncAlbumRegistType();
        EXPECT_EQ(frame.AlbumRegistType2(), c.Last) << c.Reference;
        EXPECT_FALSE(changes.takeLast().at(3).toBool());
        // Called without asking first: at the last level the increase must change nothing.
        frame.IncAlbumRegistType();
        EXPECT_EQ(frame.AlbumRegistType2(), c.Last);
    }

    TSelectAlbumRegistType2Frame frame;
    frame.SetAlbumRegistKind(arkOrganizeInfo);
    frame.SetAlbumRegistType2(art2Album);
    frame.SetKoujiItem(RoadWorks(9));
    // Taken before the release, after which the page has no root to compare. Equal pointers prove
    // that the very tree shown is handed over and not a copy.
    TAlbumRegistNode* shown = frame.KoujiNode();
    const std::shared_ptr<TAlbumRegistNode> tree = frame.ReleaseKoujiNode();
    EXPECT_EQ(tree.get(), shown);
    EXPECT_EQ(frame.KoujiNode(), nullptr);
    EXPECT_EQ(frame.LBAlbumTree->count(), 0);
    // Releasing also resets the type, so a caller that needs it must read it before taking the
    // tree.
    EXPECT_EQ(frame.AlbumRegistType2(), art2None);
}

TEST(ConfirmRegistKoujiFrame, LinksReportThePageAndTheBookShelfRowFollowsTheNeed)
{
    TConfirmRegistKoujiFrame frame;
    frame.resize(976, 560);
    frame.SetRegistKoujiName(u"工事A"_qs);
    frame.SetRegistBookShelfName(u"本棚B"_qs);
    frame.show();
    // SetNeedBookShelf has not been called yet, so this also fixes the defaults: a bookshelf is
    // needed and IsDekigata is false.
    EXPECT_EQ(frame.PBMsg->Text(), ConfirmRegistKoujiMessage(u"工事A"_qs, u"本棚B"_qs, true, false));

    QSignalSpy kouji(&frame, &TConfirmRegistKoujiFrame::OnChangeKouji);
    QSignalSpy shelf(&frame, &TConfirmRegistKoujiFrame::OnChangeBookShelf);
    QTest::mouseClick(frame.KoujiRow->Link, Qt::LeftButton);
    QTest::mouseClick(frame.BookShelfRow->Link, Qt::LeftButton);
    // A click on the row's title must not count as its link, which is why one report is expected
    // from two clicks in this row.
    QTest::mouseClick(frame.KoujiRow->Title, Qt::LeftButton);
    ASSERT_EQ(kouji.count(), 1);
    EXPECT_EQ(kouji.at(0).at(0).value<QWidget*>(), &frame);
    EXPECT_EQ(shelf.count(), 1);

    frame.SetNeedBookShelf(false);
    frame.SetIsDekigata(true);
    EXPECT_TRUE(frame.BookShelfRow->isHidden());
    EXPECT_EQ(frame.PBMsg->Text(), u"『工事A』に\r\n帳票を作成します。"_qs);
    // Checked after the text changed, so the fitting must have run again for the new message and
    // the label's present height.
    EXPECT_LE(frame.PBMsg->Fitted().Height(), frame.PBMsg->height());
}

TEST(AlertFrame, ShowsTheMessageAndReportsTheLink)
{
    TAlertFrame frame;
    frame.resize(976, 560);
    frame.show();
    frame.SetAlertMessage(u"『工事A』には全ての写真が登録済みです。"_qs);
    EXPECT_EQ(frame.PBMsg->Text(), u"『工事A』には全ての写真が登録済みです。"_qs);
    QSignalSpy kouji(&frame, &TAlertFrame::OnChangeKouji);
    QTest::mouseClick(frame.KoujiRow->Link, Qt::LeftButton);
    EXPECT_EQ(kouji.count(), 1);
}

TEST(RegistAlbumErrorFrame, EmptyTextKeepsTheDesignedCaption)
{
    TRegistAlbumErrorFrame frame;
    // Empty text means that there is nothing special to say, so the label keeps its caption and
    // does not go blank.
    frame.SetInfoText(QString());
    EXPECT_EQ(frame.LBInfo->text(), u"台帳を作成しますか？"_qs);
    frame.SetInfoText(u"失敗しました。\r\n(理由)"_qs);
    // The carriage return is dropped on the way to the label, leaving a plain line feed between
    // the two lines.
    EXPECT_EQ(frame.LBInfo->text(), u"失敗しました。\n(理由)"_qs);
}

}  // namespace
