// Reads arbitrary text as the photo information of a photo's UserComment: the text
// itself (as the tablet stores it, scrambled and URL-encoded) and the same bytes as a
// plain document. The reader never raises; a model comes back only with the
// construction id read.

#include "FuzzCheck.h"
#include "photo/IPadImageItem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& input : {text, QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).toPercentEncoding())}) {
        TIPadImageItem item(QStringLiteral("o"), qint64(size), 0, QStringLiteral("IMG_0001.JPG"), QStringLiteral("DCIM"));
        const std::unique_ptr<TKoujiInfoItem> model = item.CreateKoujiInfoItem(input);
        if (model) {
            FUZZ_CHECK(!item.NotSupportPhotoInfoVersion());
            FUZZ_CHECK(model->KokubanType() == item.TemplateId());
            (void)model->GetAllFieldArray();
            (void)ImportDestinationFolder(QStringLiteral("/r"), model->KoujiName(), model->AlbumName());
        }
    }
    return 0;
}
