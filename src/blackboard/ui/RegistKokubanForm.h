#pragma once
// The blackboard registration wizard's window: the common wizard window with the page
// of the current step, its own bitmap buttons (installation management, the album
// product's constructions, template download and colours, the editors' tools) and the
// dialogs of its jobs. Its decisions are TRegistKokubanController's; the window builds
// the pages, forwards their choices and its buttons, and answers what the controller asks.

#include "blackboard/RegistKokubanController.h"
#include "shell/ui/WizardForm.h"

#include <memory>

class TKokubanHint;
class TKokubanDataFrame;
class TCalsKokubanDataFrame;
class QLabel;

class TRegistKokubanForm : public TWizardForm, private IRegistKokubanView {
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

    // The file dialogs of the saves; replaceable (tests answer them). Each gets the
    // folder, the proposed name and (for the PDF) the number of blackboards.
    using TSaveChooser = std::function<std::optional<QString>(QWidget* owner, const QString& folder,
                                                              const QString& fileName, int count)>;
    static void SetWzbChooser(TSaveChooser chooser);
    static void SetPdfChooser(TSaveChooser chooser);
    // Opening a written file; replaceable.
    static void SetFileOpener(std::function<void(const QString& path)> opener);

protected:
    void LayoutTitle() override;
    void LayoutButtons() override;
    void DoBack() override;
    void DoNext() override;
    void CanCloseOnProcessExists(bool& CanClose) override;
    void FirstShown() override;
    void PageLeaving() override;
    void PageShown(QWidget* page) override;
    void ButtonClicked(int id) override;
    bool WizardKeyPressed(QKeyEvent* event) override;
    void CloseJobs() override;
    void CloseOverlays() override;

private:
    // IRegistKokubanView
    void ShowPage(TRegistKokubanController::TMainMode mode) override;
    void SetTitle(const QString& text, bool alert) override;
    void SetBackEnabled(bool value) override { SetBtnBackEnabled(value); }
    void SetNextEnabled(bool value) override { SetBtnNextEnabled(value); }
    void UpdateButtons() override;
    void Ask(const QString& text, bool oneButton, TAnswer answer) override
    {
        TWizardForm::Ask(text, oneButton, 0, std::move(answer));
    }
    void ShowSerialIdInfo(std::function<void()> answered) override;
    void ConfirmKokuban(const QImage& image, TAnswer answer) override;
    void ShowProgress(const QString& title) override { TBaseForm::ShowProgress(title); }
    void SetProgress(int value) override { TBaseForm::SetProgress(value); }
    void SetProgressWithTitle(int value, const QString& title) override { TBaseForm::SetProgressWithTitle(value, title); }
    void HideProgress() override { TBaseForm::HideProgress(); }
    void HidePage() override;
    void ShowProcessExistsError() override { TBaseForm::ShowProcessExistsError(); }
    void ShowCloudUpdatedError() override { TBaseForm::ShowCloudUpdatedError(); }
    void ShowCloudBusyError() override { TBaseForm::ShowCloudBusyError(); }
    bool TryBeginJob() override { return TBaseForm::TryBeginJob(); }
    void EndJob() override { TBaseForm::EndJob(); }
    void CloseWindow() override;
    int PageKokubanType() const override;
    TKokubanColor PageKokubanColor() const override;
    void SetPageKokubanColor(TKokubanColor color) override;
    void SetPageManageMode(bool value) override;
    TTmplCacheItemArray PageSelectedTmpls() const override { return FSelectedTmpls; }
    int GridModifiedCount() const override;
    void GridListupModified(std::vector<std::unique_ptr<TKokubanData>>* list) override;
    int TreeKokubanCount() const override;
    int TreeNewKokubanCount() const override;
    void TreeRegistKokubanData() override;
    std::vector<const TKokubanDataItem*> TreeKokubanItems() override;
    std::optional<QString> ChooseWzbPath(const QString& folder, const QString& fileName) override;
    std::optional<QString> ChoosePdfPath(const QString& folder, const QString& fileName, int count) override;
    bool CheckPdfViewer() override;
    void ShowNoPdfInfo() override;
    void OpenFiles(const QStringList& paths) override;

    QWidget* CreatePage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateChoicePage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateTemplatePage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateDataPage(TRegistKokubanController::TMainMode mode);
    QWidget* CreateResultPage(TRegistKokubanController::TMainMode mode);
    TKokubanDataFrame* GridEditor() const;
    TCalsKokubanDataFrame* TreeEditor() const;
    void ShowMamezuDialog();
    void ShowTextAlignDialog();
    void UpdateHint();
    void PlaceTCIMMark();

    std::unique_ptr<TRegistKokubanController> FController;
    QLabel* FImageTCIM = nullptr;
    TKokubanHint* FHint = nullptr;
    TTmplCacheItemArray FSelectedTmpls;
};
