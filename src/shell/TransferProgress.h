#pragma once
// The relay between a transfer and its caller's progress callback: reports a value
// only when it changed, and keeps what the callback raises inside libcurl's C frames
// until libcurl has returned.

#include "shell/WinInetUtils.h"

#include <exception>

class TTransferProgress {
public:
    // The callback is held by value: a relay may outlive the caller's temporary.
    explicit TTransferProgress(TWinInetUtils::TCallback callback) : FCallback(std::move(callback)) {}
    void Reset() { FLast = -1; }
    // Whether the transfer may continue.
    bool Report(int value);
    // The same from inside libcurl's callbacks, whose C frames no exception may cross:
    // what the caller's callback raises is kept, stops the transfer and is raised again
    // by RaiseKept once libcurl has returned.
    bool ReportInTransfer(int value) noexcept;
    void RaiseKept() const;
    // done of total in whole per cent, rounded; 0 when the total is unknown.
    static int Percent(qint64 done, qint64 total);

private:
    TWinInetUtils::TCallback FCallback;
    int FLast = -1;
    std::exception_ptr FError;
};
