/*
 * Checks the natural ordering of file paths. Each path is taken apart into folder, name and
 * extension, and a name that is a number as a whole is compared by value. The table tests fix the
 * visible order, and the last test checks the comparison itself, because std::sort and its
 * relatives have undefined behaviour when a comparison is not a strict weak order.
 */
#include "shell/FilePathSort.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QStringList Sorted(QStringList paths)
{
    TFilePathSort::SortPath(paths);
    return paths;
}

TEST(FilePathSort, SortsNaturally)
{
    struct Case {
        const char* label;
        QStringList input;
        QStringList expected;
    };
    // The rules apply in turn: folder, then numbers before text, then value or name, then
    // extension, and finally the whole path. A leading $ marks a hexadecimal number, so $10 is 16
    // and follows 3. The names 1, 01 and 001 have equal values and extensions, so the path
    // decides, and 001 comes first because "0" sorts before "1".
    const Case cases[] = {
        {"numbers by value", {"/t/2.jpg", "/t/10.jpg", "/t/1.jpg"}, {"/t/1.jpg", "/t/2.jpg", "/t/10.jpg"}},
        {"number before text", {"/t/a.jpg", "/t/10.jpg"}, {"/t/10.jpg", "/t/a.jpg"}},
        {"folder first, without case", {"/T/b/1.jpg", "/t/A/2.jpg", "/t/a/1.jpg"},
         {"/t/a/1.jpg", "/t/A/2.jpg", "/T/b/1.jpg"}},
        {"names without case", {"/t/b.png", "/t/A.png", "/t/a.jpg"}, {"/t/a.jpg", "/t/A.png", "/t/b.png"}},
        {"extension on equal names", {"/t/1.png", "/t/1.JPG"}, {"/t/1.JPG", "/t/1.png"}},
        {"sign, blanks and hexadecimal", {"/t/$10.jpg", "/t/ 3.jpg", "/t/-1.jpg", "/t/x.jpg"},
         {"/t/-1.jpg", "/t/ 3.jpg", "/t/$10.jpg", "/t/x.jpg"}},
        {"equal values by path", {"/t/1.jpg", "/t/01.jpg", "/t/001.jpg"}, {"/t/001.jpg", "/t/01.jpg", "/t/1.jpg"}},
        {"beyond 32 bits is text", {"/t/4294967296.jpg", "/t/5.jpg"}, {"/t/5.jpg", "/t/4294967296.jpg"}},
        {"no folder, no extension", {"b", "a", "/a", "2"}, {"2", "a", "b", "/a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sorted(c.input), c.expected) << c.label;
}

TEST(FilePathSort, TakesPathsApart)
{
    // Only the last dot starts the extension. The name left over is "12.photo", which begins with
    // digits but is not a number as a whole.
    const TFilePathSort::TPathItem item(QStringLiteral("/data/tmpl/12.photo.JPG"));
    EXPECT_EQ(item.FDir, QStringLiteral("/data/tmpl"));
    EXPECT_EQ(item.FName, QStringLiteral("12.photo"));
    EXPECT_EQ(item.FExt, QStringLiteral(".JPG"));
    EXPECT_FALSE(item.FIsNumber);
    const TFilePathSort::TPathItem root(QStringLiteral("/7.png"));
    // A file directly under the root keeps "/" as its folder, so it stays distinct from a path
    // with no folder at all.
    EXPECT_EQ(root.FDir, QStringLiteral("/"));
    EXPECT_TRUE(root.FIsNumber);
    EXPECT_EQ(root.FNumber, 7);
}

// Names that would form a cycle under a comparison mixing numeric and text order
// ("9" < "10" by value, "10" < "1a" and "1a" < "9" as text). Every order of the
// input must give the same result, and the comparison must be a strict weak order.
TEST(FilePathSort, MixedNamesGiveOneOrderWhateverTheInput)
{
    // Each name appears under /t and /T, which count as the same folder, so ties have to be
    // settled by the later rules.
    QStringList paths;
    for (const char* name : {"9", "10", "1a", "1A", "01", "1", "a", "B", "$A", " 2", "-3", "10a", "z9"}) {
        paths << QStringLiteral("/t/%1.jpg").arg(QLatin1String(name));
        paths << QStringLiteral("/T/%1.png").arg(QLatin1String(name));
    }
    const QStringList expected = Sorted(paths);
    auto* random = QRandomGenerator::global();
    for (int round = 0; round < 50; ++round) {
        QStringList shuffled = paths;
        std::shuffle(shuffled.begin(), shuffled.end(), *random);
        ASSERT_EQ(Sorted(shuffled), expected);
    }
    std::vector<TFilePathSort::TPathItem> items(paths.begin(), paths.end());
    // Every pair and triple of the 26 items is tried: an item equals itself, swapping the
    // arguments swaps the sign, and "less" carries over from a to c.
    for (const auto& a : items) {
        EXPECT_EQ(TFilePathSort::Compare(a, a), 0);
        for (const auto& b : items) {
            EXPECT_EQ(TFilePathSort::Compare(a, b) < 0, TFilePathSort::Compare(b, a) > 0);
            for (const auto& c : items) {
                if (TFilePathSort::Compare(a, b) < 0 && TFilePathSort::Compare(b, c) < 0) {
                    EXPECT_LT(TFilePathSort::Compare(a, c), 0) << qPrintable(a.FPath + " " + b.FPath + " " + c.FPath);
                }
            }
        }
    }
}

}  // namespace
