// Reads arbitrary text as each of the album product's master replies and grafts the
// construction types onto the classification tree. Every tree that is read keeps its
// rules: children in strictly ascending IdNumber, each child's parent its holder, no
// node deeper than the readers go; a graft gives every leaf each type.

#include "FuzzCheck.h"
#include "album/KoujiMasterReader.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace {

// The nodes of the tree, its root included.
qint64 CheckTree(const TKoujiMasterItem& node, int depth)
{
    FUZZ_CHECK(depth <= 70);
    qint64 count = 1;
    const TKoujiMasterItemArray children = node.ListupChilds();
    for (std::size_t i = 0; i < children.size(); ++i) {
        FUZZ_CHECK(children[i]->Parent() == &node);
        FUZZ_CHECK(i == 0 || children[i - 1]->IdNumber() < children[i]->IdNumber());
        FUZZ_CHECK(!children[i]->Id().isEmpty());
        count += CheckTree(*children[i], depth + 1);
    }
    return count;
}

void Leaves(const TKoujiMasterItem& node, std::vector<const TKoujiMasterItem*>& leaves)
{
    const TKoujiMasterItemArray children = node.ListupChilds();
    if (children.empty())
        leaves.push_back(&node);
    for (const TKoujiMasterItem* child : children)
        Leaves(*child, leaves);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (auto* read : {&ReadPhotoInfoTreeReply, &ReadBuildingMasterReply, &ReadPhotoClassificationsReply})
        if (const auto root = read(reply))
            CheckTree(*root, 0);
    if (const auto root = ReadEizenMasterReply(reply, QStringLiteral("営繕")))
        CheckTree(*root, 0);

    TKoujiMasterItemList types = ReadConstructionTypesReply(reply);
    std::set<int> typeNumbers;
    for (const auto& type : types) {
        CheckTree(*type, 0);
        typeNumbers.insert(type->IdNumber());
    }
    // The same text as a classification tree receives the types.
    auto root = ReadPhotoClassificationsReply(reply);
    if (!root)
        root = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QString(), kmkUnknown);
    std::vector<const TKoujiMasterItem*> leaves;
    Leaves(*root, leaves);
    const bool graft = !types.empty();
    GraftConstructionTypes(*root, std::move(types));
    CheckTree(*root, 0);
    if (graft) {
        for (const TKoujiMasterItem* leaf : leaves) {
            std::set<int> numbers;
            for (const TKoujiMasterItem* child : leaf->ListupChilds())
                numbers.insert(child->IdNumber());
            FUZZ_CHECK(numbers == typeNumbers);
        }
    }
    return 0;
}
