#pragma once
// The program information reply as the update check reads it, as a pure function of
// the reply text: its classification (success, API error, network failure, other
// failure, not JSON), the update offer, the template catalogues of the tablet apps
// and the whole object for the notices. Whatever the text holds, reading it never
// raises.

#include "shell/AppTypes.h"
#include "shell/Json.h"

#include <QString>
#include <optional>
#include <vector>

enum TAppInfoReplyKind {
    aiOk,
    aiNotJson,       // not a JSON object
    aiApiError,      // "code" above 0 and not 200
    aiNetworkError,  // "errorCode" above 12000: the HTTP client gave up on the network
    aiInnerError,    // any other positive "errorCode"
};

struct TAppInfoTmplEntry {
    int Id = 0;
    int Revision = 0;
    QString TemplateUrl;
    QString ThumbnailUrl;
};

struct TAppInfoCatalogue {
    TTargetAppType App = tatNone;
    int ListRevision = 0;
    std::vector<TAppInfoTmplEntry> Entries;  // the object elements, in order
};

struct TAppInfoReply {
    TAppInfoReplyKind Kind = aiNotJson;
    int Code = 0;     // "code", or "errorCode" for the two failures
    QString Message;  // the failure's text as the update check raises it

    bool HasConnectInfo = false;
    QString LatestVersion;
    bool HasUpdate = false;
    QString DLExeUrl;
    bool RegistryParamEnabled = false;

    // The catalogues present, in the order tatNone ("unknown"), tatNormal
    // ("kokuban_info"), tatDekigata ("dekigata_kokuban_info").
    std::vector<TAppInfoCatalogue> Catalogues;
    // The reply object (for the notices); empty unless Kind is aiOk.
    std::optional<TJson> Root;

    // The catalogue of the app, nullptr when the reply had none.
    const TAppInfoCatalogue* CatalogueOf(TTargetAppType app) const;
};

TAppInfoReply ReadAppInfoReply(const QString& text);
