#pragma once
// The steps below TP2019's commands: the run of one command, the reading of its
// answer, the exchange files and the album product's log folders. For TP2019 itself
// and its tests; callers use TP2019.

#include "album/CommandLineUnit.h"
#include "shell/JsonFwd.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TP2019Internal {
public:
    TP2019Internal() = delete;

    // How many exchange files the folder keeps.
    static constexpr int MaxCommandJsonFiles = 50;

    // Runs one command of the executable under the command lock (wait, run, error
    // check) and returns the trimmed answer. Raises the EPellaroCommandError family.
    static QString RunPellaroCommand(const QStringList& Arguments, const TCommandLineCallback& Callback = {});
    // Raises the exception an error object on the answer's last line stands for.
    static void CheckPellaroCommandResult(const QString& Answer);
    // Writes the value as a new exchange file named by the local time and the command
    // word; the folder then holds the newest MaxCommandJsonFiles files with the new
    // one. Returns its path.
    static QString WriteCommandJson(const TJson& Value, const QString& CommandWord);
    // Deletes the oldest "*.json" files directly in folder until at most keep remain.
    static void PruneCommandJsonFiles(const QString& Folder, int keep);
    // Latest last-write time of the files in the edition's log folder, invalid when none.
    static QDateTime GetNewestLogTime(int year);
    // The folder the edition's logs are written to.
    static QString PellaroLogDir(int year);
};
