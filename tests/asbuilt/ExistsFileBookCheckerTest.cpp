/*
 * Runs the check job twice over one cloud construction of three documents, first for a
 * construction whose store holds books, then for one that was given none. After each run it
 * compares the job's yes/no result and the merge target left in each document. The documents are
 * shared by both runs, so the second starts with the targets set by the first.
 */
#include "asbuilt/ExistsFileBookChecker.h"

#include "PellaroCliJobFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(PellaroCliJobTest, ExistingFileBooksBecomeTheMergeTargetsOfDocumentsOfTheirName)
{
    const QByteArray doc = DocumentJson(1, QStringLiteral("x"), {QStringLiteral("No.1")}, {QStringLiteral("W")});
    // Books 1 and 3 share a name, so 11 rather than 13 is expected; book 4's name ends in a space,
    // so the third document gets 0.
    FCli.SetStore(101, StoreJson(QStringLiteral("県道改良工事"),
                                 {BookJson(1, 11, QStringLiteral("擁壁工"), doc), BookJson(2, 12, QStringLiteral("側溝工"), doc),
                                  BookJson(3, 13, QStringLiteral("擁壁工"), doc), BookJson(4, 14, QStringLiteral("舗装工 "), doc)}));
    const QString path = FRoot.FilePath(QStringLiteral("cloud/DekigataData.json"));
    // Ids 1 to 3 differ from the books' 11 to 14, so a target cannot be mistaken for the
    // document's own id.
    WriteTestFile(path, "{\"constructionId\":5,\"constructionName\":\"県道改良工事\",\"dekigata\":["
                            + DocumentJson(1, QStringLiteral("擁壁工"), {}, {}) + ","
                            + DocumentJson(2, QStringLiteral("側溝工"), {}, {}) + ","
                            + DocumentJson(3, QStringLiteral("舗装工"), {}, {}) + "]}");
    auto cloud = std::make_shared<TDekigataCloudKouji>(QStringLiteral("県道改良工事"), QString(), 0, 0);
    cloud->LoadDekigataJson(path);
    // A target left by a check of another construction.
    cloud->DekigataDatas()[2]->SetMergeDocumentId(99);

    auto check = [&](int constructionId) {
        auto* job = new TExistsFileBookChecker(&FOwner);
        job->SetConstructionId(constructionId);
        job->SetCloudKouji(cloud);
        bool exists = false;
        // The job has freed itself when Run returns, so its result is copied out during the
        // terminal report.
        const TCliRun run = Run<TExistsFileBookChecker>(job, [&](TExistsFileBookChecker* j) { exists = j->HasExistsFileBook(); });
        EXPECT_EQ(run.Reports.back().Type, pccFinished);
        QList<int> targets;
        for (const TDekigataData* d : cloud->DekigataDatas())
            targets << d->MergeDocumentId();
        return std::pair{exists, targets};
    };
    // The first book of a name wins; names compare exactly.
    EXPECT_EQ(check(101), (std::pair{true, QList<int>{11, 12, 0}}));
    // Another construction without those books leaves no target behind.
    EXPECT_EQ(check(102), (std::pair{false, QList<int>{0, 0, 0}}));
}

}  // namespace
