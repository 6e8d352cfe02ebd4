/*
 * Declares a notice form that callers open, close and look up through static functions, without
 * holding a pointer themselves.
 */
#pragma once
// The notice that no PDF viewer is installed. At most one exists.

#include "shell/ui/CustomBackForm.h"

class QLabel;
class TImageButton;
class TLinkLabel;

class TNoPdfViewerForm : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TNoPdfViewerForm(QWidget* owner);

    static bool CheckPdfViewer();
    static void ShowNoPdfInfo(QWidget* AOwnerForm);
    static void CloseNoPdfInfo();
    static TNoPdfViewerForm* Current();

    // Children of the form, which deletes them; LayoutPanel positions them.
    QWidget* PBBack = nullptr;
    QLabel* LB2 = nullptr;
    QLabel* LB3 = nullptr;
    QLabel* LBFaq = nullptr;
    TLinkLabel* LBLink = nullptr;
    TImageButton* PBClose = nullptr;

protected:
    void LayoutPanel() override;
};
