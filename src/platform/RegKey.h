#pragma once
// The tree of one settings hive and its text form (the hive file). Used by the settings
// store (Registry.cpp); on its own here so that the file format can be checked apart
// from the files and locks around it.
//
// A hive file is UTF-8 text, one line per key header or value:
//
//   TovelinConnect2020 settings 1
//   [Software\Merdane\TovelinConnect2020_iOS\proxy]
//   "use"=dword:00000001
//   "user"="text with \"quotes\", \\ and \n escaped"
//   @="the key's default value"
//   "blob"=hex:0a,ff,00
//
// Values before the first header belong to the hive's root. Keys are written depth-first
// in the order of creation; a key gets its own header when it holds values or has no
// subkeys (the header of a subkey creates its parents in order), so reading a file
// restores the order of keys and values and the file grows linearly with the tree. In
// key headers "%", "\" and control characters are written as %XX (lone surrogates as
// %uXXXX); in quoted names and texts "\" and '"' are escaped with "\", line breaks and
// tabs as \n \r \t, other control characters and lone surrogates as \uXXXX.
//
// Reading tolerates what hand editing leaves: a UTF-8 byte-order mark, CR LF line ends,
// blanks (spaces, tabs) around a line, around "=" and ",", and after "dword:" and
// "hex:", blank lines and lines starting with ";". A line that
// cannot be read is skipped (for a key header, with the values below it up to the next
// header) and reported; everything else is read.

#include "platform/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TRegValue {
    QString Name;
    TRegDataType Type = rdString;
    QString Text;
    qint32 Number = 0;
    QByteArray Bytes;

    bool SameData(const TRegValue& other) const
    {
        return Type == other.Type && Text == other.Text && Number == other.Number && Bytes == other.Bytes;
    }
};

// One key: values and subkeys in the order of creation, both found by folded name in
// constant time. Freeing a tree of any depth takes no recursion.
//
// Value names compare without regard to case unless a call asks for exact names (a
// store whose names are cipher texts, where case tells two names apart). A key may then
// hold names that differ only in case ("case twins"); a call that ignores case finds
// the first of them. Reading a hive file keeps such twins apart.
struct TRegKey {
    // Key paths deeper than this are refused: by the reader as a damaged line, by the
    // store when a key would be created.
    static constexpr int MaxDepth = 512;

    TRegKey() = default;
    TRegKey(TRegKey&&) = default;
    TRegKey& operator=(TRegKey&&) = default;
    ~TRegKey();

    QString Name;
    QString Folded;
    std::vector<TRegValue> Values;
    std::vector<std::unique_ptr<TRegKey>> Keys;

    TRegKey* Child(const QString& folded) const;
    TRegKey& ChildOrCreate(const QString& name);
    bool DeleteChild(const QString& folded);

    const TRegValue* Value(const QString& name, bool exact = false) const;
    // Keeps the position and the name's first case of an existing value. Returns
    // whether anything changed.
    bool SetValue(TRegValue value, bool exact = false);
    bool DeleteValue(const QString& name, bool exact = false);

private:
    qsizetype ValueIndex(const QString& name, bool exact) const;

    QHash<QString, qsizetype> FValueIndex;  // folded name -> index of its first value in Values
    QHash<QString, qsizetype> FKeyIndex;    // folded name -> index in Keys
};

// Whether two trees hold the same keys and values, names (in their case), types, data
// and order alike.
bool SameTree(const TRegKey& a, const TRegKey& b);

struct THiveText {
    TRegKey Root;
    // One entry per line that could not be read ("bad value in line 7"), the first
    // MaxErrors of them and then their count; empty for a sound file.
    static constexpr qsizetype MaxErrors = 20;
    QStringList Errors;
};

// Reads the text of a hive file; an empty text is an empty hive.
THiveText ParseHive(const QByteArray& data);
QByteArray SerializeHive(const TRegKey& root);
