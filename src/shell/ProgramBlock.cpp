#include "shell/ProgramBlock.h"

#include "platform/ProcessStarter.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// text in single quotes for the POSIX shell; an inner single quote becomes '\''.
QString ShellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

}  // namespace

bool OpenAppLog()
{
    const QString folder = GetAppLogDir();
    if (!LongPathForceDirectories(folder))
        return false;
    return OpenLogFile(folder);
}

QString UpdaterScriptPath(const QString& installerPath)
{
    const QFileInfo info(installerPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QDir folder(info.absolutePath());
    // An installer that is itself a shell script ("setup.sh") keeps its name: writing the
    // script over it would lose the installer and make the script run itself forever.
    if (base + QStringLiteral(".sh") == name)
        return folder.filePath(name + QStringLiteral(".sh"));
    return folder.filePath(base + QStringLiteral(".sh"));
}

QString UpdaterScriptText(const QString& installerPath, const QString& scriptPath)
{
    return ShellQuoted(installerPath) + QStringLiteral(" /VERYSILENT /AUTOUPDATE\n")
           + QStringLiteral("rm -f -- ") + ShellQuoted(installerPath) + u'\n'
           + QStringLiteral("rm -f -- ") + ShellQuoted(scriptPath);
}

bool RunUpdaterBatch()
{
    const QString installer = QFileInfo(AcceptedUpdaterPath).absoluteFilePath();
    const QString script = UpdaterScriptPath(installer);
    try {
        SaveFileBytes(script, UpdaterScriptText(installer, script).toUtf8());
    } catch (const Exception& e) {
        WriteLogFailed(QStringLiteral("RunUpdaterBatch"), e);
        return false;
    }
    if (!LongPathFileExists(script))
        return false;
    // A downloaded installer is not yet marked as a program.
    QFile::setPermissions(installer, QFile::permissions(installer) | QFile::ExeOwner | QFile::ExeUser);
    return TProcessStarter::Instance().StartDetached(QStringLiteral("/bin/sh"), {script},
                                                     QFileInfo(script).absolutePath());
}

bool RunAcceptedUpdater()
{
    if (!RunUpdaterOnExit || AcceptedUpdaterPath.isEmpty() || !LongPathFileExists(AcceptedUpdaterPath))
        return false;
    return RunUpdaterBatch();
}
