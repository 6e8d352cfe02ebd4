#pragma once
// The save dialogs of the wizards' files: the PDF of the blackboards (with its question
// before files of the output are overwritten) and the common run of a save dialog.

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

// Runs a save dialog (the application's own, not the platform's) in folder with
// fileName filled in: the chosen path, nullopt when cancelled.
std::optional<QString> RunSaveDialog(QFileDialog& dialog, const QString& folder, const QString& fileName);

// The PDF save dialog: before it closes on OK it asks whether files that the output of
// count blackboards would write may be overwritten; No keeps it open.
std::optional<QString> ChoosePdfSavePath(QWidget* owner, const QString& folder, const QString& fileName, int count);
