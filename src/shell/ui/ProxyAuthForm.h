#pragma once
// The proxy sign-in dialog: asks for the proxy's user name and password after a request
// was answered with 407, and stores them (use on) in the proxy settings. At most one
// exists at a time; main thread only.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TProxyAuthForm : public QDialog {
public:
    explicit TProxyAuthForm(QWidget* owner);
    ~TProxyAuthForm() override;

    // Shows the dialog modally with the stored user id filled in. True after "サインイン"
    // (the typed texts are stored); false after "キャンセル" or when the dialog is
    // already shown.
    static bool RequestProxyAuthInfo(QWidget* AOwner);
    // The dialog being shown, or nullptr.
    static TProxyAuthForm* Current();

    // The typed texts. The edits and buttons are named "EditUserId", "EditPassword",
    // "BtnOk" and "BtnCancel" for tests that drive them.
    QString UserId() const;
    QString Password() const;

private:
    QLineEdit* EditUserId = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    void EditUserIdChange();
    void EditPasswordChange();
    void UpdateOkButton();
};
