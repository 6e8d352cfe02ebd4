/*
 * Carries out an album registration on a worker thread. Execute wraps Run, reports the start and
 * one final state, and turns exceptions into an error message and flags. Run makes sure of the
 * construction, loads its bookrack tree and lets a TAlbumRegistPlan build the data, then sends the
 * new folders and after them the photos, because the photo files need the folder ids from the
 * first reply. Callbacks go to the main thread through SendToMain, and strings and lists it may
 * read are guarded by FResultLock.
 */
#include "photo/AlbumRegistor2.h"

#include "album/P2019.h"
#include "album/P2019Kouji.h"
#include "photo/AlbumRegistPlan.h"
#include "photo/CommandProgress.h"
#include "photo/IPadImporter.h"
#include "photo/SentPhotoRecord.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QDir>
#include <QSet>
#include <QThread>
#include <cmath>

namespace {

// Three parts of the 0 to 100 scale: node steps cover 0 to 25, the bookrack command 25 to 50 and
// the photo set command 50 to 100.
constexpr int kWalkRange = 25;
constexpr int kBookrackBase = 25;
constexpr int kBookrackRange = 25;
constexpr int kPhotoSetBase = 50;
constexpr int kPhotoSetRange = 50;
// The album product's failure code for a photo it had no room for.
constexpr int kDiskSizeError = 2;

// Whether the album product took the file sent in each left-out photo's place: an
// answer without failures took every file; with failures, only the files its success
// list names.
void MarkSentRegistered(std::vector<TAlbumRegistPlan::TSameHashPhoto>& APhotos, const TJson* ASuccess,
                        int AFailedCount)
{
    // The names are compared as exact strings, so the reply has to give a file just as the photo
    // JSON sent it. Without a success list the set stays empty, and any failure then marks all
    // photos as not registered.
    QSet<QString> taken;
    if (ASuccess && ASuccess->is_array())
        for (const TJson& entry : *ASuccess)
            if (const TJson* file = FindJsonMember(entry, QStringLiteral("file")); file && file->is_string())
                taken << file->get<QString>();
    for (TAlbumRegistPlan::TSameHashPhoto& photo : APhotos)
        photo.SentRegistered = AFailedCount == 0 || taken.contains(photo.SentPath);
}

}  // namespace

TAlbumRegistor2::TAlbumRegistor2(QObject* owner) : TWorker(owner) {}

TAlbumRegistor2::~TAlbumRegistor2() = default;

QString TAlbumRegistor2::ErrorMessage() const
{
    QMutexLocker lock(&FResultLock);
    return FErrorMessage;
}

QString TAlbumRegistor2::RegistedBookShelfId() const
{
    QMutexLocker lock(&FResultLock);
    return FRegistedBookShelfId;
}

QString TAlbumRegistor2::PhotoJsonDir() const
{
    QMutexLocker lock(&FResultLock);
    return FPhotoJsonDir;
}

std::vector<TAlbumRegistPlan::TSameHashPhoto> TAlbumRegistor2::SameHashPhotos() const
{
    QMutexLocker lock(&FResultLock);
    return FSameHashPhotos;
}

void TAlbumRegistor2::Report(TCallbackType arct, int progress)
{
    switch (arct) {
    case arctStarted: WriteLog(LogTag(), QStringLiteral("started.")); break;
    case arctFailed: WriteLog(LogTag(), QStringLiteral("failed : ") + ErrorMessage()); break;
    case arctAborted: WriteLog(LogTag(), QStringLiteral("aborted.")); break;
    case arctFinished: WriteLog(LogTag(), QStringLiteral("finished.")); break;
    default: break;
    }
    // The log line is written on the calling thread, and just the callback is passed to the main
    // thread. Without a callback the state is still logged.
    if (FCallback)
        SendToMain([this, arct, progress] { FCallback(this, arct, progress); });
}

void TAlbumRegistor2::ReportProgress(int progress)
{
    // Drops repeats, so a large tree does not flood the main thread with calls that change
    // nothing.
    if (progress == FCallbackProgress)
        return;
    FCallbackProgress = progress;
    Report(arctInterim, progress);
}

void TAlbumRegistor2::NodeStep()
{
    ++FDoneCount;
    // Adding 0.5 before truncation rounds to the nearest: of 8 nodes, 3 done give 9.375 and report
    // 9, 5 done give 15.625 and report 16. The guard avoids a division by zero.
    if (FTotalCount > 0)
        ReportProgress(int(std::trunc(double(FDoneCount) * kWalkRange / FTotalCount + 0.5)));
}

void TAlbumRegistor2::CommandCallback(TCommandLineUnit*, int clct, const QString& text)
{
    if (const std::optional<int> progress = InterimCommandPercent(clct, text, FProgressBase, FProgressRange, LogTag()))
        ReportProgress(*progress);
}

void TAlbumRegistor2::Run()
{
    // The local copy shares ownership, so the tree stays alive for the whole run even if its other
    // holders let go.
    const std::shared_ptr<TAlbumRegistNode> root = FRootAlbumRegistNode;
    // Without a tree nothing is registered, not even a construction.
    if (!root)
        throw EInnerError(QStringLiteral("RootAlbumRegistNode is not assigned."));
    EnsureKouji(*root);
    // Declared before the plan and therefore destroyed after it, which the plan's raw folder
    // pointers rely on.
    const std::unique_ptr<TP2019Kouji> kouji = TP2019::GetBookShelfTreeEx(FKoujiId.load());
    if (!kouji)
        throw EInnerError(QStringLiteral("Pkouji is not assigned."));

    // Comes before the count because it can add a default shelf, and before the walk because
    // albums are to be filed under that shelf.
    TAlbumRegistPlan::MoveTopNodesToDefaultBookShelf(*root);
    FTotalCount = root->CountNodes();
    const QString dir = CreatePhotoJsonDir();

    TAlbumRegistPlan plan(FTargetAppType, FReferenceNumber, FAlbumRegistKind);
    plan.SetOnNodeStep([this] { NodeStep(); });
    plan.SetTerminated([this] { return Terminated(); });
    plan.WalkRegistTree(kouji.get(), root.get());

    // Skipped when all folders exist already, since they then have their ids and the photos can go
    // straight in.
    if (!plan.TreeJsonArray().empty() && !Terminated())
        RegistBookrackItems(plan);
    if (!Terminated())
        RegistPhotos(plan, dir);
    if (FAlbumRegistType == art2BookShelf && !Terminated())
        DeleteEmptyDefaultBookShelf(*kouji);

    // Looked up after the replied ids are applied, so a shelf created in this run is found too.
    const QString shelfId = TAlbumRegistPlan::FindRegistedBookShelfId(*root, *kouji);
    QMutexLocker lock(&FResultLock);
    FRegistedBookShelfId = shelfId;
}

void TAlbumRegistor2::EnsureKouji(const TAlbumRegistNode& ARoot)
{
    // The new id is stored at once in the member, so it can still be read from outside when a
    // later step throws.
    if (FKoujiId.load() == 0)
        FKoujiId = TP2019::RegsitKouji(
            TAlbumRegistPlan::NewKoujiJson(ARoot.DisplayName(), FTargetAppType, FReferenceNumber, NowDateTime()));
    if (FKoujiId.load() == 0)
        throw EInnerError(QStringLiteral("KoujiId is Zero."));
}

QString TAlbumRegistor2::CreatePhotoJsonDir()
{
    // This run's folder of photo files: the local time and the thread.
    const QString dir = GetAppJsonDir() + QLatin1Char('/') +
                        FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), NowDateTime()) + QLatin1Char('_') +
                        IntToHex(quint32(quintptr(QThread::currentThreadId())), 8);
    // mkpath also creates missing parents and succeeds when the folder exists.
    if (!QDir().mkpath(dir))
        throw EInnerError(QStringLiteral("creaet photo json directory failed. (%1)").arg(dir));
    QMutexLocker lock(&FResultLock);
    FPhotoJsonDir = dir;
    return dir;
}

TCommandLineCallback TAlbumRegistor2::CommandProgress(int ABase, int ARange)
{
    // The returned callback reads these members when it is called and holds no copy of them. It
    // therefore suits one command at a time: a second call here would move the range of a command
    // still running.
    FProgressBase = ABase;
    FProgressRange = ARange;
    return [this](TCommandLineUnit* sender, TCommandLineCallbackType clct, const QString& text) {
        CommandCallback(sender, clct, text);
    };
}

void TAlbumRegistor2::RegistBookrackItems(TAlbumRegistPlan& APlan)
{
    const std::optional<TJson> reply = TP2019::RegistBookrackItems(
        FKoujiId.load(), APlan.TreeJsonArray(), CommandProgress(kBookrackBase, kBookrackRange));
    if (!reply)
        throw EInnerError(QStringLiteral("register-bookrack-items failed."));
    APlan.ApplyBookrackItemIds(*reply);
}

void TAlbumRegistor2::RegistPhotos(TAlbumRegistPlan& APlan, const QString& ADir)
{
    // Comes first, because the hashes recorded, the photos logged and the set sent below are all
    // results of this call.
    APlan.WriteAlbumPhotoJsons(ADir);
    for (const TAlbumRegistPlan::TSameHashPhoto& photo : APlan.SameHashPhotos())
        WriteLog(LogTag(), QStringLiteral("same connectHash : %1 : %2 (sent : %3)")
                               .arg(photo.ConnectHash, photo.Path, photo.SentPath));
    // Recorded before the photos go: whichever of them the album product then holds
    // under a hash, the later checks know which file it is.
    TSentPhotoRecord::Record(GetImportRootDir(), FKoujiId.load(), APlan.SentHashes());
    const std::optional<TJson> reply = TP2019::RegistPhotoSet(FKoujiId.load(), APlan.PhotoSetJson(),
                                                              CommandProgress(kPhotoSetBase, kPhotoSetRange));
    const TJson* success = reply ? FindJsonMember(*reply, QStringLiteral("success")) : nullptr;
    const TJson* failure = reply ? FindJsonMember(*reply, QStringLiteral("failure")) : nullptr;
    // An object with neither list is no answer: the last line of an album product
    // that ended after a progress line.
    if (!(success && success->is_array()) && !(failure && failure->is_array()))
        throw EInnerError(QStringLiteral("register-album-photos-set failed."));
    if (!Terminated())
        CountPhotoSetReply(success, failure);
    std::vector<TAlbumRegistPlan::TSameHashPhoto> sameHash = APlan.SameHashPhotos();
    // Needs the failure count that CountPhotoSetReply has just stored: with 0 failures it marks
    // all twins as registered without looking at the success list. The work is done on a copy, so
    // the lock is held just for the final move.
    MarkSentRegistered(sameHash, success, FFailedPhotoCount.load());
    QMutexLocker lock(&FResultLock);
    FSameHashPhotos = std::move(sameHash);
}

void TAlbumRegistor2::CountPhotoSetReply(const TJson* ASuccess, const TJson* AFailure)
{
    const auto countObjects = [](const TJson* array) {
        return array && array->is_array()
                   ? int(std::count_if(array->begin(), array->end(), [](const TJson& e) { return e.is_object(); }))
                   : 0;
    };
    // Both counts are stored before the loop, so they are set even when a disk space failure
    // throws out of it. Entries that are not objects are not counted.
    FRegistPhotoCount = countObjects(ASuccess);
    FFailedPhotoCount = countObjects(AFailure);
    if (!AFailure || !AFailure->is_array())
        return;
    for (const TJson& entry : *AFailure) {
        if (!entry.is_object())
            continue;
        const int error = GetJsonInteger(entry, QStringLiteral("error"), -1);
        const QString message = GetJsonString(entry, QStringLiteral("errorMessage"));
        // The code and the text must both match. The first such entry ends the loop, so later
        // failures are not logged, and Execute turns the exception into FDiskSizeErrorRaised.
        if (error == kDiskSizeError && message.contains(QLatin1String("Disk space is insufficient")))
            throw EDiskSizeError(message);
        // The failed photo's own entry: the whole array on every line would grow the
        // log with the square of the failures.
        WriteLog(LogTag(), QStringLiteral("%1 : %2 : %3 : %4")
                               .arg(QStringLiteral("failure"))
                               .arg(error)
                               .arg(message, ToJsonText(entry)));
    }
}

void TAlbumRegistor2::DeleteEmptyDefaultBookShelf(TP2019Kouji& AKouji)
{
    // The walk added this run's folders to the same tree, so a child count of 0 covers old and new
    // children alike. An empty id means there is nothing registered to delete. A failed deletion
    // is logged and does not fail the run.
    const TP2019Folder* shelf = AKouji.Find(TAlbumRegistPlan::DefaultBookShelfName(), pftBookRack, false, nullptr);
    if (!shelf || shelf->ChildCount() != 0 || shelf->Id().isEmpty())
        return;
    if (TP2019::DeleteEmptyBookrack(shelf->Id()))
        WriteLog(LogTag(), QStringLiteral("default bookrack deleted."));
    else
        WriteLog(LogTag(), QStringLiteral("delete default bookrack failed."));
}

void TAlbumRegistor2::Execute()
{
    Report(arctStarted, 0);
    // Lives until Execute returns, so it covers all commands of the run. The progress is copied
    // when the notice is made, not read later on the main thread.
    TCommandSilenceNotice waits([this](bool waiting) {
        if (FWaitCallback)
            SendToMain([this, waiting, progress = FCallbackProgress] { FWaitCallback(this, waiting, progress); });
    });
    try {
        Run();
        if (Terminated())
            Report(arctAborted, 0);
        else
            Report(arctFinished, 0);
    } catch (const Exception& e) {
        // An EAbort counts as an abort only when a stop was asked for. Without that request it is
        // reported as a failure, and so is any other exception during a stop.
        if (Terminated() && dynamic_cast<const EAbort*>(&e)) {
            Report(arctAborted, 0);
            return;
        }
        FDiskSizeErrorRaised = dynamic_cast<const EDiskSizeError*>(&e) != nullptr;
        FErrorFlags.Set(e);
        {
            // The inner block releases the lock before Report, which takes it again through
            // ErrorMessage to write the log line.
            QMutexLocker lock(&FResultLock);
            // Both values go in with one arg call, so a "%2" inside the class name or a "%1" in
            // the message is not taken for a placeholder.
            FErrorMessage = QStringLiteral("%1 raised.\r\n%2").arg(e.className(), e.message());
        }
        Report(arctFailed, 0);
    } catch (...) {
        // Catches what does not derive from Exception. The run still ends with a report and a
        // message, but the error flags and the disk flag are left untouched.
        const TExceptionInfo caught = DescribeCurrentException();
        {
            QMutexLocker lock(&FResultLock);
            FErrorMessage = QStringLiteral("%1 raised.\r\n%2").arg(caught.ClassName, caught.Message);
        }
        Report(arctFailed, 0);
    }
}
