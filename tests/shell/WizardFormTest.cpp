#include "shell/ui/WizardForm.h"

#include "shell/ui/DialogScope.h"
#include "support/ModalDialogDriver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A wizard of two pages that records its keys and the page host's hooks.
class TTwoPageWizard : public TWizardForm {
public:
    void Show(int page)
    {
        ReplacePage([&]() -> QWidget* {
            if (page == 0)
                return nullptr;
            auto* widget = new QWidget(this);
            widget->setObjectName(QStringLiteral("page%1").arg(page));
            return widget;
        });
    }
    // A question in a real message box opened by the current page.
    int AskOnPage()
    {
        TDialogScope scope(MainFrame());
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No,
                        MainFrame());
        box.setEscapeButton(QMessageBox::No);
        return box.exec();
    }
    QStringList Log;

protected:
    void PageLeaving() override { Log << QStringLiteral("leave"); }
    void PageShown(QWidget* page) override { Log << QStringLiteral("shown ") + page->objectName(); }
    bool WizardKeyPressed(QKeyEvent* event) override
    {
        Log << QStringLiteral("key %1").arg(event->key());
        return event->key() == Qt::Key_Escape;
    }
};

TEST(WizardFormTest, PagesAreHostedInTheContentRectAndReplaced)
{
    TTwoPageWizard wizard;
    wizard.resize(1024, 700);
    wizard.show();
    wizard.Show(1);
    QPointer<QWidget> first = wizard.MainFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->geometry(), wizard.ContentRect());
    wizard.Show(2);
    EXPECT_EQ(wizard.MainFrame()->objectName(), QStringLiteral("page2"));
    EXPECT_FALSE(first->isVisibleTo(&wizard));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    wizard.resize(1200, 800);
    EXPECT_EQ(wizard.MainFrame()->geometry(), wizard.ContentRect());
    wizard.Show(0);
    EXPECT_EQ(wizard.MainFrame(), nullptr);
    EXPECT_EQ(wizard.Log, (QStringList{QStringLiteral("leave"), QStringLiteral("shown page1"), QStringLiteral("leave"),
                                       QStringLiteral("shown page2"), QStringLiteral("leave")}));
}

// Escape in a standard dialog over the wizard is the dialog's; a page replaced while
// its dialog runs goes once the dialog has returned; Escape in the wizard is the
// wizard's.
TEST(WizardFormTest, KeysOfAStandardDialogAreNotTheWizards)
{
    TTwoPageWizard wizard;
    wizard.resize(1024, 700);
    wizard.show();
    wizard.Show(1);
    QPointer<QWidget> asking = wizard.MainFrame();
    bool keptWhileOpen = false;
    OnNextModalDialog([&](QWidget* dialog) {
        wizard.Show(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keptWhileOpen = !asking.isNull() && dialog->isVisible();
        PressEscapeIn(dialog);
    });
    EXPECT_EQ(wizard.AskOnPage(), QMessageBox::No);
    EXPECT_TRUE(keptWhileOpen);
    EXPECT_FALSE(wizard.Log.contains(QStringLiteral("key %1").arg(Qt::Key_Escape)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(asking.isNull());

    QTest::keyClick(wizard.MainFrame(), Qt::Key_Escape);
    EXPECT_EQ(wizard.Log.count(QStringLiteral("key %1").arg(Qt::Key_Escape)), 1);
}

// A controller that records what the wizard window hands it (it asks nothing of a view).
class TNoView : public IWizardView {
public:
    void SetTitle(const QString&, bool) override {}
    void SetBackEnabled(bool) override {}
    void SetNextEnabled(bool) override {}
    void Ask(const QString&, bool, int, TAnswer) override {}
    void CloseWindow() override {}
};

class TStepRecorder : public TWizardController {
public:
    TStepRecorder() : TWizardController(FNoView, nullptr) {}
    void DoNext() override { Calls << QStringLiteral("next"); }
    void DoBack() override { Calls << QStringLiteral("back"); }
    bool CanCloseOnProcessExists() override { return false; }
    void CloseQuery() override { Calls << QStringLiteral("close"); }
    QStringList Calls;

private:
    void StartSteps() override {}
    TNoView FNoView;
};

class TServedWizard : public TTwoPageWizard {
public:
    explicit TServedWizard(TStepRecorder& controller) { ServeController(controller); }
};

// Next, Back and the close reach the controller through the window's own buttons; once
// the controller is gone they reach nothing.
TEST(WizardFormTest, NextBackAndCloseAreTheControllers)
{
    auto controller = std::make_unique<TStepRecorder>();
    TServedWizard wizard(*controller);
    wizard.resize(1024, 700);
    wizard.show();
    wizard.SetBtnNextEnabled(true);
    wizard.SetBtnBackEnabled(true);
    QTest::mouseClick(wizard.PBNext, Qt::LeftButton);
    QTest::mouseClick(wizard.PBBack, Qt::LeftButton);
    wizard.close();
    EXPECT_EQ(controller->Calls, (QStringList{QStringLiteral("next"), QStringLiteral("back"), QStringLiteral("close")}));

    controller.reset();
    wizard.show();
    QTest::mouseClick(wizard.PBNext, Qt::LeftButton);
    EXPECT_TRUE(wizard.close());
}

}  // namespace
