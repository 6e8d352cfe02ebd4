/*
 * Prepares the template folders of one app's store by composing a board JPEG for each supported
 * colour, deriving two smaller sizes from it and then marking the folder. Execute restores parked
 * folders, records those already prepared, and sets up the others in turn while reporting
 * progress. A failure in SetupKokubanTmpl is logged and the run continues; an exception that
 * escapes the loop ends the run as failed. FInitializedTypes collects the types whose folders
 * carry a current mark.
 */
#include "blackboard/KokubanTmplInitializer.h"

#include "blackboard/KokubanTmpl.h"
#include "blackboard/TmplDownloader.h"
#include "platform/DirReplace.h"
#include "shell/FileFunctions.h"
#include "shell/ImageResample.h"
#include "shell/KokubanCompose.h"
#include "shell/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

// The colour's image when it is there, else the plain board of its shade.
QString ForegroundPath(const QDir& dir, TKokubanColor color)
{
    const QString own = dir.filePath(TTmplDownloader::FrontImageName(color));
    if (QFileInfo::exists(own))
        return own;
    const bool dark = color == kcGreen || color == kcJetBlack;
    return dir.filePath(dark ? QStringLiteral("black.png") : QStringLiteral("white.png"));
}

// The composite fitted into a box of size x size with the sinc kernel, saved as JPEG.
void SaveFitted(const QImage& composite, int size, const QString& path)
{
    const QSize fit = FitSizeKeepAspect(size, size, composite.width(), composite.height());
    QImage scaled(fit, QImage::Format_RGB32);
    ResampleBitmap(composite, scaled, rfSinc);
    // The JPEG is encoded in memory first, so a failed encoding throws before the existing file is
    // removed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "JPEG"))
        throw TKokubanTmplInitializer::EInitalizerError(QStringLiteral("can not save image. (%1)").arg(path));
    if (QFileInfo::exists(path))
        QFile::remove(path);
    SaveFileBytes(path, bytes);
}

}  // namespace

TKokubanTmplInitializer::TKokubanTmplInitializer(QObject* owner) : TWorker(owner) {}

void TKokubanTmplInitializer::RestoreParkedTmplDirs(const QString& logTag, const QString& root)
{
    QStringList failed;
    // The range expression is evaluated once, before the first pass, so failed is complete when
    // the second loop reads it. Failures are only logged; Execute then leaves those folders out by
    // their names.
    for (const QString& path : RestoreParkedDirs(root, &failed))
        WriteLog(logTag, QStringLiteral("template folder %1 restored from an interrupted replacement").arg(path));
    for (const QString& path : failed)
        WriteLog(logTag, QStringLiteral("template folder %1 left by an interrupted replacement cannot be restored").arg(path));
}

void TKokubanTmplInitializer::SetupKokubanTmpl(TTargetAppType tat, const QString& AFolderPath)
{
    const QDir dir(AFolderPath);
    const QString xml = dir.filePath(QStringLiteral("template.xml"));
    // Returns without marking the folder, so Execute does not record it.
    if (!LongPathFileExists(xml))
        return;
    const TKokubanTmpl tmpl(tat, xml);
    for (TKokubanColor color : AllKokubanColors) {
        if (!tmpl.SupportColors().Contains(color))
            continue;
        const QString composite = dir.filePath(TKokubanTmpl::CompositeImageName(color));
        ComposeKokubanImageFile(ForegroundPath(dir, color), dir.filePath(TTmplDownloader::BackImageName(color)),
                                composite, int(color));
        QImage board;
        // The smaller sizes are made from the composite as stored, so it must be written before
        // this point.
        if (!board.load(composite))
            throw EInitalizerError(QStringLiteral("can not load image. (%1)").arg(composite));
        SaveFitted(board, MiddleImageSize, dir.filePath(TKokubanTmpl::MiddleImageName(color)));
        SaveFitted(board, SmallImageSize, dir.filePath(TKokubanTmpl::ThumbnailImageName(color)));
    }
    // Must stay last: an exception in any colour leaves the mark unwritten, and the folder does
    // not pass for prepared with images missing.
    TKokubanTmpl::SetInitializedFolder(AFolderPath);
}

void TKokubanTmplInitializer::Report(TKokubanTmplInitializerState state, int progress)
{
    if (FCallback)
        SendToMain([this, state, progress] { FCallback(this, state, progress); });
}

void TKokubanTmplInitializer::Record(const QString& folder)
{
    bool ok = false;
    const int type = QFileInfo(folder).fileName().toInt(&ok);
    // Only names that are non-negative numbers count, each once: "12" adds 12, while "abc" and
    // "-3" are ignored.
    if (ok && type >= 0 && std::find(FInitializedTypes.begin(), FInitializedTypes.end(), type) == FInitializedTypes.end())
        FInitializedTypes.push_back(type);
}

void TKokubanTmplInitializer::Execute()
{
    Report(ktisStarted, 0);
    try {
        const TTargetAppType tat = FTargetAppType == tatDekigata ? tatDekigata : tatNormal;
        const QString root = TKokubanTmpl::GetTmplsRootDir(tat);
        if (!LongPathDirectoryExists(root))
            throw EInitalizerError(QStringLiteral("TmplRootDir is not exists."));
        // Has to precede the listing below, or restored folders would not be in it.
        RestoreParkedTmplDirs(LogTag(), root);
        QStringList folders;
        for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (!IsParkedDirName(name))  // an old copy that could not be put back
                folders << QDir(root).filePath(name);
        // Runs backwards because removeAt shifts only the entries behind i, which have already
        // been visited.
        for (qsizetype i = folders.size() - 1; i >= 0; --i) {
            if (TKokubanTmpl::IsInitializedFolder(folders[i])) {
                Record(folders[i]);
                folders.removeAt(i);
            }
        }
        const qsizetype n = folders.size();
        // No percentage is -1, so the first one is reported even when it rounds to 0.
        int last = -1;
        // A termination request stops the run between folders; the owner has
        // detached by then and hears nothing more.
        for (qsizetype i = 0; i < n && !Terminated(); ++i) {
            // Rounds half up and counts the folder about to start: three folders give 33, 67 and
            // 100, the last before its work begins. With 400 folders the second and third both
            // give 1, and only the first of these is reported.
            const int progress = int(std::floor(double(i + 1) * 100 / double(n) + 0.5));
            if (progress != last) {
                Report(ktisInterim, progress);
                last = progress;
            }
            try {
                SetupKokubanTmpl(tat, folders[i]);
            } catch (...) {
                QString className;
                QString message;
                DescribeException(std::current_exception(), className, message);
                WriteLog(LogTag(), QStringLiteral("SetupKokubanTmpl(%1) is failed. (%2 : %3)").arg(folders[i], className, message));
            }
            // The mark is read again instead of inferring success, since SetupKokubanTmpl may have
            // thrown or returned early for want of a template.xml.
            if (TKokubanTmpl::IsInitializedFolder(folders[i]))
                Record(folders[i]);
        }
        // A termination request that arrives during the last folder also ends as aborted, although
        // no folder was left out.
        Report(Terminated() ? ktisAborted : ktisFinished, 0);
    } catch (...) {
        WriteLogFailed(LogTag(), std::current_exception());
        Report(ktisFailed, 0);
    }
}
