#include "app/FirstMenuForm.h"
#include "photo/ui/CreateDaichouForm.h"

#include "app/SelectChoiceFrame.h"
#include "app/WizardFactory.h"
#include "blackboard/InstallationSource.h"
#include "blackboard/ui/RegistKokubanForm.h"
#include "shell/BootUtils.h"
#include "platform/NestedEventLoop.h"
#include "shell/CopyData.h"
#include "shell/Worker.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace {

class TClearedCommand {
public:
    TClearedCommand() { TBootUtils::ClearCommand(); }
    ~TClearedCommand() { TBootUtils::ClearCommand(); }
};

// Runs the queued deliveries of hand-overs.
void Deliver()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A job that runs until it is told to stop.
class TLoopWorker : public TWorker {
public:
    using TWorker::TWorker;
    std::atomic<bool> Running{false};

protected:
    void Execute() override
    {
        Running = true;
        while (SleepUnlessTerminated(10)) {
        }
    }
};

// The wizard window shown over the menu, or nullptr.
TBaseForm* ShownWizard(const TFirstMenuForm& menu)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TBaseForm*>(w); form && form != &menu && form->isVisible())
            return form;
    return nullptr;
}

// An installation file that lists no tablet: the blackboard wizard opens on its empty
// installation page.
void WriteNoInstallations()
{
    QDir().mkpath(QFileInfo(TInstallationSource::FilePath()).absolutePath());
    QFile file(TInstallationSource::FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"blackboard": {"installations": []}})");
}

bool IsRegistKokubanWizard(TBaseForm* wizard) { return qobject_cast<TRegistKokubanForm*>(wizard) != nullptr; }

}  // namespace

// The menu offscreen: the check and the notices pass, the blackboard app's linkage
// page shows; a choice enables Next, Next opens the wizard (the blackboard registration,
// on its empty installation page) in the menu's place with the menu hidden, and its
// Back returns.
TEST(FirstMenuFormTest, FromTheLinkagePageToAWizardAndBack)
{
    TTestDataRoot root;
    TClearedCommand cleared;
    WriteNoInstallations();
    TFirstMenuForm form(TFirstMenuServices{nullptr, nullptr, NullTabletDevices(), nullptr, nullptr});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TovelinConnect2020 for 工事黒板"));
    ASSERT_TRUE(SpinUntil([&] { return form.Controller().MainMode() == mmReady; }));
    auto* frame = qobject_cast<TSelectRenkeiNormalFrame*>(form.MainFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(form.BtnNextEnabled());
    EXPECT_FALSE(form.BtnBackEnabled());
    ASSERT_EQ(frame->Buttons().size(), 2u);
    QTest::mouseClick(frame->Buttons()[0], Qt::LeftButton);
    EXPECT_EQ(frame->RenkeiMode(), rmKokuban);
    EXPECT_TRUE(form.BtnNextEnabled());

    form.move(120, 80);
    const QRect menuPlace = form.geometry();
    QTest::mouseClick(form.PBNext, Qt::LeftButton);
    TBaseForm* wizard = ShownWizard(form);
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(wizard->geometry(), form.geometry());
    EXPECT_EQ(wizard->windowTitle(), form.windowTitle());  // every window bears the program's title
    EXPECT_TRUE(IsRegistKokubanWizard(wizard));
    EXPECT_TRUE(wizard->isModal());
    ASSERT_TRUE(SpinUntil([&] { return wizard->Title() == QStringLiteral("シリアルIDを選んでください"); }));
    EXPECT_FALSE(wizard->BtnNextEnabled());

    QTest::mouseClick(wizard->PBBack, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return form.isVisible() && !ShownWizard(form); }));
    EXPECT_EQ(form.geometry(), menuPlace);
    EXPECT_EQ(form.Controller().MainMode(), mmReady);
    EXPECT_FALSE(form.Controller().WizardOpen());
}

// The receiving side of a hand-over: it always answers 1 at once, then restores the
// window and passes the command on: an open wizard closes for it (no job runs) and
// the menu opens the command's wizard; a notice changes nothing but the log.
TEST(FirstMenuFormTest, HandOverReceived)
{
    TTestDataRoot root;
    TClearedCommand cleared;
    WriteNoInstallations();
    TFirstMenuForm form(TFirstMenuServices{nullptr, nullptr, NullTabletDevices(), nullptr, nullptr});
    form.showMinimized();
    EXPECT_EQ(form.HandOverReceived(QByteArray()), 1);
    Deliver();
    EXPECT_FALSE(form.isMinimized());
    ASSERT_TRUE(SpinUntil([&] { return form.Controller().MainMode() == mmReady; }));

    EXPECT_EQ(form.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=registerPhoto\",\"constructionId=0\""))), 1);
    ASSERT_TRUE(SpinUntil([&] { return ShownWizard(form) != nullptr; }));
    EXPECT_NE(qobject_cast<TCreateDaichouForm*>(ShownWizard(form)), nullptr);

    EXPECT_EQ(form.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=createBlackboard\",\"constructionId=5\""))), 1);
    ASSERT_TRUE(SpinUntil([&] {
        TBaseForm* w = ShownWizard(form);
        return w && IsRegistKokubanWizard(w);
    }));
    EXPECT_EQ(form.Controller().CommandKoujiId(), 5);
    EXPECT_FALSE(IsCommandPending());

    // A notice changes nothing.
    EXPECT_EQ(form.HandOverReceived(EncodeHandOverNotice(QStringLiteral("refused"))), 1);
    Deliver();
    EXPECT_TRUE(IsRegistKokubanWizard(ShownWizard(form)));
    ShownWizard(form)->close();
    ASSERT_TRUE(SpinUntil([&] { return form.isVisible(); }));
}

// Only the user's close asks whether to return to the album product; the menu's own
// close does not.
TEST(FirstMenuFormTest, OnlyTheUsersCloseAsksTheReturnQuestion)
{
    TTestDataRoot root;
    TClearedCommand cleared;
    WriteNoInstallations();
    QStringList asked;
    SetConfirmAsker([&](const TConfirmRequest& r) -> std::optional<bool> {
        asked.append(r.Text);
        return false;
    });
    TFirstMenuForm form(TFirstMenuServices{nullptr, nullptr, NullTabletDevices(), nullptr, nullptr});
    form.show();
    ASSERT_TRUE(SpinUntil([&] { return form.Controller().MainMode() == mmReady; }));
    form.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=createBlackboard\",\"constructionId=5\"")));
    ASSERT_TRUE(SpinUntil([&] { return ShownWizard(form) != nullptr; }));
    ShownWizard(form)->close();
    ASSERT_TRUE(SpinUntil([&] { return form.isVisible(); }));

    form.close();
    Deliver();
    EXPECT_EQ(asked, QStringList{QStringLiteral("作業を中断してPellaroに戻りますか？")});
    EXPECT_TRUE(form.isVisible());

    // A job of a wizard still runs: the menu's close ends it before the program ends.
    QObject jobOwner;
    auto* job = new TLoopWorker(&jobOwner);
    QPointer<TWorker> handle(job);
    job->Start();
    ASSERT_TRUE(SpinUntil([&] { return job->Running.load(); }));
    form.CloseMenu();
    EXPECT_TRUE(job->isFinished());
    EXPECT_TRUE(job->Terminated());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(form.Controller().MainMode(), mmNone);
    SetConfirmAsker({});
}

// A hand-over that arrives while a nested event loop turns (an album product command
// polling its child, a sleep, a dialog) is acted on only after that loop has ended: a
// command that closes the wizard never closes it under its own stack. The window's
// restoring shows when it was acted on.
TEST(FirstMenuFormTest, AHandOverIsDeliveredOnlyOutsideNestedEventLoops)
{
    TTestDataRoot root;
    TClearedCommand cleared;
    TFirstMenuForm form(TFirstMenuServices{nullptr, nullptr, NullTabletDevices(), nullptr, nullptr});
    form.showMinimized();
    ASSERT_TRUE(form.isMinimized());
    const QByteArray block;

    // A marked wait turning the loop by hand.
    {
        TNestedEventLoopScope wait;
        EXPECT_EQ(form.HandOverReceived(block), 1);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        EXPECT_TRUE(form.isMinimized());
    }
    ASSERT_TRUE(SpinUntil([&] { return !form.isMinimized(); }));

    // An event loop inside the main one (a sleep or a dialog).
    form.showMinimized();
    ASSERT_TRUE(form.isMinimized());
    QEventLoop mainLoop;
    bool minimizedInside = false;
    QTimer::singleShot(0, &mainLoop, [&] {
        EXPECT_EQ(form.HandOverReceived(block), 1);
        QEventLoop nested;
        QTimer::singleShot(100, &nested, &QEventLoop::quit);
        nested.exec();
        minimizedInside = form.isMinimized();
        QTimer::singleShot(200, &mainLoop, &QEventLoop::quit);
    });
    mainLoop.exec();
    EXPECT_TRUE(minimizedInside);
    EXPECT_FALSE(form.isMinimized());
}

// The menu hidden behind a wizard that finished the work closes without the return
// question and the program's event loop ends: a hidden window's close is no last window
// closing.
TEST(FirstMenuFormTest, ClosingTheHiddenMenuEndsTheEventLoop)
{
    TTestDataRoot root;
    TClearedCommand cleared;
    WriteNoInstallations();
    TFirstMenuForm form(TFirstMenuServices{nullptr, nullptr, NullTabletDevices(), nullptr, nullptr});
    form.show();
    ASSERT_TRUE(SpinUntil([&] { return form.Controller().MainMode() == mmReady; }));
    form.HideMenu();
    bool ended = false;
    QTimer::singleShot(0, &form, [&] { form.CloseMenu(); });
    // A bound for a loop that would not end: the test fails instead of hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    ended = QCoreApplication::exec() == 0;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(form.isVisible());
}
