#pragma once
// Standard dialogs (exec, QFileDialog::get…) run their own event loop inside the
// handler that opened them, and they live on that handler's stack as children of the
// widget that opened them. Everything the application sees meanwhile reaches our
// windows too, so a page, overlay or window may be told to go away while its dialog
// still runs: deleting it then would delete the dialog under its own loop. The opener
// marks itself for the dialog's run with a TDialogScope; pages, overlays and windows
// are released through ReleaseWhenDialogsReturn, which keeps them until every dialog
// opened inside them has returned.

#include <QPointer>
#include <QWidget>

class TDialogScope {
public:
    // Marks opener as running a dialog until the scope ends; open the dialog after it.
    explicit TDialogScope(QWidget* opener);
    ~TDialogScope();
    TDialogScope(const TDialogScope&) = delete;
    TDialogScope& operator=(const TDialogScope&) = delete;

private:
    QPointer<QWidget> FOpener;
};

// True while a dialog opened by widget, or by a widget inside it, runs.
bool DialogRunningIn(const QWidget* widget);

// Deletes the widget from the event loop (deleteLater): at once when no dialog opened
// inside it runs, else once the last of them has returned.
void ReleaseWhenDialogsReturn(QWidget* widget);
