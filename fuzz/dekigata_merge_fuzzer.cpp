// Writes what the as-built transfer writes from arbitrary book files and texts: the
// merged DekigataData.json of two books and the DocumentsData.json of their
// organisation paths. Each file written must read back as what was written; the merge
// keeps the base's documents and appends at most the other book's one.

#include "asbuilt/DekigataDataTransfer.h"
#include "platform/Folders.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QString gDir;

size_t DocumentCount(const TJson& root)
{
    const TJson* list = FindJsonMember(root, QStringLiteral("dekigata"));
    return list && list->is_array() ? list->size() : 0;
}

void WriteAndReadBack(const TJson& value, const QString& path)
{
    if (!SaveJsonToFile(value, path))
        __builtin_trap();
    const std::optional<TJson> back = ParseJson(LoadFileBytes(path), JsonAsWritten);
    if (!back || ToJsonBytes(*back) != ToJsonBytes(value))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir root;
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    gDir = root.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Two book files and two organisation texts, split at NUL bytes.
    const QList<QByteArray> parts = bytes.split('\0');
    const QByteArray fileA = parts.value(0);
    const QByteArray fileB = parts.value(1);
    SaveFileBytes(gDir + QStringLiteral("/a.json"), fileA);
    SaveFileBytes(gDir + QStringLiteral("/b.json"), fileB);

    std::vector<TDekigataDataTransfer::TBook> books(2);
    books[0].DataJsonPath = gDir + QStringLiteral("/a.json");
    books[1].DataJsonPath = gDir + QStringLiteral("/b.json");
    books[0].DocumentId = size > 0 ? data[0] % 4 : 0;
    books[1].DocumentId = size > 1 ? data[1] % 4 : 0;
    books[0].OrganizeInfos[kmkDaibunrui] = QString::fromUtf8(parts.value(2));
    books[1].OrganizeInfos[kmkSaibetu] = QString::fromUtf8(parts.value(3));

    int baseIndex = -1;
    std::optional<TJson> merged;
    try {
        merged = TDekigataDataTransfer::MergedDekigataJson(books, baseIndex);
    } catch (const TDekigataDataTransfer::EInnerError&) {
        return 0;  // a "dekigata" that is no array
    }
    if (merged) {
        const std::optional<TJson> base = ParseJson(baseIndex == 0 ? fileA : fileB, JsonAsWritten);
        if (!base || baseIndex < 0 || baseIndex > 1)
            __builtin_trap();
        const size_t before = DocumentCount(*base);
        const size_t after = DocumentCount(*merged);
        if (after < before || after > before + (baseIndex == 0 ? 1 : 0))
            __builtin_trap();
        WriteAndReadBack(*merged, gDir + QStringLiteral("/merged.json"));
    }
    WriteAndReadBack(TDekigataDataTransfer::DocumentsJson(int(size), books), gDir + QStringLiteral("/DocumentsData.json"));
    return 0;
}
