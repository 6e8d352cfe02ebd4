/*
 * Checks how proxy credentials are saved to and loaded from the registry, by round trips and by
 * reading the raw values. The use flag is a plain integer, while the id and password are
 * enciphered texts, so the flag can be read even when the texts cannot.
 */
#include "shell/ProxySettings.h"

#include "platform/Registry.h"
#include "shell/SettingsCipher.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxySettingsTest, MissingKeyGivesNoProxy)
{
    TTestDataRoot root;
    const TProxyAuthInfo info = LoadProxyAuthInfo();
    EXPECT_FALSE(info.FUseProxy);
    EXPECT_TRUE(info.FUserId.isEmpty());
    EXPECT_TRUE(info.FPassWord.isEmpty());
}

TEST(ProxySettingsTest, StoresUserIdAndPasswordEnciphered)
{
    TTestDataRoot root;
    SaveProxyAuthInfo({true, QStringLiteral("山田 taro"), QStringLiteral("p@ss\"word")});
    const TProxyAuthInfo info = LoadProxyAuthInfo();
    EXPECT_TRUE(info.FUseProxy);
    EXPECT_EQ(info.FUserId, QStringLiteral("山田 taro"));
    EXPECT_EQ(info.FPassWord, QStringLiteral("p@ss\"word"));

    TRegistry reg(THive::CurrentUser);
    // The path is spelled out here instead of taken from KeyPath(), so a changed location fails
    // the test.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Merdane\\TovelinConnect2020_iOS\\proxy")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("use")), 1);
    // Comparing cipher texts works because the same text and key give the same stored form.
    EXPECT_EQ(reg.ReadString(QStringLiteral("id")), EncryptSettingText(QStringLiteral("山田 taro"), QStringLiteral("KwamDelbarn")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("value")), EncryptSettingText(QStringLiteral("p@ss\"word"), QStringLiteral("KwamDelbarn")));
}

TEST(ProxySettingsTest, EmptyTextsAreStoredEmptyAndUseOffIsKept)
{
    TTestDataRoot root;
    SaveProxyAuthInfo({false, QString(), QString()});
    TRegistry reg(THive::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(TProxySettings::KeyPath()));
    // An empty text bypasses the cipher, which would otherwise turn it into 12 Base64 characters.
    EXPECT_EQ(reg.ReadString(QStringLiteral("id")), QString());
    EXPECT_EQ(reg.ReadString(QStringLiteral("value")), QString());
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("use")), 0);
    EXPECT_FALSE(LoadProxyAuthInfo().FUseProxy);
}

TEST(ProxySettingsTest, StoredTextThatDoesNotDecipherReadsAsEmpty)
{
    TTestDataRoot root;
    TRegistry reg(THive::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(TProxySettings::KeyPath(), true));
    reg.WriteInteger(QStringLiteral("use"), 1);
    reg.WriteString(QStringLiteral("id"), QStringLiteral("plain-user"));
    // Properly enciphered, but under another key, so it fails to decipher just as the plain id
    // does.
    reg.WriteString(QStringLiteral("value"), EncryptSettingText(QStringLiteral("pw"), QStringLiteral("OtherKey")));
    const TProxyAuthInfo info = LoadProxyAuthInfo();
    EXPECT_TRUE(info.FUseProxy);
    EXPECT_EQ(info.FUserId, QString());
    EXPECT_EQ(info.FPassWord, QString());
}

}  // namespace
