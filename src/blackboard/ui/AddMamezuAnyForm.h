#pragma once
// The overlay that takes a whole folder of small diagrams, chosen in a folder dialog
// or dropped on it, and hands its image files (.jpg, .jpeg, .bmp) to a callback. At
// most one is shown.

#include "shell/ui/CustomBackForm.h"

#include <QStringList>
#include <functional>

class QLabel;

// OK flag and the files (empty with false).
using TAddMamezuAnyCallback = std::function<void(bool ok, const QStringList& files)>;

class TAddMamezuAnyForm : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TAddMamezuAnyForm(QWidget* owner);
    ~TAddMamezuAnyForm() override;

    // Shows the dialog over the owner; nothing happens while one is shown.
    static void ShowDialog(QWidget* AOwnerForm, TAddMamezuAnyCallback ACallback);
    // Releases the shown dialog without calling its callback (Escape in the wizard).
    static void CloseDialog();
    static TAddMamezuAnyForm* Current();

    // Chooses a folder starting in a folder; empty when the user cancels. Tests
    // replace it; an empty function restores the folder dialog.
    using TFolderChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;
    static void SetFolderChooser(TFolderChooser chooser);

    // The folder button: the folder dialog, then the folder's files.
    void SelectFolder();
    // Dropped items: the files of every folder among them (files themselves are
    // ignored).
    void TakeFolders(const QStringList& paths);
    // The close button: releases the dialog; the callback gets (false, {}).
    void CloseClick();

    QWidget* PBSelectFolder = nullptr;
    QWidget* PBClose = nullptr;
    QLabel* LBCaption = nullptr;
    TAddMamezuAnyCallback FCallback;

    // The dark panel under the instruction and the folder button.
    QRect PanelRect() const;

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Finish(bool ok, const QStringList& files);
    bool FFinished = false;
};
