/*
 * Message wraps its callback for Ask, and Ask sends every answer through Bound, which checks the
 * controller again when the answer arrives.
 */
#include "shell/WizardController.h"

#include "shell/Log.h"

#include <QPointer>

void TWizardController::FirstIdle()
{
    if (FFirstInitialized)
        return;
    // Set before StartSteps, so an idle that arrives while the first step is being entered cannot
    // start the wizard twice.
    FFirstInitialized = true;
    StartSteps();
}

std::function<void(bool)> TWizardController::Bound(std::function<void(bool)> answer)
{
    QPointer<TWizardController> self(this);
    return [self, answer = std::move(answer)](bool value) {
        // self is tested first, because FClosing can be read only while the controller exists.
        if (self && !self->FClosing && answer)
            answer(value);
    };
}

void TWizardController::Ask(const QString& text, bool oneButton, std::function<void(bool)> answer, int fontSize)
{
    FWizardView.Ask(text, oneButton, fontSize, Bound(std::move(answer)));
}

void TWizardController::Message(const QString& text, std::function<void()> after, int fontSize)
{
    Ask(
        text, true,
        [after = std::move(after)](bool) {
            if (after)
                after();
        },
        fontSize);
}

void WriteWizardStep(const QString& logTag, const QString& stepName)
{
    WriteLog(logTag, QStringLiteral("Page : %1").arg(stepName));
}
