#pragma once
// The album product's command interface: finds the installed edition (2020 or 2021)
// of the album product's main executable "PELLARO.exe", starts it, runs its commands,
// hands input data to it as JSON files in the exchange folder "Json" and reads its
// answers from standard output. An error object printed as the answer becomes an
// exception of the EPellaroCommandError family.
//
// Every command runs on the caller's thread under one process-wide re-entrant lock,
// held for the whole wait and run (on the main thread every wait, the one for the lock
// too, keeps the event loop turning with user input held back, so a worker holding
// the lock can still hand a report to it); each command first waits while a process of the
// executable is still running (20 checks 500 ms apart through the program's clock;
// the 21st positive check raises EPellaroProcessExistsError). The executable's path is
// fixed once at start-up by InitializePellaroPath and read without the command lock.
// A command run by a worker (TWorker) that is told to stop ends its wait or kills its
// child and raises EAbort. The steps below these commands are in P2019Internal.h.

#include "shell/PellaroErrors.h"
#include "album/CommandLineUnit.h"
#include "platform/Exception.h"
#include "shell/JsonFwd.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TP2019Kouji;

class TP2019 {
public:
    // Not installed ("Pellaroがインストールされていません。"); register-construction failed.
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    // The executable's file name inside the install folder.
    static QString ExeName() { return QStringLiteral("PELLARO.exe"); }

    // Chooses the installed edition from the machine-wide settings and fixes its
    // executable path (empty when none is installed). Called once by the start-up
    // sequence before any other thread runs.
    static void InitializePellaroPath();

    // A process of the chosen executable is running (canonical paths compared).
    static bool ProcessExists();

    // Start the album product detached, showing a construction (id > 0) or a bookrack
    // (id not empty), after the wait for a still running process; they return once it
    // has started. Only the not-installed error reaches the caller; other failures
    // are logged.
    static void Boot(int KoujiID = 0);
    static void Boot(const QString& BookShelfId);

    // Queries: the whole trimmed answer text. Raise EInnerError when not installed.
    static QString GetKoujiInfo(int AKoujiId);
    static QString ListupKouji();
    static QString GetBookShelfTree(int AKoujiID);
    static QString GetPhotoInfoTree(int AKoujiID);
    static QString GetBuildingMasterInfo(int AReferenceNumber);
    static QString GetClassificationsMasterInfo(int AReferenceNumber);
    static QString GetConstructionTypeMasterInfo(int AReferenceNumber);
    // get-bookrack-tree read into the construction's bookrack tree (ParseBookShelfTree
    // of P2019Kouji.h), owned by the caller; nullptr when the reply holds no tree.
    static std::unique_ptr<TP2019Kouji> GetBookShelfTreeEx(int AKoujiID);

    // register-construction: the new construction id; raises EInnerError when the
    // answer's "constructionId" is 0 or the answer is not such an object.
    static int RegsitKouji(const TJson& NewKoujiJson);
    // File commands with progress lines: the answer's last line as an object
    // (RegistPhotoSet) or array (the other two); nothing when it is not JSON; a JSON
    // value of the other kind raises EConvertError.
    static std::optional<TJson> RegistPhotoSet(int AKoujiId, const TJson& PhotoSetJson,
                                               const TCommandLineCallback& Callback = {});
    static std::optional<TJson> GetRegisterState(int AKoujiId, const TJson& AFileJsonArray,
                                                 const TCommandLineCallback& Callback = {});
    static std::optional<TJson> RegistBookrackItems(int AKoujiId, const TJson& AFileJsonArray,
                                                    const TCommandLineCallback& Callback = {});
    // True exactly when the answer is an object whose "error" is the number 0.
    static bool DeleteEmptyBookrack(const QString& ABookrackId);

    // Prunes the subfolders of the exchange folder to the 8 with the greatest names;
    // failures are logged, never raised. Called at exit: it waits for the command
    // lock 3 s at most (through the program's clock) and is skipped, logged, when a
    // command still holds it.
    static void ClearSubJsonDir();
};

// The chosen executable path (empty when none is installed); read without a lock.
QString GetPellaroExePath();
// The path is not empty and the file exists (tested on each call).
bool IsPellaroInstalled();
