#pragma once
// The progress lines the album product prints before the answer of its file commands
// ({"total": n, "done": m}), read from the whole output so far.

#include <QString>
#include <optional>

struct TCommandProgress {
    double Total = 0;
    double Done = 0;
};

// From the last line backwards, the first line that is a JSON object with a numeric
// "total" (its "done" read as a number, 0 when it is none); nothing without such a line.
std::optional<TCommandProgress> ReadCommandProgress(const QString& output);

// trunc(done × range / total + base + 0.5); nothing when total is not above 0.
std::optional<int> CommandProgressPercent(const TCommandProgress& progress, int base, int range);

// The percent an interim report of a running command stands for: the output's last
// progress line through CommandProgressPercent. Nothing for other reports or without a
// progress line; a line that cannot be read is logged under logTag and gives nothing.
std::optional<int> InterimCommandPercent(int clct, const QString& output, int base, int range,
                                         const QString& logTag);
