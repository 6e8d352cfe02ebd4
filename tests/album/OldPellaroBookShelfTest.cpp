#include "album/OldPellaroBookShelf.h"

#include "AlbumTestFiles.h"
#include "album/PellaroApplications.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            CopyFolder(info.filePath(), to + QLatin1Char('/') + info.fileName());
        else
            QFile::copy(info.filePath(), to + QLatin1Char('/') + info.fileName());
    }
}

// An installed release whose data folder is its install folder, holding the bookshelf
// folders of the fixture.
QString InstallRelease(const TTestDataRoot& root, const QString& subKey, const QString& version)
{
    return InstallPellaroEdition(root, subKey, subKey + QStringLiteral(" Professional"), version, false);
}

}  // namespace

TEST(OldPellaroBookShelfTest, ReadsBookShelfFolder)
{
    const TOldPellaroBookShelf b(FixturePath(QStringLiteral("album/OldData/BKS_0001/")));
    EXPECT_EQ(b.BookShelfName(), QStringLiteral("国道１号　改良工事"));
    EXPECT_EQ(b.DataFolderPath(), FixturePath(QStringLiteral("album/OldData/BKS_0001")));
    EXPECT_EQ(b.DataFolderNum(), 1);
    EXPECT_EQ(b.KijunNo(), 25);
    EXPECT_EQ(b.Nendo(), 2018);
    EXPECT_EQ(b.KoujiId(), QStringLiteral("K-18-001"));
    EXPECT_EQ(b.StartDT(), EncodeDate(2018, 4, 1));
    EXPECT_EQ(b.FinishDT(), EncodeDate(2019, 3, 31));
    // The text between the tags as it stands: no XML decoding.
    EXPECT_EQ(b.Hachusha(), QStringLiteral("関東地方整備局 &amp; 事務所"));
    EXPECT_EQ(b.Juchuusha(), QStringLiteral("山田建設"));
}

TEST(OldPellaroBookShelfTest, FallbackTags)
{
    const TOldPellaroBookShelf b(FixturePath(QStringLiteral("album/OldData/BKS_0002")));
    EXPECT_EQ(b.BookShelfName(), QStringLiteral("河川工事"));
    EXPECT_EQ(b.DataFolderNum(), 2);
    EXPECT_EQ(b.KijunNo(), 0);
    EXPECT_EQ(b.KoujiId(), QStringLiteral("D-77"));
    // Empty 工期 tags: the dates come from the 履行期間 tags.
    EXPECT_EQ(b.StartDT(), EncodeDate(2020, 5, 15));
    EXPECT_EQ(b.FinishDT(), EncodeDate(2021, 2, 28));
    EXPECT_EQ(b.Hachusha(), QStringLiteral("農林水産省  北陸農政局"));
    EXPECT_EQ(b.Juchuusha(), QStringLiteral("ＡＢＣ建設"));
}

TEST(OldPellaroBookShelfTest, DataDirMovesTheConstructionData)
{
    TTestDataRoot root;
    const QString moved = root.FilePath(QStringLiteral("moved"));
    CopyFolder(FixturePath(QStringLiteral("album/OldData/BKS_0001")), moved);
    WriteFile(root.FilePath(QStringLiteral("BKSX/BKSPROF.DAT")),
              EncodeCp932(QStringLiteral("bksname=移動先\r\nDATADIR=") + moved + QStringLiteral("/\r\nDataDir=other\r\n")));
    const TOldPellaroBookShelf b(root.FilePath(QStringLiteral("BKSX")));
    EXPECT_EQ(b.BookShelfName(), QStringLiteral("移動先"));
    EXPECT_EQ(b.DataFolderPath(), moved);
    EXPECT_EQ(b.DataFolderNum(), 0);
    EXPECT_EQ(b.KijunNo(), 25);

    // A folder without either file is a bookshelf without a name.
    QDir().mkpath(root.FilePath(QStringLiteral("BKS_0009")));
    const TOldPellaroBookShelf empty(root.FilePath(QStringLiteral("BKS_0009")));
    EXPECT_EQ(empty.BookShelfName(), QString());
    EXPECT_EQ(empty.DataFolderNum(), 9);
}

TEST(OldPellaroBookShelfTest, KoujiXmlIsReadByPlainTextSearch)
{
    // Not well-formed XML: a bare "&", a stray closing tag before its opening tag, a
    // value holding markup and no root element. Each value is the text between the
    // first opening and the first closing tag of its name.
    TTestDataRoot root;
    WriteFile(root.FilePath(QStringLiteral("BKS_0003/KOUJI.XML")),
              EncodeCp932(QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                         "</工事番号><工事番号>K-1</工事番号><設計書コード>D-9</設計書コード>\r\n"
                                         "<受注者名>A&B建設</受注者名>\r\n"
                                         "<発注者名称><b>北陸</b></発注者名称>\r\n"
                                         "<発注年度>2019</発注年度><電子納品基準案>31\r\n"
                                         "<工期開始日>20190401</工期開始日><工期終了日>20200331</工期終了日>\r\n")));
    const TOldPellaroBookShelf b(root.FilePath(QStringLiteral("BKS_0003")));
    EXPECT_EQ(b.Juchuusha(), QStringLiteral("A&B建設"));
    // The closing tag comes first: empty, so the design code stands in.
    EXPECT_EQ(b.KoujiId(), QStringLiteral("D-9"));
    EXPECT_EQ(b.Hachusha(), QStringLiteral("<b>北陸</b>"));
    EXPECT_EQ(b.Nendo(), 2019);
    EXPECT_EQ(b.KijunNo(), 0);  // no closing tag
    EXPECT_EQ(b.StartDT(), EncodeDate(2019, 4, 1));
    EXPECT_EQ(b.FinishDT(), EncodeDate(2020, 3, 31));
}

TEST(OldPellaroBookShelfTest, DigitDates)
{
    EXPECT_EQ(TOldPellaroBookShelf::ParseDigitsDate(QStringLiteral("20240105")), EncodeDate(2024, 1, 5));
    for (const char* text : {"2024015", "202401050", "2024-1-5", "20240230", " 2024010", ""})
        EXPECT_EQ(TOldPellaroBookShelf::ParseDigitsDate(QString::fromUtf8(text)), 0) << text;
}

TEST(OldPellaroBookShelfTest, SameNameInReleases15To18)
{
    TTestDataRoot root;
    const QString r18 = InstallRelease(root, QStringLiteral("Tovelin Pellaro18"), QStringLiteral("18.2"));
    const QString r16 = InstallRelease(root, QStringLiteral("Tovelin Pellaro16"), QStringLiteral("16.0"));
    const QString r14 = InstallRelease(root, QStringLiteral("Tovelin Pellaro14"), QStringLiteral("14.0"));
    const QString r19 = InstallRelease(root, QStringLiteral("Tovelin Pellaro19"), QStringLiteral("19.0"));
    CopyFolder(FixturePath(QStringLiteral("album/OldData/BKS_0001")), r16 + QStringLiteral("/BKS_0001"));
    CopyFolder(FixturePath(QStringLiteral("album/OldData/BKS_0002")), r18 + QStringLiteral("/BKS_0002"));
    for (const QString& folder : {r14, r19})
        WriteFile(folder + QStringLiteral("/BKS_0001/BKSPROF.DAT"), EncodeCp932(QStringLiteral("bksname=旧工事\r\n")));
    PellaroApplications().Initialize();

    EXPECT_TRUE(TOldPellaroUtils::SameNameBKSExists(QStringLiteral("国道１号　改良工事")));
    EXPECT_TRUE(TOldPellaroUtils::SameNameBKSExists(QStringLiteral(" 河川工事\r\n")));
    // U+3000 is part of the name.
    EXPECT_FALSE(TOldPellaroUtils::SameNameBKSExists(QStringLiteral("河川工事　")));
    // Releases 14 and 19 are not examined.
    EXPECT_FALSE(TOldPellaroUtils::SameNameBKSExists(QStringLiteral("旧工事")));
    std::vector<TPellaroAppItem*> items;
    PellaroApplications().ListupItems(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(PellaroApplications().UseItem(), items[2]);
    EXPECT_EQ(items[2]->MajorVersion(), 16);

    // Every folder without a profile has an empty name; an empty name still matches nothing.
    QDir().mkpath(r18 + QStringLiteral("/Backup"));
    EXPECT_FALSE(TOldPellaroUtils::SameNameBKSExists(QString()));
    EXPECT_FALSE(TOldPellaroUtils::SameNameBKSExists(QStringLiteral(" \r\n")));
}
