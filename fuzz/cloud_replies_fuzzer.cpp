// Reads arbitrary text as the cloud's upload and as-built replies. Upload URLs are
// never empty, a number becomes a URL only within the 64-bit range, and the as-built
// data list is always JSON array text that reads back to itself.

#include "FuzzCheck.h"
#include "shell/CloudReplies.h"
#include "shell/Json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList alerts{QStringLiteral("kept")}, urls;
    ReadUploadUrlReply(reply, alerts, urls);
    FUZZ_CHECK(!alerts.isEmpty() && alerts.first() == QStringLiteral("kept"));
    for (const QString& url : urls) {
        FUZZ_CHECK(!url.isEmpty());
        FUZZ_CHECK(url != QStringLiteral("-9223372036854775808") || reply.contains(QStringLiteral("-9223372036854775808")));
    }

    const TDekigataUploadUrlResult upload = ReadDekigataUploadUrlReply(reply);
    FUZZ_CHECK(upload.FResultCode == 200 || (upload.FUploadUrl.isEmpty() && upload.FAccessUrl.isEmpty()));

    const TDekigataGetDataResult asBuilt = ReadDekigataDataReply(reply);
    if (!asBuilt.FJsonArrayText.isEmpty()) {
        FUZZ_CHECK(asBuilt.FResultCode == 200);
        const std::optional<TJson> list = ParseJson(asBuilt.FJsonArrayText);
        FUZZ_CHECK(list && list->is_array());
        FUZZ_CHECK(ToJsonText(*list) == asBuilt.FJsonArrayText);
    }
    return 0;
}
