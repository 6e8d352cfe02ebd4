#pragma once
// The reports of the as-built jobs as the two as-built wizards (measurement preparation,
// report) show them alike: the progress overlay of a client, cloud or transfer job (with
// the reconnecting title while the HTTP client waits to retry), and the messages of a
// failed client job (the as-built software already running, the client missing, an
// unexpected answer). The phases of both wizards put their own messages and questions
// through here; the wizard decides, through the hooks, how they are shown.

#include "asbuilt/CustomCloudKoujiThread.h"
#include "asbuilt/CustomPellaroCliThread.h"
#include "asbuilt/DekigataDataTransfer.h"

#include <QString>
#include <functional>

#include "shell/WizardController.h"

class IPairingStepView;

class TDekigataStepReports {
public:
    using TAnswer = std::function<void(bool)>;

    static const QString kDekigataRunningRetry;
    static const QString kCliNotInstalled;
    // The message of an unexpected client answer: with its code, or, unless alwaysCode,
    // without it for 0 and 200.
    static QString CliErrorCodeText(int code, bool alwaysCode);

    // The messages and questions are the wizard's own: their answers reach it only
    // while it is open.
    TDekigataStepReports(IPairingStepView& view, TWizardController& wizard) : FView(view), FWizard(wizard) {}

    IPairingStepView& View() const { return FView; }
    void Message(const QString& text, std::function<void()> after = {}) { FWizard.Message(text, std::move(after)); }
    void LargeMessage(const QString& text) { FWizard.Message(text, {}, TWizardController::kLargeFont); }
    void Ask(const QString& text, TAnswer answer) { FWizard.Ask(text, false, std::move(answer)); }
    TAnswer Bound(TAnswer answer) { return FWizard.Bound(std::move(answer)); }

    // A job's report before its last shows the overlay with title and the progress
    // (false); the last hides it (true). A cloud or transfer job's progress brings the
    // title back after a retry, and its retry shows that it reconnects.
    bool Ended(TPellaroCliCallbackType type, int progress, const QString& title);
    bool Ended(const TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int progress,
               const QString& title);
    bool Ended(const TDekigataDataTransfer* sender, TDekigataTransferCallbackType type, int progress,
               const QString& title);

    // A client job's failure: the already-running question (yes runs retry), the
    // client-missing message or the message of its result code.
    void CliFailure(const TCustomPellaroCliThread* sender, std::function<void()> retry, bool alwaysCode);

private:
    IPairingStepView& FView;
    TWizardController& FWizard;
};
