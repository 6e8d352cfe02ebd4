/*
 * Checks loading the documents of a cloud project from a JSON file and ordering projects by insert
 * time. A project starts with the name and times from its constructor; LoadDekigataJson then takes
 * id, name and documents from the file and remembers its path. The comparer works on pointers and
 * serves both as a three-way Compare and as a predicate for std::sort.
 */
#include "blackboard/DekigataCloudKouji.h"

#include "shell/Json.h"
#include "support/TestEnv.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(DekigataCloudKouji, LoadsEveryDocumentTheFirstOfAnIdWinning)
{
    TTestDataRoot root;
    const QString path = root.FilePath(QStringLiteral("cloud/DekigataData.json"));
    // The element "x" is no object and is skipped, and the second document 5 is dropped, leaving A
    // and B, which is not the array order.
    ASSERT_TRUE(WriteTestFile(path, R"({"constructionId":8,"constructionName":"新\r\n工事\b","merge":[1],
        "dekigata":[{"documentId":5,"documentName":"B"},"x",{"documentId":2,"documentName":"A"},
                    {"documentId":5,"documentName":"B again"}]})"));
    TDekigataCloudKouji kouji(QStringLiteral("一覧の名前"), QStringLiteral("https://example.invalid/p.zip"), 46000.5,
                              46007.5);
    EXPECT_EQ(kouji.ConstructionId(), 0);
    kouji.LoadDekigataJson(path);
    EXPECT_EQ(kouji.ConstructionId(), 8);
    EXPECT_EQ(kouji.ConstructionName(), QStringLiteral("新工事"));
    EXPECT_EQ(kouji.DataJsonPathPath(), path);
    EXPECT_EQ(kouji.DataFolderPath(), root.FilePath(QStringLiteral("cloud/")));
    QStringList names;
    for (const TDekigataData* data : kouji.DekigataDatas())
        names << data->Documentname();
    EXPECT_EQ(names, QStringList({"A", "B"}));
    EXPECT_EQ(kouji.DekigataDataCount(), 2);

    // A file without a name keeps the list's name; a bad file empties the documents.
    ASSERT_TRUE(WriteTestFile(path, R"({"dekigata":[]})"));
    TDekigataCloudKouji unnamed(QStringLiteral("一覧\r\nの名前"), QString(), 0, 0);
    unnamed.LoadDekigataJson(path);
    EXPECT_EQ(unnamed.ConstructionName(), QStringLiteral("一覧の名前"));
    ASSERT_TRUE(WriteTestFile(path, "not json"));
    // This object held two documents from the first load, so the zero below shows that a failed
    // load discards them.
    EXPECT_THROW(kouji.LoadDekigataJson(path), TDekigataCloudKouji::EInnerError);
    EXPECT_EQ(kouji.DekigataDataCount(), 0);
}

TEST(DekigataCloudKouji, ComparerPutsTheNewestInsertFirst)
{
    // TDateTime counts days, so this is one millisecond. Times a quarter of that apart compare as
    // equal.
    const TDateTime ms = 1.0 / 86400000;
    TDekigataCloudKouji older(QStringLiteral("old"), QString(), 46000.25, 0);
    TDekigataCloudKouji newer(QStringLiteral("new"), QString(), 46001.75, 0);
    TDekigataCloudKouji same(QStringLiteral("same"), QString(), 46000.25 + ms / 4, 0);
    EXPECT_EQ(TDekigataCloudKoujiInsertDTComparer::Compare(&newer, &older), -1);
    EXPECT_EQ(TDekigataCloudKoujiInsertDTComparer::Compare(&older, &newer), 1);
    EXPECT_EQ(TDekigataCloudKoujiInsertDTComparer::Compare(&older, &same), 0);
    // Starts with the oldest first, so the sort has to swap them.
    std::vector<TDekigataCloudKouji*> list = {&older, &newer};
    std::sort(list.begin(), list.end(), TDekigataCloudKoujiInsertDTComparer());
    EXPECT_EQ(list.front(), &newer);
}

}  // namespace
