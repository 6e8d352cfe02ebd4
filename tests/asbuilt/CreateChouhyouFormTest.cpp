// The report wizard's widgets offscreen: the merge dialog through its own clicks, and
// the window while the as-built client starts the as-built view (held by the client
// stand-in until released).

#include "asbuilt/ui/ConfirmMergeForm.h"
#include "asbuilt/ui/CreateChouhyouForm.h"

#include "album/P2019.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ImageButton.h"
#include "shell/ui/ProgressForm2.h"
#include "support/AlbumProductStandIn.h"
#include "support/PellaroCliStandIn.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using C = TCreateChouhyouController;

void Click(QWidget* widget)
{
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

}  // namespace

TEST(ConfirmMergeFormTest, LayoutChoiceAndOneAtATime)
{
    QWidget owner;
    owner.resize(1024, 700);
    owner.show();
    QList<std::pair<bool, bool>> answers;
    const auto record = [&](TConfirmMergeForm* sender, bool ok, bool merge) {
        EXPECT_NE(sender, nullptr);
        answers.append({ok, merge});
    };
    ASSERT_TRUE(TConfirmMergeForm::ShowConfirmMerge(&owner, record));
    TConfirmMergeForm* dialog = TConfirmMergeForm::Current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(TConfirmMergeForm::ShowConfirmMerge(&owner, record));
    EXPECT_EQ(TConfirmMergeForm::Current(), dialog);

    // The 512 x 212 area centred; the title centred in its inner rectangle, the rows
    // below it, Cancel and OK either side of the centre line under the middle.
    const QRect panel = dialog->PanelRect();
    EXPECT_EQ(panel, QRect((1024 - 512) / 2, (700 - 212) / 2, 512, 212));
    EXPECT_EQ(dialog->LBTitle->text(), QStringLiteral("既に同名のファイルブックが存在します。"));
    EXPECT_EQ(dialog->LBTitle->y(), panel.y() + 8 + 12);
    EXPECT_LE(std::abs(dialog->LBTitle->geometry().center().x() - (panel.x() + 12 + 243)), 1);
    EXPECT_EQ(dialog->PBMergeFileBook->x(), dialog->LBTitle->x());
    EXPECT_EQ(dialog->PBMergeFileBook->y(), dialog->LBTitle->geometry().bottom() + 1 + 12);
    EXPECT_EQ(dialog->PBNewFileBook->y(), dialog->PBMergeFileBook->geometry().bottom() + 1 + 12);
    EXPECT_EQ(dialog->LBMerge->x(), dialog->PBMergeFileBook->geometry().right() + 1 + 16);
    EXPECT_EQ(dialog->LBNew->text(), QStringLiteral("新規ファイルブックに保存する"));
    const int centre = panel.x() + 256;
    EXPECT_EQ(dialog->PBCancel->geometry().right() + 1, centre - 12);
    EXPECT_EQ(dialog->PBOK->x(), centre + 12);
    EXPECT_EQ(dialog->PBOK->y(), panel.y() + 106 + 48);
    EXPECT_EQ(dialog->PBCancel->y(), dialog->PBOK->y());

    // Overwriting is preselected; a row's label or its radio chooses it.
    EXPECT_TRUE(dialog->MergeFileBook());
    Click(dialog->LBNew);
    EXPECT_FALSE(dialog->MergeFileBook());
    Click(dialog->PBMergeFileBook);
    EXPECT_TRUE(dialog->MergeFileBook());
    Click(dialog->PBNewFileBook);
    Click(dialog->PBOK);
    EXPECT_EQ(TConfirmMergeForm::Current(), nullptr);
    EXPECT_EQ(answers, (QList<std::pair<bool, bool>>{{true, false}}));

    // A new one after the first closed; Cancel answers false.
    ASSERT_TRUE(TConfirmMergeForm::ShowConfirmMerge(&owner, record));
    Click(TConfirmMergeForm::Current()->PBCancel);
    EXPECT_EQ(answers.last(), std::make_pair(false, true));
    EXPECT_EQ(TConfirmMergeForm::Current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// While the client starts the as-built view the window keeps working: it paints, shows
// that the view is starting, and closes without waiting for the client.
TEST(CreateChouhyouFormTest, StartingTheAsBuiltViewLeavesTheWindowFreeToClose)
{
    TTestDataRoot root;
    TFakeClock clock;
    TAlbumProductStandIn pellaro;
    TPellaroCliStandIn cli(pellaro.InstallDir());
    TP2019::InitializePellaroPath();
    cli.SetScenario(QStringLiteral("dekigata-show stay\n"));
    SetConfirmAsker([](const TConfirmRequest&) -> std::optional<bool> { return true; });

    auto* form = new TCreateChouhyouForm;
    form->resize(1024, 700);
    form->show();
    form->Controller().SetMainMode(C::mmFinished);
    ASSERT_TRUE(SpinUntil([&] { return form->Controller().MainMode() == C::mmBootDekigata; }));
    EXPECT_TRUE(form->Completed());
    // The client is running and stays: the window answers meanwhile.
    ASSERT_TRUE(SpinUntil([&] {
        for (const TPellaroCliStandIn::TCall& call : cli.Calls())
            if (call.Args.contains(QStringLiteral("dekigata-show")))
                return true;
        return false;
    }));
    EXPECT_NE(form->Controller().DekigataShower(), nullptr);
    ASSERT_NE(form->Progress(), nullptr);
    EXPECT_EQ(form->Title(), QStringLiteral("出来形管理ソフトを起動しています。"));
    EXPECT_FALSE(form->grab().isNull());

    form->close();
    EXPECT_EQ(form->Controller().DekigataShower(), nullptr);
    delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The client is stopped with the job; nothing reaches the closed window.
    EXPECT_TRUE(SpinUntil([] { return TWorker::LiveCount() == 0; }));
    SetConfirmAsker({});
}
