/*
 * Builds the names of job work folders and clears away what dead processes left under such names.
 * The two functions depend on one name format: a change to the name built here must be matched in
 * the pattern of the clean-up, or leftovers stay for good.
 */
#include "asbuilt/DekigataWorkDir.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString NewDekigataWorkDir()
{
    return GetDekigataWorkDir() + QLatin1Char('/')
           + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss_zzz"), TClock::Instance().Now()) + QLatin1Char('-')
           + QString::number(QCoreApplication::applicationPid());
}

QStringList RemoveStaleDekigataWork(const QString& workDir)
{
    // The folder, or the zip, the package or the zip's temporary file beside it.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{8}_\\d{6}_\\d{3}(?:-(\\d+))?(?:\\.zip|\\.dip|\\.zip\\.[^/]+)?\\z"));
    QStringList removed;
    const QDir dir(workDir);
    // An empty path would make QDir stand for the current directory, and the clean-up would then
    // scan that.
    if (workDir.isEmpty() || !dir.exists())
        return removed;
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = pattern.match(info.fileName());
        // isDir follows links, so a link is passed over before the deletion below can treat it as
        // a folder.
        if (!match.hasMatch() || info.isSymLink())
            continue;
        const QString pid = match.captured(1);
        // A name ending in "_042-1234.zip" captures 1234 and stays while a process with that id
        // runs, even if the id has since been reused.
        if (!pid.isEmpty() && TAtomicFile::ProcessRuns(pid.toLongLong()))
            continue;
        const bool gone = info.isDir() ? DeletePathByShell(info.filePath(), false) : QFile::remove(info.filePath());
        if (gone)
            removed.append(info.filePath());
    }
    return removed;
}
