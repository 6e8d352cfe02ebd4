#pragma once
// Opens the album product on a construction's as-built view (the client's
// dekigata-show) off the main thread, so the window stays painted and can be closed
// while the client starts the as-built software. The outcome is read in the
// termination report: the client's answer code, or whether it said that the as-built
// software is already running; any other failure leaves the code at 0.

#include "shell/Worker.h"

class TShowDekigataThread : public TWorker {
public:
    explicit TShowDekigataThread(QObject* owner);
    ~TShowDekigataThread() override;

    int ConstructionId() const { return FConstructionId; }
    void SetConstructionId(int value) { FConstructionId = value; }

    // The answer's code; 0 when the client raised.
    int ResultCode() const { return FResultCode; }
    bool DekigataAlreadyRunning() const { return FDekigataAlreadyRunning; }

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TShowDekigataThread"); }

private:
    int FConstructionId = 0;
    int FResultCode = 0;
    bool FDekigataAlreadyRunning = false;
};
