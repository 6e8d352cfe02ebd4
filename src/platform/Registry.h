#pragma once
// The settings store that stands in for the Windows registry: two hives (per-user and
// machine-wide), each one human-readable file under the data root. Keys are paths of
// names separated by "\" (a leading "\" is allowed); key and value names are compared
// without regard to case; a value name may hold any character; the empty value name
// is the key's default value. Values keep their type (string, 32-bit integer, binary);
// reading a value as another type raises ERegistryException. Date-time values are
// binary 8-byte doubles. Every write is atomic and safe between two processes.

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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
    void SetRootKey(THive root);

    // Opens key (absolute when it starts with "\", else relative to the open key).
    // Returns false when it does not exist and canCreate is false.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    QString CurrentPath() const;

    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& name) const;
    TRegDataType GetDataType(const QString& name) const;

    // A missing value reads as "" (string) and raises for integer, binary and date-time.
    QString ReadString(const QString& name) const;
    int ReadInteger(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const;
    double ReadDateTime(const QString& name) const;

    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    void WriteDateTime(const QString& name, double value);

    bool DeleteValue(const QString& name);
    bool DeleteKey(const QString& key);
    // In the order of creation.
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
