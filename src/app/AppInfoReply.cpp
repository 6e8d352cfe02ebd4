/*
 * Sorts a reply by testing it in a fixed order: whether it parses, then "code", then "errorCode".
 * The first failed test fills Kind, Message and, for numbered errors, Code and returns, so the
 * update offer, the catalogues and Root are filled for a success alone. Missing or mistyped
 * members fall back to a default, so a damaged field costs that field and not the whole reply.
 */
#include "app/AppInfoReply.h"

namespace {

// A number's integer part; 0 for anything else (missing, text, out of range).
int Number(const TJson& obj, const char* name)
{
    const TJson* v = FindJsonMember(obj, QString::fromLatin1(name));
    return v ? JsonToInt(*v, true).value_or(0) : 0;
}

// A value of another type, such as a number, is not converted but gives an empty string.
QString Text(const TJson& obj, const char* name)
{
    const TJson* v = FindJsonMember(obj, QString::fromLatin1(name));
    return v && v->is_string() ? v->get<QString>() : QString();
}

}  // namespace

// The pointer leads into Catalogues, so it is valid only while this reply lives and the vector is
// unchanged.
const TAppInfoCatalogue* TAppInfoReply::CatalogueOf(TTargetAppType app) const
{
    for (const TAppInfoCatalogue& c : Catalogues)
        if (c.App == app)
            return &c;
    return nullptr;
}

TAppInfoReply ReadAppInfoReply(const QString& text)
{
    TAppInfoReply reply;
    std::optional<TJson> root = ParseJsonObject(text);
    if (!root) {
        reply.Kind = aiNotJson;
        reply.Message = QStringLiteral("getInfo failed.");
        return reply;
    }
    const int code = Number(*root, "code");
    // A number beyond the integer range is no success code either; the message shows
    // it as the reply wrote it.
    const TJson* codeValue = FindJsonMember(*root, QStringLiteral("code"));
    // Number gives 0 both for a missing code and for one too large, and 0 passes as success. This
    // tells them apart: 5000000000 reads as 0 but sets the flag.
    const bool codeOutOfRange = codeValue && IsJsonNumber(*codeValue) && !JsonToInt(*codeValue, true);
    if ((code > 0 && code != 200) || codeOutOfRange) {
        reply.Kind = aiApiError;
        reply.Code = code;
        // codeValue is not null here, since both ways into this branch need the member to exist.
        // 5000000000 is shown through the 64-bit value; a number beyond that too is shown as its
        // JSON text.
        const std::optional<qint64> wide = JsonToInt64(*codeValue, true);
        const QString shown = codeOutOfRange ? (wide ? QString::number(*wide) : ToJsonText(*codeValue)) : QString::number(code);
        reply.Message = QStringLiteral("getInfo failed : API error raised. (code=%1)").arg(shown);
        return reply;
    }
    // Reached with a code of 200, 0 or below, or with none. The boundary is exclusive: 12001 is a
    // network error, 12000 an inner error.
    const int errorCode = Number(*root, "errorCode");
    if (errorCode > 12000) {
        reply.Kind = aiNetworkError;
        reply.Code = errorCode;
        reply.Message = QStringLiteral("getInfo failed : Network error raised. (code=%1)").arg(errorCode);
        return reply;
    }
    if (errorCode > 0) {
        reply.Kind = aiInnerError;
        reply.Code = errorCode;
        reply.Message = QStringLiteral("getInfo failed. (code=%1)").arg(errorCode);
        return reply;
    }
    reply.Kind = aiOk;
    reply.Code = code;

    if (const TJson* info = FindJsonMember(*root, QStringLiteral("connect_info")); info && info->is_object()) {
        reply.HasConnectInfo = true;
        reply.LatestVersion = Text(*info, "latest_version");
        const TJson* has = FindJsonMember(*info, QStringLiteral("has_update"));
        reply.HasUpdate = has && has->is_boolean() && has->get<bool>();
        reply.DLExeUrl = Text(*info, "download_url");
        const TJson* enabled = FindJsonMember(*info, QStringLiteral("registry_param_enabled"));
        // Only an explicit false turns this off, whereas has_update needs an explicit true.
        // Without connect_info the field keeps its default of false.
        reply.RegistryParamEnabled = !(enabled && enabled->is_boolean() && !enabled->get<bool>());
    }

    static const struct {
        TTargetAppType App;
        const char* Member;
    } kCatalogues[] = {{tatNone, "unknown"}, {tatNormal, "kokuban_info"}, {tatDekigata, "dekigata_kokuban_info"}};
    for (const auto& [app, member] : kCatalogues) {
        const TJson* obj = FindJsonMember(*root, QString::fromLatin1(member));
        if (!obj || !obj->is_object())
            continue;
        TAppInfoCatalogue catalogue;
        catalogue.App = app;
        // A catalogue without a revision gets 0 and is still added, even when its template list is
        // missing.
        catalogue.ListRevision = Number(*obj, "template_list_revision");
        if (const TJson* list = FindJsonMember(*obj, QStringLiteral("template_list")); list && list->is_array()) {
            for (const TJson& element : *list) {
                if (!element.is_object())
                    continue;
                catalogue.Entries.push_back({Number(element, "id"), Number(element, "revision"),
                                             Text(element, "template_url"), Text(element, "thumbnail_url")});
            }
        }
        reply.Catalogues.push_back(std::move(catalogue));
    }
    // Moved last, because the member pointers used above lead into this object.
    reply.Root = std::move(root);
    return reply;
}
