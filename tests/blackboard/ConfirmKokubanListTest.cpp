/*
 * Checks how a list of blackboards to confirm is filled and how an entry becomes the text of a
 * tile. ItemText turns one data item into lines ended by CRLF, TileLines cuts such text to a width
 * and height, and TextArea gives the rectangle for it; these are static and tested without a list.
 * The remaining tests fill a list from a vector, a tree of nodes or file books and read it back by
 * index. Tests that need blackboards first install the template types they use in a TTestTmplStore
 * of their own.
 */
#include "blackboard/ConfirmKokubanList.h"

#include "album/KoujiMasterItem.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanNodeData.h"
#include "TmplStore.h"
#include "shell/Fonts.h"

#include <gtest/gtest.h>

namespace {

// Hands over ownership, so the result can go straight into a TKokubanData or a TKokubanNodeData.
// The callers install a template for the type beforehand.
std::unique_ptr<TKokubanDataItem> Board(int type, const QString& locate)
{
    auto item = std::make_unique<TKokubanDataItem>(tatNormal);
    item->SetKokubanType(type);
    item->SetValue(QStringLiteral("locate"), locate);
    return item;
}

// Fixture template 1: 工事名 (koujiName), 工種 (albumName), 測点 (text), 備考
// (comment), 撮影日 (date).
TEST(ConfirmKokubanList, ItemTextSkipsDateAndCompanyAndShowsRemarksUntitled)
{
    TTestTmplStore store;
    store.Install(tatNormal, 1);
    store.Install(tatNormal, 111);  // has a company field
    // The break inside the value has to vanish, giving "No.12+5.0", because a field takes exactly
    // one line of the text.
    auto item = Board(1, QStringLiteral("No.12\r\n+5.0"));
    item->SetValue(QStringLiteral("KoujiName"), QStringLiteral("〇〇川護岸改修工事"));
    // The trailing control character must not reach the text either: the expected line ends right
    // after 護岸工.
    item->SetValue(QStringLiteral("KoujiKind"), QStringLiteral("護岸工\b"));
    item->SetValue(QStringLiteral("KoujiComment"), QStringLiteral("上流側から\r\n望む"));
    item->SetValue(QStringLiteral("KoujiDate"), QStringLiteral("2026/12/13"));
    // The date was set above and still does not appear. The remark comes last, without a title,
    // and the last line ends in CRLF like the others.
    EXPECT_EQ(TConfirmKokubanList::ItemText(*item),
              QStringLiteral("工事名 : 〇〇川護岸改修工事\r\n工種 : 護岸工\r\n測点 : No.12+5.0\r\n上流側から望む\r\n"));
    // An empty remark must not bring its title back.
    item->SetValue(QStringLiteral("KoujiComment"), QString());
    EXPECT_FALSE(TConfirmKokubanList::ItemText(*item).contains(QStringLiteral("備考")));

    auto company = Board(111, QStringLiteral("No.3"));
    const QString text = TConfirmKokubanList::ItemText(*company);
    EXPECT_TRUE(text.contains(QStringLiteral("測点 : No.3\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("受注者")));
    EXPECT_FALSE(text.contains(QStringLiteral("撮影日")));
}

// At every width a line is either whole or the longest part that fits with "…" after
// it, cut between whole characters (a surrogate pair stays together).
TEST(ConfirmKokubanList, TileLinesCutWideLinesAtAWholeCharacter)
{
    // Expectations are measured with these metrics instead of fixed pixel numbers, so they hold
    // whatever font the machine supplies.
    const QFontMetricsF metrics(UiFont(PointSizeToPixels(11)));
    // 𠮷 takes two UTF-16 units, which gives the cut a place where it could split a character.
    const QString name = QStringLiteral("工事名 : 県道123号線𠮷野川橋梁下部工（第2工区）道路改良工事");
    const QString shortLine = QStringLiteral("測点 : No.1");
    const QString text = name + QStringLiteral("\r\n") + shortLine + QStringLiteral("\r\n");
    // Room for ten lines, so that the height never limits the two lines and only the width
    // decides.
    const qreal tall = 10 * metrics.lineSpacing();
    // Runs from no room at all to just past the full width of the name, so both the cut and the
    // whole form are reached.
    for (int width = 0; width <= int(metrics.horizontalAdvance(name)) + 2; ++width) {
        SCOPED_TRACE(width);
        const QStringList lines = TConfirmKokubanList::TileLines(text, metrics, QSizeF(width, tall));
        // A line that is too wide is shortened, at worst to nothing, but keeps its place. The loop
        // below relies on that to pair each line with its source by index.
        ASSERT_EQ(lines.size(), 2);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& whole = i == 0 ? name : shortLine;
            const QString& line = lines[i];
            EXPECT_LE(metrics.horizontalAdvance(line), width);
            EXPECT_TRUE(line.isValidUtf16());
            if (metrics.horizontalAdvance(whole) <= width) {
                EXPECT_EQ(line, whole);
            } else if (!line.isEmpty()) {
                ASSERT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
                // The ellipsis is a single UTF-16 unit, so dropping one unit leaves just the part
                // taken from the source line.
                const QString kept = line.chopped(1);
                EXPECT_TRUE(whole.startsWith(kept));
                // startsWith compares units and would accept half a pair, hence this separate
                // check.
                EXPECT_FALSE(kept.endsWith(QChar(0xD842)));  // the first half of 𠮷
            }
        }
    }
    // The construction name at a tile's width: its start, then the ellipsis.
    const QStringList tile = TConfirmKokubanList::TileLines(text, metrics, QSizeF(192, tall));
    // 192 is the text width that TextArea gives for a cell 432 wide, as the last test shows.
    EXPECT_TRUE(tile[0].startsWith(QStringLiteral("工事名 : 県道")));
    EXPECT_TRUE(tile[0].endsWith(QChar(0x2026)));
}

// Only lines that fit whole in the height are shown; the last one says that more follows.
TEST(ConfirmKokubanList, TileLinesKeepWholeLinesAndMarkTheLeftOut)
{
    const QFontMetricsF metrics(UiFont(PointSizeToPixels(11)));
    const QString longLine = QStringLiteral("工種 : 場所打擁壁工（構造物単位）第2工区 起点側");
    const QString text = QStringLiteral("工事名 : 護岸工事\r\n") + longLine + QStringLiteral("\r\n測点 : No.3\r\n");
    // The height of lines drawn as one text.
    const auto heightOf = [&](int lines) {
        // Joining n copies gives n rows with n - 1 breaks, measured as one block. The 1000 x 1000
        // rectangle only anchors the text at the top left.
        return metrics.boundingRect(QRectF(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop,
                                    QStringList(lines, QStringLiteral("工事名")).join('\n'))
            .height();
    };
    const QString e(QChar(0x2026));
    struct TCase {
        qreal Height;
        qreal Width;
        QStringList Lines;
    };
    // The spare 20 pixels leave room for an ellipsis after the longest line, so in the wide cases
    // a mark is added without cutting any text.
    const qreal wide = metrics.horizontalAdvance(longLine) + 20;
    // Just past the first few characters of longLine; the construction name is wider than this
    // too, so both lines get cut.
    const qreal narrow = metrics.horizontalAdvance(QStringLiteral("工種 : 場所")) + 1;
    // Exactly n rows of height show n lines. One pixel less loses a line and marks the new last
    // one: heightOf(3) - 1 leaves two lines with the ellipsis after longLine. Nothing is marked
    // when all three lines fit, and below one row the result is empty, not a lone ellipsis.
    const TCase cases[] = {
        {heightOf(3), wide, {"工事名 : 護岸工事", longLine, "測点 : No.3"}},
        {heightOf(4) - 1, wide, {"工事名 : 護岸工事", longLine, "測点 : No.3"}},
        {heightOf(3) - 1, wide, {"工事名 : 護岸工事", longLine + e}},
        {heightOf(2) - 1, wide, {"工事名 : 護岸工事" + e}},
        // A cut line that is also the last shown ends in one ellipsis only.
        {heightOf(2), narrow, {metrics.elidedText(QStringLiteral("工事名 : 護岸工事"), Qt::ElideRight, narrow),
                               metrics.elidedText(longLine, Qt::ElideRight, narrow)}},
        {heightOf(1) - 1, wide, {}},
        {0, wide, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines.join('|').toStdString());
        const QStringList lines = TConfirmKokubanList::TileLines(text, metrics, QSizeF(c.Width, c.Height));
        EXPECT_EQ(lines, c.Lines);
        for (const QString& line : lines)
            EXPECT_LE(line.count(e), 1);
    }
    // Empty text gives no lines at all, not one empty line, even with room for three.
    EXPECT_TRUE(TConfirmKokubanList::TileLines(QString(), metrics, QSizeF(wide, heightOf(3))).isEmpty());
}

TEST(ConfirmKokubanList, FromAListAndFromTheTree)
{
    TTestTmplStore store;
    store.Install(tatNormal, 1);
    std::vector<std::unique_ptr<TKokubanData>> list;
    list.push_back(std::make_unique<TKokubanData>(Board(1, QStringLiteral("A"))));
    // A holder without an item gets no entry, so B, at index 2 of the vector, becomes item 1.
    list.push_back(std::make_unique<TKokubanData>(nullptr));
    list.push_back(std::make_unique<TKokubanData>(Board(1, QStringLiteral("B"))));
    TConfirmKokubanList items;
    items.SetKokubanDatas(list);
    ASSERT_EQ(items.Count(), 2);
    // Compares pointers: the list hands out the very item held by the vector, so the vector has to
    // outlive its use.
    EXPECT_EQ(items.Item(1), list[2]->KokubanDataItem());
    // Entries from a plain list have no book behind them; toggling reports false and changes
    // nothing to count.
    EXPECT_FALSE(items.ToggleFileBook(0));
    EXPECT_EQ(items.FileBook(0), nullptr);

    // Root > 工種 (one board) > 種別 (two boards); the root's own data is not listed.
    TKoujiMasterItem root(QStringLiteral("0"), QStringLiteral("工事"), kmkRoot);
    auto kind = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QStringLiteral("護岸工"), kmkKoushu);
    auto sub = std::make_unique<TKoujiMasterItem>(QStringLiteral("2"), QStringLiteral("護岸基礎"), kmkShubetu);
    // AddData is given a named holder of the base type, the same way TCalsTree::Attach does it.
    const auto hang = [](TKoujiMasterItem& node, const QString& locate) {
        std::unique_ptr<TKoujiMasterData> data = std::make_unique<TKokubanNodeData>(Board(1, locate));
        node.AddData(data);
    };
    hang(root, QStringLiteral("root"));
    hang(*kind, QStringLiteral("K1"));
    hang(*sub, QStringLiteral("S1"));
    hang(*sub, QStringLiteral("S2"));
    // Boards are hung and the subtree is joined before the nodes are handed over, since AddChild
    // receives the owning pointer itself and kind and sub are not used after that.
    kind->AddChild(sub);
    root.AddChild(kind);
    items.SetKoujiMasterItem(&root);
    // Three and not five: the new source replaces the earlier entries. A node's own boards come
    // before those of its children, hence K1, S1, S2.
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Item(0)->GetValue(QStringLiteral("locate")), QStringLiteral("K1"));
    EXPECT_EQ(items.Item(2)->GetValue(QStringLiteral("locate")), QStringLiteral("S2"));
    items.SetKoujiMasterItem(nullptr);
    EXPECT_EQ(items.Count(), 0);
}

// Each book with a blackboard gives one tile marked with the book; toggling counts
// the chosen books.
TEST(ConfirmKokubanList, FileBooksAreUnchosenThenToggled)
{
    TTestTmplStore store;
    store.Install(tatDekigata, 2);
    const QString json = store.FRoot.FilePath(QStringLiteral("data/DekigataData.json"));
    ASSERT_TRUE(WriteTestFile(json, R"({"constructionId": 1, "constructionName": "県道改良工事", "dekigata": [
        {"documentId": 1, "stationPoints": [{"stationId": 1, "stationName": "No.1"}], "examPoints": [], "measurements": []},
        {"documentId": 2, "stationPoints": [{"stationId": 1, "stationName": "No.5"}], "examPoints": [], "measurements": []}]})"));
    std::vector<std::unique_ptr<TDekigataFileBook>> books;
    std::vector<TDekigataFileBook*> pointers;
    for (int doc : {1, 2, 3}) {  // document 3 has no stations, hence no blackboard
        books.push_back(std::make_unique<TDekigataFileBook>(1, doc, QStringLiteral("帳票%1").arg(doc), QString()));
        books.back()->SetKokubanType(2);
        books.back()->LoadDekigataJson(json);
        // Chosen on purpose beforehand, so that the test can see the list clear the choice.
        books.back()->SetSelected(true);
        // The books stay owned by the vector above. Its growth moves the unique_ptrs but not the
        // books, so these raw pointers remain valid.
        pointers.push_back(books.back().get());
    }
    TConfirmKokubanList items;
    items.SetDekigataFileBooks(pointers);
    ASSERT_EQ(items.Count(), 2);
    // The choice is cleared even for the book that got no tile.
    EXPECT_FALSE(books[2]->Selected());
    EXPECT_EQ(items.SelectedFileBookCount(), 0);
    EXPECT_EQ(items.Item(1)->FileBookName(), QStringLiteral("帳票2"));
    // One measurement is counted although the document's measurements array is empty.
    EXPECT_EQ(items.Item(1)->MeasurementCount(), 1);
    EXPECT_EQ(items.Item(1)->RelatedObject(), books[1].get());
    EXPECT_TRUE(items.ToggleFileBook(1));
    EXPECT_EQ(items.SelectedFileBookCount(), 1);
    EXPECT_TRUE(items.ToggleFileBook(0));
    // The return value says that a book was there to toggle, not its new state: this second toggle
    // unselects book 1 and still gives true, taking the count from 2 back to 1.
    EXPECT_TRUE(items.ToggleFileBook(1));
    EXPECT_EQ(items.SelectedFileBookCount(), 1);
    EXPECT_TRUE(books[0]->Selected());
}

// Traced for the 432 x 240 cell with a tag of 24: the first inset gives (8, 8, 416, 224), the left
// shift (216, 8, 208, 224), the tag (216, 32, 208, 200) and the second inset (224, 40, 192, 184).
TEST(ConfirmKokubanList, TextAreaOfACell)
{
    // Inset 8, left +208, top + tag, inset 8 again.
    EXPECT_EQ(TConfirmKokubanList::TextArea(QRect(0, 0, 432, 240), 24), QRect(224, 40, 192, 184));
}

}  // namespace
