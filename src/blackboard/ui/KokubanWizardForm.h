#pragma once
// The window of a wizard that prepares blackboards for the tablets (blackboard
// registration, measurement preparation): the installation wizard window that also
// answers the blackboard phases (job reports, templates, the photo-organisation reading,
// the PDF), builds the pages those wizards share (standard, construction, templates,
// template download, the album product missing, organisation item) and shows the hint
// of the confirmation page.

#include "album/PellaroBookShelf.h"
#include "album/ui/NoPellaroFrame.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"
#include "blackboard/KokubanStepReports.h"
#include "blackboard/ui/AddKokubanFrame.h"
#include "blackboard/ui/PairingWizardForm.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKokubanFrame.h"

#include <QLabel>

class TKokubanHint;
class TConfirmRegistKokubanFrame;

class TKokubanWizardForm : public TPairingWizardForm, protected virtual IKokubanStepView {
    Q_OBJECT
public:
    explicit TKokubanWizardForm(QWidget* owner = nullptr);

    // The save dialog of the PDF (owner, folder, proposed name, number of blackboards);
    // replaceable (tests answer it).
    using TSaveChooser = std::function<std::optional<QString>(QWidget* owner, const QString& folder,
                                                              const QString& fileName, int count)>;
    static void SetPdfChooser(TSaveChooser chooser);
    // Opening a written file; replaceable.
    static void SetFileOpener(std::function<void(const QString& path)> opener);

protected:
    // IKokubanStepView, answered by the common window, the template page and the dialogs.
    void ShowProcessExistsError() override { TBaseForm::ShowProcessExistsError(); }
    void ShowCloudUpdatedError() override { TBaseForm::ShowCloudUpdatedError(); }
    void ShowCloudBusyError() override { TBaseForm::ShowCloudBusyError(); }
    void OpenFiles(const QStringList& paths) override;
    void SetPageKokubanColor(TKokubanColor color) override;
    TTmplCacheItemArray PageSelectedTmpls() const override { return FSelectedTmpls; }
    void ConfirmKokuban(const QImage& image, std::function<void(bool)> answer) override;
    std::optional<QString> ChoosePdfPath(const QString& folder, const QString& fileName, int count) override;
    bool CheckPdfViewer() override;
    void ShowNoPdfInfo() override;

    // The template page's type, else fallback.
    int PageKokubanTypeOr(int fallback) const;

    // The pages both wizards build from their controller's state, reporting to it.
    template <class TController>
    QWidget* CreateKijunPage(TController& c);
    template <class TController>
    QWidget* CreateBookShelfPage(TController& c);
    template <class TController>
    QWidget* CreateSelectKokubanPage(TController& c);
    template <class TController>
    QWidget* CreateAddKokubanPage(TController& c);
    QWidget* CreateNoPellaroPage(const QString& text);
    template <class TController>
    QWidget* CreateOrganizeInfoPage(TController& c, bool multiSelect, bool lastItemOnly);
    // The confirmation page's hint follows its frame.
    void WatchHint(TConfirmRegistKokubanFrame* frame);

    // The hint and the templates of the download page go with the page.
    void PageLeaving() override;
    // The blackboard confirmation and the installations' notice closed with the window.
    void CloseKokubanOverlays();

private:
    void UpdateHint();

    TKokubanHint* FHint = nullptr;
    TTmplCacheItemArray FSelectedTmpls;
};

template <class TController>
QWidget* TKokubanWizardForm::CreateKijunPage(TController& c)
{
    auto* frame = new TSelectKijunKindFrame(this);
    TController* controller = &c;
    connect(frame, &TSelectKijunKindFrame::OnSelectKijun, this,
            [controller](TPellaroKijunKind kind) { Guarded([&] { controller->SelectKijun(kind); }); });
    frame->SetSelectedKijunKind(c.KijunKind());
    return frame;
}

template <class TController>
QWidget* TKokubanWizardForm::CreateBookShelfPage(TController& c)
{
    auto* frame = new TSelectBksFrame2(this);
    TController* controller = &c;
    connect(frame, &TSelectBksFrame2::OnSelect, this, [controller](TSelectBksFrame2*, TPellaroBookShelf* bks) {
        Guarded([&] { controller->BookShelfSelected(bks); });
    });
    frame->SetBookShelfGroups(c.KijunGroups());
    frame->SelectBks(c.KoujiName(), c.BookShelfDirectory(), c.CalsReferenceNumber());
    // The row selected for the wizard's construction is taken as a click takes it: the
    // listed bookshelf's fields replace the wizard's and Next is enabled.
    if (TPellaroBookShelf* bks = frame->SelectedBookShelf())
        c.BookShelfSelected(bks);
    return frame;
}

template <class TController>
QWidget* TKokubanWizardForm::CreateSelectKokubanPage(TController& c)
{
    auto* frame = new TSelectKokubanFrame(this);
    TController* controller = &c;
    connect(frame, &TSelectKokubanFrame::OnSelectKokuban, this,
            [controller](int type, TKokubanColor) { Guarded([&] { controller->KokubanSelected(type); }); });
    frame->InitKokubans(c.TargetAppType(), c.InitializedKokubanTypes(), c.KokubanColor(), c.PriorityKokubanTypes());
    frame->SetKokubanType(c.SavedKokubanType());
    return frame;
}

template <class TController>
QWidget* TKokubanWizardForm::CreateAddKokubanPage(TController& c)
{
    auto* frame = new TAddKokubanFrame(this);
    TController* controller = &c;
    connect(frame, &TAddKokubanFrame::OnSelect, this, [this, controller](const TTmplCacheItemArray& tmpls) {
        FSelectedTmpls = tmpls;
        Guarded([&] { controller->TmplsSelected(tmpls); });
    });
    frame->SetTargetAppType(c.TargetAppType());
    return frame;
}

template <class TController>
QWidget* TKokubanWizardForm::CreateOrganizeInfoPage(TController& c, bool multiSelect, bool lastItemOnly)
{
    auto* frame = new TSelectOrganizeInfoFrame(this);
    TController* controller = &c;
    connect(frame, &TSelectOrganizeInfoFrame::OnChanged, this, [controller](TSelectOrganizeInfoFrame*, bool selected) {
        Guarded([&] { controller->OrganizeInfoChanged(selected); });
    });
    frame->SetMultiSelect(multiSelect);
    if (lastItemOnly)
        frame->SetLastItemOnly(true);
    frame->SetKoujiMasterRoot(c.KoujiMasterRoot(), c.KijunKind() == pkkCals,
                              TPellaroBookShelf::IsEizen(c.CalsReferenceNumber()));
    c.OrganizeInfoChanged(frame->HasSelected());
    return frame;
}
