#pragma once
// The one-time notice that installations are now chosen by their serial id instead of
// their pairing key. One at a time.

#include "shell/ui/CustomBackForm.h"

#include <functional>

class QLabel;
class TImageButton;

class TSerialIdInfoForm : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TSerialIdInfoForm(QWidget* owner);
    ~TSerialIdInfoForm() override;

    // Nothing while one is open; the event runs when the user answers Yes.
    static void ShowSerialIdInfoForm(QWidget* AOwnerForm, std::function<void()> event);
    static void CloseSerialIdInfoForm();
    static TSerialIdInfoForm* Current();

    // Yes as its button does.
    void Answer();

    QLabel* LBTitle = nullptr;
    QLabel* LBInfo = nullptr;
    QWidget* Image1 = nullptr;
    TImageButton* PBYes = nullptr;
    std::function<void()> Callback;

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Release();
};
