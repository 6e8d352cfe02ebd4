// Reads arbitrary text as the program information reply of the update check: the
// classification, the offer, the catalogues and the notices. A failure carries its
// message and nothing else; catalogues come in the fixed order of the apps, once
// each; every notice kept has an id, a page and a size.

#include "FuzzCheck.h"
#include "app/AppInfoReply.h"
#include "shell/ConnectInfoList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TAppInfoReply reply = ReadAppInfoReply(text);
    if (reply.Kind != aiOk) {
        FUZZ_CHECK(!reply.Message.isEmpty());
        FUZZ_CHECK(!reply.Root && reply.Catalogues.empty() && !reply.HasConnectInfo);
        FUZZ_CHECK(reply.Kind != aiNetworkError || reply.Code > 12000);
        FUZZ_CHECK(reply.Kind != aiApiError || reply.Code != 200);
        return 0;
    }
    FUZZ_CHECK(reply.Root && reply.Root->is_object());
    FUZZ_CHECK(reply.HasConnectInfo || (!reply.HasUpdate && reply.DLExeUrl.isEmpty()));
    int last = -1;
    for (const TAppInfoCatalogue& catalogue : reply.Catalogues) {
        FUZZ_CHECK(int(catalogue.App) > last);
        last = int(catalogue.App);
    }
    TConnectInfoList::UpdateFromApiJson(*reply.Root);
    for (const TConnectInfoItem& item : TConnectInfoList::Items()) {
        FUZZ_CHECK(!item.InfoId().isEmpty() && !item.Url().isEmpty());
        FUZZ_CHECK(item.Width() > 0 && item.Height() > 0);
    }
    return 0;
}
