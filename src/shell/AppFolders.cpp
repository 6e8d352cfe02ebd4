/*
 * Builds the program's folder paths by appending fixed suffixes to the platform roots. Nothing is
 * cached: each call asks the platform again, and the template folders also read their version
 * number from the machine-wide store. The two globals only hold the update choice for the exit
 * code.
 */
#include "shell/AppFolders.h"

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

QString AcceptedUpdaterPath;
bool RunUpdaterOnExit = false;

#define TC_APP_FOLDER "/Merdane/TovelinConnect2020_iOS"

QString GetAppDataDir() { return TPlatformFolders::UserAppData() + QStringLiteral(TC_APP_FOLDER); }
QString GetCommonAppDataDir() { return TPlatformFolders::CommonAppData() + QStringLiteral(TC_APP_FOLDER); }

QString GetAppTempDir() { return GetAppDataDir() + QStringLiteral("/Temp"); }
QString GetAppLogDir() { return GetAppDataDir() + QStringLiteral("/Log"); }
QString GetAppJsonDir() { return GetAppDataDir() + QStringLiteral("/Json"); }
QString GetDekigataDir() { return GetAppDataDir() + QStringLiteral("/Dekigata"); }
QString GetDekigataDataDir() { return GetDekigataDir() + QStringLiteral("/Data"); }
QString GetDekigataWorkDir() { return GetDekigataDir() + QStringLiteral("/Work"); }

QString GetKokubanTmplsDirOf(int version)
{
    return GetCommonAppDataDir() + QStringLiteral("/KokubanTmpls2/") + QString::number(version);
}

QString GetDekigataTmplsDirOf(int version)
{
    return GetCommonAppDataDir() + QStringLiteral("/DekigataTmpls/") + QString::number(version);
}

namespace {

// Checks that the value exists before reading it, because ReadInteger raises on a missing one. The
// read-only open never creates the key.
int ReadTmplsVersion(const QString& key)
{
    TRegistry reg(THive::LocalMachine);
    const QString name = QStringLiteral("CuurentVersion");
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name))
        return 0;
    return reg.ReadInteger(name);
}

}  // namespace

int ReadKokubanTmplsVersion()
{
    return ReadTmplsVersion(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"));
}

int ReadDekigataTmplsVersion()
{
    return ReadTmplsVersion(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\DekigataTmpls"));
}

// The version is read anew on each call, so a stored 3 gives a path ending in "KokubanTmpls2/3"
// and a missing one "KokubanTmpls2/0". The folder itself is not checked.
QString GetKokubanTmplsDir() { return GetKokubanTmplsDirOf(ReadKokubanTmplsVersion()); }
QString GetDekigataTmplsDir() { return GetDekigataTmplsDirOf(ReadDekigataTmplsVersion()); }

bool ForceAppDataDir()
{
    const QString dir = GetAppDataDir();
    // mkpath also returns true when the folder is already there, so repeated calls do no harm.
    return QDir().mkpath(dir);
}

QString GetMyPicturesPath() { return TPlatformFolders::Pictures(); }
QString GetDesktopPath() { return TPlatformFolders::Desktop(); }
QString GetHomePath() { return TPlatformFolders::Home(); }

QString ExistingFolderOrHome(const QString& folder)
{
    // A path that names a plain file falls back to the home folder too.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : GetHomePath();
}

QString GetWindowsTempPath()
{
    const QString temp = TPlatformFolders::Temp();
    // Callers append a file name directly, so "/tmp" becomes "/tmp/" while "/tmp/" stays as it is.
    return temp.endsWith(QLatin1Char('/')) ? temp : temp + QLatin1Char('/');
}
