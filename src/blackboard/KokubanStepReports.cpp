/*
 * Turns the state reports of four jobs (template preparation, template download,
 * photo-organisation import, PDF output) into calls on the wizard's window. Each handler switches
 * on the reported state: a start opens the progress overlay, an interim report moves it, and an
 * end, apart from a finished import, hides it before any message or question goes up. The only
 * state kept between calls is the list of written PDF files, which the question about opening them
 * reads later. MasterDaibunruiName stands apart as a static lookup on a tree.
 */
#include "blackboard/KokubanStepReports.h"

#include "album/KoujiMasterItem.h"
#include "album/PellaroBookShelf.h"
#include "blackboard/JobStage.h"

namespace {
const QString kDownloaderTitle = QStringLiteral("黒板をダウンロードしています...");
const QString kImporterTitle = QStringLiteral("Pellaroから写真整理情報を読み込んでいます。\r\nしばらくお待ちください。");
}

TKokubanStepReports::TKokubanStepReports(IKokubanStepView& view, TWizardController& wizard)
    : FView(view), FWizard(wizard)
{
}

void TKokubanStepReports::InitializerReport(TKokubanTmplInitializerState state, int progress)
{
    switch (state) {
    case ktisStarted: FView.ShowProgress(QStringLiteral("黒板情報を初期化しています...")); break;
    case ktisInterim: FView.SetProgress(progress); break;
    // Every state but the two above counts as the end: the bar is filled, then hidden, and no
    // message follows.
    default:
        FView.SetProgress(100);
        FView.HideProgress();
        break;
    }
}

void TKokubanStepReports::DownloaderReport(TTmplDownloader* sender, TTmplDownloader::TCallbackType type, int progress,
                                           const std::function<void()>& completed, std::function<void()> answered)
{
    switch (type) {
    case TTmplDownloader::tdctStarted: ShowJobStage(FView, jsStarted, progress, kDownloaderTitle, 0); break;
    case TTmplDownloader::tdctInterim: ShowJobStage(FView, jsInterim, progress, kDownloaderTitle, 0); break;
    case TTmplDownloader::tdctCompleted:
        FView.HideProgress();
        // Runs with the overlay already gone and before DLCount() is read. Only this branch passes
        // answered on, so a stopped or failed download never calls it.
        completed();
        Message(QStringLiteral("%1個の黒板をダウンロードしました。").arg(sender->DLCount()), std::move(answered));
        break;
    case TTmplDownloader::tdctAborted:
        FView.HideProgress();
        Message(QStringLiteral("ダウンロードは中止されました。"), {});
        break;
    case TTmplDownloader::tdctFailed:
        FView.HideProgress();
        Message(QStringLiteral("ダウンロードに失敗しました。"), {});
        break;
    }
}

void TKokubanStepReports::DownloaderRetrying(int retry, int progress)
{
    ShowJobStage(FView, jsRetrying, progress, kDownloaderTitle, retry);
}

void TKokubanStepReports::ImporterWaiting(bool waiting)
{
    ShowJobStage(FView, waiting ? jsAlbumProductWaiting : jsInterim, 0, kImporterTitle);
}

bool TKokubanStepReports::ImporterReport(TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType type,
                                         int progress)
{
    switch (type) {
    case TKoujiMasterImporter2::kmiStarted: FView.ShowProgress(kImporterTitle); break;
    case TKoujiMasterImporter2::kmiInterim: FView.SetProgress(progress); break;
    case TKoujiMasterImporter2::kmiFailed:
        FView.HideProgress();
        // Only one error is shown, the first flag found in this order; the general message is left
        // for a failure that raised none of the three.
        if (sender->PellaroProcessExistsErrorRaised())
            FView.ShowProcessExistsError();
        else if (sender->PellaroCloudUpdatedErrorRaised())
            FView.ShowCloudUpdatedError();
        else if (sender->PellaroCloudBusyErrorRaised())
            FView.ShowCloudBusyError();
        else
            Message(QStringLiteral("写真整理情報の読込に失敗しました。"), {});
        break;
    case TKoujiMasterImporter2::kmiAborted:
        FView.HideProgress();
        Message(QStringLiteral("写真整理情報の読込は中止されました。"), {});
        break;
    // The only path that returns true, and the only ending that leaves the overlay up, so closing
    // it falls to the caller.
    case TKoujiMasterImporter2::kmiFinished: return true;
    }
    return false;
}

void TKokubanStepReports::PdfReport(TPDFCreator* sender, TPDFCreatorCallbackType type, int progress)
{
    switch (type) {
    case pcctStarted: FView.ShowProgress(QStringLiteral("PDFファイルを出力しています...")); break;
    case pcctInterim: FView.SetProgress(progress); break;
    case pcctCompleted:
        FView.HideProgress();
        // Kept in a member because the lambda captures only this and reads the paths when the
        // answer comes. The next completed output replaces the list.
        FSavedPDFFileList = sender->GetSaveFileList();
        Ask(QStringLiteral("PDFファイルの出力が完了しました。\r\n作成したPDFを表示しますか？"), [this](bool yes) {
            if (yes)
                FView.OpenFiles(FSavedPDFFileList);
        });
        break;
    case pcctAborted:
        FView.HideProgress();
        Message(QStringLiteral("PDFファイルの出力は中止されました。"), {});
        break;
    case pcctFailed:
        FView.HideProgress();
        Message(QStringLiteral("PDFファイルの出力に失敗しました。"), {});
        break;
    }
}

QString TKokubanStepReports::MasterDaibunruiName(const TKoujiMasterItem* root, int referenceNumber, bool useMaster)
{
    if (!useMaster || !root || root->ChildCount() != 1)
        return QString();
    // A number that is both Cals and Eizen gives an empty name, unless IsNormalDoboku holds for it
    // as well.
    if (TPellaroBookShelf::IsNormalDoboku(referenceNumber) ||
        (TPellaroBookShelf::IsCals(referenceNumber) && !TPellaroBookShelf::IsEizen(referenceNumber)))
        return root->FirstChildName();
    return QString();
}
