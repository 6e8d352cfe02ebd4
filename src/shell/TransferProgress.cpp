/*
 * Report filters out repeated values and asks the callback whether to go on; ReportInTransfer
 * turns its exception into a stop, which RaiseKept raises again later.
 */
#include "shell/TransferProgress.h"

#include <cmath>

bool TTransferProgress::Report(int value)
{
    if (!FCallback || value == FLast)
        return true;
    FLast = value;
    bool canContinue = true;
    FCallback(value, canContinue);
    return canContinue;
}

bool TTransferProgress::ReportInTransfer(int value) noexcept
{
    try {
        return Report(value);
    } catch (...) {
        FError = std::current_exception();
        return false;
    }
}

void TTransferProgress::RaiseKept() const
{
    if (FError)
        std::rethrow_exception(FError);
}

int TTransferProgress::Percent(qint64 done, qint64 total)
{
    // 2 of 3 gives 67.17 after adding the half, cut to 67.
    return total <= 0 ? 0 : int(std::trunc(double(done) / double(total) * 100.0 + 0.5));
}
