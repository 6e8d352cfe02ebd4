/*
 * Turns the copied books into one password-protected package and delivers it to the paired
 * installations one after another. Run drives the stages in a fixed order, and they share their
 * state through members: FWorkDir names the folder being filled, and FDipPath stays empty until a
 * finished package exists, which is how the upload knows whether there is anything to send. Errors
 * travel as exceptions up to Execute, while a requested stop makes the stages return early and is
 * told apart from success only at the end. Progress from both long stages passes through SetStage
 * and StageProgress, which map a stage's percentage onto the whole run.
 */
#include "asbuilt/DekigataDataTransfer.h"

#include "asbuilt/DekigataWorkDir.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanTmpl.h"
#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/AppServices.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"
#include "shell/HttpRetry.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "shell/ZipUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>

namespace {

using EInnerError = TDekigataDataTransfer::EInnerError;

const QString kTag = QStringLiteral("TDekigataDataTransfer");
// The member that holds the array of documents in a book file; the merge uses it to read the later
// files as well as to extend the base.
const QString kDekigataKey = QStringLiteral("dekigata");

// A file that is not there counts as removed, so callers can use this both to clear a target and
// to clean up after a stage that never made its file.
bool RemoveFile(const QString& path) { return !QFileInfo(path).exists() || QFile::remove(path); }

// Copies every file below from into to, keeping the relative paths; a file already
// there is replaced. Symbolic links are not followed: the package holds the data
// folder's own files only.
void CopyFolderContent(const QString& from, const QString& to)
{
    if (!LongPathDirectoryExists(from))
        throw EInnerError(QStringLiteral("data folder not found. (%1)").arg(from));
    const QDir source(QDir(from).absolutePath());
    // Hidden and system files are named explicitly because QDir::Files alone would leave them out.
    // Only files are listed, so an empty subfolder does not reach the package.
    QDirIterator it(source.path(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        // The order matters: the parent folder must exist before the copy, and QFile::copy refuses
        // to overwrite, so a file left by an earlier book has to be removed first. The first step
        // that fails ends the chain.
        if (!LongPathForceDirectories(QFileInfo(target).path()) || !RemoveFile(target) || !QFile::copy(file, target))
            throw EInnerError(QStringLiteral("copy data file failed. (%1)").arg(file));
    }
}

// A book file as the merge reads it: every member and number kept as written, so the
// members the merge does not touch go into the package unchanged.
std::optional<TJson> ReadBookFile(const QString& path)
{
    // An empty path, a missing file and a file that can not be parsed all give the same empty
    // result, so the merge passes over such a book instead of failing.
    if (path.isEmpty() || !LongPathFileExists(path))
        return std::nullopt;
    try {
        return ParseJsonObject(LoadFileBytes(path, JsonFileSizeLimit), JsonAsWritten);
    } catch (const Exception& e) {
        WriteLogException(kTag + QStringLiteral(".ReadBookFile"), e);
        return std::nullopt;
    }
}

// The MD5 digest of the package in Base64 (24 characters), as the upload request and
// the signed upload carry it.
QString Md5Base64(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInnerError(QStringLiteral("can not read dip file. (%1)").arg(path));
    // The digest is fed from the open file, so a large package is not held in memory as a whole.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        throw EInnerError(QStringLiteral("can not read dip file. (%1)").arg(path));
    return QString::fromLatin1(hash.result().toBase64());
}

// Makes two spellings of one path comparable: "C:/a/x/../b.json" and "C:/a/b.json" give the same
// key. The comparison is of text only; the file need not exist.
QString SamePathKey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

TDekigataDataTransfer::TDekigataDataTransfer(QObject* owner) : TWorker(owner) {}

TDekigataDataTransfer::~TDekigataDataTransfer() = default;

// Replaces the books of an earlier call. Null pointers are dropped, so positions in FBooks may
// differ from those in the array passed in, and baseIndex of the merge refers to FBooks.
void TDekigataDataTransfer::SetFileBookArray(const std::vector<TDekigataFileBook*>& books)
{
    FBooks.clear();
    for (const TDekigataFileBook* book : books) {
        if (!book)
            continue;
        TBook copy;
        copy.DataJsonPath = book->DataJsonPath();
        copy.DataFolderPath = book->DataFolderPath();
        copy.DocumentId = book->DocumentId();
        copy.KokubanType = book->KokubanType();
        copy.OrganizeInfos = book->OrganizeInfos();
        FBooks.push_back(std::move(copy));
    }
}

// ---- reports ----

void TDekigataDataTransfer::LogState(TDekigataTransferCallbackType type)
{
    // Interim and retry reports are left out, which keeps the log to the start and the end of a
    // run. The failed case reads FErrorMessage, so that must be set before the report is made.
    switch (type) {
    case dtctStarted:
        WriteLog(kTag, QStringLiteral("started."));
        break;
    case dtctFailed:
        WriteLog(kTag, QStringLiteral("failed : ") + FErrorMessage);
        break;
    case dtctAborted:
        WriteLog(kTag, QStringLiteral("aborted."));
        break;
    case dtctFinished:
        WriteLog(kTag, QStringLiteral("finished."));
        break;
    case dtctInterim:
    case dtctRetrying:
        break;
    }
}

// Records the report on the worker, logs it and then hands it to the main thread. Without a
// callback the state and the log are still updated, but nothing is sent.
void TDekigataDataTransfer::DoCallback(TDekigataTransferCallbackType type, int progress, int retry)
{
    FCallbackType = type;
    FCallbackProgress = progress;
    LogState(type);
    if (FCallback)
        SendToMain([this, type, progress, retry] {
            // Set on the main thread right before the callback, so Retry() matches the report
            // being handled; other reports set it back to 0.
            FRetry = retry;
            FCallback(this, type, progress);
        });
}

// Maps the next stage's 0 to 100 percent onto base to base + range. A preProgress of -1 lets a
// first 0 percent through, while 0 suppresses it as already reported.
void TDekigataDataTransfer::SetStage(int base, int range, int preProgress)
{
    FProgressBase = base;
    FProgressRange = range;
    FPreProgress = preProgress;
}

void TDekigataDataTransfer::StageProgress(int progress)
{
    // Repeated percentages are dropped here, since each report makes the worker wait for the main
    // thread.
    if (progress == FPreProgress)
        return;
    FPreProgress = progress;
    // Adding 0.5 before cutting rounds to the nearest whole number: with base 67 and range 16, 50
    // percent gives 8 + 67 = 75.
    DoCallback(dtctInterim, int(std::trunc(double(progress) * FProgressRange / 100.0 + FProgressBase + 0.5)));
}

// ---- the run ----

void TDekigataDataTransfer::Execute()
{
    DoCallback(dtctStarted, 0);
    // Lives for the whole run, so a pause in either cloud request is reported. It passes on the
    // last progress, which keeps the bar where it was.
    TRetryNotice retries([this](int retry) { DoCallback(dtctRetrying, FCallbackProgress, retry); });
    try {
        Run();
        // Run returns normally when it is stopped, so the flag decides between the two endings.
        // The closing report carries progress 0, not 100; receivers must go by its type.
        DoCallback(Terminated() ? dtctAborted : dtctFinished, 0);
    } catch (...) {
        // The message is composed before the report because both the log and the callback's
        // receiver read it.
        const TExceptionInfo caught = DescribeCurrentException();
        FErrorMessage = QStringLiteral("%1 raised. (%2)").arg(caught.ClassName, caught.Message);
        DoCallback(dtctFailed, 0);
    }
}

// Checks the targets before touching the disk, then makes the folder, fills it, packs it, deletes
// it and uploads. After a stop the later stages still get called, but each finds the flag set and
// does nothing.
void TDekigataDataTransfer::Run()
{
    if (FPairingInfos.isEmpty())
        throw EInnerError(QStringLiteral("SerialId array is empty."));
    // Comes before the clean-up guard is armed: when it throws, the folder of that name may be
    // another run's and must not be deleted.
    CreateWorkDirectory();
    // Nothing of the run survives it, whatever its end.
    auto cleanUp = qScopeGuard([this] {
        if (!FDipPath.isEmpty())
            RemoveFile(FDipPath);
        RemoveFile(FWorkDir + QStringLiteral(".zip"));
        if (LongPathDirectoryExists(FWorkDir))
            DeletePathByShell(FWorkDir, false);
    });
    if (!Terminated())
        CopyDataFiles();
    CreateDipFile();
    // The books' data lies in the work folder unencrypted: it goes as soon as the
    // package holds it, and only the package waits for the uploads.
    if (LongPathDirectoryExists(FWorkDir) && !DeletePathByShell(FWorkDir, false))
        throw EInnerError(QStringLiteral("can not delete work directory. (%1)").arg(FWorkDir));
    UploadDipFile();
}

void TDekigataDataTransfer::CreateWorkDirectory()
{
    FWorkDir = NewDekigataWorkDir();
    // A folder of that name belongs to another run started in the same millisecond.
    if (LongPathDirectoryExists(FWorkDir) || !LongPathForceDirectories(FWorkDir)) {
        const QString path = FWorkDir;
        // Cleared so that no later step can take the other run's folder for this one's.
        FWorkDir.clear();
        throw EInnerError(QStringLiteral("create work directory failed. (%1)").arg(path));
    }
}

// The generated files are written after all the copies; the other way round, a file of the same
// name in a book's data folder would replace them.
void TDekigataDataTransfer::CopyDataFiles()
{
    for (const TBook& book : FBooks) {
        CopyFolderContent(book.DataFolderPath, FWorkDir);
        if (FTransferDataType == tdtKokuban)
            CopyKokubanTmpls(book);
    }
    // A single book's own file is already complete, so only two or more need the merge.
    if (FBooks.size() >= 2)
        SaveMergedDekigataJson();
    if (FTransferDataType == tdtKokuban)
        SaveDocumentsJson();
}

void TDekigataDataTransfer::CopyKokubanTmpls(const TBook& book)
{
    if (Terminated())
        return;
    const QString dir = FWorkDir + QStringLiteral("/kokubanTmpl");
    if (!LongPathForceDirectories(dir))
        throw EInnerError(QStringLiteral("can not create kokubanTmpl directory.(%1)").arg(dir));
    TKokubanTmpl::CopyTmplsFile(tatDekigata, book.KokubanType, dir);
}

std::optional<TJson> TDekigataDataTransfer::MergedDekigataJson(const std::vector<TBook>& books, int& baseIndex)
{
    baseIndex = -1;
    std::optional<TJson> base;
    for (int i = 0; i < int(books.size()) && !base; ++i) {
        base = ReadBookFile(books[size_t(i)].DataJsonPath);
        if (base)
            baseIndex = i;
    }
    if (!base)
        return std::nullopt;
    const TJson* list = FindJsonMember(*base, kDekigataKey);
    if (!list)
        AppendJsonMember(*base, kDekigataKey, TJson::array());
    else if (!list->is_array())
        throw EInnerError(QStringLiteral("dekigata is not an array. (%1)").arg(books[size_t(baseIndex)].DataJsonPath));
    // Looked up afresh because appending the member changes the base, and the earlier pointer is
    // null in that case.
    TJson& target = (*base)[ToUtf8Std(kDekigataKey)];

    // Books of the base's own file are in it already.
    const QString baseKey = SamePathKey(books[size_t(baseIndex)].DataJsonPath);
    // Starting behind the base is enough: the books before it were tried and could not be read.
    for (size_t i = size_t(baseIndex) + 1; i < books.size(); ++i) {
        const TBook& book = books[i];
        if (book.DataJsonPath.isEmpty() || SamePathKey(book.DataJsonPath) == baseKey)
            continue;
        const std::optional<TJson> file = ReadBookFile(book.DataJsonPath);
        if (!file)
            continue;
        const TJson* documents = FindJsonMember(*file, kDekigataKey);
        if (!documents)
            continue;
        if (!documents->is_array())
            throw EInnerError(QStringLiteral("dekigata is not an array. (%1)").arg(book.DataJsonPath));
        for (const TJson& document : *documents) {
            const TJson* id = FindJsonMember(document, QStringLiteral("documentId"));
            // The id must convert to a whole number and equal the book's. The first match is taken
            // and the search ends, so a file with repeated ids adds one entry; a book without a
            // match adds none.
            if (document.is_object() && id && JsonToInt64(*id) == std::optional<qint64>(book.DocumentId)) {
                target.push_back(document);
                break;
            }
        }
    }
    return base;
}

void TDekigataDataTransfer::SaveMergedDekigataJson()
{
    int baseIndex = -1;
    const std::optional<TJson> merged = MergedDekigataJson(FBooks, baseIndex);
    // Without a readable base the package would carry the books' documents unmerged.
    if (!merged)
        throw EInnerError(QStringLiteral("save dekigata json failed. (no readable DekigataData.json)"));
    // Keeps the base's file name, so the merged file takes the place of a copied one of that name
    // at the top of the work folder.
    const QString path = FWorkDir + QLatin1Char('/') + QFileInfo(FBooks[size_t(baseIndex)].DataJsonPath).fileName();
    bool saved = false;
    try {
        saved = SaveJsonToFile(*merged, path);
    } catch (const Exception& e) {
        WriteLogException(kTag + QStringLiteral(".SaveDekigataJson"), e);
    }
    // A save that returns false and one that throws end in the same error; the exception's details
    // are only in the log.
    if (!saved)
        throw EInnerError(QStringLiteral("save dekigata json failed. (%1)").arg(path));
}

// Writes one entry per book, in book order and without removing repeats; an empty list still gives
// a "documents" array. The number passed in is stored as "knackId".
TJson TDekigataDataTransfer::DocumentsJson(int referenceNumber, const std::vector<TBook>& books)
{
    TJson documents = TJson::array();
    for (const TBook& book : books) {
        const TKoujiMasterInfoArray& info = book.OrganizeInfos;
        TJson organize = TJson::object();
        organize["largeClassification"] = info[kmkDaibunrui];
        organize["photoClassification"] = info[kmkKubun];
        organize["constructionType"] = info[kmkKoushu];
        organize["middleClassification"] = info[kmkShubetu];
        organize["smallClassification"] = info[kmkSaibetu];
        TJson document = TJson::object();
        document["documentId"] = book.DocumentId;
        document["kokubanTemplateId"] = book.KokubanType;
        document["organizeInfo"] = std::move(organize);
        documents.push_back(std::move(document));
    }
    TJson root = TJson::object();
    root["construction"] = TJson{{"knackId", referenceNumber}};
    root["documents"] = std::move(documents);
    return root;
}

void TDekigataDataTransfer::SaveDocumentsJson()
{
    const QString path = FWorkDir + QStringLiteral("/DocumentsData.json");
    bool saved = false;
    try {
        saved = SaveJsonToFile(DocumentsJson(FReferenceNumber, FBooks), path);
    } catch (const Exception& e) {
        WriteLogException(kTag + QStringLiteral(".SaveDocumentsJson"), e);
    }
    if (!saved)
        throw EInnerError(QStringLiteral("save document json failed. (%1)").arg(path));
}

void TDekigataDataTransfer::CreateDipFile()
{
    SetStage(0, 50, -1);
    if (!LongPathDirectoryExists(FWorkDir) || Terminated())
        return;
    // Both names lie beside the work folder, not in it, so the archive never packs itself and
    // deleting the folder leaves the package in place.
    const QString zipPath = FWorkDir + QStringLiteral(".zip");
    const QString dipPath = FWorkDir + QStringLiteral(".dip");
    // Covers every exit, including a partly written archive after a stop. After the rename the zip
    // is gone and this does nothing.
    auto removeZip = qScopeGuard([&] { RemoveFile(zipPath); });
    bool made = false;
    try {
        made = ZipFolderWithPassword(FWorkDir, zipPath, DipPassword(), [this](int percent, bool& abort) {
            StageProgress(percent);
            abort = Terminated();
        });
    } catch (const EAbort&) {
        return;  // stopped: no package, the run ends as aborted
    } catch (const EArchiveError& e) {
        WriteLogException(kTag + QStringLiteral(".CreateDipFile"), e);
    }
    if (!made)
        throw EInnerError(QStringLiteral("create dip file failed."));
    // QFile::rename does not overwrite, so an existing package of that name has to go first.
    if (!RemoveFile(dipPath))
        throw EInnerError(QStringLiteral("can not delete exists dip file."));
    if (!QFile::rename(zipPath, dipPath))
        throw EInnerError(QStringLiteral("can not rename to dip ") + dipPath);
    // Set last, so a non-empty path means a complete package.
    FDipPath = dipPath;
}

void TDekigataDataTransfer::UploadDipFile()
{
    SetStage(50, 50, 0);
    if (FDipPath.isEmpty() || !LongPathFileExists(FDipPath) || FPairingInfos.isEmpty() || Terminated())
        return;
    // Computed once, as every installation receives the same file.
    const QString md5 = Md5Base64(FDipPath);
    const int base = 50;
    const int range = 50;
    const int n = int(FPairingInfos.size());
    // Installations are served in turn, and the first failure ends the run: later ones are not
    // tried, while those already served stay in FDeliveredSerialIds.
    for (int i = 0; i < n && !Terminated(); ++i) {
        const QString serialId = FPairingInfos.at(i) ? FPairingInfos.at(i)->SerialId() : QString();
        // Three installations get 50-67, 67-83 and 83-100. Each end is rounded by the same formula
        // as the next start, so the shares meet without gaps or overlaps and the last one ends at
        // 100.
        const int shareBase = int(std::trunc(double(range) * i / n + base + 0.5));
        const int shareEnd = int(std::trunc(base + double(range) * (i + 1) / n + 0.5));
        // Each installation's share starts afresh, so its first report is never taken
        // for a repeat of the previous one's last.
        SetStage(shareBase, shareEnd - shareBase, -1);

        const TDekigataUploadUrlResult url = TAppServices::GetUploadUrlDekigata(serialId, FConstructionName, md5);
        if (url.FResultCode != 200 || url.FUploadUrl.isEmpty())
            throw EInnerError(
                QStringLiteral("get upload url failed. (serialId=%1; code=%2)").arg(serialId).arg(url.FResultCode));
        const bool uploaded = TAppServices::UploadDekigataDipFile(url.FUploadUrl, FDipPath, md5,
                                                                  [this](int percent, bool& canContinue) {
                                                                      StageProgress(percent);
                                                                      canContinue = !Terminated();
                                                                  });
        // The signed address is a credential: only its path goes into the message.
        if (!uploaded)
            throw EInnerError(QStringLiteral("upload dip file failed. (serialId=%1; url=%2)")
                                  .arg(serialId, TWinInetUtils::LoggableUrl(url.FUploadUrl)));
        FDeliveredSerialIds << serialId;
        WriteLog(kTag, QStringLiteral("delivered. (serialId=%1)").arg(serialId));
    }
}
