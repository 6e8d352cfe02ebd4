#pragma once
// The album product's as-built command-line client "PELLAROCLI.exe", installed beside
// its main executable: it lists a construction's as-built file books, exports their
// data as JSON, takes changed data back and opens the album product on the as-built
// view. Each command answers with a JSON object carrying "code" on the last line of
// its standard output (200: success); before it the client prints progress lines
// ({"total":t,"progress":p}) that the caller's callback sees in the cumulative output.
//
// The two export commands have the client write a JSON file into a new output folder
// "<as-built data folder>/yyyymmdd_hhnnss.zzz(<Name>)"; a second export in the same
// millisecond gets a numbered folder of its own, never the first one's.
//
// Every command runs on the caller's thread under the client lock, one process-wide
// re-entrant lock of its own: it is independent of the album product's command lock
// (the executable's path is fixed at start-up and read without any lock), so a client
// command and an album product command never wait for each other. On the main thread
// the wait for the lock keeps the event loop turning with user input held back, so a
// job that holds it can still hand its progress to the main thread.

#include "album/CommandLineUnit.h"
#include "platform/Exception.h"

#include <QString>

// A failure of the client's linkage; the output folder cannot be created.
TC_DECLARE_EXCEPTION(EPellaroCliError, Exception);
// The client answered 476: the as-built view is already in use ("Dekigata already running.").
TC_DECLARE_EXCEPTION(EDekigataAlreadyRunning, EPellaroCliError);
// "PELLAROCLI.exe" does not exist ("PELLAROCLI not exists.").
TC_DECLARE_EXCEPTION(EPellaroCliNotInstalled, Exception);

// The result of one client command.
struct TPellaroCliCommandResult {
    // The answer's "code"; 0 when the answer carries none.
    int FCode = 0;
    // The whole standard output, trimmed.
    QString FResultText;
    // For the export commands: the JSON file the client was told to write.
    QString FJsonPath;
};

class TPellaroCliUtils {
public:
    TPellaroCliUtils() = delete;

    static QString ExeName() { return QStringLiteral("PELLAROCLI.exe"); }
    static constexpr int CodeSuccess = 200;
    static constexpr int CodeAlreadyRunning = 476;

    // get-dekigata-archive: the construction's file books into "Archives.json".
    static void GetDekigataArchives(int AKoujiId, TPellaroCliCommandResult& AResult,
                                    const TCommandLineCallback& ACallback = {});
    // get-dekigata-data: the data of the documents (ids joined by commas) into
    // "DekigataData.json".
    static void GetDekigataData(int AKoujiId, const QString& ADocumentIds, TPellaroCliCommandResult& AResult,
                                const TCommandLineCallback& ACallback = {});
    // update-dekigata-data: hands a changed data file back.
    static void UpdateDekigataData(int AKoujiId, const QString& ADekigataJsonPath, TPellaroCliCommandResult& AResult,
                                   const TCommandLineCallback& ACallback = {});
    // dekigata-show: opens the album product on the construction's as-built view.
    static void ShowDekigata(int AKoujiId, TPellaroCliCommandResult& AResult,
                             const TCommandLineCallback& ACallback = {});

    // Runs the client with the arguments under the client lock and fills the result.
    // Raises EPellaroCliNotInstalled before anything runs when the client is missing,
    // EDekigataAlreadyRunning for the code 476; any other code reaches the caller in
    // the result. A failure of the run is logged and passes on.
    static void ExecuteCliCommand(const QStringList& Arguments, TPellaroCliCommandResult& AResult,
                                  const TCommandLineCallback& ACallback = {});

    // The code of an answer: the last line's object's "code" when it is a non-zero
    // number, else its value when it is a text of decimal digits (blanks around them
    // aside; any other text, a hexadecimal form among them, gives 0); 0 for an answer
    // whose last line is no JSON object.
    static int ReadResultCode(const QString& AResultText);

    // Makes a new output folder "yyyymmdd_hhnnss.zzz(<Name>)" in the as-built data
    // folder (the local time through the program's clock; "_2", "_3"... appended when
    // that folder exists already) and returns it. Raises EPellaroCliError when it
    // cannot be created.
    static QString CreateDekigataDataDir(const QString& Name);

    // Deletes every subfolder of the as-built data folder with everything inside;
    // files directly in it stay; what cannot be deleted stays and is logged. Run once
    // at start-up by the first instance only, after the single-instance check.
    static void ClearDekigataDataDirs();

    // The folder of the album product's main executable followed by ExeName(); empty
    // when the album product is not installed.
    static QString GetCliExePath();
    static bool CliExists();
};
