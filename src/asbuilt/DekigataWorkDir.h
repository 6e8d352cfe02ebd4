#pragma once
// The work folders of the as-built jobs in "Dekigata/Work" (the package transfer and
// the cloud download): each named by the local time of the job's start and the id of
// the process that runs it, "yyyymmdd_hhnnss_zzz-<pid>", with the job's zip and package
// beside it under the same name ("….zip", "….dip", and the zip's temporary file
// "….zip.<suffix>"). A job removes them when it ends; a killed process leaves them,
// and the next start of the program removes those of processes that no longer run.

#include <QString>
#include <QStringList>

// The full path of a new job's work folder in the as-built work folder (not created).
QString NewDekigataWorkDir();

// Removes from workDir what jobs of processes that no longer run left: their work
// folders with everything in them and the files beside them. Names without a process
// id are those of earlier versions of the program, whose processes have all ended
// when the single instance starts; they go too. Anything else stays. Returns the
// removed paths.
QStringList RemoveStaleDekigataWork(const QString& workDir);
