#pragma once
// The HTTP client's retry policy: an operation runs its attempt up to five times, 1, 2,
// 3 and 4 seconds apart (through the program's clock; a pause ends early when the job
// on this thread is asked to stop). Only the operation's own transport errors are
// retried; anything else is logged and raised again at once.

#include "platform/Exception.h"
#include "shell/Log.h"

#include <QString>
#include <functional>

// Who hears of the HTTP client's retries on the current thread. A job installs one for
// the time of its requests and learns, right before each pause, which retry follows
// (1 to 4), so that its window can say that it is reconnecting while the client waits.
// After the last failed attempt nothing more is heard: the operation ends at once.
// Scopes nest; the innermost one hears.
class TRetryNotice {
public:
    using TReport = std::function<void(int retry)>;

    explicit TRetryNotice(TReport report);
    ~TRetryNotice();
    TRetryNotice(const TRetryNotice&) = delete;
    TRetryNotice& operator=(const TRetryNotice&) = delete;

    // Tells the innermost scope of the current thread, if any.
    static void Notify(int retry);

private:
    TReport FReport;
    TRetryNotice* FOuter;
};

// The pause before attempt n (2..5), logged under tag and told to the thread's retry
// notice first; raises EAbort when the job on this thread was asked to stop during it.
void PauseBeforeAttempt(const QString& tag, const QString& attemptName, const QString& url, int n);
// Logs a failed attempt that is not retried.
void LogFailedAttempt(const QString& tag, const QString& attemptName, std::exception_ptr error);

// Runs attempt up to five times. True when an attempt returned; false after five
// failures of ErrorClass (lastCode then holds the last code).
template <typename ErrorClass>
bool RunAttempts(const QString& tag, const QString& attemptName, const QString& url,
                 const std::function<void(int attempt)>& attempt, int& lastCode)
{
    constexpr int kAttempts = 5;
    for (int n = 1; n <= kAttempts; ++n) {
        if (n >= 2)
            PauseBeforeAttempt(tag, attemptName, url, n);
        try {
            attempt(n);
            return true;
        } catch (const ErrorClass& e) {
            lastCode = e.Code();
            WriteLog(tag, QStringLiteral("%1 failed. (code=%2: %3)").arg(attemptName).arg(e.Code()).arg(e.message()));
        } catch (...) {
            LogFailedAttempt(tag, attemptName, std::current_exception());
            throw;
        }
    }
    return false;
}
