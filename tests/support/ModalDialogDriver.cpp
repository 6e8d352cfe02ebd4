#include "support/ModalDialogDriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// How long the check goes on before it reports that no dialog came. It bounds only a
// failure: a dialog that comes ends the check at once. A count of event-loop turns
// would bound it by the machine's speed, and a busy machine ran out of turns while a
// worker was still preparing what opens the dialog.
constexpr qint64 kGiveUpMs = 120000;

}  // namespace

void OnNextModalDialog(std::function<void(QWidget* dialog)> act)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(QCoreApplication::instance());
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, before, since, act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog != before && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
            return;
        }
        if (since->hasExpired(kGiveUpMs)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog showed";
        }
    });
    timer->start(0);
}

void PressEscapeIn(QWidget* dialog)
{
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, Qt::Key_Escape);
}
