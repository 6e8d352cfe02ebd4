/*
 * Carries out the dialog, file and page requests of the blackboard steps and manages the
 * confirmation page's hint. The PDF chooser and the file opener are process-wide functions that
 * can be swapped. Requests about the current page first test its type, so they do nothing or give
 * a fallback on another page. A change of hint on the watched frame leads to UpdateHint, and
 * leaving a page hides the hint.
 */
#include "blackboard/ui/KokubanWizardForm.h"

#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/KokubanHint.h"
#include "blackboard/ui/PdfSaveDialog.h"
#include "platform/Clock.h"
#include "shell/FileFunctions.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/NoPdfViewerForm.h"

namespace {

TKokubanWizardForm::TSaveChooser& PdfChooser()
{
    // Built on first use and shared by all wizard windows, so a replacement holds until the next
    // SetPdfChooser call.
    static TKokubanWizardForm::TSaveChooser chooser = ChoosePdfSavePath;
    return chooser;
}

std::function<void(const QString&)>& FileOpener()
{
    static std::function<void(const QString&)> opener = [](const QString& path) { ShellExecuteOpen(path); };
    return opener;
}

}  // namespace

void TKokubanWizardForm::SetPdfChooser(TSaveChooser chooser)
{
    // An empty function restores the standard dialog, so the stored chooser can be called without
    // a check.
    PdfChooser() = chooser ? std::move(chooser) : TSaveChooser(ChoosePdfSavePath);
}

void TKokubanWizardForm::SetFileOpener(std::function<void(const QString&)> opener)
{
    FileOpener() = opener ? std::move(opener) : [](const QString& path) { ShellExecuteOpen(path); };
}

TKokubanWizardForm::TKokubanWizardForm(QWidget* owner) : TPairingWizardForm(owner)
{
    // Created hidden at once, because PageLeaving and UpdateHint use FHint without a null test.
    FHint = new TKokubanHint(this);
    FHint->hide();
}

void TKokubanWizardForm::OpenFiles(const QStringList& paths)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The pause falls between files only: three paths give two pauses, a single path none.
        if (i > 0)
            TClock::Instance().Sleep(100);
        FileOpener()(paths.at(i));
    }
}

void TKokubanWizardForm::SetPageKokubanColor(TKokubanColor color)
{
    if (auto* frame = qobject_cast<TSelectKokubanFrame*>(MainFrame()))
        frame->SetKokubanColor(color);
}

int TKokubanWizardForm::PageKokubanTypeOr(int fallback) const
{
    auto* frame = qobject_cast<TSelectKokubanFrame*>(MainFrame());
    return frame ? frame->KokubanType() : fallback;
}

void TKokubanWizardForm::ConfirmKokuban(const QImage& image, std::function<void(bool)> answer)
{
    // The callback owns the moved answer, so it does not depend on the caller's copy. An empty
    // answer is allowed and skipped.
    ShowConfirmKokuban(this, image, [answer = std::move(answer)](TConfirmKokubanForm2*, bool value) {
        if (answer)
            Guarded([&] { answer(value); });
    });
}

std::optional<QString> TKokubanWizardForm::ChoosePdfPath(const QString& folder, const QString& fileName, int count)
{
    return PdfChooser()(this, folder, fileName, count);
}

bool TKokubanWizardForm::CheckPdfViewer() { return TNoPdfViewerForm::CheckPdfViewer(); }

void TKokubanWizardForm::ShowNoPdfInfo() { TNoPdfViewerForm::ShowNoPdfInfo(this); }

QWidget* TKokubanWizardForm::CreateNoPellaroPage(const QString& text)
{
    auto* frame = new TNoPellaroFrame(this);
    frame->LBTitle->setText(text);
    frame->LBTitle->adjustSize();
    return frame;
}

void TKokubanWizardForm::WatchHint(TConfirmRegistKokubanFrame* frame)
{
    connect(frame, &TConfirmRegistKokubanFrame::HintChanged, this, [this] { UpdateHint(); });
}

void TKokubanWizardForm::UpdateHint()
{
    auto* frame = qobject_cast<TConfirmRegistKokubanFrame*>(MainFrame());
    if (!frame || frame->HintText().isEmpty()) {
        FHint->hide();
        return;
    }
    // A hint's maximum width is fixed at construction, so a new one is made to follow the
    // viewport's present width. The pointer is replaced at once and never left dangling.
    delete FHint;
    FHint = new TKokubanHint(this, frame->viewport()->width());
    FHint->SetText(frame->HintText());
    const QRect cell = frame->HintRect();
    QPoint at = frame->viewport()->mapTo(this, cell.bottomLeft());
    // std::clamp needs an upper bound not below the lower one, hence the inner max. With a width
    // of 800 and a hint of 300, x = 650 becomes 500; a hint wider than the window gets 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - FHint->width())));
    if (at.y() + FHint->height() > height())
        at.setY(frame->viewport()->mapTo(this, cell.topLeft()).y() - FHint->height());
    FHint->move(at);
    FHint->show();
    FHint->raise();
}

void TKokubanWizardForm::PageLeaving()
{
    FHint->hide();
    // Keeps PageSelectedTmpls from returning the templates chosen on the page being left.
    FSelectedTmpls.clear();
}

void TKokubanWizardForm::CloseKokubanOverlays()
{
    CloseConfirmKokuban();
    CloseSerialIdInfo();
}
