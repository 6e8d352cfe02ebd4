#pragma once
// The reports of the template, photo-organisation and PDF jobs as the blackboard and the
// measurement wizards show them alike: the progress, the message of a failed or stopped
// job, the count of the downloaded templates, and the question whether to show the PDF
// files written. Each wizard keeps its own workers and steps: it hands the reports of
// the worker in its field to these and decides what follows.

#include "album/KoujiMasterImporter2.h"
#include "blackboard/KokubanTmplInitializer.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/PairingStep.h"
#include "blackboard/TmplDownloader.h"

#include <QString>
#include <QStringList>
#include <functional>

class TKoujiMasterItem;

// What the job reports ask of the wizard's window (besides the installation step's).
class IKokubanStepView : public IPairingStepView {
public:
    virtual void SetProgress(int value) = 0;
    // The common window's messages about the album product.
    virtual void ShowProcessExistsError() = 0;
    virtual void ShowCloudUpdatedError() = 0;
    virtual void ShowCloudBusyError() = 0;
    // Opens the files one after the other.
    virtual void OpenFiles(const QStringList& paths) = 0;
};

class TKokubanStepReports {
public:
    struct THooks {
        // The wizard's one-button message; after (may be empty) runs once it is closed
        // while the wizard is open.
        std::function<void(const QString& text, std::function<void()> after)> Message;
        // The wizard's two-button question; its answer reaches the wizard only while it
        // is open.
        std::function<void(const QString& text, std::function<void(bool)> answer)> Ask;
    };

    TKokubanStepReports(IKokubanStepView& view, THooks hooks);

    // The template preparation: its progress.
    void InitializerReport(TKokubanTmplInitializerState state, int progress);
    // The template download: its progress and the message of its end. completed runs
    // when the download has ended well, before the message of the count; answered once
    // that message is closed.
    void DownloaderReport(TTmplDownloader* sender, TTmplDownloader::TCallbackType type, int progress,
                          const std::function<void()>& completed, std::function<void()> answered);
    // The photo-organisation reading up to its end: its progress, its failure (the
    // album product's own messages first) or its stop. True when it finished: the
    // wizard takes the tree (the progress still shows).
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
    THooks FHooks;
    QStringList FSavedPDFFileList;
};
