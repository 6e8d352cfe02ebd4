#pragma once
// The measurement preparation wizard's window: the common wizard window with the page
// of the current step, its own bitmap buttons (installation management, the album
// product's constructions, template download and colours, the PDF list) and the
// dialogs of its jobs. Its decisions are TPrepareMeasurementController's; the window
// builds the pages, forwards their choices and its buttons, and answers what the
// controller asks.

#include "asbuilt/PrepareMeasurementController.h"
#include "blackboard/ui/KokubanWizardForm.h"

#include <memory>

class TPrepareMeasurementForm : public TKokubanWizardForm, private IPrepareMeasurementView {
    Q_OBJECT
public:
    explicit TPrepareMeasurementForm(QWidget* owner = nullptr);
    ~TPrepareMeasurementForm() override;

    // Inputs of the first menu.
    void SetCommandKoujiId(int value) { FController->SetCommandKoujiId(value); }
    void SetCommandDocumentId(int value) { FController->SetCommandDocumentId(value); }
    // Result read by the first menu.
    bool PellaroBooted() const { return FController->PellaroBooted(); }

    TPrepareMeasurementController& Controller() const { return *FController; }
    TSkinButton* Button(TMeasureButton button) const;

protected:
    void LayoutButtons() override;
    void ButtonClicked(int id) override;
    void CloseOverlays() override;

private:
    // IPrepareMeasurementView
    void ShowPage(TPrepareMeasurementController::TMainMode mode) override;
    void UpdateButtons() override;
    void Guard(const std::function<void()>& fn) override { Guarded(fn); }
    int PageKokubanType() const override { return PageKokubanTypeOr(FController->KokubanType()); }

    QWidget* CreatePage(TPrepareMeasurementController::TMainMode mode);
    QWidget* CreateChoicePage(TPrepareMeasurementController::TMainMode mode);
    QWidget* CreateTemplatePage(TPrepareMeasurementController::TMainMode mode);

    std::unique_ptr<TPrepareMeasurementController> FController;
};
