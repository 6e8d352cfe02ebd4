#pragma once
// The platform layer writes its few log lines (a damaged settings file moved aside,
// say) through this hook; the program's log module installs itself here when it
// opens the log. Without a sink the lines are dropped.

#include <QString>

namespace platform {
using TLogSinkFn = void (*)(const QString& tag, const QString& text);
void SetLogSink(TLogSinkFn sink);
void Log(const QString& tag, const QString& text);
}  // namespace platform
