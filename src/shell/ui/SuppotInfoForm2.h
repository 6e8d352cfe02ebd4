#pragma once
// The support overlay of every wizard's Help button: the contact page and the FAQ.
// At most one exists.

#include "shell/ui/CustomBackForm.h"

#include <functional>

class QLabel;
class TImageButton;
class TLinkLabel;

class TSuppotInfoForm2 : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TSuppotInfoForm2(QWidget* owner);

    static void ShowSupportInfo(QWidget* AOwnerForm, std::function<void(QObject*)> closeHandler);
    static void CloseSupportInfo();
    static TSuppotInfoForm2* Current();

    QLabel* LBTitle = nullptr;
    TLinkLabel* LBUrl = nullptr;
    QLabel* LBFaq = nullptr;
    TLinkLabel* LBLink = nullptr;
    TImageButton* BtnClose = nullptr;

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CloseByButton();
    QRect PanelRect() const;
    std::function<void(QObject*)> FCloseHandler;
};
