/*
 * Carries out the waiting, reporting and logging between attempts. The notices of a thread form a
 * linked stack through FOuter, and a pause reports to its top before it sleeps.
 */
#include "shell/HttpRetry.h"

#include "platform/CancelScope.h"
#include "shell/CurlEasy.h"

namespace {
thread_local TRetryNotice* tInnermost = nullptr;
}

TRetryNotice::TRetryNotice(TReport report) : FReport(std::move(report)), FOuter(tInnermost) { tInnermost = this; }

// Scopes must end on their own thread in reverse order of creation, or the top would point to a
// dead notice.
TRetryNotice::~TRetryNotice() { tInnermost = FOuter; }

void TRetryNotice::Notify(int retry)
{
    // An innermost notice with an empty report also silences the outer ones.
    if (tInnermost && tInnermost->FReport)
        tInnermost->FReport(retry);
}

void PauseBeforeAttempt(const QString& tag, const QString& attemptName, const QString& url, int n)
{
    WriteLog(tag, QStringLiteral("retry(%1) to %2").arg(n - 1).arg(TWinInetUtils::LoggableUrl(url)));
    TRetryNotice::Notify(n - 1);
    if (!TCancelScope::Sleep((n - 1) * 1000)) {
        WriteLog(tag, QStringLiteral("%1 stopped.").arg(attemptName));
        RaiseCancelled(url);
    }
}

void LogFailedAttempt(const QString& tag, const QString& attemptName, std::exception_ptr error)
{
    QString className, message;
    DescribeException(error, className, message);
    WriteLog(tag, QStringLiteral("%1 failed. (%2 raised : %3)").arg(attemptName, className, message));
}
