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

class IPairingStepView;
class TWizardController;

class TDekigataStepReports {
public:
    using TAnswer = std::function<void(bool)>;
    struct THooks {
        // The wizard's one-button message (large: font size 14); after (may be empty)
        // runs once it is closed while the wizard is open.
        std::function<void(const QString& text, bool large, std::function<void()> after)> Message;
        // The wizard's two-button question; its answer reaches the wizard only while it
        // is open.
        std::function<void(const QString& text, TAnswer answer)> Ask;
        // Wraps an answer so that it reaches the wizard only while it is open.
        std::function<TAnswer(TAnswer answer)> Bound;
    };

    static const QString kDekigataRunningRetry;
    static const QString kCliNotInstalled;
    // The message of an unexpected client answer: with its code, or, unless alwaysCode,
    // without it for 0 and 200.
    static QString CliErrorCodeText(int code, bool alwaysCode);

    TDekigataStepReports(IPairingStepView& view, THooks hooks);
    // The wizard's own notices (large: kLargeFont) and questions.
    TDekigataStepReports(IPairingStepView& view, TWizardController& wizard);

    IPairingStepView& View() const { return FView; }
    void Message(const QString& text, std::function<void()> after = {})
    {
        FHooks.Message(text, false, std::move(after));
    }
    void LargeMessage(const QString& text) { FHooks.Message(text, true, {}); }
    void Ask(const QString& text, TAnswer answer) { FHooks.Ask(text, std::move(answer)); }
    TAnswer Bound(TAnswer answer) { return FHooks.Bound(std::move(answer)); }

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
    THooks FHooks;
};
