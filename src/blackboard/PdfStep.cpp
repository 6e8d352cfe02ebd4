/*
 * Writes one PDF at a time for a wizard: CanStart is asked first, ChoosePath then gets the file
 * name, and Start hands both to a background creator. FPDFCreator ties the steps together, since
 * it bars a second job while set and picks out the worker whose reports still count.
 */
#include "blackboard/PdfStep.h"

#include "blackboard/KokubanStepReports.h"
#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"

#include <QDir>
#include <QFileInfo>

TPdfStep::TPdfStep(IKokubanStepView& view, TKokubanStepReports& reports, QString& folder, QObject* owner)
    : FView(view), FReports(reports), FFolder(folder), FOwner(owner)
{
}

QString TPdfStep::StartFolder(const QString& remembered)
{
    if (remembered.isEmpty())
        return ExistingFolderOrHome(QDir::cleanPath(GetMyPicturesPath()));
    return ExistingFolderOrHome(remembered);
}

QString TPdfStep::DefaultFileName(const QDateTime& now)
{
    // MM is the month and mm the minute, and the year is left out: 5 March, 14:07:09 gives
    // 0305140709.
    return QStringLiteral("黒板プレビュー_") + now.toString(QStringLiteral("MMddHHmmss")) + QStringLiteral(".pdf");
}

bool TPdfStep::CanStart()
{
    if (!FView.CheckPdfViewer()) {
        FView.ShowNoPdfInfo();
        return false;
    }
    return !FPDFCreator;
}

std::optional<QString> TPdfStep::ChoosePath(int count)
{
    const std::optional<QString> path =
        FView.ChoosePdfPath(StartFolder(FFolder), DefaultFileName(TClock::Instance().Now()), count);
    // A cancelled dialog returns here, before the remembered folder is touched.
    if (!path || path->isEmpty())
        return std::nullopt;
    FFolder = QFileInfo(*path).absolutePath();
    return path;
}

void TPdfStep::Start(const std::vector<const TKokubanDataItem*>& items, const QString& companyName,
                     const QString& path)
{
    if (FPDFCreator || items.empty())
        return;
    auto* worker = new TPDFCreator(FOwner);
    // The creator copies the blackboards here: their owners may change them at once.
    worker->SetKokubanDataItems(items);
    worker->SetCompanyName(companyName);
    // The path as the user chose it: any character of a file name stays.
    worker->SetPDFFilePath(path);
    worker->SetCallback([this](TPDFCreator* sender, TPDFCreatorCallbackType type, int progress) {
        if (sender == FPDFCreator)
            FReports.PdfReport(sender, type, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender == FPDFCreator)
            FPDFCreator = nullptr;
    });
    // Set before the worker starts, because both callbacks compare their sender with this field
    // and would drop an earlier report.
    FPDFCreator = worker;
    worker->Start();
}

void TPdfStep::Close(bool stop)
{
    if (stop && FPDFCreator)
        FPDFCreator->Terminate();
    // Cleared even if the worker runs on: its sender then no longer matches, so neither callback
    // acts.
    FPDFCreator = nullptr;
}
