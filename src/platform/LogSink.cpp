#include "platform/LogSink.h"

#include <atomic>

namespace {
std::atomic<platform::TLogSinkFn> gSink{nullptr};
}

void platform::SetLogSink(TLogSinkFn sink) { gSink.store(sink); }

void platform::Log(const QString& tag, const QString& text)
{
    if (TLogSinkFn sink = gSink.load())
        sink(tag, text);
}
