#include "shell/ui/DialogScope.h"

#include "support/ModalDialogDriver.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

void DeleteReleased() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(DialogScope, AWidgetWithoutARunningDialogGoesAtOnce)
{
    QPointer<QWidget> widget = new QWidget;
    EXPECT_FALSE(DialogRunningIn(widget));
    ReleaseWhenDialogsReturn(widget);
    DeleteReleased();
    EXPECT_TRUE(widget.isNull());
}

// A real message box on the stack of a handler of a widget inside the page: the page
// released meanwhile stays until the box has returned and its opener has used the
// answer; a widget outside it goes at once.
TEST(DialogScope, APageWhoseDialogRunsGoesOnceTheDialogHasReturned)
{
    QPointer<QWidget> page = new QWidget;
    QPointer<QWidget> opener = new QWidget(page);
    QPointer<QWidget> other = new QWidget;
    bool pageKept = false;
    bool running = false;
    OnNextModalDialog([&](QWidget* dialog) {
        running = DialogRunningIn(page) && !DialogRunningIn(other);
        ReleaseWhenDialogsReturn(page);
        ReleaseWhenDialogsReturn(other);
        DeleteReleased();
        pageKept = page && opener && dialog->isVisible();
        PressEscapeIn(dialog);
    });
    int answer = 0;
    {
        TDialogScope scope(opener);
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No,
                        opener);
        box.setEscapeButton(QMessageBox::No);
        answer = box.exec();
    }
    EXPECT_TRUE(running);
    EXPECT_TRUE(pageKept);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(answer, QMessageBox::No);
    ASSERT_FALSE(page.isNull());  // the opener's handler still runs
    EXPECT_FALSE(DialogRunningIn(page));
    DeleteReleased();
    EXPECT_TRUE(page.isNull());
}

}  // namespace
