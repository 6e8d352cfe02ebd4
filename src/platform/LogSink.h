#pragma once
// The platform layer writes its few log lines (a damaged settings file moved aside,
// say) through this hook; the program's log module installs itself here when it
// opens the log. Lines written while no sink is installed are kept (the first
// MaxPendingLines of them, then their count) and handed, with the time they were
// written at, to the next sink installed: a damaged settings file is found before the
// log opens.

#include <QDateTime>
#include <QString>

namespace platform {
using TLogSinkFn = void (*)(const QDateTime& time, const QString& tag, const QString& text);
constexpr int MaxPendingLines = 200;
// Installs sink (nullptr: none) and hands it the lines kept so far.
void SetLogSink(TLogSinkFn sink);
void Log(const QString& tag, const QString& text);
}  // namespace platform
