#include "photo/ImportFolderIndex.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList Names(const std::vector<TImportFolderIndex::TFile>& files)
{
    QStringList names;
    for (const TImportFolderIndex::TFile& f : files)
        names << QStringLiteral("%1:%2").arg(f.Name).arg(f.Size);
    return names;
}

}  // namespace

// The files of a second are those a "{base}*.jpg" filter lists: any case, regular files
// only, in name order; the files placed later are found without a new listing, and only
// in their own folder.
TEST(ImportFolderIndexTest, FilesOfASecondAsTheNameFilterListsThem)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    const char* base = "20240401-093000";
    struct {
        const char* name;
        int size;
    } present[] = {
        {"20240401-093000.jpg", 10},    {"20240401-093000(1).JPG", 11}, {"20240401-093000.JPG", 12},
        {"20240401-093000.jpeg", 13},   {"20240401-093001.jpg", 14},    {"x20240401-093000.jpg", 15},
        {".20240401-093000(9).jpg", 16}, {"20240401-093.jpg", 17},
    };
    for (const auto& p : present)
        ASSERT_TRUE(WriteTestFile(a + u'/' + QString::fromLatin1(p.name), QByteArray(p.size, 'x')));
    ASSERT_TRUE(QDir(a).mkdir(QStringLiteral("20240401-093000(2).jpg")));

    TImportFolderIndex index;
    const QStringList listed{u"20240401-093000(1).JPG:11"_qs, u"20240401-093000.JPG:12"_qs, u"20240401-093000.jpg:10"_qs};
    EXPECT_EQ(Names(index.Find(a, QString::fromLatin1(base))), listed);

    // Files written behind the index's back are not seen; the placed ones are.
    ASSERT_TRUE(WriteTestFile(a + u"/20240401-093000(3).jpg"_qs, "late"));
    index.Add(a, u"20240401-093000(4).jpg"_qs, 40);
    index.Add(a, u"20240401-093000(5).png"_qs, 50);
    index.Add(b, u"20240401-093000.jpg"_qs, 60);
    EXPECT_EQ(Names(index.Find(a, QString::fromLatin1(base))),
              QStringList({u"20240401-093000(1).JPG:11"_qs, u"20240401-093000(4).jpg:40"_qs, u"20240401-093000.JPG:12"_qs,
                           u"20240401-093000.jpg:10"_qs}));
    EXPECT_EQ(Names(index.Find(b, QString::fromLatin1(base))), QStringList({u"20240401-093000.jpg:60"_qs}));
    EXPECT_TRUE(index.Find(dir.filePath(QStringLiteral("missing")), QString::fromLatin1(base)).empty());
}
