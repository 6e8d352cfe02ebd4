// The as-built wizards' pages: the layout arithmetic and selection rules without
// widgets, then each page driven offscreen through its own signals and mouse input.

#include "asbuilt/AsBuiltPages.h"
#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "blackboard/DekigataCloudKouji.h"
#include "blackboard/DekigataData.h"
#include "blackboard/DekigataFileBook.h"
#include "shell/Compat.h"
#include "shell/Json.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds the file books for a test and owns them until it ends, while Ptrs gives the selection the
// plain pointers it works on. Owned keeps the order of the constructor's list, so Owned[n] still
// means the same book after a selection has sorted its own list.
struct TBooks {
    std::vector<std::unique_ptr<TDekigataFileBook>> Owned;
    std::vector<TDekigataFileBook*> Ptrs;
    // (archive id, document id) pairs, named "帳票<document id>".
    explicit TBooks(std::initializer_list<std::pair<int, int>> ids)
    {
        for (const auto& [archive, document] : ids) {
            Owned.push_back(std::make_unique<TDekigataFileBook>(archive, document,
                                                                QStringLiteral("帳票%1").arg(document), QString()));
            Ptrs.push_back(Owned.back().get());
        }
    }
    QString Chosen() const
    {
        // The ids come in the order of Owned, whatever order the books were clicked in, and carry
        // no archive id: 1/5 and 2/5 would both read 5.
        QStringList ids;
        for (const auto& book : Owned)
            if (book->Selected())
                ids << QString::number(book->DocumentId());
        return ids.join(QLatin1Char(','));
    }
};

}  // namespace

TEST(AsBuiltPagesTest, TransferButtonsShareTheRestInThreeGapsAndLabelTheLowerThird)
{
    QPoint first, second;
    // Across, 1000 - 640 leaves 360, so each gap is 120 and the second button starts at 120 + 320
    // + 120 = 560. Down, each button is centred by its own height: (500 - 301) / 2 gives 99 where
    // the other gets 100.
    TTransferButtonsLayout::Place(QSize(1000, 500), QSize(320, 300), QSize(320, 301), first, second);
    EXPECT_EQ(first, QPoint(120, 100));
    EXPECT_EQ(second, QPoint(560, 99));
    // Narrower than both buttons: the gaps go negative, rounded towards zero.
    TTransferButtonsLayout::Place(QSize(600, 200), QSize(320, 300), QSize(320, 300), first, second);
    // (600 - 640) / 3 gives -13 and (200 - 300) / 2 gives -50; neither is held at zero.
    EXPECT_EQ(first, QPoint(-13, -50));
    // Two thirds of 301 is cut to 200, so the label starts at 20 + 200 and takes the remaining 101
    // px.
    EXPECT_EQ(TTransferButtonsLayout::LabelRect(QRect(10, 20, 320, 301)), QRect(10, 220, 320, 101));
}

TEST(AsBuiltPagesTest, FileBooksAreSortedAndTheirChoiceCleared)
{
    TBooks books({{2, 1}, {1, 9}, {1, 3}, {2, 0}});
    // Chosen before the list is handed over, so the zero count below has to come from
    // SetFileBooks.
    books.Owned[0]->SetSelected(true);
    TFileBookSelection selection;
    selection.SetFileBooks(books.Ptrs);
    QStringList order;
    for (const TDekigataFileBook* book : selection.Books())
        order << QStringLiteral("%1/%2").arg(book->ArchiveId()).arg(book->DocumentId());
    // The archive id decides first; the document id orders the books within an archive.
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("1/3 1/9 2/0 2/1"));
    EXPECT_EQ(selection.SelectedCount(), 0);
    EXPECT_EQ(selection.FirstSelected(), -1);
}

TEST(AsBuiltPagesTest, ClicksFollowTheTransferType)
{
    struct Case {
        const char* name;
        TTransferDataType type;
        std::vector<int> clicks;  // indexes in the sorted list (documents 1..4)
        const char* chosen;
        std::vector<bool> handled;
    };
    // In the first case book 0 goes on and off again while book 2 stays on, which leaves document
    // 3. A click on the blackboard already chosen counts as handled though the choice stays the
    // same; a registered book or an index outside the list returns false.
    const Case cases[] = {
        {"data toggles each book", tdtData, {0, 2, 0}, "3", {true, true, true}},
        {"data picks several", tdtData, {1, 2}, "2,3", {true, true}},
        {"blackboards move the choice", tdtKokuban, {0, 2}, "3", {true, true}},
        {"blackboards keep a chosen book", tdtKokuban, {1, 1}, "2", {true, true}},
        {"registered book ignores clicks", tdtData, {3}, "", {false}},
        {"no book under the cursor", tdtKokuban, {-1, 4}, "", {false, false}},
    };
    for (const Case& c : cases) {
        // Each case needs fresh books, because the choice is kept in the books themselves.
        TBooks books({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
        TFileBookSelection selection;
        selection.SetFileBooks(books.Ptrs);
        books.Owned[3]->SetRegisted(true);
        selection.SetTransferDataType(c.type);
        for (size_t i = 0; i < c.clicks.size(); ++i)
            EXPECT_EQ(selection.Click(c.clicks[i]), c.handled[i]) << c.name << " click " << i;
        EXPECT_EQ(books.Chosen(), QString::fromUtf8(c.chosen)) << c.name;
    }
}

TEST(AsBuiltPagesTest, SelectDocumentIdSkipsRegisteredBooks)
{
    // Sorted, these are 1/5, 1/6 and 2/5. Document 6 starts out chosen to show that selecting by
    // id drops the earlier choice.
    TBooks books({{1, 5}, {2, 5}, {1, 6}});
    TFileBookSelection selection;
    selection.SetFileBooks(books.Ptrs);
    books.Owned[1]->SetRegisted(true);
    books.Owned[2]->SetSelected(true);
    selection.SelectDocumentId(5);
    EXPECT_EQ(books.Chosen(), QStringLiteral("5"));
    // Chosen() would read 5 for either archive; this check tells that the unregistered book of
    // archive 1 was taken.
    EXPECT_TRUE(books.Owned[0]->Selected());
    EXPECT_EQ(selection.FirstSelected(), 0);
}

TEST(AsBuiltPagesTest, TileDrawingAndNamePlaces)
{
    // The tile is the cell less 10 px at each side and 5 px above and below.
    const QRect tile = TFileBookSelection::TileRect(QRect(220, 0, 230, 220));
    EXPECT_EQ(tile, QRect(230, 5, 210, 210));
    // Wide drawing: fitted to 150 wide, centred in the 180 px high picture area.
    EXPECT_EQ(TFileBookSelection::PictureRect(tile, QSize(600, 300)), QRect(260, 57, 150, 75));
    // A small drawing is enlarged to the same 150 px limit: 10 x 20 becomes 75 x 150, with its
    // left edge at 230 + (210 - 75) / 2 = 297.
    EXPECT_EQ(TFileBookSelection::PictureRect(tile, QSize(10, 20)), QRect(297, 20, 75, 150));
    // Scaling 3000 down to 150 would leave a height of 0.05 px; it is kept at 1 so that the size
    // does not become empty.
    EXPECT_EQ(TFileBookSelection::PictureRect(tile, QSize(3000, 1)).size(), QSize(150, 1));
    // The name takes the tile's lowest 40 px, from 175 to 215, with 8 px left free at each side.
    EXPECT_EQ(TFileBookSelection::NameRect(tile), QRect(238, 175, 194, 40));
}

TEST(AsBuiltPagesTest, CloudRowTimeColumnEndsBeforeTheEdgeAndTheNameStopsShortOfIt)
{
    struct Case {
        const char* name;
        QRect area;
        int timeWidth;
        QRect nameRect, timeRect;
    };
    // In the wide row the area ends at 672. The time stops 16 px before that, at 656, and starts
    // at 506; the name stops 64 px earlier, at 442, and so is 370 wide. Where that limit falls
    // left of the area, the name gets width 0. Where the time itself does not fit, it starts at
    // the area's left edge and keeps 156 - 72 = 84.
    const Case cases[] = {
        {"wide row", QRect(72, 0, 600, 60), 150, QRect(72, 0, 370, 60), QRect(506, 0, 150, 60)},
        {"no room for a name", QRect(72, 0, 200, 60), 150, QRect(72, 0, 0, 60), QRect(106, 0, 150, 60)},
        {"narrower than the time", QRect(72, 0, 100, 60), 150, QRect(72, 0, 0, 60), QRect(72, 0, 84, 60)},
    };
    for (const Case& c : cases) {
        const TCloudKoujiRowLayout row = TCloudKoujiRowLayout::Layout(c.area, c.timeWidth);
        EXPECT_EQ(row.NameRect, c.nameRect) << c.name;
        EXPECT_EQ(row.TimeRect, c.timeRect) << c.name;
    }
}

TEST(AsBuiltPagesFrameTest, TransferTypeButtonsReportAChangedChoice)
{
    TSelectTransferTypeFrame frame;
    frame.resize(1000, 500);
    frame.show();
    QSignalSpy spy(&frame, &TSelectTransferTypeFrame::OnTransferDataTypeChanged);
    QTest::mouseClick(frame.Button(tdtKokuban), Qt::LeftButton);
    // A click on the type already chosen is not reported, so three clicks give two signals.
    QTest::mouseClick(frame.Button(tdtKokuban), Qt::LeftButton);
    QTest::mouseClick(frame.Button(tdtData), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(1).value<TTransferDataType>(), tdtKokuban);
    EXPECT_EQ(spy.at(1).at(1).value<TTransferDataType>(), tdtData);
    EXPECT_EQ(frame.TransferDataType(), tdtData);
    EXPECT_EQ(frame.Button(tdtData)->x(), (1000 - 2 * frame.Button(tdtData)->width()) / 3);
}

TEST(AsBuiltPagesFrameTest, FileBookGridLaysOutTilesAndReportsClicks)
{
    // Seven books in three columns make rows of 3, 3 and 1, so document 7 stands alone at the
    // start of the last row.
    TBooks books({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
    TSelectFileBookFrame frame;
    frame.resize(700, 500);
    frame.show();
    frame.SetTransferDataType(tdtKokuban);
    frame.SetFileBooks(books.Ptrs);
    books.Owned[0]->SetRegisted(true);
    EXPECT_EQ(frame.Grid().Columns(), 3);
    EXPECT_EQ(frame.Grid().Rows(), 3);
    QSignalSpy spy(&frame, &TSelectFileBookFrame::OnSelectFileBookChanged);
    const auto click = [&](int index) {
        QTest::mouseClick(frame.viewport(), Qt::LeftButton, {}, frame.ItemRect(index).center());
    };
    // The choice moves from document 2 to document 5. The repeated click leaves it there but is
    // still reported, which makes three signals.
    click(1);
    click(4);
    click(4);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(books.Chosen(), QStringLiteral("5"));
    // The signal carries the number of chosen books, 1, and not the clicked index 4.
    EXPECT_EQ(spy.at(2).at(1).toInt(), 1);
    // A registered book ignores clicks; a book on the row shown only in part is
    // picked without scrolling the grid.
    click(0);
    EXPECT_EQ(spy.count(), 3);
    frame.SetTopRow(0);
    // With row 0 on top, this point lies in the first column of the third row: index 6, document
    // 7.
    QTest::mouseClick(frame.viewport(), Qt::LeftButton, {}, QPoint(10, 445));
    EXPECT_EQ(frame.TopRow(), 0);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(books.Chosen(), QStringLiteral("7"));
    // The start-up document is chosen and scrolled into view.
    frame.SelectDocumentId(7);
    // Document 7 was chosen already, yet selecting it by id is reported once more.
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(frame.TopRow(), 1);
    EXPECT_EQ(spy.last().at(1).toInt(), 1);
}

TEST(AsBuiltPagesFrameTest, CloudListIsNewestFirstAndReportsTheClickedRow)
{
    std::vector<std::unique_ptr<TDekigataCloudKouji>> owned;
    std::vector<TDekigataCloudKouji*> koujis;
    // The days are out of order to make the sorting visible. The second date is the same for all
    // three, so the first one has to decide.
    for (int day : {3, 9, 5}) {
        owned.push_back(std::make_unique<TDekigataCloudKouji>(QStringLiteral("工事%1").arg(day), QString(),
                                                              EncodeDateTime(2026, 4, day, 8, 0, 0, 0),
                                                              EncodeDateTime(2026, 5, 1, 0, 0, 0, 0)));
        koujis.push_back(owned.back().get());
    }
    TSelectCloudKoujiFrame frame;
    frame.resize(600, 400);
    frame.show();
    frame.SetKoujiList(koujis);
    // SetKoujiList sorts the caller's own vector: days 3, 9, 5 become 9, 5, 3. From here on koujis
    // no longer runs parallel to owned.
    EXPECT_EQ(koujis.front(), owned[1].get());
    EXPECT_EQ(frame.LBKoujiName->item(2)->text(), QStringLiteral("工事3"));
    QSignalSpy spy(&frame, &TSelectCloudKoujiFrame::OnSelectChanged);
    QListWidget* list = frame.LBKoujiName;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("工事5"));
    EXPECT_EQ(spy.at(0).at(2).value<TDekigataCloudKouji*>(), owned[2].get());
    frame.SetKoujiName(QStringLiteral("工事3"));
    EXPECT_EQ(frame.Selected(), owned[0].get());
    // Null is a valid argument here and takes the choice away; the name then reads as empty.
    frame.SetSelected(nullptr);
    EXPECT_EQ(frame.Selected(), nullptr);
    EXPECT_EQ(frame.KoujiName(), QString());
}

// Where the text of each row is drawn: the left edge of its last run of lit columns
// (the time) and the right edge of the text before it (the name).
struct TDrawnRow {
    // A value of -1 means that no lit column was found.
    int TimeLeft = -1, TimeRight = -1, NameRight = -1;
};
// Measures one row of the grabbed picture by scanning its columns from right to left, first over
// the time and then on to the end of the name. It relies on light text over a darker background
// and on a gap between name and time that is wider than the gaps inside the time.
TDrawnRow DrawnRow(const QImage& image, const QRect& row)
{
    const auto lit = [&](int x) {
        // The upper and lower 12 px of the row are left out, so light pixels along its edges do
        // not count as text.
        for (int y = row.top() + 12; y < row.bottom() - 12; ++y)
            if (qGray(image.pixel(x, y)) > 160)
                return true;
        return false;
    };
    TDrawnRow drawn;
    int x = image.width() - 1;
    while (x >= 0 && !lit(x))
        --x;
    drawn.TimeRight = x;
    // The time's characters stand less than 32 px apart; the name stays 64 px away.
    for (int gap = 0; x >= 0 && gap < 32; --x) {
        // A run of 32 unlit columns ends the time. With TimeLeft at 500 the loop leaves x at 467,
        // still to the right of a name that ends at 436 or before.
        if (lit(x)) {
            drawn.TimeLeft = x;
            gap = 0;
        } else {
            ++gap;
        }
    }
    while (x >= 0 && !lit(x))
        --x;
    drawn.NameRight = x;
    return drawn;
}

TEST(AsBuiltPagesFrameTest, CloudListTimesFormOneColumnWhateverTheName)
{
    std::vector<std::unique_ptr<TDekigataCloudKouji>> owned;
    std::vector<TDekigataCloudKouji*> koujis;
    const QString names[] = {QStringLiteral("工事"), QStringLiteral("A"),
                             QStringLiteral("令和8年度 一級河川 桜川 護岸改修工事 その3 ほか 災害復旧関連 緊急対策工事 第一工区"),
                             QStringLiteral("市道中央線 舗装補修工事（第2工区）")};
    int day = 20;  // newest first: the list keeps this order
    for (const QString& name : names) {
        owned.push_back(std::make_unique<TDekigataCloudKouji>(name, QString(), EncodeDateTime(2026, 4, day, 8, 0, 0, 0),
                                                              EncodeDateTime(2026, 5, 1, 0, 0, 0, 0)));
        koujis.push_back(owned.back().get());
        day -= 5;
    }
    TSelectCloudKoujiFrame frame;
    frame.resize(700, 400);
    frame.show();
    frame.SetKoujiList(koujis);
    QListWidget* list = frame.LBKoujiName;
    list->doItemsLayout();  // the rows are otherwise laid out by a later event
    // The item rectangles are used below as pixel positions in this picture, which needs all rows
    // inside the viewport and a device pixel ratio of 1.
    const QImage image = list->viewport()->grab().toImage();

    std::vector<TDrawnRow> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(DrawnRow(image, list->visualItemRect(list->item(i))));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Row 0 has a short name and serves as the reference; a different left edge in another row
        // would mean that the column moved with the row's text.
        EXPECT_EQ(rows[i].TimeLeft, rows[0].TimeLeft);
        EXPECT_LE(rows[i].TimeRight, image.width() - 16);
        EXPECT_LE(rows[i].NameRight, rows[i].TimeLeft - 64);
    }
    // The long name is cut with its ellipsis close to the column, not short of it.
    EXPECT_GT(rows[2].NameRight, rows[2].TimeLeft - 64 - 40);
    // The longer of these two names has to reach further right, which shows that NameRight follows
    // the text and not a fixed edge.
    EXPECT_LT(rows[0].NameRight, rows[3].NameRight);
}

TEST(AsBuiltPagesFrameTest, DocumentListKeepsTheGivenOrder)
{
    std::vector<std::unique_ptr<TDekigataData>> owned;
    std::vector<TDekigataData*> datas;
    for (const char* name : {"擁壁工", "道路土工"}) {
        owned.push_back(std::make_unique<TDekigataData>());
        // The result of ParseJson is dereferenced unchecked, so the names put into this text must
        // stay free of quotes and backslashes.
        owned.back()->LoadFromJson(*ParseJson(QStringLiteral(R"({"documentName":"%1"})").arg(QString::fromUtf8(name)).toUtf8()));
        datas.push_back(owned.back().get());
    }
    TConfirmFileBookFrame frame;
    frame.SetDekigataData(datas);
    ASSERT_EQ(frame.LBFileBook->count(), 2);
    EXPECT_EQ(frame.LBFileBook->item(0)->text(), QStringLiteral("擁壁工"));
    EXPECT_EQ(frame.LBFileBook->item(1)->text(), QStringLiteral("道路土工"));
}
