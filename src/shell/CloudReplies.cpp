/*
 * Turns JSON reply texts into a result code plus the values that could be read, so one unusable
 * member does not cost the rest. Each reader parses the root object first, takes its code and lets
 * that decide which members follow. ReplyInteger serves the upload reader and accepts numbers in
 * strings; GetJsonInt serves the two Dekigata readers, whose -1 for an unreadable code leads them
 * on to errorCode.
 */
#include "shell/CloudReplies.h"

#include "shell/Compat.h"
#include "shell/Json.h"
#include "shell/Log.h"

namespace {

// A JSON number or string as the integer the reply converter writes: a number's integer
// part, a string's decimal value (0 when it is none). A number beyond the integer
// range gives -1, the code of a reply that cannot be read.
bool ReplyInteger(const TJson& obj, const char* name, int& value)
{
    // A string that is no number still counts as present, with value 0, so the caller does not go
    // on to errorCode. False is kept for a missing member or one of another type, and value is
    // then left as it was.
    const TJson* member = FindJsonMember(obj, QString::fromLatin1(name));
    if (!member)
        return false;
    if (member->is_string()) {
        value = StrToIntDef(member->get<QString>(), 0);
        return true;
    }
    if (member->is_number()) {
        value = JsonToInt(*member, /*truncateFraction=*/true).value_or(-1);
        return true;
    }
    return false;
}

}  // namespace

int ReadUploadUrlReply(const QString& reply, QStringList& alertSerialIds, QStringList& uploadUrls)
{
    if (reply.isEmpty())
        return 0;
    const std::optional<TJson> root = ParseJsonObject(reply);
    if (!root)
        return 0;
    int code = 0;
    if (!ReplyInteger(*root, "code", code)) {
        int errorCode = 0;
        return ReplyInteger(*root, "errorCode", errorCode) ? errorCode : 0;
    }
    // Reached for whatever value code has, not just for success. Both lists are appended to and
    // not cleared, so entries the caller already had stay in front.
    if (const TJson* set = FindJsonMember(*root, QStringLiteral("upload_url_set")); set && set->is_object()) {
        for (auto it = set->begin(); it != set->end(); ++it) {
            if (it.key().empty())
                continue;
            QString url;
            if (it.value().is_string())
                url = it.value().get<QString>();
            else if (const std::optional<qint64> number = JsonToInt64(it.value(), /*truncateFraction=*/true))
                url = QString::number(*number);
            if (!url.isEmpty())
                uploadUrls << url;
        }
    }
    if (const TJson* list = FindJsonMember(*root, QStringLiteral("alert_serial_id_list")); list && list->is_array()) {
        for (const TJson& item : *list)
            if (item.is_string())
                alertSerialIds << item.get<QString>();
    }
    return code;
}

TDekigataUploadUrlResult ReadDekigataUploadUrlReply(const QString& reply)
{
    TDekigataUploadUrlResult result;
    if (reply.isEmpty())
        return result;
    const std::optional<TJson> root = ParseJsonObject(reply, JsonAsWritten);
    if (!root)
        return result;
    result.FResultCode = GetJsonInt(*root, QStringLiteral("code"));
    if (result.FResultCode == 200) {
        result.FUploadUrl = GetJsonText(*root, QStringLiteral("upload_s3url"));
        result.FAccessUrl = GetJsonText(*root, QStringLiteral("access_url"));
    } else if (result.FResultCode < 0) {
        // A reply such as {"errorCode":403} has no code, so GetJsonInt gave -1 and the result
        // becomes 403; with no readable errorCode either it stays -1.
        result.FResultCode = GetJsonInt(*root, QStringLiteral("errorCode"));
    }
    return result;
}

TDekigataGetDataResult ReadDekigataDataReply(const QString& reply)
{
    TDekigataGetDataResult result;
    // Read as written: the list is handed on as text, each number as the cloud wrote it.
    const std::optional<TJson> root = ParseJsonObject(reply, JsonAsWritten);
    if (!root) {
        WriteLog(QStringLiteral("TAppServices.GetDekigataData"), QStringLiteral("server responce : ") + LogHead(reply));
        return result;
    }
    result.FResultCode = GetJsonInt(*root, QStringLiteral("code"));
    if (result.FResultCode == 200) {
        const TJson* flag = FindJsonMember(*root, QStringLiteral("is_need_update"));
        result.FIsNeedUpdate = flag && flag->is_boolean() && flag->get<bool>();
        if (const TJson* list = FindJsonMember(*root, QStringLiteral("s3item_list")); list && list->is_array())
            result.FJsonArrayText = ToJsonText(*list);
    } else if (result.FResultCode < 0) {
        result.FResultCode = GetJsonInt(*root, QStringLiteral("errorCode"));
    }
    return result;
}

QString GetJsonText(const TJson& obj, const QString& name) { return GetJsonString(obj, name); }
// The -1 default is what sends the Dekigata readers into their below-zero branch; a default of 0
// or more would hide errorCode.
int GetJsonInt(const TJson& obj, const QString& name) { return GetJsonInteger(obj, name, -1); }
