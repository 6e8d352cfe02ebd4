#pragma once
// Where the program keeps its data: the per-user data folder with its subfolders, the
// all-users folder with the installed templates, and the user's Pictures and Desktop.
// Every path derives from the roots of TPlatformFolders (moved as a whole by
// TOVELINCONNECT2020_ROOT) and comes without a trailing separator unless said. None of
// these functions creates a folder except ForceAppDataDir; they keep no state and may
// be called from any thread.

#include <QString>

// Per-user data folder: <per-user application data>/Merdane/TovelinConnect2020_iOS.
QString GetAppDataDir();
// All-users data folder: <all-users application data>/Merdane/TovelinConnect2020_iOS.
// The installer fills it; the program only reads it.
QString GetCommonAppDataDir();

// Subfolders of the per-user data folder.
QString GetAppTempDir();       // "Temp": work files
QString GetAppLogDir();        // "Log": log files
QString GetAppJsonDir();       // "Json": album product command files
QString GetDekigataDir();      // "Dekigata": as-built work
QString GetDekigataDataDir();  // "Dekigata/Data": results of the as-built client, emptied at start
QString GetDekigataWorkDir();  // "Dekigata/Work": as-built packages in progress

// Installed template folders below the all-users data folder:
// "KokubanTmpls2/<version>" (blackboard app) and "DekigataTmpls/<version>" (as-built app).
QString GetKokubanTmplsDirOf(int version);
QString GetDekigataTmplsDirOf(int version);
// The installed template versions from the machine-wide store ("CuurentVersion" of
// "SoftWare\Merdane\TovelinConnect2020_iOS\KokubanTmpls" and "...\DekigataTmpls"),
// 0 when the key or the value is missing; a value of another type raises
// ERegistryException.
int ReadKokubanTmplsVersion();
int ReadDekigataTmplsVersion();
// The template folders of the installed versions ("0" when none is stored).
QString GetKokubanTmplsDir();
QString GetDekigataTmplsDir();

// Creates the per-user data folder with its missing parents; returns whether it exists.
bool ForceAppDataDir();

QString GetMyPicturesPath();
QString GetDesktopPath();
QString GetHomePath();
// Where a file dialog opens: the folder itself when it exists, else the home folder (a
// desktop without a Pictures or Desktop folder, a remembered folder since removed), so
// that a dialog never opens in the program's working folder.
QString ExistingFolderOrHome(const QString& folder);
// The system's temporary folder, with a trailing separator.
QString GetWindowsTempPath();

// An update installer accepted by the user (full path), run after the program has
// ended when RunUpdaterOnExit is set. Set and cleared by the first menu on the main
// thread; read by the program block at exit.
extern QString AcceptedUpdaterPath;
extern bool RunUpdaterOnExit;
