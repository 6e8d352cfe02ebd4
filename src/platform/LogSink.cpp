/*
 * Passes log lines to an installed function, or keeps them until there is one. gLock guards the
 * sink, the kept lines and the count of dropped ones, but is released before a sink is called, as
 * std::mutex is not recursive.
 */
#include "platform/LogSink.h"

#include "platform/Clock.h"

#include <mutex>
#include <vector>

namespace {

struct TLine {
    QDateTime Time;
    QString Tag;
    QString Text;
};

std::mutex gLock;
platform::TLogSinkFn gSink = nullptr;
std::vector<TLine> gPending;
int gDropped = 0;

}  // namespace

void platform::SetLogSink(TLogSinkFn sink)
{
    std::vector<TLine> pending;
    int dropped = 0;
    {
        std::lock_guard<std::mutex> guard(gLock);
        gSink = sink;
        if (!sink)
            return;
        // Taking the lines and the count out while the sink is set means that each kept line is
        // handed over once.
        pending.swap(gPending);
        std::swap(dropped, gDropped);
    }
    // Outside the lock: the sink may log itself.
    for (const TLine& line : pending)
        sink(line.Time, line.Tag, line.Text);
    if (dropped > 0)
        sink(TClock::Instance().Now(), QStringLiteral("Log"),
             QStringLiteral("%1 earlier lines were dropped before the log opened").arg(dropped));
}

void platform::Log(const QString& tag, const QString& text)
{
    const QDateTime now = TClock::Instance().Now();
    TLogSinkFn sink;
    {
        std::lock_guard<std::mutex> guard(gLock);
        sink = gSink;
        if (!sink) {
            if (gPending.size() < size_t(MaxPendingLines))
                gPending.push_back({now, tag, text});
            else
                ++gDropped;
            return;
        }
    }
    sink(now, tag, text);
}
