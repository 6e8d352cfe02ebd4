/*
 * Resolves each folder at the moment it is asked for, with nothing cached and no folder created.
 * The lookups first test Root(), which reads the environment again on each call; a non-empty root
 * leads to a fixed subfolder of it through Under(). Without one they fall back to Qt's standard
 * locations through Standard(), or to fixed system paths.
 */
#include "platform/Folders.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Call this only after Root() proved non-empty: with an empty root, "Temp" would become "/Temp" at
// the top of the file system.
QString Under(const QString& relative)
{
    return QDir::cleanPath(TPlatformFolders::Root() + QLatin1Char('/') + relative);
}

QString Standard(QStandardPaths::StandardLocation location, const QString& fallback)
{
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? fallback : QDir::cleanPath(path);
}

}  // namespace

QString TPlatformFolders::Root()
{
    const QString root = qEnvironmentVariable(RootVariable());
    // The empty test must come first, because QDir("") means the current directory. A relative
    // root is resolved against the current directory, so changing that directory later moves the
    // folders.
    return root.isEmpty() ? QString() : QDir::cleanPath(QDir(root).absolutePath());
}

QString TPlatformFolders::UserAppData()
{
    if (!Root().isEmpty())
        return Under(QStringLiteral("User/AppData"));
    return Standard(QStandardPaths::GenericDataLocation, QDir::homePath() + QStringLiteral("/.local/share"));
}

QString TPlatformFolders::CommonAppData()
{
    if (!Root().isEmpty())
        return Under(QStringLiteral("Common"));
    return CommonAppDataOf(SystemCommonAppData());
}

QString TPlatformFolders::CommonAppDataOf(const QString& systemFolder)
{
    // Not writable is the normal state after an administrator's install: the
    // installed templates are there, and a per-user folder would hide them.
    const QFileInfo system(systemFolder);
    // A missing path or a plain file fails this test and leads to the per-user folder below.
    if (system.isDir())
        return QDir::cleanPath(system.absoluteFilePath());
    return UserAppData() + QStringLiteral("/tovelinconnect2020-common");
}

QString TPlatformFolders::Pictures()
{
    if (!Root().isEmpty())
        return Under(QStringLiteral("User/Pictures"));
    return Standard(QStandardPaths::PicturesLocation, QDir::homePath() + QStringLiteral("/Pictures"));
}

QString TPlatformFolders::Desktop()
{
    if (!Root().isEmpty())
        return Under(QStringLiteral("User/Desktop"));
    return Standard(QStandardPaths::DesktopLocation, QDir::homePath() + QStringLiteral("/Desktop"));
}

QString TPlatformFolders::Home()
{
    if (!Root().isEmpty())
        return Under(QStringLiteral("User"));
    return QDir::cleanPath(QDir::homePath());
}

QString TPlatformFolders::Temp()
{
    if (!Root().isEmpty())
        return Under(QStringLiteral("Temp"));
    return QDir::cleanPath(QDir::tempPath());
}

QString TPlatformFolders::HiveFile(THive hive)
{
    const QString name = hive == THive::LocalMachine ? QStringLiteral("machine.reg") : QStringLiteral("user.reg");
    if (!Root().isEmpty())
        return Under(QStringLiteral("Registry/") + name);
    // The machine file in /etc is used only if it exists; otherwise machine.reg sits beside
    // user.reg in the user's configuration folder.
    if (hive == THive::LocalMachine) {
        const QString system = QStringLiteral("/etc/tovelinconnect2020/machine.reg");
        if (QFileInfo::exists(system))
            return system;
    }
    return Standard(QStandardPaths::GenericConfigLocation, QDir::homePath() + QStringLiteral("/.config"))
           + QStringLiteral("/TovelinConnect2020/") + name;
}

QString TPlatformFolders::ProgramFiles()
{
    if (!Root().isEmpty())
        return Under(QStringLiteral("Programs"));
    return QStringLiteral("/opt");
}
