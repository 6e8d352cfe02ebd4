#pragma once
// The user's proxy credentials, kept in the per-user settings store under
// "Software\Merdane\TovelinConnect2020_iOS\proxy": "use" (integer 0/1), "id" and
// "value" (user id and password, enciphered with the settings cipher; an empty text is
// stored as an empty string). Reads and writes are serialised by one process-wide
// lock. The HTTP client applies them to POST, GET and PUT requests when "use" is set.

#include "shell/ProgramKey.h"

#include <QString>

struct TProxyAuthInfo {
    bool FUseProxy = false;
    QString FUserId;
    QString FPassWord;
};

class TProxySettings {
public:
    TProxySettings() = delete;

    static QString KeyPath() { return ProgramKeyPath() + QStringLiteral("\\proxy"); }
};

// A missing key or value gives use false and empty texts; a stored text that does not
// decipher reads as empty.
TProxyAuthInfo LoadProxyAuthInfo();
void SaveProxyAuthInfo(const TProxyAuthInfo& info);
