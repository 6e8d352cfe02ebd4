#pragma once
// The overlay in which the user says what becomes of file books of the same name when
// a report is created: overwrite them (preselected) or save new ones. At most one is
// shown at a time; OK and Cancel close it and hand the answer and the choice to its
// callback.

#include "shell/ui/CustomBackForm.h"

#include <functional>

class QLabel;
class TImageButton;
class TConfirmMergeForm;

// Sender, OK pressed, overwrite chosen.
using TConfirmMergeCallback = std::function<void(TConfirmMergeForm* sender, bool ok, bool mergeFileBook)>;

class TConfirmMergeForm : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TConfirmMergeForm(QWidget* owner);
    ~TConfirmMergeForm() override;

    // Shows the dialog over owner unless one is shown; returns whether it did.
    static bool ShowConfirmMerge(QWidget* owner, TConfirmMergeCallback callback);
    // The dialog being shown, or nullptr.
    static TConfirmMergeForm* Current();
    // Removes the dialog without calling its callback.
    static void CloseConfirmMerge();

    bool MergeFileBook() const { return FMergeFileBook; }
    void SetMergeFileBook(bool value);
    void SetCallback(TConfirmMergeCallback callback) { FCallback = std::move(callback); }
    // Closes as OK (true) or Cancel (false) do.
    void CloseWithResult(bool result);

    // The dialog's 512 x 212 area centred in the overlay.
    QRect PanelRect() const;

    QWidget* PBMergeFileBook = nullptr;
    QWidget* PBNewFileBook = nullptr;
    QLabel* LBTitle = nullptr;
    QLabel* LBMerge = nullptr;
    QLabel* LBNew = nullptr;
    TImageButton* PBCancel = nullptr;
    TImageButton* PBOK = nullptr;

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();

    bool FMergeFileBook = true;
    TConfirmMergeCallback FCallback;
};
