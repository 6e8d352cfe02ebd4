#include "shell/ui/DialogScope.h"

#include <algorithm>
#include <vector>

namespace {

// Main thread only. Scopes live on the stack, so they end in the reverse order of
// their start.
std::vector<QPointer<QWidget>>& Openers()
{
    static std::vector<QPointer<QWidget>> openers;
    return openers;
}

std::vector<QPointer<QWidget>>& Waiting()
{
    static std::vector<QPointer<QWidget>> waiting;
    return waiting;
}

// The parent chain, across windows: a dialog's opener may sit in another window of
// the widget (an overlay's child, a page inside a wizard).
bool Inside(const QObject* outer, const QObject* inner)
{
    for (const QObject* o = inner; o; o = o->parent()) {
        if (o == outer)
            return true;
    }
    return false;
}

}  // namespace

TDialogScope::TDialogScope(QWidget* opener) : FOpener(opener) { Openers().push_back(FOpener); }

TDialogScope::~TDialogScope()
{
    std::vector<QPointer<QWidget>>& openers = Openers();
    if (!openers.empty())
        openers.pop_back();
    // The dialog has returned: what waited for it goes now (or keeps waiting for an
    // outer dialog of its own). The handler that opened it unwinds before the event
    // loop deletes anything.
    std::vector<QPointer<QWidget>> waiting;
    waiting.swap(Waiting());
    for (const QPointer<QWidget>& widget : waiting) {
        if (widget)
            ReleaseWhenDialogsReturn(widget);
    }
}

bool DialogRunningIn(const QWidget* widget)
{
    if (!widget)
        return false;
    const std::vector<QPointer<QWidget>>& openers = Openers();
    return std::any_of(openers.begin(), openers.end(),
                       [widget](const QPointer<QWidget>& opener) { return opener && Inside(widget, opener); });
}

void ReleaseWhenDialogsReturn(QWidget* widget)
{
    if (!widget)
        return;
    if (!DialogRunningIn(widget)) {
        widget->deleteLater();
        return;
    }
    std::vector<QPointer<QWidget>>& waiting = Waiting();
    if (std::find(waiting.begin(), waiting.end(), widget) == waiting.end())
        waiting.emplace_back(widget);
}
