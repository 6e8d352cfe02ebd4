#pragma once
// Drives a real standard dialog (a QFileDialog, a QMessageBox) from inside its own
// event loop: the test arms an action, then runs the code that opens the dialog; the
// action runs once the dialog is the active modal one, and must end it.

#include <QWidget>
#include <functional>

// Runs act with the next dialog that becomes the active modal widget. The check runs
// on every turn of the event loop until the dialog comes; a dialog that never comes is
// reported as a failure after a generous bound.
void OnNextModalDialog(std::function<void(QWidget* dialog)> act);

// Presses Escape where the dialog's keys go (its focused widget, else the dialog).
void PressEscapeIn(QWidget* dialog);
