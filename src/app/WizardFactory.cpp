#include "app/WizardFactory.h"

#include "shell/Fonts.h"
#include "shell/ui/BaseForm.h"
#include "shell/ui/DialogScope.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace {

// The page of a wizard that is not built yet: its title, the notice, Back to return.
class TNotBuiltForm : public TBaseForm {
public:
    TNotBuiltForm(QWidget* owner, const QString& title) : TBaseForm(owner)
    {
        SetTitle(title);
        SetBtnNextEnabled(false);
        SetBtnBackEnabled(true);
        FText = new QLabel(TWizardFactory::NotBuiltText(), this);
        FText->setFont(UiFont(24));
        FText->setAlignment(Qt::AlignCenter);
        QPalette pal = FText->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        FText->setPalette(pal);
        FText->setGeometry(ContentRect());
    }

protected:
    void DoBack() override { CloseWindow(); }
    void resizeEvent(QResizeEvent* event) override
    {
        TBaseForm::resizeEvent(event);
        if (FText)
            FText->setGeometry(ContentRect());
    }

private:
    QLabel* FText = nullptr;
};

}  // namespace

TWizardFactory::TWizardFactory(QWidget* owner) : FOwner(owner) {}

void TWizardFactory::Register(TWizardKind kind, TWizardEntry entry) { FEntries[kind] = std::move(entry); }

QString TWizardFactory::WizardTitle(TWizardKind kind)
{
    switch (kind) {
    case TWizardKind::RegistKokuban: return QStringLiteral("黒板の作成");
    case TWizardKind::CreateDaichou: return QStringLiteral("台帳の作成");
    case TWizardKind::PrepareMeasurement: return QStringLiteral("実測準備");
    case TWizardKind::CreateChouhyou: return QStringLiteral("出来形帳票の作成");
    }
    return QString();
}

TBaseForm* TWizardFactory::CreateNotBuiltPage(QWidget* owner, const TWizardInputs& inputs)
{
    return new TNotBuiltForm(owner, WizardTitle(inputs.Kind));
}

TWizardHandle TWizardFactory::Open(const TWizardInputs& inputs, TClosed closed)
{
    const auto entry = FEntries.find(inputs.Kind);
    TBaseForm* wizard = entry != FEntries.end() && entry->second.Create ? entry->second.Create(FOwner, inputs)
                                                                        : CreateNotBuiltPage(FOwner, inputs);
    std::function<TWizardResults(TBaseForm*)> results;
    if (entry != FEntries.end())
        results = entry->second.Results;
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
