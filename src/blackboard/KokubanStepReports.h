#pragma once
// The reports of the template, photo-organisation and PDF jobs as the blackboard and the
// measurement wizards show them alike: the progress, the message of a failed or stopped
// job, the count of the downloaded templates, and the question whether to show the PDF
// files written. The phases that hold those workers hand their reports to these and
// decide what follows; they also put their own messages and questions through here.

#include "album/KoujiMasterImporter2.h"
#include "blackboard/KokubanTmplInitializer.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/PairingStep.h"
#include "blackboard/TmplCacheItem.h"
#include "blackboard/TmplDownloader.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TKoujiMasterItem;

// What the blackboard phases that the wizards share (job reports, templates, the
// photo-organisation reading, the PDF) ask of the wizard's window, besides the
// installation step's.
class IKokubanStepView : public virtual IPairingStepView {
public:
    // The common window's messages about the album product.
    virtual void ShowProcessExistsError() = 0;
    virtual void ShowCloudUpdatedError() = 0;
    virtual void ShowCloudBusyError() = 0;
    // Opens the files one after the other.
    virtual void OpenFiles(const QStringList& paths) = 0;
    // The template pages' state.
    virtual int PageKokubanType() const = 0;
    virtual void SetPageKokubanColor(TKokubanColor color) = 0;
    virtual TTmplCacheItemArray PageSelectedTmpls() const = 0;
    // The blackboard confirmation overlay with the template's middle-size image.
    virtual void ConfirmKokuban(const QImage& image, std::function<void(bool)> answer) = 0;

    // The save of the PDF: asks before overwriting any file that the output of count
    // blackboards would write; the chosen path, nullopt when cancelled.
    virtual std::optional<QString> ChoosePdfPath(const QString& folder, const QString& fileName, int count) = 0;
    // Whether a PDF viewer is registered; its notice otherwise.
    virtual bool CheckPdfViewer() = 0;
    virtual void ShowNoPdfInfo() = 0;
};

class TKokubanStepReports {
public:
    // The messages and questions are the wizard's own: their answers reach it only
    // while it is open.
    TKokubanStepReports(IKokubanStepView& view, TWizardController& wizard);

    // The wizard's one-button message and two-button question, for the phases.
    void Message(const QString& text, std::function<void()> after = {}) { FWizard.Message(text, std::move(after)); }
    void Ask(const QString& text, std::function<void(bool)> answer) { FWizard.Ask(text, false, std::move(answer)); }
    std::function<void(bool)> Bound(std::function<void(bool)> answer) { return FWizard.Bound(std::move(answer)); }

    // The template preparation: its progress.
    void InitializerReport(TKokubanTmplInitializerState state, int progress);
    // The template download: its progress and the message of its end. completed runs
    // when the download has ended well, before the message of the count; answered once
    // that message is closed.
    void DownloaderReport(TTmplDownloader* sender, TTmplDownloader::TCallbackType type, int progress,
                          const std::function<void()>& completed, std::function<void()> answered);
    // The template download while the HTTP client waits to retry a file: the overlay
    // says that it reconnects until the next progress.
    void DownloaderRetrying(int retry, int progress);
    // The photo-organisation reading up to its end: its progress, its failure (the
    // album product's own messages first) or its stop. True when it finished: the
    // wizard takes the tree (the progress still shows).
    // The photo-organisation reading while the album product does not answer (waiting)
    // and when it answers after that: the overlay says that it waits, then gives the
    // title back.
    void ImporterWaiting(bool waiting);
    bool ImporterReport(TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType type, int progress);
    // The PDF: its progress, and on completion the question whether to open the files.
    void PdfReport(TPDFCreator* sender, TPDFCreatorCallbackType type, int progress);
    const QStringList& SavedPDFFileList() const { return FSavedPDFFileList; }

    // The top classification the reading of the construction master starts from: the
    // one top node of the tree read before, for the kinds of construction that classify
    // by it; empty otherwise.
    static QString MasterDaibunruiName(const TKoujiMasterItem* root, int referenceNumber, bool useMaster);

private:
    IKokubanStepView& FView;
    TWizardController& FWizard;
    QStringList FSavedPDFFileList;
};
