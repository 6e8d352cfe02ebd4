#pragma once
// Start-up command of the program. The album product, an AutoPlay start or a second
// start of the program passes a command on the command line as items "name=value":
// "mode" (createBlackboard, registerPhoto, dekigata or any other text),
// "constructionId", "csvfile" and "documentId". An accepted command stays pending
// until the first menu extracts it or a wizard refuses it; the boot lock guards it
// between the start-up, the hand-over from a second start and the first menu.

#include "platform/Exception.h"
#include "shell/Compat.h"

#include <QString>
#include <QStringList>

class TBootUtils {
public:
    TBootUtils() = delete;

    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    // Splits the hand-over text as comma text and parses the items.
    static void SetCmdLineData(const QString& csvCmdText);

    static bool IsCreateBlackboard(const QString& modeText);
    static bool IsRegisterPhoto(const QString& modeText);
    static bool IsDekigata(const QString& modeText);

    static void ClearCommand();
    // Returns whether a command was pending and hands out its mode and ids; the
    // command is cleared in any case.
    static bool ExtractCommand(QString& mode, int& koujiId, int& documentId);

    // Stores the current local time as the time of the last start.
    static void WriteBootDateTime();

    // Second start: activates the running first instance's window of the class and
    // title and hands the own arguments over. False when nobody takes hand-overs under
    // that name (the first instance is starting up or ending: the caller retries);
    // raises EOqCopyDataError when the hand-over fails. A command line too long to hand
    // over is refused: stderr and the first instance's log say so, and it returns true.
    static bool ShowConnectWindow(const QString& className, const QString& windowTitle);
};

// The program's arguments (index 0 the program path) as the start-up parsed them.
void ParseCommandLine(const QStringList& arguments);
QStringList ProgramArguments();
// Reads the items of the list and makes their command pending when it names the
// as-built mode or a construction; otherwise nothing changes.
void ParseBootCommand(const QStringList& items);

// The program GUID ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") and title.
QString GetAppGuid();
QString GetAppTitle();
// The name under which the first instance's window of the class and title takes
// hand-overs.
QString HandOverNameOf(const QString& className, const QString& windowTitle);

bool IsCommandPending();
// The pending mode and construction id, and the Japanese name of the mode.
QString GetCommandMode();
int GetCommandConstructionId();
QString GetCommandDisplayName();
// The pending command in one line for the log.
QString GetCommandLogText();

// Writes the time as the date-time value named by the program GUID under the boot
// key of the per-user store. A failure is logged and never raised.
void WriteBootLog(TDateTime time);
// The boot key of the per-user store.
QString BootKeyPath();

// The hand-over text: the arguments from index 1, each quoted with double quotes,
// joined by ","; empty without arguments.
QString BuildCommandLineCsv(const QStringList& arguments);
