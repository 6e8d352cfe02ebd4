/*
 * Counts, limits and cleans text for blackboard entries and names. The instance methods apply the
 * limit given at construction through the static ones, and both checking and cutting rest on the
 * same count, so they agree on what fits.
 */
#include "blackboard/MaxCountChecker.h"

#include "shell/CharUtils.h"

TMaxCountChecker::TMaxCountChecker(int AIndex, int Max, TKokubanEntryType AEntryType,
                                   TKokubanFieldType AFieldType, const QString& AName)
    : FFieldIndex(AIndex), FFieldName(AName), FFieldType(AFieldType), FEntryType(AEntryType), FMax(Max)
{
}

int TMaxCountChecker::CharCount(const QString& S)
{
    return UCharLength(S);
}

bool TMaxCountChecker::CheckCharCount(const QString& Source, int MaxCount)
{
    return CharCount(Source) <= MaxCount;
}

QString TMaxCountChecker::AdjustCharCount(const QString& S, int MaxCount)
{
    if (CheckCharCount(S, MaxCount))
        return S;
    // Positions start at 1 here, so this takes the leading characters.
    return UCharCopy(S, 1, MaxCount);
}

namespace {

bool IsBadCtrlCode(char16_t c)
{
    // The gaps let tab (0x09), LF (0x0A) and CR (0x0D) through.
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x19);
}

}  // namespace

QString TMaxCountChecker::DeleteBadCtrlCode(const QString& Source)
{
    QString result;
    result.reserve(Source.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < Source.size(); ++i) {
        const char16_t c = Source.at(i).unicode();
        if (!IsBadCtrlCode(c))
            continue;
        // Copies the run of kept characters before the bad one. For "ab", U+0001, "c", this
        // appends "ab" at i = 2, start becomes 3, and the final append adds "c".
        result += QStringView(Source).mid(start, i - start);
        // Tested after the copy, so the text before the U+0000 is kept.
        if (c == 0)
            return result;
        start = i + 1;
    }
    result += QStringView(Source).mid(start);
    return result;
}
