#pragma once
// The measurement preparation wizard's window: the common wizard window with the page
// of the current step, its own bitmap buttons (installation management, the album
// product's constructions, template download and colours, the PDF list) and the
// dialogs of its jobs. Its decisions are TPrepareMeasurementController's; the window
// builds the pages, forwards their choices and its buttons, and answers what the
// controller asks.

#include "asbuilt/PrepareMeasurementController.h"
#include "shell/ui/WizardForm.h"

#include <memory>

class TKokubanHint;

class TPrepareMeasurementForm : public TWizardForm, private IPrepareMeasurementView {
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

    // The save dialog of the PDF (folder, proposed name, count of places); replaceable.
    using TSaveChooser = std::function<std::optional<QString>(QWidget* owner, const QString& folder,
                                                              const QString& fileName, int count)>;
    static void SetPdfChooser(TSaveChooser chooser);
    // Opening a written file; replaceable.
    static void SetFileOpener(std::function<void(const QString& path)> opener);

protected:
    void LayoutButtons() override;
    void DoBack() override;
    void DoNext() override;
    void CanCloseOnProcessExists(bool& CanClose) override;
    void FirstShown() override;
    void PageLeaving() override;
    void PageShown(QWidget* page) override;
    void ButtonClicked(int id) override;
    void CloseJobs() override;
    void CloseOverlays() override;

private:
    // IPrepareMeasurementView
    void ShowPage(TPrepareMeasurementController::TMainMode mode) override;
    void SetTitle(const QString& text, bool alert) override;
    void SetBackEnabled(bool value) override { SetBtnBackEnabled(value); }
    void SetNextEnabled(bool value) override { SetBtnNextEnabled(value); }
    void UpdateButtons() override;
    void Ask(const QString& text, bool oneButton, bool large, TAnswer answer) override
    {
        TWizardForm::Ask(text, oneButton, large ? 14 : 0, std::move(answer));
    }
    void ShowSerialIdInfo(std::function<void()> answered) override;
    void ConfirmKokuban(const QImage& image, TAnswer answer) override;
    void ShowProgress(const QString& title) override { TBaseForm::ShowProgress(title); }
    void SetProgress(int value) override { TBaseForm::SetProgress(value); }
    void SetProgressWithTitle(int value, const QString& title) override { TBaseForm::SetProgressWithTitle(value, title); }
    void HideProgress() override { TBaseForm::HideProgress(); }
    void ShowProcessExistsError() override { TBaseForm::ShowProcessExistsError(); }
    void ShowCloudUpdatedError() override { TBaseForm::ShowCloudUpdatedError(); }
    void ShowCloudBusyError() override { TBaseForm::ShowCloudBusyError(); }
    bool TryBeginJob() override { return TBaseForm::TryBeginJob(); }
    void EndJob() override { TBaseForm::EndJob(); }
    void CloseWindow() override;
    void Guard(const std::function<void()>& fn) override { Guarded(fn); }
    int PageKokubanType() const override;
    void SetPageKokubanColor(TKokubanColor color) override;
    void SetPageManageMode(bool value) override;
    TTmplCacheItemArray PageSelectedTmpls() const override { return FSelectedTmpls; }
    std::optional<QString> ChoosePdfPath(const QString& folder, const QString& fileName, int count) override;
    bool CheckPdfViewer() override;
    void ShowNoPdfInfo() override;
    void OpenFiles(const QStringList& paths) override;

    QWidget* CreatePage(TPrepareMeasurementController::TMainMode mode);
    QWidget* CreateChoicePage(TPrepareMeasurementController::TMainMode mode);
    QWidget* CreateTemplatePage(TPrepareMeasurementController::TMainMode mode);
    void UpdateHint();

    std::unique_ptr<TPrepareMeasurementController> FController;
    TKokubanHint* FHint = nullptr;
    TTmplCacheItemArray FSelectedTmpls;
};
