// Reads arbitrary bytes as the as-built client's Archives.json and as its output with
// progress lines. Every "Book" entry that is an object becomes exactly one file book,
// nothing else does; the progress is nothing or a percentage from 0 to 100, or the
// parser's own conversion error.

#include "asbuilt/CustomPellaroCliThread.h"
#include "asbuilt/DekigataArchiveImporter.h"
#include "platform/Folders.h"
#include "shell/Compat.h"
#include "shell/Json.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir root;
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<TJson> root = ParseJsonObject(bytes)) {
        const auto books = TDekigataArchiveImporter::ReadArchivesJson(*root);
        size_t expected = 0;
        const TJson* archives = FindJsonMember(*root, QStringLiteral("archives"));
        if (archives && archives->is_array())
            for (const TJson& entry : *archives)
                if (entry.is_object() && SameText(GetJsonString(entry, QStringLiteral("type")), QStringLiteral("Book")))
                    ++expected;
        if (books.size() != expected)
            __builtin_trap();
        for (const auto& book : books)
            if (!book)
                __builtin_trap();
    }
    try {
        const std::optional<int> percent = TCustomPellaroCliThread::ProgressPercent(QString::fromUtf8(bytes));
        if (percent && (*percent < 0 || *percent > 100))
            __builtin_trap();
    } catch (const EConvertError&) {
    }
    return 0;
}
