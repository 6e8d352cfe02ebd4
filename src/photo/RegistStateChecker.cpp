/*
 * Runs one check on a worker thread: the photos' flags are cleared, the construction id is
 * settled, a request keyed by path is sent, and the reply is written back into the same photo
 * objects through FDictionary. Photos flagged by the reply are then compared with the record of
 * sent files. Progress and the closing report reach the owner through SendToMain, and the results
 * are stored before that closing report. FResultLock guards the error text and the path list only;
 * the inputs and the photo flags are not locked, so the owner leaves them alone during a run.
 */
#include "photo/RegistStateChecker.h"

#include "album/CommandLineUnit.h"
#include "album/P2019.h"
#include "album/PellaroBookShelf.h"
#include "photo/CommandProgress.h"
#include "photo/IPadImporter.h"
#include "photo/SentPhotoRecord.h"
#include "shell/Json.h"
#include "shell/Log.h"

TRegistStateChecker::TRegistStateChecker(QObject* owner) : TWorker(owner) {}

TRegistStateChecker::~TRegistStateChecker() = default;

void TRegistStateChecker::SetKoujiInfoItems(const QList<TKoujiInfoItem*>& Items, std::shared_ptr<const void> keeper)
{
    FItems = Items;
    FKeeper = std::move(keeper);
}

QString TRegistStateChecker::ErrorMessage() const
{
    QMutexLocker lock(&FResultLock);
    return FErrorMessage;
}

QStringList TRegistStateChecker::SameHashPaths() const
{
    QMutexLocker lock(&FResultLock);
    return FSameHashPaths;
}

// Reads the flags in the photo objects without a lock, so the answer is settled only once the
// worker has stopped writing them. An empty list gives false.
bool TRegistStateChecker::HasRegistPhotos() const
{
    for (const TKoujiInfoItem* photo : FItems)
        if (!photo->AlreadyRegisted())
            return true;
    return false;
}

void TRegistStateChecker::Report(TCallbackType rsc, int progress)
{
    if (FCallback)
        SendToMain([this, rsc, progress] { FCallback(this, rsc, progress); });
}

void TRegistStateChecker::CommandCallback(TCommandLineUnit*, int clct, const QString& text)
{
    const std::optional<int> progress = InterimCommandPercent(clct, text, 0, 100, LogTag());
    // Text that yields no percentage is ignored, and a repeated value is not sent again: 40, 40,
    // 41 makes two reports. As FSyncProgress starts at 0, a first 0 is dropped too.
    if (progress && *progress != FSyncProgress) {
        FSyncProgress = *progress;
        Report(rscInterim, *progress);
    }
}

int TRegistStateChecker::FindKoujiIdByName() const
{
    TPellaroBookShelfList list;
    if (FReferenceNumber != 0)
        TPellaroBookShelf::ListupBookShelfByKijunAndName(FReferenceNumber, FKoujiName, list);
    else
        TPellaroBookShelf::ListupBookShelfByGroupAndName(pkgNormal, FKoujiName, list);
    // With several hits the first one decides; 0 tells Execute that there is no construction to
    // ask about.
    return list.empty() ? 0 : list.front()->KoiujiID();
}

TJson TRegistStateChecker::BuildRegistStateJson(const QList<TKoujiInfoItem*>& Items, TPhotoDictionary& Dictionary)
{
    TJson request = TJson::array();
    Dictionary.reserve(Items.size());
    for (TKoujiInfoItem* photo : Items) {
        const QString path = photo->Path();
        // For the paths a, b, a the request gets two elements and the dictionary keeps the first
        // a. The third photo's flag outlasts the reply, because ApplyRegistState reaches photos
        // only through the dictionary.
        if (Dictionary.contains(path)) {
            photo->SetAlreadyRegisted(true);
            WriteLog(QStringLiteral("TRegistStateChecker"), QStringLiteral("Duplicate photos : %1").arg(path));
            continue;
        }
        Dictionary.insert(path, photo);
        TJson element = TJson::object();
        element["file"] = path;
        element["connectHash"] = photo->ConnectHash();
        request.push_back(std::move(element));
    }
    return request;
}

void TRegistStateChecker::ApplyRegistState(const TJson& Reply, const TPhotoDictionary& Dictionary)
{
    // A reply that is no array changes no flag. Photos the reply does not name also keep theirs,
    // which is why Execute clears the flags beforehand.
    if (!Reply.is_array())
        return;
    for (const TJson& element : Reply) {
        const TJson* file = FindJsonMember(element, QStringLiteral("file"));
        if (!file || !file->is_string())
            continue;
        TKoujiInfoItem* photo = Dictionary.value(file->get<QString>());
        if (!photo)
            continue;
        const TJson* registered = FindJsonMember(element, QStringLiteral("registered"));
        // Anything but a JSON true clears the flag: a missing member, the string "true" or the
        // number 1. If a path comes twice in the reply, its last element counts.
        photo->SetAlreadyRegisted(registered && registered->is_boolean() && registered->get<bool>());
    }
}

QStringList TRegistStateChecker::FindSameHashPhotos(const QList<TKoujiInfoItem*>& Items,
                                                    const TPhotoDictionary& Dictionary, const TSentPhotoRecord& Record,
                                                    int KoujiId)
{
    QStringList paths;
    for (TKoujiInfoItem* photo : Items) {
        const QString path = photo->Path();
        // The dictionary test drops later photos of a repeated path: BuildRegistStateJson flagged
        // those for their path, not the album product for their hash.
        if (!photo->AlreadyRegisted() || Dictionary.value(path) != photo)
            continue;
        const QString hash = photo->ConnectHash();
        const QString sent = Record.SentPath(KoujiId, hash);
        // An empty path means the record has nothing for this hash; an equal one means this very
        // file was sent before. Only a hash sent as a.jpg and now met as b.jpg is listed.
        if (sent.isEmpty() || sent == path)
            continue;
        paths << path;
        WriteLog(QStringLiteral("TRegistStateChecker"),
                 QStringLiteral("same connectHash : %1 : %2 (sent : %3)").arg(hash, path, sent));
    }
    return paths;
}

void TRegistStateChecker::NameSameHashPhotos()
{
    TSentPhotoRecord record(GetImportRootDir());
    // A failed load is caught here so that it does not end the whole check as rscFailed: the flags
    // from the reply stand and FSameHashPaths stays as it was.
    try {
        record.Load();
    } catch (const Exception& e) {
        // Without the record every photo of a hash the album product holds counts.
        WriteLog(LogTag(), QStringLiteral("sent photo record not read. (%1 raised : %2)").arg(e.className(), e.message()));
        return;
    }
    const QStringList paths = FindSameHashPhotos(FItems, FDictionary, record, FKoujiId.load());
    // The lock is taken after the search, so a reader of SameHashPaths waits for the assignment at
    // most.
    QMutexLocker lock(&FResultLock);
    FSameHashPaths = paths;
}

void TRegistStateChecker::Execute()
{
    Report(rscStarted, 0);
    TCommandSilenceNotice waits([this](bool waiting) {
        // The progress is copied into the inner lambda when it is made, so the main thread gets
        // that value and does not read FSyncProgress itself.
        if (FWaitCallback)
            SendToMain([this, waiting, progress = FSyncProgress] { FWaitCallback(this, waiting, progress); });
    });
    try {
        if (FItems.isEmpty())
            throw EInnerError(QStringLiteral("no photo files."));
        for (TKoujiInfoItem* photo : FItems)
            photo->SetAlreadyRegisted(false);
        if (FKoujiId.load() == 0)
            FKoujiId = FindKoujiIdByName();
        // An id still 0 after the name search skips the request: the flags stay cleared and the
        // run ends as finished, with the photos counted as not registered.
        if (FKoujiId.load() != 0 && !Terminated()) {
            const TJson request = BuildRegistStateJson(FItems, FDictionary);
            if (!Terminated()) {
                const std::optional<TJson> reply = TP2019::GetRegisterState(
                    FKoujiId.load(), request,
                    [this](TCommandLineUnit* sender, TCommandLineCallbackType clct, const QString& text) {
                        CommandCallback(sender, clct, text);
                    });
                if (!reply)
                    throw EInnerError(QStringLiteral("get-register-state failed."));
                ApplyRegistState(*reply, FDictionary);
                NameSameHashPhotos();
            }
        }
        // A stop request outranks a complete answer: the run reports rscAborted even if the flags
        // have already been set from the reply.
        if (Terminated())
            Report(rscAborted, 0);
        else
            Report(rscFinished, 100);
    } catch (const Exception& e) {
        // EAbort counts as a cancellation only if a stop was requested; otherwise it is reported
        // as a failure like other exceptions.
        if (Terminated() && dynamic_cast<const EAbort*>(&e)) {
            Report(rscAborted, 0);
            return;
        }
        FErrorFlags.Set(e);
        {
            // The lock must end with this block. Report waits for the main thread, whose callback
            // may call ErrorMessage and take the same mutex; holding it across Report would
            // deadlock both threads.
            QMutexLocker lock(&FResultLock);
            FErrorMessage = QStringLiteral("%1 raised : %2").arg(e.className(), e.message());
        }
        Report(rscFailed, 0);
        WriteLog(LogTag(), QStringLiteral("failed. (%1)").arg(e.message()));
    } catch (...) {
        // Exceptions not derived from Exception end here; FErrorFlags is not set for them, so the
        // owner has only the text to go by.
        const TExceptionInfo caught = DescribeCurrentException();
        {
            QMutexLocker lock(&FResultLock);
            FErrorMessage = QStringLiteral("%1 raised : %2").arg(caught.ClassName, caught.Message);
        }
        Report(rscFailed, 0);
        WriteLog(LogTag(), QStringLiteral("failed. (%1)").arg(caught.Message));
    }
}
