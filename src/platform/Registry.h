#pragma once
// The settings store that stands in for the Windows registry: two hives (per-user and
// machine-wide), each one human-readable file under the data root. Keys are paths of
// names separated by "\" (a leading "\" is allowed); key and value names are compared
// without regard to case (value names exactly on request, SetExactValueNames) and keep
// the case they were first written with; a value name
// may hold any character; the empty value name is the key's default value. Values keep
// their type (string, 32-bit integer, binary); reading a value as another type raises
// ERegistryException. Date-time values are binary 8-byte doubles (little-endian).
// Value and subkey names are listed in the order of their creation.
//
// Every write is atomic (temporary file and rename) and safe between processes: it
// takes the hive's lock file, re-reads the file when another process changed it and
// saves it at once; WriteBatch makes many writes one. Reads see what other processes
// wrote. A damaged file is moved aside and every value that could be read of it is kept
// (the cause, with the line numbers, goes to the log). Key paths deeper than 512 names
// are not created. A TRegistry object belongs to one thread at a time; any
// number of them, on any threads, may work on the same hive.

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

TC_DECLARE_EXCEPTION(ERegistryException, Exception);

enum class THive { CurrentUser, LocalMachine };

enum TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

class TRegistry {
public:
    explicit TRegistry(THive root = THive::CurrentUser);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    THive RootKey() const;
    // Closes the open key and changes the hive.
    void SetRootKey(THive root);

    // Opens key (absolute when it starts with "\", else relative to the open key) for
    // reading and writing, creating it with its missing parents when canCreate is set.
    // Returns false when it does not exist and canCreate is false, or when it cannot
    // be created (the cause goes to the log).
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key for reading only; writes to it then raise.
    bool OpenKeyReadOnly(const QString& key);
    // Value names of this object's calls compare exactly (case-sensitive) instead of
    // without regard to case: for stores whose value names are cipher texts, where
    // "aB" and "Ab" name two things. Key names always ignore case.
    void SetExactValueNames(bool exact);

    // Back to the hive's root (which values and keys also work on).
    void CloseKey();
    // The open key's path without a leading "\", empty at the root.
    QString CurrentPath() const;

    // key as for OpenKey.
    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& name) const;
    // rdUnknown for a missing value.
    TRegDataType GetDataType(const QString& name) const;

    // A missing value reads as "" (string) and raises for integer, boolean, binary
    // and date-time.
    QString ReadString(const QString& name) const;
    int ReadInteger(const QString& name) const;
    // An integer value, non-zero being true.
    bool ReadBool(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const;
    double ReadDateTime(const QString& name) const;

    // Raise when the key is open read-only, no longer exists or the hive cannot be saved.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    // Stored as the integer 1 or 0.
    void WriteBool(const QString& name, bool value);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    void WriteDateTime(const QString& name, double value);

    // False when there was nothing to delete or the key is open read-only.
    bool DeleteValue(const QString& name);
    // Deletes key (as for OpenKey) with all its subkeys and values.
    bool DeleteKey(const QString& key);
    // Runs writes (calls of this object: writes, deletions, OpenKey, reads) as one
    // change: the hive is locked and read once and saved once at the end, so other
    // processes see all of it or nothing. When writes raises, nothing is saved and
    // the exception passes on. Another TRegistry object must not write to the same
    // hive inside writes (it would wait for the lock held here). SetRootKey raises
    // inside writes; a nested WriteBatch joins the outer one.
    void WriteBatch(const std::function<void()>& writes);

    // Of the open key, in the order of creation.
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
