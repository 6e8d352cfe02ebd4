#pragma once
// What every wizard's controller shares, without widgets: Next, Back, the close and
// the question of the album product still running, as the wizard window calls them;
// the first idle that starts the wizard once; the questions and notices through the
// window's overlay dialog, whose answers reach the wizard only while it exists and is
// not closing; and the steps (TWizardSteps): the current and the previous step, the
// change of step with its log line, a change left for later, and a page's title and
// Next and Back from the wizard's table of steps.
//
// A new wizard is made of three parts. Its steps: a struct with enum TMainMode and
// ModeName, and a controller over TWizardSteps (or over TPairingWizardSteps when it opens
// with the tablet installations, TKokubanWizardSteps when it builds blackboards) that
// gives its table of pages, what entering a step does, Next, Back and its close, and owns
// one small class for each phase with state and jobs of its own. Its window: over
// TWizardForm (or the installation and blackboard windows built on it), its page factory
// and the view its controller asks for, serving the controller (ServeController). Its
// road test: over the road fixture of the tests, the stand-ins, the data root and the
// first menu's walk to the wizard are shared; the test keeps only its own steps.

#include <QObject>
#include <QString>
#include <functional>

// What a wizard controller asks of every wizard window.
class IWizardView {
public:
    using TAnswer = std::function<void(bool)>;
    virtual ~IWizardView() = default;

    virtual void SetTitle(const QString& text, bool alert) = 0;
    virtual void SetBackEnabled(bool value) = 0;
    virtual void SetNextEnabled(bool value) = 0;
    // The overlay confirm dialog (fontSize 0: the default size); answer may be empty.
    virtual void Ask(const QString& text, bool oneButton, int fontSize, TAnswer answer) = 0;
    // Closes the window (its close handling runs).
    virtual void CloseWindow() = 0;
};

class TWizardController : public QObject {
public:
    // The font size of the large notices.
    static constexpr int kLargeFont = 14;

    // The window's first idle: the wizard starts (once).
    void FirstIdle();
    virtual void DoNext() = 0;
    virtual void DoBack() = 0;
    // The window is closing: from then on no answer of a question still open and no
    // report of a phase reaches the wizard; the phases' jobs are stopped or let go.
    virtual void CloseQuery() = 0;
    // Asked by the common window after its message that the album product must be quit.
    virtual bool CanCloseOnProcessExists() = 0;
    bool Closing() const { return FClosing; }

    // answer, run only while the wizard exists and is not closing.
    std::function<void(bool)> Bound(std::function<void(bool)> answer);
    // A question (two buttons) or a notice (one) through the window; its answer reaches
    // the wizard only while it is open.
    void Ask(const QString& text, bool oneButton, std::function<void(bool)> answer, int fontSize = 0);
    // A notice; after (may be empty) runs once it is closed while the wizard is open.
    void Message(const QString& text, std::function<void()> after = {}, int fontSize = 0);

protected:
    TWizardController(IWizardView& view, QObject* parent) : QObject(parent), FWizardView(view) {}

    // The wizard's first step, at its first idle.
    virtual void StartSteps() = 0;
    void CloseWindow() { FWizardView.CloseWindow(); }

    bool FClosing = false;

private:
    IWizardView& FWizardView;
    bool FFirstInitialized = false;
};

// The steps of a wizard. TModes holds the wizard's steps, enum TMainMode from mmNone,
// and their names for the log (static QString ModeName(TMainMode)); the controller
// gives what entering a step does.
template <typename TModes>
class TWizardSteps : public TWizardController, public TModes {
public:
    using TMainMode = typename TModes::TMainMode;

    // Makes mode the current step and enters it: nothing when it is the current one
    // already, nor, once the wizard closes, for any step but mmNone.
    void SetMainMode(TMainMode mode)
    {
        if (FClosing && mode != TModes::mmNone)
            return;
        mode = StepFor(mode);
        if (mode == FMode)
            return;
        FPrevMode = FMode;
        FMode = mode;
        LogStep(TModes::ModeName(mode));
        EnterStep(mode);
    }
    TMainMode MainMode() const { return FMode; }
    TMainMode PrevMode() const { return FPrevMode; }
    // Whether a step change waits to be applied.
    bool ModeRequested() const { return FNextModeExists; }

protected:
    // A step's page: its title, whether the title alerts, Back and Next.
    struct TStepPage {
        QString Title;
        bool Alert = false;
        bool Back = false;
        bool Next = false;
    };

    TWizardSteps(IWizardView& view, QString logTag, QObject* parent)
        : TWizardController(view, parent), FView(view), FLogTag(std::move(logTag))
    {
    }

    // The step shown for mode (a step whose data is not ready shows another first).
    virtual TMainMode StepFor(TMainMode mode) const { return mode; }
    virtual void EnterStep(TMainMode mode) = 0;

    // The title and Next and Back of a step's page.
    void ShowStepPage(const TStepPage& page)
    {
        FView.SetTitle(page.Title, page.Alert);
        FView.SetBackEnabled(page.Back);
        FView.SetNextEnabled(page.Next);
    }

    // A step change kept for later (the last one counts); TakeRequestedMode hands it
    // over once, and never while the wizard closes.
    void KeepRequestedMode(TMainMode mode)
    {
        FNextMode = mode;
        FNextModeExists = true;
    }
    bool TakeRequestedMode(TMainMode& mode)
    {
        if (!FNextModeExists || FClosing)
            return false;
        FNextModeExists = false;
        mode = FNextMode;
        return true;
    }
    void DropRequestedMode() { FNextModeExists = false; }

    TMainMode FMode = TModes::mmNone;
    TMainMode FPrevMode = TModes::mmNone;

private:
    void LogStep(const QString& name) const;

    IWizardView& FView;
    QString FLogTag;
    TMainMode FNextMode = TModes::mmNone;
    bool FNextModeExists = false;
};

// The log line of a step change, "Page : <step>".
void WriteWizardStep(const QString& logTag, const QString& stepName);

template <typename TModes>
void TWizardSteps<TModes>::LogStep(const QString& name) const
{
    WriteWizardStep(FLogTag, name);
}
