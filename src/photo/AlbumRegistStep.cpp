/*
 * Runs one registration for the wizard and turns its outcome into state the wizard can read. Start
 * resets the results and hands a configured TAlbumRegistor2 to the job. The callbacks of that
 * worker come through Report, which passes progress to the view and, at the end, lets the job go,
 * has EndOf sort the outcome and calls FEnded with it. Result fills the counts, lists and message
 * of a finished run, so they are in place before FEnded runs.
 */
#include "photo/AlbumRegistStep.h"

#include "blackboard/JobStage.h"
#include "photo/AlbumStepView.h"
#include "photo/IPadImporter.h"
#include "shell/Log.h"

#include <QDir>

namespace {
const QString kLogTag = QStringLiteral("TCreateDaichouForm");
const QString kRegistTitle = QStringLiteral("台帳を作成しています。");
// The result page names this many photos at most; the log names every one.
constexpr int kSameHashNamesShown = 10;
}  // namespace

TAlbumRegistStep::TAlbumRegistStep(IAlbumStepView& view, QObject* owner, std::function<void(TAlbumJobEnd)> ended)
    : FView(view), FOwner(owner), FEnded(std::move(ended)), FJob(view)
{
}

QString TAlbumRegistStep::ImportRelativePath(const QString& path)
{
    // The slash keeps a sibling folder from matching: with the root "C:/imp", "C:/imp/a/b.jpg"
    // loses its root, while "C:/imp2/b.jpg" is returned whole. The comparison comes before the
    // conversion of separators, so the path must arrive with forward slashes.
    const QString root = GetImportRootDir() + QLatin1Char('/');
    return QDir::toNativeSeparators(path.startsWith(root) ? path.mid(root.size()) : path);
}

QString TAlbumRegistStep::RegistResultMessage(int failedCount, const QStringList& sameHashPaths,
                                              const QStringList& sameHashFailedPaths)
{
    QStringList parts;
    if (failedCount > 0)
        parts << QStringLiteral("台帳への登録に失敗した写真があります。\r\n\r\n失敗した写真：%1 枚\r\n\r\n再度実行してみてください。")
                     .arg(failedCount);
    // Lists up to ten names and counts the rest: 12 paths give ten names and "ほか 2 枚", exactly ten
    // give no extra line. The total is put in before the names are joined on, so a "%1" in a file
    // name stays as it is.
    const auto named = [](const QString& reason, const QStringList& paths) {
        QStringList names = paths.mid(0, kSameHashNamesShown);
        if (paths.size() > kSameHashNamesShown)
            names << QStringLiteral("ほか %1 枚").arg(paths.size() - kSameHashNamesShown);
        return reason + QStringLiteral("\r\n登録できなかった写真：%1 枚\r\n\r\n").arg(paths.size()) +
               names.join(QStringLiteral("\r\n"));
    };
    QStringList sameHash;
    if (!sameHashPaths.isEmpty())
        sameHash << named(QStringLiteral("撮影日時とファイルサイズが同じ別の写真が台帳に登録済みのため、"), sameHashPaths);
    if (!sameHashFailedPaths.isEmpty())
        sameHash << named(QStringLiteral("撮影日時とファイルサイズが同じ別の写真の登録に失敗したため、"), sameHashFailedPaths);
    if (!sameHash.isEmpty())
        parts << sameHash.join(QStringLiteral("\r\n\r\n")) + QStringLiteral("\r\n\r\n（保存先：") +
                     QDir::toNativeSeparators(GetImportRootDir()) + QStringLiteral("）");
    return parts.join(QStringLiteral("\r\n\r\n"));
}

int TAlbumRegistStep::AlbumCount(const TAlbumRegistNode* tree)
{
    int count = 0;
    if (tree) {
        TAlbumRegistNodeArray albums;
        tree->ListupChilds(arntAlbum, albums, true);
        // Adds 1 for an album that still has unregistered photos. It is taken before the run
        // starts and is not corrected for photos that fail later.
        for (TAlbumRegistNode* album : albums)
            count += album->NotRegistedPhotoCount() > 0;
    }
    return count;
}

void TAlbumRegistStep::Start(const TInputs& inputs)
{
    FJob.Start([&] {
        if (inputs.Starting)
            inputs.Starting();
        // The reset happens inside the job's function, so a Start that the job turns down leaves
        // the results of the last run readable.
        FKoujiName = inputs.KoujiName;
        FKoujiId = inputs.KoujiId;
        FRegistedBookShelfId.clear();
        FLeftOut = false;
        FDone = false;
        FCheckedSameHashPaths = inputs.SameHashPaths;
        FSameHashPaths.clear();
        FSameHashFailedPaths.clear();
        FRegistPhotoCount = 0;
        FRegistAlbumCount = AlbumCount(inputs.Tree.get());
        auto* worker = new TAlbumRegistor2(FOwner);
        worker->SetTargetAppType(inputs.TargetAppType);
        worker->SetKoujiId(inputs.KoujiId);
        worker->SetReferenceNumber(inputs.ReferenceNumber);
        worker->SetAlbumRegistKind(inputs.Kind);
        worker->SetAlbumRegistType(inputs.Type);
        worker->SetRootAlbumRegistNode(inputs.Tree);
        worker->SetCallback([this](TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct, int progress) {
            Report(sender, arct, progress);
        });
        // While the album product does not answer, the overlay says that the program
        // waits for it; its answer gives the overlay its title back.
        worker->SetWaitCallback([this](TAlbumRegistor2* sender, bool waiting, int progress) {
            // Holds drops a notice from a worker the job has already let go, which would otherwise
            // draw over a later state of the window.
            if (FJob.Holds(sender))
                ShowJobStage(FView, waiting ? jsAlbumProductWaiting : jsInterim, progress, kRegistTitle);
        });
        return worker;
    });
}

void TAlbumRegistStep::Report(TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct, int progress)
{
    if (!FJob.Holds(sender))
        return;
    switch (arct) {
    case TAlbumRegistor2::arctStarted: FView.ShowProgress(kRegistTitle); return;
    case TAlbumRegistor2::arctInterim: FView.SetProgress(progress); return;
    default: break;
    }
    // The job is let go before FEnded runs, so that the handler can start a retry at once. EndOf
    // still reads the sender after this, so Finish must not destroy it on the spot.
    FJob.Finish();
    FEnded(EndOf(sender, arct));
}

TAlbumJobEnd TAlbumRegistStep::EndOf(TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct)
{
    // A construction the run created stays the target, also when the run failed after
    // creating it: a retry registers into it instead of creating a second one.
    if (sender->KoujiId() > 0)
        FKoujiId = sender->KoujiId();
    if (arct == TAlbumRegistor2::arctAborted)
        return ajeAborted;
    if (arct != TAlbumRegistor2::arctFailed) {
        Result(sender);
        return ajeFinished;
    }
    // The special failures are tried first, and pfOther falls through to the disk check and then
    // to the general message. FErrorMessage is set for ajeFailed alone, not for the ends already
    // shown.
    switch (ReportPellaroFailure(FView, sender->ErrorFlags(), FKoujiName)) {
    case pfRetry: return ajeRetry;
    case pfShown: return ajeShown;
    case pfOther: break;
    }
    if (sender->DiskSizeErrorRaised()) {
        FView.ShowDiskSpaceError();
        return ajeShown;
    }
    FErrorMessage = QStringLiteral("Pellaroを一旦終了させてから再度試してみてください。\r\n\r\n(%1)").arg(sender->ErrorMessage());
    return ajeFailed;
}

void TAlbumRegistStep::Result(TAlbumRegistor2* sender)
{
    FKoujiId = sender->KoujiId();
    FRegistedBookShelfId = sender->RegistedBookShelfId();
    FRegistPhotoCount = sender->RegistPhotoCount();
    for (const QString& path : FCheckedSameHashPaths)
        FSameHashPaths << ImportRelativePath(path);
    // The conditional picks the list to append to: photos whose twin was registered join those
    // found before the run, the others go to the failed list.
    for (const TAlbumRegistPlan::TSameHashPhoto& photo : sender->SameHashPhotos())
        (photo.SentRegistered ? FSameHashPaths : FSameHashFailedPaths) << ImportRelativePath(photo.Path);
    const int failed = sender->FailedPhotoCount();
    WriteLog(kLogTag, QStringLiteral("Registered : %1 photo(s) into %2 album(s), %3 failed, %4 of a connect hash sent already.")
                          .arg(FRegistPhotoCount)
                          .arg(FRegistAlbumCount)
                          .arg(failed)
                          .arg(FSameHashPaths.size() + FSameHashFailedPaths.size()));
    // A run that left nothing out returns with FLeftOut and FDone both false, so FDone does not
    // mean plain success. One photo left out and none failed gives true and true; two failed give
    // true and false.
    if (failed == 0 && FSameHashPaths.isEmpty() && FSameHashFailedPaths.isEmpty())
        return;
    // Only failed photos are worth another run; the others are named where they lie.
    FLeftOut = true;
    FDone = failed == 0;
    FErrorMessage = RegistResultMessage(failed, FSameHashPaths, FSameHashFailedPaths);
}
