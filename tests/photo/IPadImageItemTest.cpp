/*
 * Follows a photo from the information in its comment to its file on disk. CreateKoujiInfoItem
 * turns the encoded XML into a construction model and keeps further values, such as contractor and
 * template, on the item; for text it can't accept it returns null. Construction and album names
 * become folder names that stay below the import root. CopyToLocal, when given a batch, leaves a
 * photo under a hidden temporary name until the batch's commit gives it the final one. Temporary
 * files of killed imports are cleared separately.
 */
#include "photo/IPadImageItem.h"

#include "photo/ImportFolderIndex.h"
#include "photo/PhotoCopyBatch.h"
#include "support/PhotoInfoEncoder.h"
#include "support/PhotoJpeg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// CreateKoujiInfoItem writes to the item as well as returning a model, so a fresh item keeps the
// values of one document out of the checks for the next.
TIPadImageItem NewItem() { return TIPadImageItem(QStringLiteral("o1"), 1000, 0, QStringLiteral("IMG_0001.JPG"), QStringLiteral("DCIM")); }

}  // namespace

TEST(IPadImageItemTest, PhotoInformationReadWhole)
{
    TPhotoInfo info = TPhotoInfo::Of(QStringLiteral("県道<一号>線"), QStringLiteral("舗装工"), QStringLiteral("K-7"));
    info.CalsReferenceNumber = QStringLiteral("42");
    info.DataType = QStringLiteral("CALS");
    // Positions 5 and 4 are added in reverse, yet the model returns the comment at index 3 and the
    // company at index 4: the fields are sorted by this number.
    info.Fields.append({5, QStringLiteral("KoujiCompany"), QStringLiteral("施工者"), QStringLiteral("施工者"), QStringLiteral("現場建設")});
    info.Fields.append({4, QStringLiteral("COMMENT"), QStringLiteral("備考"), QStringLiteral("備考"), QStringLiteral("a\r\nb")});
    // Three entries, three treatments: the construction name isn't taken from here, the second
    // value loses its line break and tab, and the title keeps its line break.
    info.OrganizeInfo = {{QStringLiteral("工事名"), QStringLiteral("ignored")},
                         {QStringLiteral("kousyu"), QStringLiteral("舗装\r\n工\t")},
                         {QStringLiteral("写真タイトル"), QStringLiteral("着手前\r\n全景")}};
    info.IsRepresentative = QStringLiteral("TRUE");
    info.IsFrequencyOfSubmission = QStringLiteral("0");

    // The reader isn't told which form it gets; it has to recognise scrambled and plain text
    // itself.
    for (const bool scrambled : {true, false}) {
        TIPadImageItem item = NewItem();
        const std::unique_ptr<TKoujiInfoItem> model = item.CreateKoujiInfoItem(EncodePhotoInfo(PhotoInfoXml(info), scrambled));
        ASSERT_TRUE(model) << scrambled;
        // A CALS construction keeps its name as written.
        EXPECT_EQ(model->KoujiName(), u"県道<一号>線"_qs);
        EXPECT_EQ(model->AlbumName(), u"舗装工"_qs);
        EXPECT_EQ(model->KokubanType(), 12);
        EXPECT_TRUE(model->IsCals());
        EXPECT_EQ(model->ReferenceNumber(), 42);
        EXPECT_EQ(model->DeviceAppId(), u"kokuban"_qs);
        EXPECT_EQ(model->SourceAppType(), tatNormal);
        EXPECT_EQ(model->GetOrganizeInfo(oitKoushu), u"舗装工"_qs);
        EXPECT_EQ(model->GetOrganizeInfo(oitPhotoTitle), u"着手前\r\n全景"_qs);
        EXPECT_EQ(model->GetOrganizeInfo(oitDaibunrui), QString());
        // TRUE and 0 are both accepted as Booleans, so neither capitals nor a number is an
        // obstacle.
        EXPECT_TRUE(model->IsRepresentative());
        EXPECT_FALSE(model->IsFrequencyOfSubmission());
        const TKoujiInfoFieldArray fields = model->GetAllFieldArray();
        ASSERT_EQ(fields.size(), 5);
        EXPECT_EQ(fields[3]->FieldType(), kftComment);
        EXPECT_EQ(fields[3]->FieldValue(), u"a\r\nb"_qs);
        EXPECT_EQ(fields[4]->FieldType(), kftCompany);
        EXPECT_EQ(fields[2]->FieldType(), kftText);
        EXPECT_EQ(item.KoujiId(), u"K-7"_qs);
        // This comes from the document's company value, not from the field of type company, which
        // holds 現場建設 alone.
        EXPECT_EQ(item.KoujiContractor(), u"株式会社 現場建設"_qs);
        EXPECT_EQ(item.KoujiCreatedDate(), EncodeDateTime(2024, 4, 1, 9, 30, 0, 0));
        EXPECT_EQ(item.TemplateRevision(), 3);
        EXPECT_EQ(item.TemplateVersion(), u"1.0"_qs);
        EXPECT_EQ(item.DeviceUuid(), info.Uuid);
        EXPECT_FALSE(item.NotSupportPhotoInfoVersion());
    }
}

TEST(IPadImageItemTest, PhotoInformationAcceptedOrRejected)
{
    // NotSupported is expected only for version 1.1. The flag lets a caller tell a document that
    // is too new from a damaged one, since both give null.
    struct Case {
        const char* What;
        std::function<void(TPhotoInfo&)> Change;
        bool Read;
        bool NotSupported = false;
    };
    // Separators in the date aren't fixed, as / and . pass, but a date without a time and month 13
    // are refused. An empty app id is accepted because it marks the as-built app, tested further
    // down.
    const Case cases[] = {
        {"version 1", [](TPhotoInfo& i) { i.Version = QStringLiteral("1"); }, true},
        {"version 1.0", [](TPhotoInfo& i) { i.Version = QStringLiteral("1.0"); }, true},
        {"version 1.1", [](TPhotoInfo& i) { i.Version = QStringLiteral("1.1"); }, false, true},
        {"version not a number", [](TPhotoInfo& i) { i.Version = QStringLiteral("one"); }, false},
        {"as-built app", [](TPhotoInfo& i) { i.AppId.clear(); }, true},
        {"contractor missing", [](TPhotoInfo& i) { i.Company.clear(); }, true},
        {"createdAt too short", [](TPhotoInfo& i) { i.CreatedAt = QStringLiteral("2024-04-01"); }, false},
        {"createdAt month 13", [](TPhotoInfo& i) { i.CreatedAt = QStringLiteral("2024-13-01 09:30"); }, false},
        {"createdAt other separators", [](TPhotoInfo& i) { i.CreatedAt = QStringLiteral("2024/04/01 09.30.59"); }, true},
        {"reference number not a number", [](TPhotoInfo& i) { i.CalsReferenceNumber = QStringLiteral("x"); }, false},
        {"template revision not a number", [](TPhotoInfo& i) { i.TemplateRevision = QStringLiteral("3a"); }, false},
        {"organisation key unknown", [](TPhotoInfo& i) { i.OrganizeInfo = {{QStringLiteral("工種名"), QStringLiteral("x")}}; }, false},
        {"organisation key of the classification", [](TPhotoInfo& i) { i.OrganizeInfo = {{QStringLiteral("写真-大分類"), QStringLiteral("x")}}; }, true},
        {"representative as a number", [](TPhotoInfo& i) { i.IsRepresentative = QStringLiteral("1"); }, true},
        {"representative not a Boolean", [](TPhotoInfo& i) { i.IsRepresentative = QStringLiteral("yes"); }, false},
    };
    for (const Case& c : cases) {
        TPhotoInfo info = TPhotoInfo::Of(QStringLiteral("工事"), QString(), QStringLiteral("K-1"));
        c.Change(info);
        TIPadImageItem item = NewItem();
        // Has to run before the flag is checked, as reading the document is what sets it.
        EXPECT_EQ(bool(item.CreateKoujiInfoItem(EncodePhotoInfo(PhotoInfoXml(info)))), c.Read) << c.What;
        EXPECT_EQ(item.NotSupportPhotoInfoVersion(), c.NotSupported) << c.What;
    }

    // Documents changed by hand.
    const QString good = PhotoInfoXml(TPhotoInfo::Of(QStringLiteral("工事"), QString(), QStringLiteral("K-1")));
    struct Edit {
        const char* What;
        QString From;
        QString To;
        bool Read;
    };
    // The letter case of the root's name doesn't matter, that of an attribute does. The space in "
    // name=" keeps the edit from hitting the end of a longer attribute name.
    const Edit edits[] = {
        {"root name in another case", QStringLiteral("TovelinConnectPhotoInfo"), QStringLiteral("tovelinconnectphotoinfo"), true},
        {"other root", QStringLiteral("TovelinConnectPhotoInfo"), QStringLiteral("PhotoInfo"), false},
        {"attribute name in another case", QStringLiteral("appVersion="), QStringLiteral("AppVersion="), false},
        {"no device", QStringLiteral("<device "), QStringLiteral("<devices "), false},
        {"no kouji", QStringLiteral("<kouji "), QStringLiteral("<project "), false},
        {"no kokuban", QStringLiteral("<kokuban "), QStringLiteral("<board "), false},
        {"contractor in place of company", QStringLiteral("company="), QStringLiteral("contractor="), true},
        {"no name", QStringLiteral(" name="), QStringLiteral(" title="), false},
        {"field without title", QStringLiteral("fieldtitle="), QStringLiteral("fieldlabel="), false},
        {"not well-formed", QStringLiteral("</TovelinConnectPhotoInfo>"), QString(), false},
    };
    for (const Edit& e : edits) {
        QString xml = good;
        // Without this check an edit that finds nothing would leave the good document as it is,
        // and the cases expected to be read would pass untested.
        ASSERT_TRUE(xml.contains(e.From)) << e.What;
        xml.replace(e.From, e.To);
        TIPadImageItem item = NewItem();
        EXPECT_EQ(bool(item.CreateKoujiInfoItem(EncodePhotoInfo(xml))), e.Read) << e.What;
    }

    TIPadImageItem item = NewItem();
    EXPECT_FALSE(item.CreateKoujiInfoItem(QString()));
    EXPECT_FALSE(item.CreateKoujiInfoItem(QStringLiteral("not photo information")));
}

TEST(IPadImageItemTest, AsBuiltPhotoAndLongInformation)
{
    TPhotoInfo info = TPhotoInfo::Of(QStringLiteral("工事"), QStringLiteral("出来形"), QStringLiteral("K-1"));
    // An empty app id makes this an as-built photo. The app name and the serial id are then
    // required, as the loop below shows by renaming one at a time.
    info.AppId.clear();
    TIPadImageItem item = NewItem();
    std::unique_ptr<TKoujiInfoItem> model = item.CreateKoujiInfoItem(EncodePhotoInfo(PhotoInfoXml(info)));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->SourceAppType(), tatDekigata);
    EXPECT_EQ(model->DeviceSerialId(), u"DK-0001"_qs);
    EXPECT_EQ(item.DeviceAppName(), u"dekigata"_qs);
    EXPECT_EQ(item.DeviceAppId(), QString());
    for (const QString& attribute : {u"appName="_qs, u"serialId="_qs}) {
        TIPadImageItem missing = NewItem();
        EXPECT_FALSE(missing.CreateKoujiInfoItem(EncodePhotoInfo(PhotoInfoXml(info).replace(attribute, u"other="_qs))));
    }

    // A document far longer than 32,768 UTF-16 units is read whole.
    TPhotoInfo big = TPhotoInfo::Of(QStringLiteral("工事"), QString(), QStringLiteral("K-1"));
    // One 長 is one UTF-16 unit, so the value alone has 40,000 units. Position 9 is the highest,
    // which makes this the last field of the array.
    big.Fields.append({9, QStringLiteral("comment"), QStringLiteral("備考"), QStringLiteral("備考"), QString(40000, QChar(u'長'))});
    TIPadImageItem bigItem = NewItem();
    model = bigItem.CreateKoujiInfoItem(EncodePhotoInfo(PhotoInfoXml(big)));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetAllFieldArray().last()->FieldValue().size(), 40000);
}

TEST(IPadImageItemTest, FolderNames)
{
    // Lies outside the BMP: one character takes two UTF-16 units and four bytes of UTF-8.
    const QString surrogate = QString::fromUcs4(U"𠀋");
    // Control characters go, full-width spaces become plain ones, and blanks at the ends are cut;
    // a name left empty or with dots alone becomes NoName. Characters such as / and : turn into
    // hyphens. Album names also stop at 127 UTF-16 units: 63 surrogate pairs take 126, and a 64th
    // would be split. The byte limit leaves 85 of 漢, as 85 x 3 = 255.
    struct Case {
        QString Name;
        bool Album;
        QString Folder;
    } cases[] = {
        {u"県道一号線"_qs, false, u"県道一号線"_qs},
        {u" 県道\r\n一号\b線 "_qs, false, u"県道一号線"_qs},
        {u"　全角　空白　"_qs, true, u"全角 空白"_qs},
        {QString(), false, u"NoName"_qs},
        {u"\r\n　"_qs, true, u"NoName"_qs},
        {u"."_qs, false, u"NoName"_qs},
        {u".."_qs, true, u"NoName"_qs},
        {u" ... "_qs, false, u"NoName"_qs},
        {u"../.."_qs, false, u"..-.."_qs},
        {u"a\"*?\\/:<>|b"_qs, false, u"a---------b"_qs},
        {QString(130, QChar(u'a')), true, QString(127, QChar(u'a'))},
        {QString(130, QChar(u'a')), false, QString(130, QChar(u'a'))},
        // At most 255 bytes of UTF-8, never a character split.
        {QString(100, QChar(u'漢')), false, QString(85, QChar(u'漢'))},
        {surrogate.repeated(127), true, surrogate.repeated(63)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportFolderName(c.Name, c.Album), c.Folder) << c.Name.toStdString();

    // An empty album name adds no level here, although ImportFolderName turns an empty name into
    // NoName.
    EXPECT_EQ(ImportDestinationFolder(u"/r"_qs, u"工事"_qs, QString()), u"/r/工事"_qs);
    EXPECT_EQ(ImportDestinationFolder(u"/r"_qs, u".."_qs, u".."_qs), u"/r/NoName/NoName"_qs);
    // No name sent by a tablet leads out of the root.
    for (const QString& name : {u".."_qs, u"../x"_qs, u"/etc"_qs, u"a/../../b"_qs, u"\\..\\"_qs}) {
        // cleanPath resolves a .. that survived, so a path that climbs out would lose the /r/
        // prefix. For ../x the result is /r/..-x/..-x, with one folder for each name and hence
        // three slashes.
        const QString folder = QDir::cleanPath(ImportDestinationFolder(u"/r"_qs, name, name));
        EXPECT_TRUE(folder.startsWith(u"/r/"_qs)) << folder.toStdString();
        EXPECT_EQ(folder.count(QLatin1Char('/')), 3) << folder.toStdString();
    }
}

TEST(IPadImageItemTest, InfoText)
{
    // Sizes are rounded to the nearest KB, so 511 bytes give 0 and 512 give 1. The number is
    // grouped by thousands and padded to six places; 1,953,125 is wider and is written in full.
    struct Case {
        qint64 Size;
        const char* Text;
    } cases[] = {
        {0, "    o1 : DCIM\\100APPLE : IMG_0001.JPG :      0(KB)"},
        {511, "    o1 : DCIM\\100APPLE : IMG_0001.JPG :      0(KB)"},
        {512, "    o1 : DCIM\\100APPLE : IMG_0001.JPG :      1(KB)"},
        {4 * 1024 * 1024, "    o1 : DCIM\\100APPLE : IMG_0001.JPG :  4,096(KB)"},
        {2'000'000'000, "    o1 : DCIM\\100APPLE : IMG_0001.JPG : 1,953,125(KB)"},
    };
    for (const Case& c : cases) {
        const TIPadImageItem item(u"o1"_qs, c.Size, 0, u"IMG_0001.JPG"_qs, u"DCIM\\100APPLE"_qs);
        EXPECT_EQ(item.InfoText(), QString::fromUtf8(c.Text));
    }
    // Names are taken as they are, placeholders and all.
    EXPECT_EQ(TIPadImageItem(u"%2"_qs, 1024, 0, u"IMG_%1.JPG"_qs, u"%3"_qs).InfoText(), u"    %2 : %3 : IMG_%1.JPG :      1(KB)"_qs);
}

// A copy goes through a hidden temporary file in the root that names this process; at
// the next start, those of killed imports go (with the cache's and the time-named ones
// of earlier versions), while a running import's file, the photos, the caches and the
// folders below the root stay.
TEST(IPadImageItemTest, TemporaryCopiesOfKilledImportsAreRemoved)
{
    QTemporaryDir root;
    const QString ours = TIPadImageItem::TemporaryCopyPath(root.path());
    EXPECT_EQ(QFileInfo(ours).absolutePath(), QFileInfo(root.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(ours).fileName().startsWith(u'.')) << ours.toStdString();
    EXPECT_TRUE(ours.contains(QStringLiteral(".tmp.~tcw%1-").arg(QCoreApplication::applicationPid()))) << ours.toStdString();
    // Two calls give two names, so copies waiting in one process don't collide.
    EXPECT_NE(TIPadImageItem::TemporaryCopyPath(root.path()), ours);

    // 999999999 is above the highest process number Linux gives out, 4,194,304, so no running
    // import can own these. The third name carries no process number and is known by its time
    // form.
    const QStringList stale = {QStringLiteral(".20260401-093015-123.tmp.~tcw999999999-4"),
                               QStringLiteral(".SERIAL-1.dat.~tcw999999999-5"), QStringLiteral("20260401-093015-456.tmp")};
    // Near misses among them: a .tmp file whose name is no time, and a time name ending in a line
    // feed. A pattern closed by $ would also match before that line feed, so the whole name has to
    // be matched.
    const QStringList kept = {QFileInfo(ours).fileName(), QStringLiteral("SERIAL-1.dat"), QStringLiteral("notes.tmp"),
                              QStringLiteral("20260401-093015.jpg"), QStringLiteral("工事/20260401-093015.jpg"),
                              QStringLiteral("20260401-093015-789.tmp\n")};
    for (const QString& name : stale + kept) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root.filePath(name)).path()));
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList removed = TIPadImageItem::RemoveStaleTemporaryFiles(root.path());
    for (QString& path : removed)
        path = QDir(root.path()).relativeFilePath(path);
    // Sorted on both sides because the order in which a directory is listed isn't fixed.
    removed.sort();
    QStringList expected = stale;
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(root.filePath(name))) << name.toStdString();
}

// The copies of a batch wait under their temporary names: two photos of one second aim
// at two names, a photo twice on the tablet shares the copy waiting for it, and nothing
// takes a photo's name before the commit, which gives each its name and leaves no
// temporary file.
TEST(IPadImageItemTest, CopiesOfABatchTakeTheirOwnNamesAtTheCommit)
{
    QTemporaryDir root;
    const TDateTime shot = EncodeDateTime(2024, 4, 1, 9, 30, 0, 0);
    const QString info = EncodePhotoInfo(PhotoInfoXml(TPhotoInfo::Of(u"工事"_qs, QString(), u"K-1"_qs)));
    const QByteArray photos[] = {PhotoJpeg(info, shot, 1), PhotoJpeg(info, shot, 2)};
    TImportFolderIndex folders;
    TPhotoCopyBatch batch(root.path(), folders);
    // Filled completely before the first copy: the commit later changes the state of these items,
    // and growing the vector would move them to other addresses.
    std::vector<TIPadImageItem> items;
    for (int i = 0; i < 3; ++i) {
        const QByteArray& bytes = photos[i % 2];
        items.emplace_back(QStringLiteral("o%1").arg(i), bytes.size(), 0, QStringLiteral("IMG_000%1.JPG").arg(i), u"DCIM"_qs);
    }
    for (int i = 0; i < 3; ++i) {
        TPhotoTransfer transfer{photos[i % 2], true, nullptr};
        // True means that the copy was accepted, not that it is finished: Copied stays false until
        // the commit.
        EXPECT_TRUE(items[size_t(i)].CopyToLocal(transfer, root.path(), false, &folders, &batch)) << i;
        EXPECT_FALSE(items[size_t(i)].Copied()) << i;
    }
    const QString folder = root.filePath(u"工事"_qs);
    // The name is the time of the shot. The second photo gets (1) although no file of that name
    // exists yet, so names promised earlier must count as taken.
    EXPECT_EQ(items[0].CopiedFilePath(), folder + u"/20240401-093000.jpg"_qs);
    EXPECT_EQ(items[1].CopiedFilePath(), folder + u"/20240401-093000(1).jpg"_qs);
    EXPECT_EQ(items[2].CopiedFilePath(), items[0].CopiedFilePath());
    // Hidden files are listed too, as temporary names begin with a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Two waiting copies for three items, since item 2 has the bytes of item 0 and shares its
    // copy.
    EXPECT_EQ(batch.Count(), 2);

    EXPECT_TRUE(batch.Commit().isEmpty());
    EXPECT_TRUE(batch.SyncFolders().isEmpty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(items[size_t(i)].Copied()) << i;
        QFile copy(items[size_t(i)].CopiedFilePath());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), photos[i % 2]) << i;
    }
    // entryList doesn't descend, so the photos below 工事 don't appear; a forgotten temporary file
    // in the root would.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
