/*
 * Finds the latest progress line in a command's output and maps it to a share of the overall
 * progress. The output is searched from its end, line by line, and a line that doesn't qualify
 * sends the search on to the one before it. InterimCommandPercent joins both steps for a command
 * callback and gives no value when there is nothing to report.
 */
#include "photo/CommandProgress.h"

#include "shell/Compat.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "album/CommandLineUnit.h"

#include <QStringView>
#include <cmath>

std::optional<TCommandProgress> ReadCommandProgress(const QString& output)
{
    const QString text = Trim(output);
    qsizetype end = text.size();
    while (end > 0) {
        qsizetype start = end;
        while (start > 0 && text[start - 1] != QLatin1Char('\n') && text[start - 1] != QLatin1Char('\r'))
            --start;
        const QStringView line = QStringView(text).mid(start, end - start);
        // Only an object naming "total" can be a progress line: the answer line (a large
        // array) is not parsed for nothing.
        if (line.startsWith(QLatin1Char('{')) && line.contains(QLatin1String("\"total\""))) {
            const std::optional<TJson> obj = ParseJsonObject(line.toString());
            const TJson* total = obj ? FindJsonMember(*obj, QStringLiteral("total")) : nullptr;
            if (total && IsJsonNumber(*total)) {
                // A line without "done" still counts, as 0 done.
                const TJson* done = FindJsonMember(*obj, QStringLiteral("done"));
                return TCommandProgress{JsonToDouble(*total).value_or(0),
                                        done ? JsonToDouble(*done).value_or(0) : 0};
            }
        }
        end = start;
        while (end > 0 && (text[end - 1] == QLatin1Char('\n') || text[end - 1] == QLatin1Char('\r')))
            --end;
    }
    return std::nullopt;
}

std::optional<int> CommandProgressPercent(const TCommandProgress& progress, int base, int range)
{
    // Written as a negation so that NaN is turned away along with zero and negative totals.
    if (!(progress.Total > 0))
        return std::nullopt;
    // Adding 0.5 before truncating rounds to nearest: 30 of 200 with base 25 and range 25 is 3.75
    // + 25 + 0.5 = 29.25, so 29. Nothing is clamped: Done above Total goes past base + range.
    const double value = std::trunc(progress.Done * range / progress.Total + base + 0.5);
    // Tested before the cast, because converting a double that doesn't fit an int is undefined.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return std::nullopt;
    return int(value);
}

std::optional<int> InterimCommandPercent(int clct, const QString& output, int base, int range,
                                         const QString& logTag)
{
    if (clct != clctInterim)
        return std::nullopt;
    try {
        if (const std::optional<TCommandProgress> line = ReadCommandProgress(output))
            return CommandProgressPercent(*line, base, range);
    } catch (const Exception& e) {
        // An Exception from reading the line is logged and ends here, so it costs one progress
        // update and doesn't reach the caller.
        WriteLog(logTag, QStringLiteral("%1 raised in CommandCallback : %2").arg(e.className(), e.message()));
    }
    return std::nullopt;
}
