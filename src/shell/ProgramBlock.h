#pragma once
// Routines of the program block (main()): the log of the first instance and the
// update installer that runs after the program has ended.

#include <QString>

// Makes sure the per-user "Log" folder exists and opens a new log file in it. When
// the folder cannot be made or the file cannot be opened, the program runs without
// a log. Returns whether a log is open.
bool OpenAppLog();

// The update script beside the installer: its name with the extension ".sh" ("setup.sh"
// for "setup.exe"; "setup.sh.sh" for an installer "setup.sh", never the installer itself).
QString UpdaterScriptPath(const QString& installerPath);
// The script: runs the installer with "/VERYSILENT /AUTOUPDATE", deletes it, then
// deletes itself. Paths are quoted for the shell.
QString UpdaterScriptText(const QString& installerPath, const QString& scriptPath);
// Writes the script for AcceptedUpdaterPath and starts it detached through the
// process starter; false when it could not be written or started.
bool RunUpdaterBatch();
// At exit: runs the update script when an installer was accepted and still exists.
// Returns whether the script was started.
bool RunAcceptedUpdater();
