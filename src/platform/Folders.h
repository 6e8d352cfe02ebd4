#pragma once
// The roots of every folder the program reads or writes outside its install folder.
// The environment variable TOVELINCONNECT2020_ROOT moves all of them under one
// folder, so a test or a demo never touches the user's files; without it the XDG
// locations are used. Paths come without a trailing separator.

#include <QString>

enum class THive;

class TPlatformFolders {
public:
    static const char* RootVariable() { return "TOVELINCONNECT2020_ROOT"; }
    // The moved root, empty when the variable is not set.
    static QString Root();

    static QString UserAppData();     // per-user application data (roaming)
    static QString CommonAppData();   // all-users application data
    // The system's all-users folder, which an administrator creates (the installer
    // fills it; users usually may only read it).
    static QString SystemCommonAppData() { return QStringLiteral("/var/lib/tovelinconnect2020"); }
    // The all-users folder without a moved root: systemFolder whenever it is a folder,
    // writable or not (a write that fails there is the writer's to log and report);
    // else a folder in the per-user application data.
    static QString CommonAppDataOf(const QString& systemFolder);
    static QString Pictures();
    static QString Desktop();
    // The user's home folder (under the moved root: the folder that holds Pictures and
    // Desktop).
    static QString Home();
    static QString Temp();
    static QString HiveFile(THive hive);
    // Where outside programs (the album product) are installed.
    static QString ProgramFiles();
};
