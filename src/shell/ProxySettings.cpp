/*
 * Loads and saves the proxy switch and credentials as three values under one key, passing the two
 * texts through the settings cipher on the way. Load and save hold the same lock throughout, so
 * within this process a load never runs between the writes of a save.
 */
#include "shell/ProxySettings.h"

#include "platform/Registry.h"
#include "shell/SettingsCipher.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gProxyLock;

// Key text of the proxy credentials' cipher (11 ASCII characters).
const QString kProxyCipherKey = QStringLiteral("KwamDelbarn");

// The stored form of a text and back (empty stays empty).
QString EncipherText(const QString& text)
{
    // Without this, an empty text would be stored as one enciphered block of padding.
    if (text.isEmpty())
        return QString();
    return EncryptSettingText(text, kProxyCipherKey);
}

QString DecipherText(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    // A text that does not decipher becomes empty, so callers cannot tell it from a stored empty
    // one.
    return DecryptSettingText(stored, kProxyCipherKey).value_or(QString());
}

}  // namespace

TProxyAuthInfo LoadProxyAuthInfo()
{
    TProxyAuthInfo info;
    QMutexLocker lock(&gProxyLock);
    TRegistry reg(THive::CurrentUser);
    if (!reg.OpenKeyReadOnly(TProxySettings::KeyPath()))
        return info;
    // A value that is missing or of another type is not read and keeps its default.
    if (reg.GetDataType(QStringLiteral("use")) == rdInteger)
        info.FUseProxy = reg.ReadBool(QStringLiteral("use"));
    if (reg.GetDataType(QStringLiteral("id")) == rdString)
        info.FUserId = DecipherText(reg.ReadString(QStringLiteral("id")));
    if (reg.GetDataType(QStringLiteral("value")) == rdString)
        info.FPassWord = DecipherText(reg.ReadString(QStringLiteral("value")));
    return info;
}

void SaveProxyAuthInfo(const TProxyAuthInfo& info)
{
    QMutexLocker lock(&gProxyLock);
    TRegistry reg(THive::CurrentUser);
    if (!reg.OpenKey(TProxySettings::KeyPath(), true))
        throw ERegistryException(QStringLiteral("cannot open %1").arg(TProxySettings::KeyPath()));
    reg.WriteBool(QStringLiteral("use"), info.FUseProxy);
    reg.WriteString(QStringLiteral("id"), EncipherText(info.FUserId));
    reg.WriteString(QStringLiteral("value"), EncipherText(info.FPassWord));
}
