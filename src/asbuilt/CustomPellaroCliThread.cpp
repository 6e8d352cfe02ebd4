/*
 * Runs a client job on the worker's thread and reports its course to the owner. While a command
 * runs, its output passes from CliCallback through ProgressPercent to NotifyCallback, which scales
 * the percentage to the owner's range, stores it and delivers it on the main thread. Execute wraps
 * the subclass's DoExecute and settles how the job ended. A subclass therefore sets its progress
 * range before starting a command.
 */
#include "asbuilt/CustomPellaroCliThread.h"

#include "shell/Compat.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

TCustomPellaroCliThread::TCustomPellaroCliThread(QObject* owner) : TWorker(owner) {}

TCustomPellaroCliThread::~TCustomPellaroCliThread() = default;

void TCustomPellaroCliThread::SetProgressRange(int base, int range)
{
    FProgressBase = base;
    FProgressRange = range;
}

std::optional<int> TCustomPellaroCliThread::ProgressPercent(const QString& output)
{
    const QString text = Trim(output);
    if (text.isEmpty())
        return std::nullopt;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Searched from the end, since the text holds the whole output so far and the newest progress
    // line must win over older ones.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = Trim(lines[i]);
        // Only lines that can be a progress object are parsed.
        if (!line.startsWith(QLatin1Char('{')) || !line.contains(QLatin1String("total")))
            continue;
        const std::optional<TJson> obj = ParseJsonObject(line, JsonAsWritten);
        const TJson* total = obj ? FindJsonMember(*obj, QStringLiteral("total")) : nullptr;
        if (!total || !IsJsonNumber(*total))
            continue;
        const double totalValue = JsonToDouble(*total).value_or(0);
        // A total of 0 or less ends the search; older lines are not consulted, so no outdated
        // percentage is returned.
        if (!(totalValue > 0))
            return std::nullopt;
        const TJson* progress = FindJsonMember(*obj, QStringLiteral("progress"));
        const std::optional<qint64> done = progress ? JsonToInt64(*progress) : std::nullopt;
        if (!done)
            throw EConvertError(QStringLiteral("\"progress\" is not an integer : %1").arg(line));
        // Adding 0.5 before truncating rounds to the nearest whole: 2 of 3 gives 66.67, then 67.
        // The clamp turns 5 of 4, which is 125, into 100.
        const double percent = std::trunc(double(*done) * 100.0 / totalValue + 0.5);
        return int(std::clamp(percent, 0.0, 100.0));
    }
    return std::nullopt;
}

TCommandLineCallback TCustomPellaroCliThread::CliCallback()
{
    return [this](TCommandLineUnit* sender, TCommandLineCallbackType clct, const QString& text) {
        CommandCallback(sender, clct, text);
    };
}

void TCustomPellaroCliThread::CommandCallback(TCommandLineUnit*, TCommandLineCallbackType clct, const QString& text)
{
    if (clct != clctInterim)
        return;
    try {
        const std::optional<int> percent = ProgressPercent(text);
        if (!percent)
            return;
        // Must stay the same formula as in NotifyCallback, whose stored result it is compared
        // with. With base 50 and range 50, 33 percent becomes 16.5 + 50 + 0.5 = 67. The unmapped
        // percentage is passed on, because NotifyCallback maps it itself.
        const int mapped = int(std::trunc(*percent * double(FProgressRange) / 100.0 + FProgressBase + 0.5));
        if (mapped != FCallbackProgress)
            NotifyCallback(pccInterim, *percent);
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(LogTag(), QStringLiteral("%1 raised in CommandCallback : %2").arg(caught.ClassName, caught.Message));
    }
}

void TCustomPellaroCliThread::LogState(TPellaroCliCallbackType type)
{
    switch (type) {
    case pccStarted: WriteLog(LogTag(), QStringLiteral("started.")); break;
    case pccFailed: WriteLog(LogTag(), QStringLiteral("failed : ") + FErrorMessage); break;
    case pccAborted: WriteLog(LogTag(), QStringLiteral("aborted.")); break;
    case pccFinished: WriteLog(LogTag(), QStringLiteral("finished.")); break;
    case pccInterim: break;
    }
}

void TCustomPellaroCliThread::NotifyCallback(TPellaroCliCallbackType type, int progress)
{
    LogState(type);
    FCallbackType = type;
    // A progress of 0 maps to the base, so the closing reports carry the base of the current range
    // and not its end.
    FCallbackProgress = int(std::trunc(progress * double(FProgressRange) / 100.0 + FProgressBase + 0.5));
    if (FCallback) {
        const int value = FCallbackProgress;
        SendToMain([this, type, value] { FCallback(this, type, value); });
    }
}

void TCustomPellaroCliThread::Execute()
{
    try {
        NotifyCallback(pccStarted, 0);
        try {
            DoExecute();
            NotifyCallback(Terminated() ? pccAborted : pccFinished, 0);
        } catch (const EAbort&) {
            // A command given up because the job was told to stop.
            if (!Terminated())
                throw;
            NotifyCallback(pccAborted, 0);
        }
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        try {
            // Rethrows the current exception only to sort it by type. The flags and the message
            // must be set before the failed report, in which the owner reads them.
            throw;
        } catch (const EPellaroCliNotInstalled&) {
            FPellaroCliNotInstalled = true;
        } catch (const EDekigataAlreadyRunning&) {
            FDekigataAlreadyRunning = true;
        } catch (...) {
        }
        FErrorMessage = QStringLiteral("%1 failed. (%2 raised : %3)").arg(LogTag(), caught.ClassName, caught.Message);
        try {
            NotifyCallback(pccFailed, 0);
        } catch (...) {
            // Nothing escapes the job.
        }
    }
}
