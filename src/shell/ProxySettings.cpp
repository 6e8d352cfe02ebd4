#include "shell/ProxySettings.h"

#include "platform/Registry.h"
#include "shell/SettingsCipher.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gProxyLock;

// Key text of the proxy credentials' cipher (11 ASCII characters).
const QString kProxyCipherKey = QStringLiteral("KwamDelbarn");

}  // namespace

QString TProxySettings::EncipherText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return EncryptSettingText(text, kProxyCipherKey);
}

QString TProxySettings::DecipherText(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    return DecryptSettingText(stored, kProxyCipherKey).value_or(QString());
}

TProxyAuthInfo TProxySettings::Load()
{
    TProxyAuthInfo info;
    QMutexLocker lock(&gProxyLock);
    TRegistry reg(THive::CurrentUser);
    if (!reg.OpenKeyReadOnly(KeyPath()))
        return info;
    if (reg.GetDataType(QStringLiteral("use")) == rdInteger)
        info.FUseProxy = reg.ReadBool(QStringLiteral("use"));
    if (reg.GetDataType(QStringLiteral("id")) == rdString)
        info.FUserId = DecipherText(reg.ReadString(QStringLiteral("id")));
    if (reg.GetDataType(QStringLiteral("value")) == rdString)
        info.FPassWord = DecipherText(reg.ReadString(QStringLiteral("value")));
    return info;
}

void TProxySettings::Save(const TProxyAuthInfo& info)
{
    QMutexLocker lock(&gProxyLock);
    TRegistry reg(THive::CurrentUser);
    if (!reg.OpenKey(KeyPath(), true))
        throw ERegistryException(QStringLiteral("cannot open %1").arg(KeyPath()));
    reg.WriteBool(QStringLiteral("use"), info.FUseProxy);
    reg.WriteString(QStringLiteral("id"), EncipherText(info.FUserId));
    reg.WriteString(QStringLiteral("value"), EncipherText(info.FPassWord));
}

TProxyAuthInfo LoadProxyAuthInfo() { return TProxySettings::Load(); }
void SaveProxyAuthInfo(const TProxyAuthInfo& info) { TProxySettings::Save(info); }
