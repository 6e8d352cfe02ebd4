/*
 * Builds the sign-in dialog in code and runs it as one modal question. RequestProxyAuthInfo
 * creates the form on the stack, registers it in gCurrent, loads the stored user id and blocks in
 * exec until a button or the window frame ends it. Each text change goes through UpdateOkButton,
 * so result 1 needs both fields filled, and that result alone leads to SaveProxyAuthInfo.
 */
#include "shell/ui/ProxyAuthForm.h"

#include "shell/ProxySettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<TProxyAuthForm> gCurrent;

}  // namespace

TProxyAuthForm::TProxyAuthForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ProxyAuthForm"));
    setModal(true);
    QFont f = font();
    f.setFamilies({QStringLiteral("IPAexGothic"), QStringLiteral("IPAexゴシック")});
    f.setPixelSize(16);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    for (const QString& text : {QStringLiteral("インターネットの接続にプロキシーサーバーへのサインインが必要です。"),
                                QStringLiteral("ユーザー名とパスワードを入力してください。"),
                                QStringLiteral("※入力内容がわからない場合には、社内のシステム担当者にご確認ください。")}) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* form = new QFormLayout();
    EditUserId = new QLineEdit(this);
    EditUserId->setObjectName(QStringLiteral("EditUserId"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("ユーザー名"), EditUserId);
    form->addRow(QStringLiteral("パスワード"), EditPassword);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // A focused auto-default button would take over Enter. With it off, Enter goes to the sign-in
    // button, and does nothing while that button is disabled.
    BtnCancel->setAutoDefault(false);
    BtnOk = new QPushButton(QStringLiteral("サインイン"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnOk);
    layout->addLayout(buttons);

    connect(EditUserId, &QLineEdit::textChanged, this, [this] { EditUserIdChange(); });
    connect(EditPassword, &QLineEdit::textChanged, this, [this] { EditPasswordChange(); });
    // The dialog's results: 1 sign in, 2 cancel.
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Needs both edits and BtnOk to exist; it sets the starting state, because no textChanged has
    // arrived yet.
    UpdateOkButton();
}

TProxyAuthForm::~TProxyAuthForm() = default;

void TProxyAuthForm::EditUserIdChange() { UpdateOkButton(); }
void TProxyAuthForm::EditPasswordChange() { UpdateOkButton(); }

void TProxyAuthForm::UpdateOkButton()
{
    BtnOk->setEnabled(!EditUserId->text().isEmpty() && !EditPassword->text().isEmpty());
}

TProxyAuthForm* TProxyAuthForm::Current() { return gCurrent.data(); }

QString TProxyAuthForm::UserId() const { return EditUserId->text(); }

QString TProxyAuthForm::Password() const { return EditPassword->text(); }

bool TProxyAuthForm::RequestProxyAuthInfo(QWidget* AOwner)
{
    // exec runs a nested event loop, so another request can arrive while the dialog is open; it
    // gets false at once and opens nothing.
    if (gCurrent)
        return false;
    TProxyAuthForm form(AOwner);
    gCurrent = &form;
    form.EditUserId->setText(LoadProxyAuthInfo().FUserId);
    form.EditPassword->clear();
    if (AOwner) {
        form.adjustSize();
        // The size must be settled first, as the dialog has not been shown yet. An owner frame of
        // 1000 x 600 at the origin has its centre at (499, 299), a 400 x 200 dialog at (199, 99),
        // so the dialog moves to (300, 200).
        form.move(AOwner->window()->frameGeometry().center() - form.rect().center());
    }
    const int result = form.exec();
    gCurrent = nullptr;
    // Closing by Escape or the title bar gives 0 rather than 2, so the test is for 1 and
    // everything else leaves the settings untouched.
    if (result != 1)
        return false;
    TProxyAuthInfo info;
    info.FUseProxy = true;
    info.FUserId = form.UserId();
    info.FPassWord = form.Password();
    SaveProxyAuthInfo(info);
    return true;
}
