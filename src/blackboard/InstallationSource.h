#pragma once
// Where the installations of the tablet apps come from: the file "Installations.json"
// in the per-user data folder, which the office's administrator fills (format in the
// README). Per app ("blackboard", "asbuilt") it lists the installations and a
// "carriedOver" flag; other members and sections are kept as they are when the
// program rewrites the file (atomically) to forget an installation or to clear the flag.
//
// All operations hold TInstallationStores::Lock().

#include "blackboard/PairingInfo.h"
#include "shell/AppTypes.h"

#include <QString>

struct TInstallationList {
    TPairingInfoArray Installations;
    // 0, or one of the failure codes below (12001 or above: the wizards offer a retry).
    int ResultCode = 0;
    // The list was carried over from the arrangement by pairing keys: the wizard shows
    // its notice. Reported once; the listing clears it in the file.
    bool CarriedOver = false;
};

class TInstallationSource {
public:
    TInstallationSource() = delete;

    static constexpr int ResultOk = 0;
    static constexpr int ResultFileMissing = 12100;     // no file yet
    static constexpr int ResultFileUnreadable = 12101;  // the file cannot be read
    static constexpr int ResultFileMalformed = 12102;   // empty, no JSON object, or a section of another shape

    static QString FilePath();

    // The installations of the app in file order. An entry that is no object, has no
    // serial id or no app id, a member of another type, or repeats a serial id is left
    // out (and logged); it stays in the file. An app without a section lists none with
    // ResultOk; so does tatNone.
    static TInstallationList ListInstallations(TTargetAppType app);

    // Removes the app's installations with this serial id from the file. False when
    // the file lists none (or cannot be read: nothing is changed then); a file that
    // cannot be rewritten raises EFileStreamError and keeps its old content.
    static bool ForgetInstallation(TTargetAppType app, const QString& serialId);
};
