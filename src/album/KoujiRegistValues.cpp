/*
 * Remembers a few choices per construction in the per-user settings store. The exported pairs
 * differ in subkey, value type and whether a read may use the fallback match; they all go through
 * WriteValue and ReadValue, which build the value name, open the key and swallow registry errors,
 * while a small lambda does the typed access. A writer and its reader must agree on subkey, number
 * and type, since a mismatch shows up as the default rather than as an error.
 */
#include "album/KoujiRegistValues.h"

#include "album/PellaroBookShelf.h"
#include "platform/Registry.h"
#include "shell/ProgramKey.h"

#include <functional>

namespace {

// The per-construction choices: a subkey of the program's key per kind of choice.
const QString BaseKey = QLatin1Char('\\') + ProgramKeyPath() + QLatin1Char('\\');

// The number keeps constructions of one name apart: 9 and 10 give two separate values.
QString ValueName(const QString& koujiName, int number)
{
    // One pass: a name holding "%1" or "%2" stays as it is.
    return QStringLiteral("%1(%2)").arg(RemoveLineBreaks(koujiName), QString::number(number));
}

void WriteValue(const QString& subKey, const QString& koujiName, int number,
                const std::function<void(TRegistry&, const QString&)>& write)
{
    // Without this check all nameless constructions with the same number would share one value,
    // such as "(9)".
    if (RemoveLineBreaks(koujiName).isEmpty())
        return;
    try {
        TRegistry registry(THive::CurrentUser);
        if (!registry.OpenKey(BaseKey + subKey, true))
            return;
        write(registry, ValueName(koujiName, number));
    } catch (const ERegistryException&) {
        // The choice is a convenience; a store that cannot be written loses only it.
    }
}

// Reads the value through read; def when it is missing, unreadable or of another type.
template <typename T>
T ReadValue(const QString& subKey, const QString& koujiName, int number, bool fallback, T def,
            const std::function<T(const TRegistry&, const QString&)>& read)
{
    if (RemoveLineBreaks(koujiName).isEmpty())
        return def;
    try {
        TRegistry registry(THive::CurrentUser);
        if (!registry.OpenKeyReadOnly(BaseKey + subKey))
            return def;
        QString name = ValueName(koujiName, number);
        // The exact name comes first and spares the scan. The fallback finds values whose stored
        // name holds line breaks, which ValueName does not produce: a stored "現場A(9)" with a line
        // break inside still answers for the plain name.
        if (!registry.ValueExists(name)) {
            if (!fallback)
                return def;
            // From here on the stored spelling is used, because the read needs the name under
            // which the value stands.
            name = FindRegistValueName(registry, name);
            if (name.isEmpty())
                return def;
        }
        return read(registry, name);
    } catch (const ERegistryException&) {
        return def;
    }
}

void WriteByte(const QString& subKey, const QString& koujiName, int number, quint8 value)
{
    WriteValue(subKey, koujiName, number, [value](TRegistry& r, const QString& name) {
        // The cast to char and the cast back in ReadByte cancel out, so values above 127 survive
        // where char is signed: 200 is held as -56 and read as 200.
        r.WriteBinaryData(name, QByteArray(1, char(value)));
    });
}

quint8 ReadByte(const QString& subKey, const QString& koujiName, int number)
{
    // The type is written out because the compiler cannot deduce T of the std::function parameter
    // from a lambda.
    return ReadValue<quint8>(subKey, koujiName, number, true, 0, [](const TRegistry& r, const QString& name) {
        const QByteArray data = r.ReadBinaryData(name);
        // An empty value counts as 0, as data[0] needs at least one byte; bytes after the first
        // are ignored.
        return data.isEmpty() ? quint8(0) : quint8(data[0]);
    });
}

void WriteText(const QString& subKey, const QString& koujiName, int number, const QString& value)
{
    // value can be captured by reference because WriteValue runs the lambda before it returns.
    WriteValue(subKey, koujiName, number, [&value](TRegistry& r, const QString& name) { r.WriteString(name, value); });
}

QString ReadText(const QString& subKey, const QString& koujiName, int number)
{
    // Texts are read without the fallback match: a value whose name holds line breaks is not found
    // and the answer is empty.
    return ReadValue<QString>(subKey, koujiName, number, false, QString(),
                              [](const TRegistry& r, const QString& name) { return r.ReadString(name); });
}

// Used by the writer and the reader alike, so that both meet at the same value. A number that
// IsCals refuses becomes 0, giving "現場A(0)".
int AlertNumber(int number)
{
    return TPellaroBookShelf::IsCals(number) ? number : 0;
}

}  // namespace

QString RemoveLineBreaks(const QString& text)
{
    // The parts are joined without a space: "現場" and "A" on two lines become "現場A".
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    return result;
}

QString NormalizeKoujiName(const QString& text)
{
    return RemoveLineBreaks(text);
}

QString FindRegistValueName(const TRegistry& registry, const QString& key)
{
    for (const QString& name : registry.GetValueNames()) {
        // Only the stored name is stripped, so key must already be free of line breaks or nothing
        // matches.
        if (RemoveLineBreaks(name) == key)
            return name;
    }
    return QString();
}

void WriteRegistKokubanTypes(const QString& koujiName, int number, int value)
{
    WriteValue(QStringLiteral("RegistKokuban\\Types"), koujiName, number,
               [value](TRegistry& r, const QString& name) { r.WriteInteger(name, value); });
}

int ReadRegistKokubanTypes(const QString& koujiName, int number)
{
    // 0 stands for a stored 0, a missing value and a failed read alike; a caller cannot tell them
    // apart.
    return ReadValue<int>(QStringLiteral("RegistKokuban\\Types"), koujiName, number, true, 0,
                          [](const TRegistry& r, const QString& name) { return r.ReadInteger(name); });
}

void WriteRegistKokubanColors(const QString& koujiName, int number, quint8 value)
{
    WriteByte(QStringLiteral("RegistKokuban\\Colors"), koujiName, number, value);
}

quint8 ReadRegistKokubanColors(const QString& koujiName, int number)
{
    return ReadByte(QStringLiteral("RegistKokuban\\Colors"), koujiName, number);
}

void WriteAlbumRegistKind(const QString& koujiName, int number, quint8 value)
{
    WriteByte(QStringLiteral("AlbumRegistKind"), koujiName, number, value);
}

quint8 ReadAlbumRegistKind(const QString& koujiName, int number)
{
    return ReadByte(QStringLiteral("AlbumRegistKind"), koujiName, number);
}

void WriteAlbumRegistType2(const QString& koujiName, int number, quint8 value)
{
    WriteByte(QStringLiteral("AlbumRegistType2"), koujiName, number, value);
}

quint8 ReadAlbumRegistType2(const QString& koujiName, int number)
{
    return ReadByte(QStringLiteral("AlbumRegistType2"), koujiName, number);
}

void WriteAlertShown(const QString& koujiName, int number, bool value)
{
    WriteValue(QStringLiteral("AlertShown"), koujiName, AlertNumber(number),
               [value](TRegistry& r, const QString& name) { r.WriteBool(name, value); });
}

bool ReadAlertShown(const QString& koujiName, int number)
{
    // Exact name only. A failed read answers false, so the alert then counts as not yet shown.
    return ReadValue<bool>(QStringLiteral("AlertShown"), koujiName, AlertNumber(number), false, false,
                           [](const TRegistry& r, const QString& name) { return r.ReadBool(name); });
}

void WriteRegistKoujiName(const QString& koujiName, int number, const QString& value)
{
    WriteText(QStringLiteral("RegistKoujiName"), koujiName, number, value);
}

QString ReadRegistKoujiName(const QString& koujiName, int number)
{
    return ReadText(QStringLiteral("RegistKoujiName"), koujiName, number);
}

void WriteRegistBksName(const QString& koujiName, int number, const QString& value)
{
    WriteText(QStringLiteral("RegistBksName"), koujiName, number, value);
}

// Empty for a missing value as well as for a stored empty text.
QString ReadRegistBksName(const QString& koujiName, int number)
{
    return ReadText(QStringLiteral("RegistBksName"), koujiName, number);
}
