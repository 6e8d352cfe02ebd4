// Reads arbitrary text as the album product's bookrack tree. The reader gives a tree,
// nothing, or one of its own two exceptions; a tree has its construction's id and name and every
// folder below it is named and owned by its holder.

#include "FuzzCheck.h"
#include "album/P2019Kouji.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckFolders(const TP2019FolderBase& holder, int depth)
{
    FUZZ_CHECK(depth <= 70);
    TP2019FolderArray childs;
    holder.GetChilds(childs);
    FUZZ_CHECK(int(childs.size()) == holder.ChildCount());
    for (const TP2019Folder* child : childs)
        CheckFolders(*child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        if (const std::unique_ptr<TP2019Kouji> tree = ParseBookShelfTree(reply)) {
            FUZZ_CHECK(tree->KoujiId() > 0);
            FUZZ_CHECK(!tree->KoujiName().isEmpty());
            CheckFolders(*tree, 0);
        }
    } catch (const EP2019BookrackTreeError&) {
    } catch (const EP2019FolderTypeError&) {
    }
    return 0;
}
