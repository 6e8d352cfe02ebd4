#pragma once
// The blackboard registration wizard's window: the common wizard window with the page
// of the current step, its own bitmap buttons (installation management, the album
// product's constructions, template download and colours, the editors' tools) and the
// dialogs of its jobs. Its decisions are TRegistKokubanController's; the window builds
// the pages, forwards their choices and its buttons, and answers what the controller asks.

#include "blackboard/RegistKokubanController.h"
#include "blackboard/ui/KokubanWizardForm.h"

#include <memory>

class TKokubanDataFrame;
class TCalsKokubanDataFrame;
class QLabel;

class TRegistKokubanForm : public TKokubanWizardForm, private IRegistKokubanView {
    Q_OBJECT
public:
    explicit TRegistKokubanForm(QWidget* owner = nullptr);
    ~TRegistKokubanForm() override;

    // Inputs of the first menu.
    void SetSupportNewKokubanColor(bool value);
    void SetCommandKoujiId(int value) { FController->SetCommandKoujiId(value); }
    // Result read by the first menu.
    bool PellaroBooted() const { return FController->PellaroBooted(); }

    TRegistKokubanController& Controller() const { return *FController; }
    TSkinButton* Button(TRegistButton button) const;
    QLabel* ImageTCIM() const { return FImageTCIM; }

    // The file dialog of the package save (owner, folder, proposed name); replaceable
    // (tests answer it).
    static void SetWzbChooser(TSaveChooser chooser);

protected:
    void LayoutTitle() override;
    void LayoutButtons() override;
    void ButtonClicked(int id) override;
    bool WizardKeyPressed(QKeyEvent* event) override;
    void CloseOverlays() override;

private:
    // IRegistKokubanView
    void ShowPage(TRegistKokubanController::TMainMode mode) override;
    void UpdateButtons() override;
    void HidePage() override;
    int PageKokubanType() const override { return PageKokubanTypeOr(FController->KokubanType()); }
    TKokubanColor PageKokubanColor() const override;
    int GridModifiedCount() const override;
    void GridListupModified(std::vector<std::unique_ptr<TKokubanData>>* list) override;
    int TreeKokubanCount() const override;
    int TreeNewKokubanCount() const override;
    void TreeRegistKokubanData() override;
    std::vector<const TKokubanDataItem*> TreeKokubanItems() override;
    std::optional<QString> ChooseWzbPath(const QString& folder, const QString& fileName) override;

    QWidget* CreatePage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateChoicePage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateTemplatePage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateDataPage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateResultPage(TRegistKokubanController::TMainMode mode);
    TKokubanDataFrame* GridEditor() const;
    TCalsKokubanDataFrame* TreeEditor() const;
    void ShowMamezuDialog();
    void ShowTextAlignDialog();
    void PlaceTCIMMark();

    std::unique_ptr<TRegistKokubanController> FController;
    QLabel* FImageTCIM = nullptr;
};
