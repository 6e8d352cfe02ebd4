#pragma once
// Character limits of the texts that go onto a blackboard or into a name. Characters
// are Unicode code points: a surrogate pair counts one, a lone low surrogate nothing.

#include "blackboard/KokubanTypes.h"

#include <QString>

class TMaxCountChecker {
public:
    // Limits the callers pass.
    static constexpr int MaxCommentCount = 2000;    // an entry of the remarks field
    static constexpr int MaxFieldCount = 400;       // an entry of any other field
    static constexpr int MaxKoujiNameCount = 127;   // construction name (refused above)
    static constexpr int MaxFolderNameCount = 127;  // name part appended to a folder name

    TMaxCountChecker(int AIndex, int Max, TKokubanEntryType AEntryType, TKokubanFieldType AFieldType,
                     const QString& AName);

    int FieldIndex() const { return FFieldIndex; }
    const QString& FieldName() const { return FFieldName; }
    TKokubanFieldType FieldType() const { return FFieldType; }
    TKokubanEntryType EntryType() const { return FEntryType; }
    int Max() const { return FMax; }

    bool Check(const QString& S) const { return CheckCharCount(S, FMax); }
    QString Adjust(const QString& S) const { return AdjustCharCount(S, FMax); }

    static int CharCount(const QString& S);
    static bool CheckCharCount(const QString& Source, int MaxCount);
    // S itself when it holds at most MaxCount characters, else its first MaxCount
    // characters; a surrogate pair is never split.
    static QString AdjustCharCount(const QString& S, int MaxCount);
    // Source without U+0000..U+0008, U+000B, U+000C and U+000E..U+0019; the text ends
    // at its first U+0000. Tab, CR, LF and U+001A..U+001F stay.
    static QString DeleteBadCtrlCode(const QString& Source);
    // The limit of an entry of a field of that type in the editors.
    static int MaxCountOf(TKokubanFieldType fieldType)
    {
        return fieldType == kftComment ? MaxCommentCount : MaxFieldCount;
    }

private:
    int FFieldIndex;
    QString FFieldName;
    TKokubanFieldType FFieldType;
    TKokubanEntryType FEntryType;
    int FMax;
};
