/*
 * Drives the modal proxy sign-in dialog from inside its own event loop and checks what ends up in
 * the stored settings. RequestProxyAuthInfo blocks until the dialog closes, so each test first
 * arms WhenShown, whose timer finds the form, fills it in and clicks a button. The outcome is then
 * read back with LoadProxyAuthInfo.
 */
#include "shell/ui/ProxyAuthForm.h"

#include "shell/ProxySettings.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs action on the dialog once it is shown (the modal loop is running then).
void WhenShown(std::function<void(TProxyAuthForm*)> action)
{
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (TProxyAuthForm* form = TProxyAuthForm::Current(); form && form->isVisible()) {
            // Stopped before the action, which may run longer than one 10 ms interval. Deletion is
            // deferred because this lambda, owned by the timer's connection, is still running.
            timer->stop();
            timer->deleteLater();
            action(form);
        }
    });
    timer->start();
}

// The dialog's widgets, by their names.
QLineEdit* UserIdEdit(TProxyAuthForm* form) { return form->findChild<QLineEdit*>(QStringLiteral("EditUserId")); }
QLineEdit* PasswordEdit(TProxyAuthForm* form) { return form->findChild<QLineEdit*>(QStringLiteral("EditPassword")); }
QPushButton* OkButton(TProxyAuthForm* form) { return form->findChild<QPushButton*>(QStringLiteral("BtnOk")); }
QPushButton* CancelButton(TProxyAuthForm* form) { return form->findChild<QPushButton*>(QStringLiteral("BtnCancel")); }

TEST(ProxyAuthFormTest, SignInStoresTheTypedCredentialsWithUseOn)
{
    TTestDataRoot root;
    SaveProxyAuthInfo({false, QStringLiteral("old-user"), QStringLiteral("old-pass")});
    QWidget owner;
    // Each flag starts as the opposite of what is expected, so an action that never ran fails the
    // checks.
    bool okEnabledEmpty = true, okEnabledUserOnly = true, okEnabledBoth = false;
    QString shownUser, shownPassword;
    bool secondRequest = true;
    WhenShown([&](TProxyAuthForm* form) {
        shownUser = form->UserId();
        shownPassword = form->Password();
        EXPECT_EQ(PasswordEdit(form)->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(OkButton(form)->isDefault());
        // At most one at a time.
        secondRequest = TProxyAuthForm::RequestProxyAuthInfo(&owner);
        UserIdEdit(form)->clear();
        okEnabledEmpty = OkButton(form)->isEnabled();
        UserIdEdit(form)->setText(QStringLiteral("yamada"));
        okEnabledUserOnly = OkButton(form)->isEnabled();
        PasswordEdit(form)->setText(QStringLiteral("秘密"));
        okEnabledBoth = OkButton(form)->isEnabled();
        OkButton(form)->click();
    });
    EXPECT_TRUE(TProxyAuthForm::RequestProxyAuthInfo(&owner));
    EXPECT_EQ(shownUser, QStringLiteral("old-user"));
    // Only the user id is filled in from the store; "old-pass" is there but is not shown.
    EXPECT_EQ(shownPassword, QString());
    EXPECT_FALSE(secondRequest);
    EXPECT_FALSE(okEnabledEmpty);
    EXPECT_FALSE(okEnabledUserOnly);
    EXPECT_TRUE(okEnabledBoth);
    EXPECT_EQ(TProxyAuthForm::Current(), nullptr);
    const TProxyAuthInfo info = LoadProxyAuthInfo();
    // Saved as false above, so signing in is what turned it on.
    EXPECT_TRUE(info.FUseProxy);
    EXPECT_EQ(info.FUserId, QStringLiteral("yamada"));
    EXPECT_EQ(info.FPassWord, QStringLiteral("秘密"));
}

TEST(ProxyAuthFormTest, CancelStoresNothing)
{
    TTestDataRoot root;
    SaveProxyAuthInfo({false, QStringLiteral("u"), QStringLiteral("p")});
    WhenShown([](TProxyAuthForm* form) {
        // Typed but not confirmed: the stored "p" must survive.
        PasswordEdit(form)->setText(QStringLiteral("new"));
        CancelButton(form)->click();
    });
    EXPECT_FALSE(TProxyAuthForm::RequestProxyAuthInfo(nullptr));
    const TProxyAuthInfo info = LoadProxyAuthInfo();
    EXPECT_FALSE(info.FUseProxy);
    EXPECT_EQ(info.FPassWord, QStringLiteral("p"));
}

}  // namespace
