// Rewrites arbitrary bytes as a downloaded DekigataData.json with merge instructions,
// as the report creation does, and reads the result back: either the input is refused
// (no JSON object, or a "merge" that is no array) or the rewritten text reads back to
// the same documents with their line breaks removed, and "merge" holds exactly the
// instructions written.

#include "asbuilt/ChouhyouCreator.h"
#include "shell/Json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<TJson> root = ParseJsonObject(bytes, JsonAsWritten);
    if (!root)
        return 0;
    // The documents as the file holds them once its line breaks are gone.
    const TJson flat = TChouhyouCreator::RemoveLineBreaks(*root);
    std::vector<TChouhyouCreator::TMergeEntry> entries;
    const TJson* documents = FindJsonMember(flat, QStringLiteral("dekigata"));
    if (documents && documents->is_array())
        for (const TJson& document : *documents)
            if (document.is_object()) {
                TChouhyouCreator::TMergeEntry entry;
                entry.DocumentId = GetJsonInteger(document, QStringLiteral("documentId"));
                entry.MergeType = entries.size() % 2;
                entry.TargetId = entry.MergeType ? entry.DocumentId + 1 : 0;
                entries.push_back(entry);
            }
    TJson rewritten;
    try {
        rewritten = TChouhyouCreator::MergedDataJson(*root, entries);
    } catch (const TChouhyouCreator::EInnerError&) {
        return 0;
    }
    const QByteArray text = ToJsonBytes(rewritten);
    const std::optional<TJson> back = ParseJsonObject(text, JsonAsWritten);
    if (!back)
        __builtin_trap();  // the rewrite wrote no JSON object
    const TJson* backDocuments = FindJsonMember(*back, QStringLiteral("dekigata"));
    if ((documents == nullptr) != (backDocuments == nullptr))
        __builtin_trap();
    if (documents && ToJsonBytes(*documents) != ToJsonBytes(*backDocuments))
        __builtin_trap();  // a document changed beyond its line breaks
    const TJson* merge = FindJsonMember(*back, QStringLiteral("merge"));
    if (!merge || !merge->is_array() || merge->size() != entries.size())
        __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i) {
        const TJson& item = (*merge)[i];
        if (GetJsonInteger(item, QStringLiteral("documentId"), -1) != entries[i].DocumentId
            || GetJsonInteger(item, QStringLiteral("mergeType"), -1) != entries[i].MergeType
            || (entries[i].MergeType == 1) != (FindJsonMember(item, QStringLiteral("targetId")) != nullptr))
            __builtin_trap();
    }
    if (ToJsonBytes(TChouhyouCreator::RemoveLineBreaks(*back)) != text)
        __builtin_trap();  // the rewrite is not stable
    return 0;
}
