#include "shell/FilePathSort.h"

#include "shell/Compat.h"

#include <algorithm>
#include <vector>

TFilePathSort::TPathItem::TPathItem(const QString& path) : FPath(path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString fileName = path.mid(slash + 1);
    if (slash >= 0)
        FDir = path.left(slash == 0 ? 1 : slash);
    const qsizetype point = fileName.lastIndexOf(u'.');
    FName = point < 0 ? fileName : fileName.left(point);
    FExt = point < 0 ? QString() : fileName.mid(point);
    FIsNumber = TryStrToInt(FName, FNumber);
    if (!FIsNumber)
        FNumber = 0;
}

int TFilePathSort::Compare(const TPathItem& a, const TPathItem& b)
{
    // Each step is a total preorder and the last one tells apart any two different
    // paths, so the whole is a strict weak order: mixed numeric and other names can
    // never form a cycle ("9" < "10" < "1a" < "9").
    if (const int c = CompareText(a.FDir, b.FDir))
        return c;
    if (a.FIsNumber != b.FIsNumber)
        return a.FIsNumber ? -1 : 1;
    if (a.FIsNumber) {
        if (a.FNumber != b.FNumber)
            return a.FNumber < b.FNumber ? -1 : 1;
    } else if (const int c = CompareText(a.FName, b.FName)) {
        return c;
    }
    if (const int c = CompareText(a.FExt, b.FExt))
        return c;
    return a.FPath.compare(b.FPath);
}

void TFilePathSort::SortPath(QStringList& filePaths)
{
    std::vector<TPathItem> items;
    items.reserve(filePaths.size());
    for (const QString& path : filePaths)
        items.emplace_back(path);
    std::stable_sort(items.begin(), items.end(),
                     [](const TPathItem& a, const TPathItem& b) { return Compare(a, b) < 0; });
    filePaths.clear();
    for (const TPathItem& item : items)
        filePaths.append(item.FPath);
}
