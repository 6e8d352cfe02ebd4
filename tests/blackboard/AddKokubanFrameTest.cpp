/*
 * Clicks through a frame of three template entries and checks when its selection signal fires.
 * SetUp registers the entries and their PNG files before the frame exists, since the test body
 * then has the frame load them by application type. Thumbnails arrive asynchronously, so the test
 * waits for them before its first click. TearDown goes the other way: confirmation, frame, maker,
 * then caches.
 */
#include "blackboard/ui/AddKokubanFrame.h"

#include "blackboard/TmplCaches.h"
#include "blackboard/TmplServer.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/ImageButton.h"
#include "support/OverlayTestEnv.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AddKokubanFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FCloud.Running());
        InitTmplCaches();
        for (int id : {0, 1, 2}) {
            const QString name = QStringLiteral("thumb%1.png").arg(id);
            FCloud.PutFile(name, DrawPng(Qt::darkGreen, 160, 120));
            FindTargetTmplCacheItem(tatNormal, id, 1, FCloud.Url(QStringLiteral("/files/x.xml")),
                                    FCloud.Url(QStringLiteral("/files/") + name), true);
        }
        FOwner = MakeOverlayOwner();
        FFrame = new TAddKokubanFrame(FOwner.get());
        FFrame->setGeometry(0, 0, 900, 600);
        FFrame->show();
    }
    void TearDown() override
    {
        CloseConfirmKokuban();
        // Taken before the delete, while the frame can still be asked; a QPointer turns null once
        // the maker is destroyed.
        QPointer<TTargetKokubanThumbsnailMaker> maker = FFrame->ThumbsnailMaker();
        delete FFrame;  // terminates its maker, which frees itself
        EXPECT_TRUE(SpinUntil([&] { return maker.isNull(); }));
        // Runs any pending deleteLater now, so those objects are gone before the caches are
        // finalized.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FinalizeTmplCaches();
    }

    void ClickEntry(int index) { QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, Qt::NoModifier, FFrame->ItemRect(index).center()); }

    // Members are constructed in declaration order, so the proxy exemption is in place before
    // FCloud is built.
    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TTestTmplStore FStore;
    TCloudStandIn FCloud;
    std::unique_ptr<QWidget> FOwner;
    TAddKokubanFrame* FFrame = nullptr;
};

// The catalogue is shown, its thumbnails made by the page's maker; a click asks
// with the entry's picture before choosing, a click on a chosen entry unchooses it
// without asking.
TEST_F(AddKokubanFrameTest, ChoosesAfterTheConfirmationAndUnchoosesAtOnce)
{
    // The count is cumulative: 0 while the question is open, 1 after Yes, still 1 after No on the
    // second entry, 2 after the unchoosing click.
    QSignalSpy chosen(FFrame, &TAddKokubanFrame::OnSelect);
    FFrame->SetTargetAppType(tatNormal);
    ASSERT_EQ(FFrame->AllTmpls().size(), 3u);
    ASSERT_NE(FFrame->ThumbsnailMaker(), nullptr);
    EXPECT_EQ(FFrame->VisibleTmpls().size(), 3u);
    // Waiting here means the picture checked in the confirmation below does not depend on timing.
    EXPECT_TRUE(SpinUntil([&] {
        for (const TTmplCacheItem* item : FFrame->AllTmpls())
            if (!TargetTmplThumbnailCached(tatNormal, item))
                return false;
        return true;
    }));

    TTmplCacheItem* first = FFrame->AllTmpls()[0];
    ClickEntry(0);
    TConfirmKokubanForm2* form = CurrentConfirmKokuban();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->KokubanImage().isNull());
    EXPECT_EQ(FFrame->ConfirmTmpl(), first);
    EXPECT_EQ(chosen.count(), 0);
    QTest::mouseClick(form->PBYes, Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(FFrame->SelectedTmpls(), TTmplCacheItemArray{first});

    ClickEntry(1);
    ASSERT_NE(CurrentConfirmKokuban(), nullptr);
    QTest::mouseClick(CurrentConfirmKokuban()->PBNo, Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 1);

    ClickEntry(0);  // chosen: no question
    EXPECT_EQ(CurrentConfirmKokuban(), nullptr);
    ASSERT_EQ(chosen.count(), 2);
    // The signal carries the whole remaining selection, not the entry clicked, so unchoosing the
    // sole entry sends an empty array.
    EXPECT_TRUE(chosen.last().at(0).value<TTmplCacheItemArray>().empty());
    EXPECT_TRUE(FFrame->SelectedTmpls().empty());
}

}  // namespace
