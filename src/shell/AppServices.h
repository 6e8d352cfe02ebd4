#pragma once
// Calls of the maker's cloud services, the two machine-wide update settings, unique
// temporary file names and Unix time. Every request goes through TWinInetUtils (five
// attempts; after the last failure a POST yields {"errorCode":<code>}), so no call here
// raises on a transport failure: the reply becomes a result code for the caller.
// EProxyAuthError passes through every call except SendStartupAnalytics.
//
// The three bases (scheme, host and optional port) are read from the machine-wide
// settings under "Software\Merdane\TovelinConnect2020_iOS", where the installer puts
// them: "TabletApiBaseUrl" (the tablet-app API, blackboard package uploads),
// "MakerApiBaseUrl" (the maker's API host: program information, analytics, as-built
// app, help redirects) and "MakerWebBaseUrl" (the maker's web site). Without a value
// the built-in defaults apply. Request bodies are written by the program's JSON
// writer. Calls are safe from any thread.

#include "shell/CloudReplies.h"
#include "shell/Compat.h"
#include "shell/JsonFwd.h"
#include "shell/ProgramKey.h"
#include "shell/WinInetUtils.h"

#include <QString>
#include <QStringList>

class TAppServices {
public:
    TAppServices() = delete;

    using TProgressCallback = TWinInetUtils::TCallback;

    static QString ProgramKeyPath() { return ::ProgramKeyPath(); }
    static QString ProductKeyPath() { return QStringLiteral("SOFTWARE\\Merdane\\TovelinConnect"); }
    static QString DefaultTabletApiBaseUrl() { return QStringLiteral("https://kokuban-app.merdane.jp"); }
    static QString DefaultMakerApiBaseUrl() { return QStringLiteral("https://api.merdane.jp"); }
    static QString DefaultMakerWebBaseUrl() { return QStringLiteral("https://www.merdane.jp"); }
    // The configured bases, without a trailing "/".
    static QString TabletApiBaseUrl();
    static QString MakerApiBaseUrl();
    // The maker's web site ("MakerWebBaseUrl"), for the contact page.
    static QString MakerWebBaseUrl();

    // Upload URLs of a blackboard package for the installations with these app ids.
    // The reply's code (200 success, 500 server API error, others network failures),
    // the client's errorCode when it gave up, else 0; AUploadUrls and AAlertSerialIds
    // receive the reply's URLs and serial ids in order.
    static int GetUploadUrlList2(const QString& MD5Hash, int AKokubanCount, const QStringList& AAppIds, bool IsCals,
                                 QStringList& AAlertSerialIds, QStringList& AUploadUrls);
    // PUT of the file to the signed URL with the URL's Content-Type and Content-MD5 as
    // headers. A missing file raises EFileStreamError.
    static bool UploadKipFileNew(const QString& AUrl, const QString& AKipPath, const QString& MD5Text,
                                 const TProgressCallback& ACallback);
    static bool UploadDekigataDipFile(const QString& AUrl, const QString& ADipPath, const QString& MD5Text,
                                      const TProgressCallback& ACallback);
    // The program information reply text, unchanged.
    static QString GetAppInfo2();
    static TDekigataUploadUrlResult GetUploadUrlDekigata(const QString& ASerialId, const QString& AKoujiName,
                                                         const QString& AHash);
    static TDekigataGetDataResult GetDekigataData(const QString& ASerialId);

    // True exactly when the machine-wide integer "AutoUpdate" is 1.
    static bool NeedAutoUpdate();
    // "UpdateMode" "1" or "2", else 0.
    static int AutoUpdateMode();
    // Seconds since 1970 (UTC) as the local date-time of that instant.
    static TDateTime UNIXTimeToDelphiDateTime(quint32 UnixTime);

    // The header lines of a signed URL's query that go with its PUT: Content-Type and
    // Content-MD5, URL-decoded, as "name:value".
    static QStringList SignedUrlHeaders(const QString& AUrl);
};

// A unique path without extension in the temporary folder: "tvcktmp_", the local time
// "yyyymmddhhnnss.zzz" and a three-digit counter within that millisecond.
QString NewTempFileName();
// Sends the start-up analytics; failures are logged and swallowed.
void SendStartupAnalytics();

