// The sorting phase of the album creation wizard: which type page a construction gets
// from what was remembered for it, what Next on that page takes, and the preview's
// type taken as the page had it before its tree was handed over.

#include "photo/AlbumSortStep.h"

#include "album/KoujiItems.h"
#include "album/KoujiRegistValues.h"
#include "photo/AlbumKoujiStep.h"
#include "photo/AlbumStepView.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCals = 561;  // an electronic-delivery standard

// The sorting shows no progress and starts no job.
class TQuietView : public IAlbumStepView {
public:
    void ShowProgress(const QString&) override {}
    void ShowDummyProgress(const QString&, int) override {}
    void SetProgress(int) override {}
    void SetProgressWithTitle(int, const QString&) override {}
    void HideProgress() override {}
    bool TryBeginJob() override { return true; }
    void EndJob() override {}
    void ShowLockBusyError(const QString&) override {}
    void ShowProcessExistsError() override {}
    void ShowCloudUpdatedError() override {}
    void ShowCloudBusyError() override {}
    void ShowRenkeiVersionError() override {}
    void ShowCommandError() override {}
    void ShowDiskSpaceError() override {}
};

class AlbumSortStepTest : public ::testing::Test {
protected:
    TKoujiItem* Kouji(int number) { return FItems.FindKoujiItem(QString(), u"県道一号線道路改良工事"_qs, true, number); }
    void Choose(TKoujiItem* item)
    {
        FKouji.Select(item);
        FSort.Load(item);
    }

    TTestDataRoot FData;
    TQuietView FView;
    TKoujiItems FItems;
    TAlbumKoujiStep FKouji{FView};
    TAlbumSortStep FSort{FKouji};
};

}  // namespace

// The type page follows the kind and the type remembered for the construction; Next
// keeps the earlier type, asks for a new one on "change", or takes the chosen one.
TEST_F(AlbumSortStepTest, TypePageAndNextFollowWhatWasRemembered)
{
    struct {
        const char* What;
        int Number;
        TAlbumRegistKind StoredKind;
        int StoredType;
        TAlbumSortStep::TTypePage Page;
        TAlbumRegistType2 Chosen;
        bool NeedChange;
        TAlbumSortStep::TTypeNext Next;
        TAlbumRegistType2 Taken;
    } cases[] = {
        // Not electronic delivery: always sorted by blackboard items, whatever was stored.
        {"blackboard, nothing chosen", 0, arkOrganizeInfo, art2None, TAlbumSortStep::tpKokuban, art2None, false,
         TAlbumSortStep::tnNone, art2None},
        {"blackboard, box", 0, arkNone, art2Album, TAlbumSortStep::tpKokuban, art2Box, false, TAlbumSortStep::tnTaken,
         art2Box},
        {"organisation, first time", kCals, arkOrganizeInfo, art2None, TAlbumSortStep::tpOrganize, art2Divider, false,
         TAlbumSortStep::tnTaken, art2Divider},
        {"organisation, keep the earlier way", kCals, arkOrganizeInfo, art2Box, TAlbumSortStep::tpSameType, art2None,
         false, TAlbumSortStep::tnTaken, art2Box},
        {"organisation, change the earlier way", kCals, arkOrganizeInfo, art2Box, TAlbumSortStep::tpSameType, art2None,
         true, TAlbumSortStep::tnNewChoice, art2Box},
        // A stored value out of range is none.
        {"organisation, stored type out of range", kCals, arkOrganizeInfo, 9,
         TAlbumSortStep::tpOrganize, art2Album, false, TAlbumSortStep::tnTaken, art2Album},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TKoujiItem* item = Kouji(c.Number);
        WriteAlbumRegistKind(item->KoujiName(), c.Number, c.StoredKind);
        WriteAlbumRegistType2(item->KoujiName(), c.Number, quint8(c.StoredType));
        Choose(item);
        EXPECT_EQ(FSort.TypePage(), c.Page);
        FSort.ClearPage();
        FSort.TypeChosen(c.Chosen);
        EXPECT_EQ(FSort.TakeType(c.NeedChange), c.Next);
        EXPECT_EQ(FSort.Type(), c.Taken);
        EXPECT_EQ(ReadAlbumRegistType2(item->KoujiName(), c.Number), c.Next == TAlbumSortStep::tnTaken ? int(c.Taken) : c.StoredType);
        if (c.Next == TAlbumSortStep::tnNewChoice) {
            // The page is built anew for the choice of the level.
            EXPECT_EQ(FSort.TypePage(), TAlbumSortStep::tpOrganize);
            FSort.TypeChosen(art2BookShelf);
            EXPECT_EQ(FSort.TakeType(false), TAlbumSortStep::tnTaken);
            EXPECT_EQ(FSort.Type(), art2BookShelf);
        }
    }
}

// The type taken is the one the preview page had when Next was pressed, whatever
// handing its tree over does to the page (it forgets its type then).
TEST_F(AlbumSortStepTest, PreviewTypeIsTakenAsItWasBeforeTheTreeWasHandedOver)
{
    TKoujiItem* item = Kouji(kCals);
    Choose(item);
    FSort.PreviewChanged(art2Divider, true);
    auto tree = std::make_shared<TAlbumRegistNode>(nullptr, arntKouji, u"県道一号線道路改良工事"_qs);
    EXPECT_TRUE(FSort.TakePreview([&] {
        FSort.PreviewChanged(art2None, false);
        return tree;
    }));
    EXPECT_EQ(FSort.Type(), art2Divider);
    EXPECT_EQ(FSort.Tree(), tree);
    EXPECT_EQ(ReadAlbumRegistType2(item->KoujiName(), kCals), art2Divider);

    // No tree: nothing to register, and the type is not remembered.
    FSort.PreviewChanged(art2Box, false);
    EXPECT_FALSE(FSort.TakePreview([] { return std::shared_ptr<TAlbumRegistNode>(); }));
    EXPECT_EQ(FSort.Tree(), nullptr);
    EXPECT_EQ(ReadAlbumRegistType2(item->KoujiName(), kCals), art2Divider);
}
