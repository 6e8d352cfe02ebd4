// Reads arbitrary bytes as the cloud's as-built data answer and as its construction
// list, and decodes them as a listed construction name. Any input must give a list of
// at most as many constructions as the array has elements, each with its name decoded
// or kept as it came; a name encoded as the tablet app encodes it decodes back.

#include "asbuilt/CloudKoujiListGetter.h"
#include "shell/CloudReplies.h"
#include "shell/Json.h"

#include <QStringDecoder>
#include <QUrl>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const TDekigataGetDataResult reply = ReadDekigataDataReply(text);
    for (const QString& arrayText : {reply.FJsonArrayText, text}) {
        QStringList undecodable;
        const TDekigataCloudKoujiList list = ParseCloudKoujiList(arrayText, &undecodable);
        const std::optional<TJson> array = ParseJson(arrayText);
        const size_t elements = array && array->is_array() ? array->size() : 0;
        if (list.size() > elements || size_t(undecodable.size()) > list.size())
            __builtin_trap();
        for (const TDekigataCloudKoujiPtr& kouji : list)
            if (!kouji)
                __builtin_trap();
    }

    (void)DecodeCloudKoujiName(text);
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString name = strict.decode(bytes);
    if (!strict.hasError() && !name.isEmpty()) {
        if (DecodeCloudKoujiName(QString::fromLatin1(name.toUtf8().toBase64())) != name)
            __builtin_trap();
        const QString percent = QString::fromLatin1(name.toUtf8().toPercentEncoding("", "", '%'));
        if (percent.startsWith(QLatin1Char('%')) && DecodeCloudKoujiName(percent) != name)
            __builtin_trap();
    }
    return 0;
}
