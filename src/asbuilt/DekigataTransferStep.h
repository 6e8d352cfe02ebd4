#pragma once
// The transfer of the measurement wizard: the construction recorded for the chosen
// installations, then the transfer job (the package built once and uploaded for every
// installation, under the window's job semaphore) with its progress and the message of
// its end.

#include "asbuilt/DekigataDataTransfer.h"
#include "shell/JobSlot.h"
#include "asbuilt/TransferDataType.h"
#include "blackboard/PairingInfo.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class TDekigataStepReports;
class TDekigataFileBook;
class TKoujiStep;

class TDekigataTransferStep {
public:
    struct THooks {
        // The package reached every installation.
        std::function<void()> Delivered;
        // The transfer failed or was stopped (after its message was asked for).
        std::function<void()> Undelivered;
        // The transfer has ended and let go of the job semaphore.
        std::function<void()> Ended;
    };
    struct TInputs {
        TTransferDataType TransferDataType = tdtNone;
        const TKoujiStep& Kouji;
        const TPairingInfoArray& PairingInfos;
        std::vector<TDekigataFileBook*> Books;
    };

    static const QString kTransferTitle;
    static const QString kTransferFailed;
    static const QString kTransferAborted;

    // The workers are children of owner.
    TDekigataTransferStep(TDekigataStepReports& reports, QObject* owner, THooks hooks);

    TDekigataDataTransfer* Transfer() const { return FTransfer.Job(); }
    // Nothing while a transfer runs or the job semaphore is taken.
    void Start(const TInputs& inputs);
    // The window closes: the transfer stops and its reports are ignored.
    void Close() { FTransfer.Close(); }

private:
    void Report(TDekigataDataTransfer* sender, TDekigataTransferCallbackType type, int progress);

    TDekigataStepReports& FReports;
    QObject* FOwner;
    THooks FHooks;
    TJobSlot<TDekigataDataTransfer> FTransfer;
};
