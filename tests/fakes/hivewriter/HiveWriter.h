#pragma once
// What hivewriter writes, shared with the tests that check it: value i of a writer
// (named by its prefix) is one of the three types, with a name full of characters
// that need escaping; every tenth value also creates a subkey.

#include "platform/Registry.h"

#include <QString>

struct THiveWriterValue {
    QString Name;
    TRegDataType Type = rdString;
    QString Text;
    int Number = 0;
    QByteArray Bytes;
};

inline THiveWriterValue HiveWriterValue(const QString& prefix, int i)
{
    THiveWriterValue v;
    v.Name = QStringLiteral("%1/%2\\=+\n値").arg(prefix).arg(i);
    switch (i % 3) {
    case 0:
        v.Type = rdString;
        v.Text = QStringLiteral("\"%1\" 工事 %2\r\n").arg(prefix).arg(i);
        break;
    case 1:
        v.Type = rdInteger;
        v.Number = -i * 1000003;
        break;
    default:
        v.Type = rdBinary;
        v.Bytes = (prefix + QString::number(i)).toUtf8() + QByteArray("\0\xff", 2);
        break;
    }
    return v;
}

inline QString HiveWriterSubkey(const QString& prefix, int i) { return QStringLiteral("%1-%2").arg(prefix).arg(i); }

// Writes count values under key, each through a fresh registry object as the
// program's units do, and reads each back at once. Returns an error text, empty on success.
inline QString HiveWriterRun(THive hive, const QString& key, const QString& prefix, int count)
{
    try {
        for (int i = 0; i < count; ++i) {
            TRegistry reg(hive);
            if (!reg.OpenKey(key, true))
                return QStringLiteral("OpenKey(%1) failed").arg(key);
            const THiveWriterValue v = HiveWriterValue(prefix, i);
            bool same = false;
            switch (v.Type) {
            case rdInteger:
                reg.WriteInteger(v.Name, v.Number);
                same = reg.ReadInteger(v.Name) == v.Number;
                break;
            case rdBinary:
                reg.WriteBinaryData(v.Name, v.Bytes);
                same = reg.ReadBinaryData(v.Name) == v.Bytes;
                break;
            default:
                reg.WriteString(v.Name, v.Text);
                same = reg.ReadString(v.Name) == v.Text;
                break;
            }
            if (!same)
                return QStringLiteral("value %1 reads back differently").arg(i);
            if (i % 10 == 0 && !reg.OpenKey(HiveWriterSubkey(prefix, i), true))
                return QStringLiteral("subkey %1 failed").arg(i);
        }
    } catch (const Exception& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}
