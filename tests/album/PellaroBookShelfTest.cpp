#include "album/PellaroBookShelf.h"

#include "album/P2019.h"
#include "album/P2019Kouji.h"
#include "shell/Json.h"
#include "support/AlbumProductStandIn.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// What the lookups must give for one standard number. The rows are written out here rather than
// taken from PellaroKijunTable, so an unintended change in that table makes a test fail.
struct TExpectedRow {
    int Number;
    const char* Name;
    TPellaroKijunType Type;
    TPellaroKijunGroup Group;
};

// The standard numbers as the album product's delivery standards define them.
const TExpectedRow ExpectedRows[] = {
        {4, "国交省 営繕 H14.11", pktKokudoEizen, pkgKokudo},
        {9, "一般土木工事", pktNormalDoboku, pkgNormal},
        {15, "農水省 設計 機械 H19.4", pktNourinKikaiS, pkgNourin},
        {16, "国交省 設計 一般土木 H20.5", pktKokudoDobokuS, pkgKokudo},
        {17, "国交省 設計 電気 H22.9", pktKokudoDenkiS, pkgKokudo},
        {18, "国交省 設計 機械 H24.12", pktKokudoKikaiS, pkgKokudo},
        {25, "国交省 工事 一般土木 H20.5", pktKokudoDobokuK, pkgKokudo},
        {26, "国交省 工事 一般土木 H22.9", pktKokudoDobokuK, pkgKokudo},
        {27, "国交省 工事 電気 H22.9", pktKokudoDenkiK, pkgKokudo},
        {28, "国交省 営繕 H24", pktKokudoEizen, pkgKokudo},
        {29, "国交省 工事 機械 H24.12", pktKokudoKikaiK, pkgKokudo},
        {31, "国交省 営繕 H28", pktKokudoEizen, pkgKokudo},
        {62, "農水省 工事 機械 H19.4", pktNourinKikaiK, pkgNourin},
        {70, "農水省 設計 土木 H17.4", pktNourinDobokuS, pkgNourin},
        {71, "農水省 設計 電気 H17.4", pktNourinDenkiS, pkgNourin},
        {73, "農水省 工事 土木 H17.4", pktNourinDobokuK, pkgNourin},
        {74, "農水省 工事 電気 H17.4", pktNourinDenkiK, pkgNourin},
        {76, "一般建築工事", pktNormalKenchiku, pkgNormal},
        {80, "農水省 設計 土木 H23.3", pktNourinDobokuS, pkgNourin},
        {81, "農水省 工事 土木 H23.3", pktNourinDobokuK, pkgNourin},
        {82, "農水省 設計 電気 H25.3", pktNourinDenkiS, pkgNourin},
        {83, "農水省 設計 機械 H26.3", pktNourinKikaiS, pkgNourin},
        {90, "NEXCO H24.7", pktKousokuNexco, pkgKousoku},
        {301, "首都高 設計 土木 H23.3", pktKousokuDobokuS, pkgKousoku},
        {302, "首都高 設計 電気 H23.3", pktKousokuDenkiS, pkgKousoku},
        {303, "首都高 設計 機械 H23.3", pktKousokuKikaiS, pkgKousoku},
        {304, "首都高 工事 土木 H23.3", pktKousokuDobokuK, pkgKousoku},
        {305, "首都高 工事 電気 H23.3", pktKousokuDenkiK, pkgKousoku},
        {306, "首都高 工事 機械 H23.3", pktKousokuKikaiK, pkgKousoku},
        {511, "国交省 設計 一般土木 H28.3", pktKokudoDobokuS, pkgKokudo},
        {521, "国交省 設計 電気 H28.3", pktKokudoDenkiS, pkgKokudo},
        {531, "国交省 設計 機械 H28.3", pktKokudoKikaiS, pkgKokudo},
        {561, "国交省 工事 一般土木 H28.3", pktKokudoDobokuK, pkgKokudo},
        {571, "国交省 工事 電気 H28.3", pktKokudoDenkiK, pkgKokudo},
        {581, "国交省 工事 機械 H28.3", pktKokudoKikaiK, pkgKokudo},
        {611, "国交省 設計 一般土木 H31.3", pktKokudoDobokuS, pkgKokudo},
        {621, "国交省 設計 電気 H31.3", pktKokudoDenkiS, pkgKokudo},
        {631, "国交省 設計 機械 H31.3", pktKokudoKikaiS, pkgKokudo},
        {640, "農水省 設計 H31.3", pktNourinDobokuS, pkgNourin},
        {641, "農水省 工事 H31.3", pktNourinDobokuK, pkgNourin},
        {642, "農水省 設計 電気 H31.3", pktNourinDenkiS, pkgNourin},
        {643, "農水省 設計 機械 H31.3", pktNourinKikaiS, pkgNourin},
        {644, "農水省 工事 電気 H31.3", pktNourinDenkiK, pkgNourin},
        {645, "農水省 工事 機械 H31.3", pktNourinKikaiK, pkgNourin},
        {661, "国交省 工事 一般土木 H31.3", pktKokudoDobokuK, pkgKokudo},
        {671, "国交省 工事 電気 H31.3", pktKokudoDenkiK, pkgKokudo},
        {681, "国交省 工事 機械 H31.3", pktKokudoKikaiK, pkgKokudo},
        {691, "国交省 営繕 H31", pktKokudoEizen, pkgKokudo},
        {711, "国交省 設計 一般土木 R2.3", pktKokudoDobokuS, pkgKokudo},
        {761, "国交省 工事 一般土木 R2.3", pktKokudoDobokuK, pkgKokudo},
        {801, "NEXCO H28.7", pktKousokuNexco, pkgKousoku},
        {802, "NEXCO H29.7", pktKousokuNexco, pkgKousoku},
        {861, "国交省 工事 R3.3", pktKokudoDobokuK, pkgKokudo},
};

// Names are taken as they are, with their blanks, because the filter tests tell "現場A" from "現場A "
// by nothing else.
QStringList Names(const TPellaroBookShelfList& list)
{
    QStringList names;
    for (const auto& b : list)
        names << b->BookShelfName();
    return names;
}

}  // namespace

TEST(PellaroBookShelfTest, StandardTableRowByRow)
{
    // The loop visits only the numbers expected here, so a row added to the table alone would go
    // unnoticed without this comparison of sizes.
    ASSERT_EQ(PellaroKijunTable().size(), std::size(ExpectedRows));
    for (const TExpectedRow& row : ExpectedRows) {
        SCOPED_TRACE(row.Number);
        EXPECT_EQ(TPellaroBookShelf::NumberToKijunName(row.Number), QString::fromUtf8(row.Name));
        EXPECT_EQ(TPellaroBookShelf::NumberToKijunType(row.Number), row.Type);
        EXPECT_EQ(TPellaroBookShelf::NumberToKijunGroup(row.Number), row.Group);
        // The type alone settles the group, so rows that share a type must share a group too.
        EXPECT_EQ(TPellaroBookShelf::KijunTypeToKijunGroup(row.Type), row.Group);
        // Every number of the table outside the normal group is CALS; only 9 and 76 are not.
        EXPECT_EQ(TPellaroBookShelf::IsCals(row.Number), row.Group != pkgNormal);
        // Decided by type, not by one number: 4, 28, 31 and 691 all qualify, while only 4 is the
        // old one.
        EXPECT_EQ(TPellaroBookShelf::IsEizen(row.Number), row.Type == pktKokudoEizen);
        EXPECT_EQ(TPellaroBookShelf::IsOldEizen(row.Number), row.Number == 4);
        EXPECT_EQ(TPellaroBookShelf::IsNormalDoboku(row.Number), row.Number == 9);
        EXPECT_EQ(TPellaroBookShelf::IsNormalKentiku(row.Number), row.Number == 76);
    }
}

TEST(PellaroBookShelfTest, NumbersOutsideTheTable)
{
    // 5 and 862 lie right beside the table numbers 4 and 861, and -4 would be found if the sign
    // were lost.
    for (int number : {0, 12, -4, 5, 862, 100000}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(TPellaroBookShelf::NumberToKijunName(number), QString());
        EXPECT_EQ(TPellaroBookShelf::NumberToKijunType(number), pktUnknown);
        EXPECT_EQ(TPellaroBookShelf::NumberToKijunGroup(number), pkgUnknown);
        // An unknown number is not CALS, although its group differs from pkgNormal too. A test for
        // "not normal" alone would be wrong here.
        EXPECT_FALSE(TPellaroBookShelf::IsCals(number));
        EXPECT_FALSE(TPellaroBookShelf::IsEizen(number));
    }
    EXPECT_TRUE(TPellaroBookShelf::IsCals(861));
    EXPECT_FALSE(TPellaroBookShelf::IsEizen(861));
    EXPECT_TRUE(TPellaroBookShelf::IsCals(691));
    EXPECT_TRUE(TPellaroBookShelf::IsEizen(691));
    EXPECT_EQ(KijunKindToGroups(pkkCals), TPellaroKijunGroups({pkgKokudo, pkgNourin, pkgKousoku}));
    EXPECT_EQ(KijunKindToGroups(pkkNormal), TPellaroKijunGroups({pkgNormal}));
    // The unknown kind selects the unknown group, not an empty set and not every group.
    EXPECT_EQ(KijunKindToGroups(pkkUnknown), TPellaroKijunGroups({pkgUnknown}));
}

TEST(PellaroBookShelfTest, ReadsConstructionObject)
{
    // In a raw string the doubled backslashes reach the JSON parser as they are, and it turns each
    // pair into one.
    auto b = TPellaroBookShelf::ParseBookShelf(QStringLiteral(R"(
  {"constructionId":31,"year":2024,"constructionNumber":"R6-001","constructionName":"現場A　",
   "startDate":"2024/04/01","endDate":"2025/03/31","lastShownBookrackId":"br-9",
   "contractee":{"contracteeCode":"C1","contracteeName":"国土交通省"},
   "contractor":{"contractorCode":"K1","contractorName":"山田建設"},
   "knack":{"knackId":691,"knackName":"営繕"},"dataFolder":"D:\\Data\\1",
   "photoClassificationPosition":"LOWER"}
)"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->KoiujiID(), 31);
    EXPECT_EQ(b->Nendo(), 2024);
    EXPECT_EQ(b->KoujiNumber(), QStringLiteral("R6-001"));
    // The ideographic space at the end belongs to the name and survives reading.
    EXPECT_EQ(b->BookShelfName(), QStringLiteral("現場A　"));
    EXPECT_EQ(b->StartDT(), EncodeDate(2024, 4, 1));
    EXPECT_EQ(b->FinishDT(), EncodeDate(2025, 3, 31));
    EXPECT_EQ(b->LastShowBookrackId(), QStringLiteral("br-9"));
    EXPECT_EQ(b->HachushaCode(), QStringLiteral("C1"));
    EXPECT_EQ(b->Hachusha(), QStringLiteral("国土交通省"));
    EXPECT_EQ(b->JuchuushaCode(), QStringLiteral("K1"));
    EXPECT_EQ(b->Juchuusha(), QStringLiteral("山田建設"));
    EXPECT_EQ(b->KijunNo(), 691);
    // KnackName is the text sent in the reply, while KijunName is looked up in the table by the
    // number 691, so the two may differ.
    EXPECT_EQ(b->KnackName(), QStringLiteral("営繕"));
    EXPECT_EQ(b->KijunName(), QStringLiteral("国交省 営繕 H31"));
    EXPECT_EQ(b->KijunType(), pktKokudoEizen);
    EXPECT_EQ(b->KijunGroup(), pkgKokudo);
    EXPECT_EQ(b->DataFolderPath(), QStringLiteral("D:\\Data\\1"));
    // Stays 0 although the path ends in "1": the number is not derived from the path.
    EXPECT_EQ(b->DataFolderNum(), 0);
    EXPECT_TRUE(b->PhotoClassificationLower());
}

// A member of the wrong JSON type is treated as absent. Nothing is converted: "31" in quotes gives
// no id, 2024.5 is not cut to 2024, and the number 7 does not become a name.
TEST(PellaroBookShelfTest, WrongMemberTypesLeaveDefaults)
{
    auto b = TPellaroBookShelf::ParseBookShelf(QStringLiteral(
        R"({"constructionId":"31","year":2024.5,"constructionName":7,"startDate":20240401,)"
        R"("contractee":"C1","contractor":{"contractorName":5},"knack":{"knackId":"9"},)"
        R"("photoClassificationPosition":"upper"})"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->KoiujiID(), 0);
    EXPECT_EQ(b->Nendo(), 0);
    EXPECT_EQ(b->BookShelfName(), QString());
    EXPECT_EQ(b->StartDT(), 0);
    // The contractee is a text where an object is expected, so its inner members keep their
    // defaults as well.
    EXPECT_EQ(b->Hachusha(), QString());
    EXPECT_EQ(b->Juchuusha(), QString());
    EXPECT_EQ(b->KijunNo(), 0);
    EXPECT_EQ(b->KijunType(), pktUnknown);
    EXPECT_FALSE(b->PhotoClassificationLower());
    // A reply that is not a JSON object gives null, whereas an object with nothing usable in it
    // still gives a book shelf with default values. Callers must therefore check for null.
    for (const char* reply : {"", "not json", "[1]", "\"text\"", "12"})
        EXPECT_EQ(TPellaroBookShelf::ParseBookShelf(QString::fromUtf8(reply)), nullptr) << reply;
}

TEST(PellaroBookShelfTest, DateTexts)
{
    struct Case {
        const char* Text;
        TDateTime Expected;
    };
    // Only the form of four, two and two digits is accepted, with slashes or hyphens, and the day
    // must exist in the calendar; anything else gives 0. "2024/01/5 " has the right length of ten
    // but a blank in place of a digit, and "2024/01/050" has one digit too many.
    const Case cases[] = {
        {"2024/01/05", EncodeDate(2024, 1, 5)},
        {"2024-01-05", EncodeDate(2024, 1, 5)},
        {"2024/1/5", 0},
        {"2024/01/5 ", 0},
        {"2024/02/30", 0},
        {"2024/13/01", 0},
        {"abcd/01/05", 0},
        {"", 0},
        {"2024/01/050", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPellaroBookShelf::ParseDateText(QString::fromUtf8(c.Text)), c.Expected) << c.Text;
}

TEST(PellaroBookShelfTest, ListingFilters)
{
    // The names differ only in details: 2 ends with a plain blank, 3 with an ideographic space, 4
    // begins with a blank, and 6 has a small letter. One entry is a text instead of an object.
    const QString reply = QStringLiteral(R"(
{"constructions":[
 {"constructionId":1,"constructionName":"現場A","knack":{"knackId":9}},
 {"constructionId":2,"constructionName":"現場A ","knack":{"knackId":9}},
 {"constructionId":3,"constructionName":"現場A　","knack":{"knackId":9}},
 "skipped",
 {"constructionId":4,"constructionName":" 現場A","knack":{"knackId":691}},
 {"constructionId":5,"constructionName":"現場B","knack":{"knackId":301}},
 {"constructionId":6,"constructionName":"現場a","knack":{"knackId":0}}
]}
)");
    TPellaroBookShelfList list;
    TPellaroBookShelf::ParseBookShelfList(reply, nullptr, list);
    // Without a filter every object is kept. The text entry is left out and does not leave an
    // empty place in the list.
    EXPECT_EQ(list.size(), 6u);

    // The list is reused from here on without being cleared, since each call replaces its
    // contents.
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchGroups({pkgKokudo, pkgKousoku}), list);
    EXPECT_EQ(Names(list), QStringList({" 現場A", "現場B"}));
    // Number 0 is not in the table, so construction 6 falls into the unknown group.
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchGroups({pkgUnknown}), list);
    EXPECT_EQ(Names(list), QStringList({"現場a"}));

    // The ideographic space U+3000 is part of the name, never trimmed.
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchName(QStringLiteral("現場A\r\n")), list);
    // Plain blanks and line breaks at the ends are ignored on both sides, so 1, 2 and 4 match.
    // Construction 3 does not, because of its ideographic space, nor does 6, because letter case
    // counts.
    EXPECT_EQ(Names(list), QStringList({"現場A", "現場A ", " 現場A"}));
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchName(QStringLiteral("現場A　")), list);
    // QString::trimmed() would strip U+3000 as well, and the constructions 1 to 4 would then all
    // match.
    EXPECT_EQ(Names(list), QStringList({"現場A　"}));

    // The name fits 1, 2 and 4, but 4 has number 691, which is in another group.
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchGroupAndName(pkgNormal, QStringLiteral(" 現場A")), list);
    EXPECT_EQ(Names(list), QStringList({"現場A", "現場A "}));

    // This filter compares the name exactly: without the blank only construction 1 fits, with it
    // only construction 2.
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchKijunAndName(9, QStringLiteral("現場A")), list);
    EXPECT_EQ(Names(list), QStringList({"現場A"}));
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchKijunAndName(9, QStringLiteral("現場A ")), list);
    EXPECT_EQ(Names(list), QStringList({"現場A "}));

    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchKijunAndTrimedName(9, QStringLiteral("現場A")), list);
    EXPECT_EQ(Names(list), QStringList({"現場A", "現場A "}));
    // Construction 6 does have number 0, but its name differs in letter case, so nothing is found.
    TPellaroBookShelf::ParseBookShelfList(reply, TPellaroBookShelf::MatchKijunAndTrimedName(0, QStringLiteral("現場A")), list);
    EXPECT_TRUE(list.empty());
}

TEST(PellaroBookShelfTest, ListingRepliesOfOtherShapes)
{
    TPellaroBookShelfList list;
    // An entry is put in beforehand to show that an unreadable reply empties the list instead of
    // leaving old results in it.
    list.push_back(std::make_unique<TPellaroBookShelf>());
    TPellaroBookShelf::ParseBookShelfList(QStringLiteral("not json"), nullptr, list);
    EXPECT_TRUE(list.empty());
    // "constructions" holds an object instead of an array, which counts as no constructions and is
    // not an error.
    TPellaroBookShelf::ParseBookShelfList(QStringLiteral(R"({"constructions":{"a":1}})"), nullptr, list);
    EXPECT_TRUE(list.empty());
    // Valid JSON whose outermost value is an array raises, unlike text that is no JSON at all.
    EXPECT_THROW(TPellaroBookShelf::ParseBookShelfList(QStringLiteral("[]"), nullptr, list), EPellaroBookShelfError);
}

// ---- against the album product stand-in ----

namespace {

class PellaroBookShelfStandInTest : public ::testing::Test {
protected:
    void SetUp() override { TP2019::InitializePellaroPath(); }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TAlbumProductStandIn FStandIn{2021};

    // Gives each call as its command and the argument at index 3, in order of calling. value()
    // returns an empty text past the end, so a call with only two arguments, such as
    // get-constructions, is no problem.
    QStringList Words() const
    {
        QStringList words;
        for (const TAlbumProductStandIn::TCall& call : FStandIn.Calls())
            words << call.Args.value(1) + QLatin1Char(' ') + call.Args.value(3);
        return words;
    }
};

// Three bookracks, the middle one of kind SYSTEM. The text holds no line break, so it fits on one
// "out" line of a scenario.
const char* BookrackTree = R"({"constructionId":12,"constructionName":"現場A","bookrackItems":[)"
                           R"({"bookrackItemId":"br-1","bookrackItemName":"A","bookrackItemType":"BOOKRACK"},)"
                           R"({"bookrackItemId":"br-2","bookrackItemName":"S","bookrackItemType":"BOOKRACK","bookrackKind":"SYSTEM"},)"
                           R"({"bookrackItemId":"br-3","bookrackItemName":"B","bookrackItemType":"BOOKRACK"}]})";

// Answers both commands for construction 12. Passing both texts to one arg() call fills the places
// in a single pass, so a percent sign within the tree would not be taken for a place.
QString Scenario(const QString& lastShown)
{
    return QStringLiteral("[get-bookrack-tree 12]\nout %1\n[get-construction-information 12]\nout {\"constructionId\":12,\"lastShownBookrackId\":\"%2\"}\n")
        .arg(QString::fromUtf8(BookrackTree), lastShown);
}

}  // namespace

TEST_F(PellaroBookShelfStandInTest, ListingsRunGetConstructions)
{
    FStandIn.SetScenario(QStringLiteral(
        "[get-constructions *]\n"
        "out {\"constructions\":[{\"constructionId\":1,\"constructionName\":\"現場A \",\"knack\":{\"knackId\":9}},"
        "{\"constructionId\":2,\"constructionName\":\"現場A\",\"knack\":{\"knackId\":691}}]}\n"));
    TPellaroBookShelfList list;
    // Construction 1 has number 9 but a blank after its name, and 2 has the exact name but number
    // 691, so neither fits. The trimmed comparison that follows accepts 1.
    TPellaroBookShelf::ListupBookShelfByKijunAndName(9, QStringLiteral("現場A"), list);
    EXPECT_TRUE(list.empty());
    TPellaroBookShelf::ListupBookShelfByKijunAndTrimedName(9, QStringLiteral("現場A"), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->KoiujiID(), 1);
    TPellaroBookShelf::ListupBookShelfByGroups(KijunKindToGroups(pkkCals), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->KoiujiID(), 2);
    TPellaroBookShelf::ListupBookShelfByName(QStringLiteral("現場A"), list);
    EXPECT_EQ(list.size(), 2u);
    TPellaroBookShelf::ListupBookShelfByGroupAndName(pkgKokudo, QStringLiteral("現場A"), list);
    EXPECT_EQ(list.size(), 1u);
    // One command for each of the five listings: no reply is kept for the next one.
    ASSERT_EQ(FStandIn.Calls().size(), 5);
    // The command carries no filter, so the product returns all constructions and the selection is
    // made afterwards.
    EXPECT_EQ(FStandIn.Calls()[0].Args, QStringList({"--command", "get-constructions"}));
}

TEST_F(PellaroBookShelfStandInTest, ConstructionInformationAndTree)
{
    FStandIn.SetScenario(Scenario(QStringLiteral("BR-3")));
    auto bookShelf = TPellaroBookShelf::CreateBookShelf(12);
    ASSERT_TRUE(bookShelf);
    EXPECT_EQ(bookShelf->LastShowBookrackId(), QStringLiteral("BR-3"));
    // The id 0 gives an empty text without asking the product, as the list of calls at the end of
    // this test shows.
    EXPECT_EQ(TPellaroBookShelf::GetLastShowBookrackId(0), QString());
    auto tree = TP2019::GetBookShelfTreeEx(12);
    ASSERT_TRUE(tree);
    // The bookrack of kind SYSTEM is counted too; the tree itself does not leave it out.
    EXPECT_EQ(tree->ChildCount(), 3);
    EXPECT_EQ(Words(), QStringList({"get-construction-information 12", "get-bookrack-tree 12"}));
}

TEST_F(PellaroBookShelfStandInTest, LastShownBookrackName)
{
    struct Case {
        QString LastShown;
        QString Name;
        QString Expected;
        int Calls;
    };
    // A name found in the tree is returned after one call. Otherwise the last shown bookrack is
    // asked for with a second call and its id is looked up in the tree: "Z" is unknown, "BR-3"
    // matches "br-3" regardless of case, and the result is "B". An empty name takes the same way.
    // If the last shown bookrack is a system one, or there is none, the result is empty.
    const Case cases[] = {
        {QStringLiteral("br-3"), QStringLiteral("A"), QStringLiteral("A"), 1},
        {QStringLiteral("BR-3"), QStringLiteral("Z"), QStringLiteral("B"), 2},
        {QStringLiteral("br-1"), QString(), QStringLiteral("A"), 2},
        {QStringLiteral("br-2"), QStringLiteral("Z"), QString(), 2},  // a system bookrack
        {QString(), QStringLiteral("Z"), QString(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LastShown.toStdString() + "/" + c.Name.toStdString());
        // The calls are counted for each case, so those of the case before must go first.
        FStandIn.ClearCalls();
        FStandIn.SetScenario(Scenario(c.LastShown));
        EXPECT_EQ(TPellaroBookShelf::CheckAndGetLastShowBookrackName(12, c.Name), c.Expected);
        EXPECT_EQ(FStandIn.Calls().size(), c.Calls);
    }
    FStandIn.ClearCalls();
    EXPECT_EQ(TPellaroBookShelf::CheckAndGetLastShowBookrackName(0, QStringLiteral("A")), QString());
    // With id 0 the name "A" is not even looked for, and no command runs.
    EXPECT_TRUE(FStandIn.Calls().isEmpty());
}

TEST(PellaroBookShelfNotInstalledTest, ListingsAreEmptyAndLookupsRaise)
{
    TTestDataRoot root;
    TP2019::InitializePellaroPath();
    TPellaroBookShelfList list;
    list.push_back(std::make_unique<TPellaroBookShelf>());
    TPellaroBookShelf::ListupBookShelfByGroups({pkgNormal}, list);
    EXPECT_TRUE(list.empty());
    // A lookup of one construction raises where a listing just comes back empty, so an empty
    // listing does not tell a caller whether the product is installed.
    EXPECT_THROW(TPellaroBookShelf::CreateBookShelf(3), TP2019::EInnerError);
}
