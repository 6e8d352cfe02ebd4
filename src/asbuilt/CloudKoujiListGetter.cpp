/*
 * Asks the cloud for the packages of one serial id and turns the answer into cloud constructions.
 * DoExecute checks the result code, parses the array text through ParseCloudKoujiList and holds
 * the list until ReleaseAllKouji hands it over. Names pass through DecodeCloudKoujiName, which
 * tries the one encoding their first character points to, and StrictUtf8, which rejects malformed
 * bytes. A bad item or name costs only itself, whereas a result code other than 200 fails the
 * whole job.
 */
#include "asbuilt/CloudKoujiListGetter.h"

#include "shell/AppServices.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QStringDecoder>
#include <limits>

namespace {

const QString kTag = QStringLiteral("TCloudKoujiListGetter");

// A name keeps every character it was given: a leading U+FEFF is part of the name, not
// a byte order mark to drop, so a name decodes back to exactly what was encoded.
std::optional<QString> StrictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // Without this check malformed bytes would show up as replacement characters in the name.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool IsHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// A Unix time of the list: seconds that fit the unsigned 32 bits the conversion takes.
TDateTime ListTime(const TJson& item, const char* name)
{
    const qint64 seconds = GetJsonInt64(item, QString::fromLatin1(name), 0);
    // The range is checked before the cast to quint32, which would wrap: 4294967297 would become
    // 1, a time in 1970.
    if (seconds <= 0 || seconds > qint64(std::numeric_limits<quint32>::max()))
        return TAppServices::UNIXTimeToDelphiDateTime(0);
    return TAppServices::UNIXTimeToDelphiDateTime(quint32(seconds));
}

}  // namespace

TCloudKoujiListResultKind CloudKoujiListResultKind(int resultCode)
{
    if (resultCode == 200)
        return clrkSucceeded;
    // The order of the tests matters, as 200 is already taken above: 12007 stops here as a network
    // error, 404 falls through to a refusal and 0 reaches the last line.
    if (resultCode >= 12001)
        return clrkNetworkError;
    if (resultCode > 0)
        return clrkServiceRefused;
    return clrkNoAnswer;
}

std::optional<QString> DecodeCloudKoujiName(const QString& encoded)
{
    if (encoded.startsWith(QLatin1Char('%'))) {
        for (qsizetype i = 0; i < encoded.size(); ++i) {
            if (encoded[i].unicode() > 0x7F)
                return std::nullopt;
            // Both hex digits must lie inside the text: in "%E3%8" the second percent sign is at
            // index 3, and 3 + 2 reaches the size 5, so the name is refused.
            if (encoded[i] == u'%' && (i + 2 >= encoded.size() || !IsHex(encoded[i + 1]) || !IsHex(encoded[i + 2])))
                return std::nullopt;
        }
        return StrictUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
    }
    QString compact = encoded;
    // The strict decoding below fails on a character outside the Base64 alphabet, line breaks
    // included, so these are taken out first.
    compact.remove(QLatin1Char('\r'));
    compact.remove(QLatin1Char('\n'));
    for (const QChar c : compact)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(compact.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    return StrictUtf8(*bytes);
}

TDekigataCloudKoujiList ParseCloudKoujiList(const QString& arrayText, QStringList* undecodable)
{
    TDekigataCloudKoujiList list;
    const std::optional<TJson> array = ParseJson(arrayText, JsonAsWritten);
    if (!array || !array->is_array())
        return list;
    for (const TJson& item : *array) {
        if (!item.is_object())
            continue;
        const QString raw = GetJsonString(item, QStringLiteral("construction_name"));
        std::optional<QString> name = DecodeCloudKoujiName(raw);
        if (!name) {
            if (undecodable)
                undecodable->append(raw);
            name = raw;
        }
        list.push_back(std::make_shared<TDekigataCloudKouji>(*name, GetJsonString(item, QStringLiteral("url")),
                                                             ListTime(item, "insert_at"), ListTime(item, "expired_at")));
    }
    return list;
}

TCloudKoujiListGetter::TCloudKoujiListGetter(QObject* owner) : TCustomCloudKoujiThread(owner) {}

TCloudKoujiListGetter::~TCloudKoujiListGetter() = default;

TDekigataCloudKoujiList TCloudKoujiListGetter::ReleaseAllKouji()
{
    TDekigataCloudKoujiList list;
    list.swap(FKoujiList);
    return list;
}

void TCloudKoujiListGetter::DoExecute()
{
    if (FSerialId.isEmpty())
        throw EInnerError(QStringLiteral("SerialId is empty."));
    DoCallback(ckctInterim, 10);
    const TDekigataGetDataResult result = TAppServices::GetDekigataData(FSerialId);
    DoCallback(ckctInterim, 50);
    // Stored before the check, since the list step reads ResultKind() after a failure. When the
    // job fails before the call it stays 0, which counts as no answer.
    FResultCode = result.FResultCode;
    if (FResultCode != 200)
        throw EInnerError(
            QStringLiteral("getdekigatadata failed. (serialId=%1; code=%2)").arg(FSerialId).arg(FResultCode));
    FNeedUpdate = result.FIsNeedUpdate;
    if (FNeedUpdate)
        return;
    // One name that cannot be decoded does not cost the user the whole list.
    QStringList undecodable;
    FKoujiList = ParseCloudKoujiList(result.FJsonArrayText, &undecodable);
    for (const QString& raw : undecodable)
        WriteLog(kTag, QStringLiteral("construction name can not be decoded. (%1)").arg(LogHead(raw, 200)));
    DoCallback(ckctInterim, 100);
}
