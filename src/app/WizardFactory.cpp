#include "app/WizardFactory.h"

#include "shell/Log.h"
#include "shell/ui/BaseForm.h"
#include "shell/ui/DialogScope.h"

#include <QCoreApplication>
#include <QTimer>

TWizardFactory::TWizardFactory(QWidget* owner) : FOwner(owner) {}

void TWizardFactory::Register(TWizardKind kind, TWizardEntry entry) { FEntries[kind] = std::move(entry); }

TWizardHandle TWizardFactory::Open(const TWizardInputs& inputs, TClosed closed)
{
    const auto entry = FEntries.find(inputs.Kind);
    if (entry == FEntries.end() || !entry->second.Create) {
        // Every wizard of the menu is registered; one that is not opens nothing and
        // the menu goes on as after a wizard that closed at once.
        WriteLog(QStringLiteral("TWizardFactory"), QStringLiteral("no wizard registered for %1").arg(int(inputs.Kind)));
        QTimer::singleShot(0, QCoreApplication::instance(), [closed] {
            if (closed)
                closed(TWizardResults());
        });
        return TWizardHandle();
    }
    TBaseForm* wizard = entry->second.Create(FOwner, inputs);
    const std::function<TWizardResults(TBaseForm*)> results = entry->second.Results;
    wizard->setWindowFlag(Qt::Window, true);
    // The menu is hidden while a wizard shows: closing the wizard must not end the program.
    wizard->setAttribute(Qt::WA_QuitOnClose, false);
    wizard->setWindowModality(Qt::ApplicationModal);
    wizard->SetTargetAppType(inputs.TargetAppType);
    if (FOwner)
        wizard->setGeometry(FOwner->geometry());

    QPointer<TBaseForm> guard(wizard);
    auto done = std::make_shared<bool>(false);
    QObject::connect(wizard, &TBaseForm::closed, wizard, [wizard, results, closed, done] {
        if (*done)
            return;
        *done = true;
        TWizardResults r;
        r.NeedUpdateConnect = wizard->NeedUpdateConnect();
        if (results)
            r = results(wizard);
        wizard->hide();
        // A standard dialog of the wizard may still run: the wizard goes once it has returned.
        ReleaseWhenDialogsReturn(wizard);
        // From a queued call: the wizard's own stack unwinds first.
        QTimer::singleShot(0, QCoreApplication::instance(), [closed, r] {
            if (closed)
                closed(r);
        });
    });
    wizard->show();
    TWizardHandle handle;
    handle.CommandReceived = [guard] {
        if (guard)
            guard->CommandReceived();
    };
    handle.Close = [guard] {
        if (guard)
            guard->close();
    };
    return handle;
}
