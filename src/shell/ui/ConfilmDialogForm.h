#pragma once
// The one-or-two-button message overlay through which every window asks its questions
// and shows its messages. ShowConfirmDialog shows one shared dialog at a time; a
// request while it is shown is dropped (and logged). Tests answer through an asker.

#include "shell/ui/CustomBackForm.h"

#include <functional>
#include <optional>

class QLabel;
class QTextEdit;
class TImageButton;
class TConfilmDialogForm;

// Sender, answer (true for the right or only button).
using TConfirmDialogCallback = std::function<void(TConfilmDialogForm*, bool)>;

class TConfilmDialogForm : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TConfilmDialogForm(QWidget* owner);
    ~TConfilmDialogForm() override;

    TConfirmDialogCallback Callback;
    // Run when the dialog closes; CloseProc2 only when CloseProc is empty.
    std::function<void()> CloseProc;
    std::function<void(TConfilmDialogForm*)> CloseProc2;

    void SetOneButton(bool value);
    bool OneButton() const { return FOneButton; }
    // Font size in points (as the windows give it); 0 or less keeps the default.
    void SetFontSize(int size);
    // The message; from five lines on it shows in a scrolling memo, else in the label.
    void SetTitle(const QString& text);
    QString Title() const { return FTitle; }

    // Closes as a click on a button does: hide, give the owner its resizing back,
    // forget the shared dialog, CloseProc (or CloseProc2), then the callback.
    void CloseWith(bool answer);

    TImageButton* PBConnect = nullptr;  // right or only button: true
    TImageButton* PBClose = nullptr;    // left button: false
    QLabel* LBInfo = nullptr;
    QTextEdit* MemoInfo = nullptr;

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString FTitle;
    bool FOneButton = false;
    bool FClosed = false;
};

// What an asker is asked.
struct TConfirmRequest {
    QWidget* Owner = nullptr;
    QString Text;
    bool OneButton = false;
};
// Answers a request instead of the user (nullopt leaves it to the user); the answer
// arrives as a click would, once the event loop turns.
using TConfirmAsker = std::function<std::optional<bool>(const TConfirmRequest&)>;
// Replaces the asker; an empty function restores the user.
void SetConfirmAsker(TConfirmAsker asker);

// Shows the shared dialog over AOwner (nothing when one is shown already; the text
// is logged). fontSize in points, 0 for the default. The callback may be empty.
void ShowConfirmDialog(QWidget* AOwner, const QString& text, bool oneButton, int fontSize,
                       TConfirmDialogCallback callback);
// Removes the shared dialog without calling its callback.
void CloseConfirmDialog();
// The shared dialog being shown, or nullptr.
TConfilmDialogForm* SharedConfirmDialog();

// Lines of a message as a Windows string list counts them: CR LF, LF or CR end a
// line, and a break at the very end opens no further line.
int CountTextLines(const QString& text);
