#include "photo/AlbumRegistor2.h"

#include "album/LogCapture.h"
#include "photo/AlbumRegistPlan.h"
#include "photo/IPadImporter.h"
#include "photo/SentPhotoRecord.h"
#include "platform/AtomicFile.h"
#include "RegistPhotos.h"
#include "RegistWorkers.h"
#include "shell/AppFolders.h"
#include "shell/Json.h"
#include "support/ScopedLocale.h"

#include <QMutex>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

using R = TAlbumRegistor2;

// The album product's store: construction 7 (general building works) with a bookshelf
// "工事写真" holding a box "杭".
const QByteArray kConstructions = R"({"nextConstructionId":8,"nextItemId":3,"constructions":[
{"constructionId":7,"year":2026,"constructionNumber":"R8-1","constructionName":"市庁舎改修工事","startDate":"2026/04/01",
"endDate":"2027/03/31","lastShownBookrackId":"","contractee":{"contracteeCode":"","contracteeName":""},
"contractor":{"contractorCode":"","contractorName":""},"knack":{"knackId":76,"knackName":"一般建築工事"},
"dataFolder":"","photoClassificationPosition":"upper"}]})";
const QByteArray kTree7 = R"({"constructionId":7,"constructionName":"市庁舎改修工事","bookrackItems":[
{"bookrackItemId":"bi-1","bookrackItemName":"工事写真","bookrackItemType":"BOOKRACK","bookrackItems":[
{"bookrackItemId":"bi-2","bookrackItemName":"杭","bookrackItemType":"BOX","bookrackItems":[]}]}]})";

QString LongValue()
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("区間%1の測定値\r\n\t").arg(i, 3, 10, QLatin1Char('0'));
    return text;  // 360 characters, 270 without the line breaks and tabs
}

// General civil standard, sorted by organisation values, every container level.
std::vector<TPhotoSpec> CivilPhotos()
{
    const std::vector<QString> doko = {u"工事写真"_qs, u"施工状況"_qs, u"道路土工"_qs, u"掘削工"_qs, u"床掘り"_qs, u"床掘り状況"_qs};
    TPhotoSpec p1;
    p1.Organize = doko;
    p1.File = u"photos/IMG_0001.JPG"_qs;
    p1.Size = 1200;
    p1.ExifDate = 45296.5;
    p1.Representative = true;
    p1.Fields = {{1, kftKoujiName, u"工事名"_qs, u"県道改良工事"_qs},
                 {2, kftText, u"測点"_qs, u"No.1+5.0"_qs},
                 {3, kftText, u"位置"_qs, u"左岸"_qs},
                 {4, kftText, u"写真-大分類"_qs, u"工事"_qs},
                 {5, kftText, u"大分類"_qs, u"工事写真"_qs},
                 {6, kftComment, u"備考"_qs, u"床掘り完了\r\n深さ \"1.5m\""_qs},
                 {7, kftText, u"工種"_qs, LongValue()},
                 {8, kftDate, u"日付"_qs, u"2024/1/5"_qs},
                 {9, kftAlbumName, u"台帳"_qs, u"掘削"_qs}};
    TPhotoSpec p2;
    p2.Organize = doko;
    p2.File = u"photos/IMG_0002.JPG"_qs;
    p2.Size = 1100;
    p2.ExifDate = 45296.25;
    p2.Frequency = true;
    p2.Fields = {{2, kftText, u"測点"_qs, u"No.2"_qs}};
    TPhotoSpec p3 = p2;  // the same shooting time: stays after p2
    p3.File = u"photos/IMG_0003.JPG"_qs;
    p3.Size = 1300;
    TPhotoSpec p4;  // without a local copy: left out of its album's file
    p4.Organize = doko;
    p4.ExifDate = 45290;
    TPhotoSpec p5;  // an album at the first level used: into "新しい本棚"
    p5.Organize = {u"工事写真"_qs, u"着手前"_qs, QString(), QString(), QString(), u"全景"_qs};
    p5.File = u"photos/IMG_0005.JPG"_qs;
    TPhotoSpec p6;  // its file is deleted before the registration
    p6.Organize = {u"工事写真"_qs, u"完成"_qs};
    p6.File = u"photos/IMG_0006.JPG"_qs;
    p6.Size = 900;
    return {p1, p2, p3, p4, p5, p6};
}

// General building works from the as-built app, sorted by blackboard items into boxes.
std::vector<TPhotoSpec> BuildingPhotos()
{
    TPhotoSpec q1;
    q1.File = u"photos/DSC_0101.JPG"_qs;
    q1.ExifDate = 45300.75;
    q1.Fields = {{1, kftAlbumName, u"工種"_qs, u"杭"_qs},
                 {3, kftText, u"測点"_qs, u"No.2"_qs, u"station"_qs},
                 {4, kftText, u"設計値"_qs, u"1.50"_qs, u"planValue"_qs},
                 {5, kftText, u"実測値"_qs, u"1.52"_qs, u"MeasuredValue"_qs},
                 {6, kftComment, u"備考"_qs, u"出来形"_qs}};
    TPhotoSpec q2;
    q2.File = u"photos/DSC_0102.JPG"_qs;
    q2.Fields = {{1, kftAlbumName, u"工種"_qs, u"擁壁"_qs}, {3, kftText, u"測点"_qs, u"No.3"_qs}};
    return {q1, q2};
}

class AlbumRegistor2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedStore();
        TP2019::InitializePellaroPath();
    }

    void SeedStore()
    {
        FPellaro.UseStore(kConstructions);
        WriteTestFile(FPellaro.StoreDir() + u"/tree_7.json"_qs, kTree7);
    }

    QString PhotoFolder() const { return FRoot.FilePath(u"import"_qs); }

    // The bytes with the test's own paths, the run folder and the connect ids (numbered
    // by first appearance, so equal ids stay equal) written the same way every run.
    QByteArray Normalise(const QByteArray& bytes, QMap<QString, int>& connectIds) const
    {
        QString text = QString::fromUtf8(bytes);
        text.replace(FRoot.Path(), u"<root>"_qs);
        static const QRegularExpression run(u"\\d{8}_\\d{6}_[0-9A-F]{8}"_qs);
        text.replace(run, u"<run>"_qs);
        static const QRegularExpression connect(u"connectId_[0-9A-F]{8}"_qs);
        QString out;
        qsizetype last = 0;
        for (auto it = connect.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const int n = connectIds.contains(m.captured()) ? connectIds[m.captured()]
                                                             : (connectIds[m.captured()] = int(connectIds.size()) + 1);
            out += text.mid(last, m.capturedStart() - last) + u"connectId_<%1>"_qs.arg(n);
            last = m.capturedEnd();
        }
        out += text.mid(last);
        return out.toUtf8();
    }

    // Compares with tests/fixtures/photo/regist/<folder>/<name>; TC_UPDATE_GOLDEN=1
    // writes the files instead.
    void ExpectGolden(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(bytes.isEmpty());
        const QString relative = u"photo/regist/%1/%2"_qs.arg(folder, name);
        if (qEnvironmentVariableIsSet("TC_UPDATE_GOLDEN")) {
            WriteTestFile(QStringLiteral(TC_FIXTURES_DIR "/") + relative, bytes);
            return;
        }
        EXPECT_EQ(bytes.toStdString(), ReadFixture(relative).toStdString());
    }

    // The store's tree of the construction as "name[type](children)", albums with
    // their photos' files.
    QString StoreTree(int id) const
    {
        const auto tree = ParseJson(ReadTestFile(FPellaro.StoreDir() + u"/tree_%1.json"_qs.arg(id)));
        if (!tree)
            return u"nil"_qs;
        std::function<QString(const TJson&)> dump = [&](const TJson& items) {
            QStringList parts;
            for (const TJson& item : items) {
                QString text = GetJsonString(item, u"bookrackItemName"_qs) + u"["_qs +
                               GetJsonString(item, u"bookrackItemType"_qs).left(3) + u"]"_qs;
                QStringList inner;
                if (const TJson* photos = FindJsonMember(item, u"photos"_qs))
                    for (const TJson& photo : *photos)
                        inner << QFileInfo(GetJsonString(photo, u"file"_qs)).fileName();
                if (const TJson* childs = FindJsonMember(item, u"bookrackItems"_qs))
                    if (!childs->empty())
                        inner << dump(*childs);
                if (!inner.isEmpty())
                    text += u"("_qs + inner.join(u' ') + u")"_qs;
                parts << text;
            }
            return parts.join(u' ');
        };
        return dump((*tree)["bookrackItems"]);
    }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TAlbumProductStandIn FPellaro;
    const TScopedLocale FLocale{QLocale(QLocale::Japanese, QLocale::Japan)};
};

}  // namespace

TEST_F(AlbumRegistor2Test, RegistersIntoTheStoreWithTheExchangeFilesByteForByte)
{
    struct {
        const char* golden;
        int koujiId;
        int reference;
        TTargetAppType app;
        TAlbumRegistKind kind;
        TAlbumRegistType2 type;
        QString bookShelf;
        std::vector<TPhotoSpec> photos;
        QStringList commands;
        int newKoujiId;
        QString tree;
    } cases[] = {
        // A new construction of the general civil standard: the album at the first level
        // used goes into the new construction's "新しい本棚".
        {"civil", 0, 9, tatNormal, arkOrganizeInfo, art2BookShelf, QString(), CivilPhotos(),
         {u"register-construction <file>"_qs, u"get-bookrack-tree 8"_qs, u"register-bookrack-items 8"_qs,
          u"register-album-photos-set 8"_qs},
         8,
         u"新しい本棚[BOO](完成[ALB] 着手前[ALB](IMG_0005.JPG)) "
         u"施工状況[BOO](道路土工[COM](掘削工[BOX](床掘り[ALB](IMG_0002.JPG IMG_0003.JPG IMG_0001.JPG))))"_qs},
        // An existing construction: its bookshelf and box are used, the rest is new.
        {"building", 7, 76, tatDekigata, arkKokuban, art2Box, u"工事写真"_qs, BuildingPhotos(),
         {u"get-bookrack-tree 7"_qs, u"register-bookrack-items 7"_qs, u"register-album-photos-set 7"_qs},
         7,
         u"工事写真[BOO](杭[BOX](No.2[ALB](DSC_0101.JPG)) 擁壁[BOX](No.3[ALB](DSC_0102.JPG)))"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        FPellaro.ClearCalls();
        // Each run its own folder of photo files (named by the second and the thread).
        FClock.Advance(1000);
        const auto kouji = MakeKouji(c.reference, c.photos, PhotoFolder());
        QFile::remove(PhotoFolder() + u"/photos/IMG_0006.JPG"_qs);
        auto root = BuildAlbumRegistTree(kouji, u"県道改良工事"_qs, c.bookShelf, c.kind, c.type);
        const TRegistRun run = RunRegistor({c.app, c.koujiId, c.reference, c.kind, c.type}, root);

        ASSERT_EQ(run.LastType(), R::arctFinished) << run.ErrorMessage.toStdString();
        EXPECT_EQ(run.Reports.front(), (TWorkerReport{R::arctStarted, 0}));
        EXPECT_EQ(run.Reports.back(), (TWorkerReport{R::arctFinished, 0}));
        // The walk and the photo files report within 0-25, the two commands up to 50 and 100.
        int highest = 0;
        for (const TWorkerReport& r : run.Reports) {
            EXPECT_TRUE(r.Progress >= 0 && r.Progress <= 100);
            highest = std::max(highest, r.Progress);
        }
        EXPECT_EQ(highest, 100);
        EXPECT_EQ(run.KoujiId, c.newKoujiId);
        EXPECT_EQ(run.FailedPhotoCount, 0);
        EXPECT_FALSE(run.RegistedBookShelfId.isEmpty());

        QStringList commands = CommandsOf(FPellaro);
        if (!commands.isEmpty() && commands[0].startsWith(u"register-construction "_qs))
            commands[0] = u"register-construction <file>"_qs;
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(StoreTree(c.newKoujiId), c.tree);

        QMap<QString, int> connectIds;
        for (const QString& word : {u"register-construction"_qs, u"register-bookrack-items"_qs,
                                   u"register-album-photos-set"_qs}) {
            const QByteArray bytes = ExchangeFileOf(FPellaro, word);
            if (word != u"register-construction"_qs || c.koujiId == 0)
                ExpectGolden(QString::fromUtf8(c.golden), word + u".json"_qs, Normalise(bytes, connectIds));
        }
        const QStringList photoFiles = QDir(run.PhotoJsonDir).entryList({u"*.json"_qs}, QDir::Files, QDir::Name);
        EXPECT_EQ(run.RegistPhotoCount, int(c.photos.size()) - (c.koujiId == 0 ? 2 : 0));
        for (const QString& name : photoFiles)
            ExpectGolden(QString::fromUtf8(c.golden), name, Normalise(ReadTestFile(run.PhotoJsonDir + u'/' + name), connectIds));
        EXPECT_EQ(photoFiles.size(), c.koujiId == 0 ? 3 : 2);
    }
}

TEST_F(AlbumRegistor2Test, SecondRegistrationRegistersNothingAgain)
{
    const auto kouji = MakeKouji(9, CivilPhotos(), PhotoFolder());
    QFile::remove(PhotoFolder() + u"/photos/IMG_0006.JPG"_qs);
    const TRegistorInput input{tatNormal, 0, 9, arkOrganizeInfo, art2BookShelf};
    ASSERT_EQ(RunRegistor(input, BuildAlbumRegistTree(kouji, u"県道改良工事"_qs, QString(), input.Kind, input.Type))
                  .LastType(),
              R::arctFinished);
    const QString first = StoreTree(8);

    // The wizard's next round: the check finds every photo with a local copy
    // registered; the new tree holds only the two photos without one.
    const TRegistRun check = RunChecker(0, u"県道改良工事"_qs, 9, PhotosOf(*kouji), kouji);
    ASSERT_EQ(check.LastType(), TRegistStateChecker::rscFinished);
    EXPECT_EQ(check.KoujiId, 8);
    int registered = 0;
    for (const TKoujiInfoItem* photo : PhotosOf(*kouji))
        registered += photo->AlreadyRegisted() ? 1 : 0;
    EXPECT_EQ(registered, 4);

    FPellaro.ClearCalls();
    TRegistorInput again = input;
    again.KoujiId = 8;
    const TRegistRun second =
        RunRegistor(again, BuildAlbumRegistTree(kouji, u"県道改良工事"_qs, QString(), input.Kind, input.Type));
    ASSERT_EQ(second.LastType(), R::arctFinished) << second.ErrorMessage.toStdString();
    // Every container exists already: no bookrack item is sent.
    EXPECT_EQ(CommandsOf(FPellaro), (QStringList{u"get-bookrack-tree 8"_qs, u"register-album-photos-set 8"_qs}));
    EXPECT_EQ(StoreTree(8), first);

    // The same tree registered twice without the check: the containers are found again and
    // the album product refuses the photos it holds; nothing is stored twice.
    FPellaro.ClearCalls();
    for (TKoujiInfoItem* photo : PhotosOf(*kouji))
        photo->SetAlreadyRegisted(false);
    const TRegistRun twice =
        RunRegistor(again, BuildAlbumRegistTree(kouji, u"県道改良工事"_qs, QString(), input.Kind, input.Type));
    ASSERT_EQ(twice.LastType(), R::arctFinished);
    EXPECT_EQ(CommandsOf(FPellaro), (QStringList{u"get-bookrack-tree 8"_qs, u"register-album-photos-set 8"_qs}));
    EXPECT_EQ(twice.RegistPhotoCount, 0);
    EXPECT_EQ(twice.FailedPhotoCount, 4);
    EXPECT_EQ(StoreTree(8), first);
}

TEST_F(AlbumRegistor2Test, EveryFailureOfTheAlbumProductEndsAsFailure)
{
    const char* lockBusy = R"({"command":"register-bookrack-items","target":"7","error":"construction lock busy","cause":"synchronization timeout"})";
    struct {
        const char* what;
        QString scenario;
        int koujiId;
        QString message;
        std::vector<bool> flags;  // command, lock busy, box timeout, process, cloud updated, cloud busy, version
        bool diskSize;
    } cases[] = {
        {"construction refused", u"[register-construction *]\nout {\"constructionId\":0,\"error\":5}\n"_qs, 0,
         u"EInnerError raised.\r\nregister-construction failed. (ErrorCode=5)"_qs, {0, 0, 0, 0, 0, 0, 0}, false},
        {"no bookrack tree", u"[get-bookrack-tree *]\nout \n"_qs, 7, u"EInnerError raised.\r\nPkouji is not assigned."_qs,
         {0, 0, 0, 0, 0, 0, 0}, false},
        {"bookrack items without an answer", u"[register-bookrack-items *]\nprogress 1 1\nout done\n"_qs, 7,
         u"EInnerError raised.\r\nregister-bookrack-items failed."_qs, {0, 0, 0, 0, 0, 0, 0}, false},
        // The new album got no id: its photos would be sent with an empty target.
        {"album without an id", u"[register-bookrack-items *]\nout [{\"connectId\":\"x\",\"bookrackItemId\":\"bi-9\"}]\n"_qs, 7,
         u"EInnerError raised.\r\nalbum \"No.2\" has no bookrackItemId."_qs, {0, 0, 0, 0, 0, 0, 0}, false},
        {"photo set without an answer", u"[register-album-photos-set *]\nprogress 1 2\nout (no answer)\n"_qs, 7,
         u"EInnerError raised.\r\nregister-album-photos-set failed."_qs, {0, 0, 0, 0, 0, 0, 0}, false},
        // The album product ended after a progress line: that line is no answer.
        {"photo set ending at a progress line", u"[register-album-photos-set *]\nprogress 1 2\n"_qs, 7,
         u"EInnerError raised.\r\nregister-album-photos-set failed."_qs, {0, 0, 0, 0, 0, 0, 0}, false},
        {"disk full",
         u"[register-album-photos-set *]\nout {\"success\":[{}],\"failure\":[{\"error\":2,\"errorMessage\":\"Disk space is insufficient. (C:)\"}]}\n"_qs,
         7, u"EDiskSizeError raised.\r\nDisk space is insufficient. (C:)"_qs, {0, 0, 0, 0, 0, 0, 0}, true},
        {"box timeout", u"[register-bookrack-items *]\nout "_qs + QString::fromUtf8(lockBusy) + u"\n"_qs, 7,
         u"EPellaroBoxTimeoutError raised.\r\nregister-bookrack-items failed : target=\"7\" : construction lock busy"_qs,
         {1, 0, 1, 0, 0, 0, 0}, false},
        {"version", u"[get-bookrack-tree *]\nout {\"command\":\"get-bookrack-tree\",\"target\":\"7\",\"error\":\"c_3\"}\n"_qs, 7,
         u"EPellaroRenkeiVersionError raised.\r\nget-bookrack-tree failed : target=\"7\" : c_3"_qs, {1, 0, 0, 0, 0, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SeedStore();
        FPellaro.SetScenario(c.scenario);
        const auto kouji = MakeKouji(76, BuildingPhotos(), PhotoFolder());
        const TRegistRun run = RunRegistor({tatDekigata, c.koujiId, 76, arkKokuban, art2Box},
                                           BuildAlbumRegistTree(kouji, u"工事"_qs, u"工事写真"_qs, arkKokuban, art2Box));
        EXPECT_EQ(run.Reports.back(), (TWorkerReport{R::arctFailed, 0}));
        EXPECT_EQ(run.ErrorMessage, c.message);
        EXPECT_EQ(run.Flags, c.flags);
        EXPECT_EQ(run.DiskSize, c.diskSize);
    }
}

TEST_F(AlbumRegistor2Test, FailedPhotosAreCountedAndLogged)
{
    TLogCapture log(FRoot);
    FPellaro.SetScenario(u"[register-album-photos-set *]\n"
                         u"out {\"success\":[{\"file\":\"a\"}],\"failure\":[{\"error\":3,\"errorMessage\":\"Disk space is insufficient.\"},"
                         u"{\"errorMessage\":\"broken\"},5]}\n"_qs);
    const auto kouji = MakeKouji(76, BuildingPhotos(), PhotoFolder());
    const TRegistRun run = RunRegistor({tatDekigata, 7, 76, arkKokuban, art2Box},
                                       BuildAlbumRegistTree(kouji, u"工事"_qs, u"工事写真"_qs, arkKokuban, art2Box));
    ASSERT_EQ(run.LastType(), R::arctFinished);
    EXPECT_EQ(run.RegistPhotoCount, 1);
    EXPECT_EQ(run.FailedPhotoCount, 2);
    EXPECT_FALSE(run.DiskSize);
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(u"failure : 3 : Disk space is insufficient. : {\"error\":3,"_qs));
    EXPECT_TRUE(text.contains(u"failure : -1 : broken : "_qs));
    EXPECT_TRUE(text.contains(u"finished."_qs));
}

// The album product keys its photos by the connect hash (size and shooting second): of
// two files under one hash it gets the first, the other is named as left out, neither
// registered nor failed; one file twice (a photo copied twice) goes once, unnamed.
TEST_F(AlbumRegistor2Test, EachConnectHashIsSentOnce)
{
    TLogCapture log(FRoot);
    TPhotoSpec first;
    first.File = u"photos/20240408-103012.jpg"_qs;
    first.Fields = {{1, kftAlbumName, u"工種"_qs, u"杭"_qs}, {3, kftText, u"測点"_qs, u"No.1"_qs}};
    TPhotoSpec burst = first;  // another file of that second and size, in another album
    burst.File = u"photos/20240408-103012(1).jpg"_qs;
    burst.Fields[1].Value = u"No.2"_qs;
    TPhotoSpec later = first;
    later.File = u"photos/20240408-103013.jpg"_qs;
    later.ExifDate += 1.0 / 86400;
    const auto kouji = MakeKouji(76, {first, burst, later}, PhotoFolder());
    kouji->AddItem(MakePhoto(first, PhotoFolder()));
    const TRegistRun run = RunRegistor({tatNormal, 7, 76, arkKokuban, art2Box},
                                       BuildAlbumRegistTree(kouji, u"工事"_qs, u"工事写真"_qs, arkKokuban, art2Box));
    ASSERT_EQ(run.LastType(), R::arctFinished) << run.ErrorMessage.toStdString();
    EXPECT_EQ(run.RegistPhotoCount, 2);
    EXPECT_EQ(run.FailedPhotoCount, 0);
    const QString left = PhotoFolder() + u"/photos/20240408-103012(1).jpg"_qs;
    EXPECT_EQ(run.SameHashPaths, QStringList{left});
    EXPECT_EQ(StoreTree(7),
              u"工事写真[BOO](杭[BOX](No.1[ALB](20240408-103012.jpg 20240408-103013.jpg) No.2[ALB]))"_qs);
    EXPECT_TRUE(log.Text().contains(u"same connectHash : 000003E8-40E61E1000000000 : "_qs + left)) << log.Text().toStdString();
}

// A photo left out for its twin's connect hash says whether the album product took the
// twin: it does, or refuses it because the construction holds that hash from elsewhere.
// Either way the import root's record keeps, for the construction, the file sent under
// the hash.
TEST_F(AlbumRegistor2Test, LeftOutPhotoKnowsWhetherItsTwinWasTaken)
{
    TPhotoSpec first;
    first.File = u"photos/20240408-103012.jpg"_qs;
    first.Fields = {{1, kftAlbumName, u"工種"_qs, u"杭"_qs}, {3, kftText, u"測点"_qs, u"No.1"_qs}};
    TPhotoSpec burst = first;
    burst.File = u"photos/20240408-103012(1).jpg"_qs;
    burst.Fields[1].Value = u"No.2"_qs;
    const QString hash = u"000003E8-40E61E1000000000"_qs;
    const QByteArray held = R"({"constructionId":7,"constructionName":"市庁舎改修工事","bookrackItems":[
{"bookrackItemId":"bi-1","bookrackItemName":"工事写真","bookrackItemType":"BOOKRACK","bookrackItems":[
{"bookrackItemId":"bi-2","bookrackItemName":"杭","bookrackItemType":"BOX","bookrackItems":[
{"bookrackItemId":"bi-3","bookrackItemName":"既存","bookrackItemType":"ALBUM",
"albumInformation":{"frameTotalCount":0,"photoTotalCount":1,"organizeInfo":{}},
"photos":[{"file":"x","connectHash":"000003E8-40E61E1000000000"}]}]}]}]})";
    struct {
        const char* what;
        bool held;
        int failed;
        bool taken;
    } cases[] = {{"taken", false, 0, true}, {"refused", true, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SeedStore();
        if (c.held)
            WriteTestFile(FPellaro.StoreDir() + u"/tree_7.json"_qs, held);
        TSentPhotoRecord record(GetImportRootDir());
        QFile::remove(record.FilePath());
        const auto kouji = MakeKouji(76, {first, burst}, PhotoFolder());
        const TRegistRun run = RunRegistor({tatNormal, 7, 76, arkKokuban, art2Box},
                                           BuildAlbumRegistTree(kouji, u"工事"_qs, u"工事写真"_qs, arkKokuban, art2Box));
        ASSERT_EQ(run.LastType(), R::arctFinished) << run.ErrorMessage.toStdString();
        EXPECT_EQ(run.FailedPhotoCount, c.failed);
        EXPECT_EQ(run.SameHashPaths, QStringList{PhotoFolder() + u'/' + burst.File});
        EXPECT_EQ(run.SameHashSentRegistered, QList<bool>{c.taken});
        record.Load();
        EXPECT_EQ(record.SentPath(7, hash), PhotoFolder() + u'/' + first.File);
        EXPECT_TRUE(record.SentPath(8, hash).isEmpty());
    }
}

TEST_F(AlbumRegistor2Test, EmptyDefaultBookshelfIsDeleted)
{
    TLogCapture log(FRoot);
    // A new construction comes with an empty "新しい本棚"; no album stands at the top.
    TPhotoSpec photo;
    photo.Organize = {u"工事写真"_qs, u"施工状況"_qs, u"舗装工"_qs};
    photo.File = u"p.jpg"_qs;
    const auto kouji = MakeKouji(9, {photo}, PhotoFolder());
    const TRegistRun run = RunRegistor({tatNormal, 0, 9, arkOrganizeInfo, art2BookShelf},
                                       BuildAlbumRegistTree(kouji, u"工事"_qs, QString(), arkOrganizeInfo, art2BookShelf));
    ASSERT_EQ(run.LastType(), R::arctFinished) << run.ErrorMessage.toStdString();
    EXPECT_EQ(StoreTree(8), u"施工状況[BOO](舗装工[ALB](p.jpg))"_qs);
    EXPECT_TRUE(log.Text().contains(u"default bookrack deleted."_qs));
    EXPECT_EQ(run.RegistedBookShelfId, u"bi-4"_qs);
}

// The exchange files (the command files and one photo file per album) are read by the
// album product and thrown away later: none of them is synced to the disk.
TEST_F(AlbumRegistor2Test, ExchangeFilesAreNeverSynced)
{
    QMutex lock;
    QStringList synced;
    TAtomicFile::SetStepHookForTesting([&](const QString& step, const QString& path) {
        QMutexLocker locker(&lock);
        synced << step + u' ' + path;
    });
    const auto kouji = MakeKouji(9, CivilPhotos(), PhotoFolder());
    const TRegistRun run = RunRegistor({tatNormal, 0, 9, arkOrganizeInfo, art2BookShelf},
                                       BuildAlbumRegistTree(kouji, u"県道改良工事"_qs, QString(), arkOrganizeInfo, art2BookShelf));
    TAtomicFile::SetStepHookForTesting({});
    ASSERT_EQ(run.LastType(), R::arctFinished) << run.ErrorMessage.toStdString();
    EXPECT_EQ(QDir(run.PhotoJsonDir).entryList({u"*.json"_qs}, QDir::Files).size(), 3);
    EXPECT_FALSE(ExchangeFileOf(FPellaro, u"register-album-photos-set"_qs).isEmpty());
    QMutexLocker locker(&lock);
    // Only the record of the files sent, a stored file of the import root, is synced.
    EXPECT_EQ(synced.filter(GetAppJsonDir()), QStringList());
    EXPECT_FALSE(synced.isEmpty());
    EXPECT_EQ(synced.filter(GetImportRootDir()), synced);
}

TEST_F(AlbumRegistor2Test, WorkerKeepsTreeAndPhotosWhenTheOwnerGoesFirst)
{
    FPellaro.SetScenario(u"[get-bookrack-tree *]\nsleep 300\nout {}\n"_qs);
    auto kouji = MakeKouji(76, BuildingPhotos(), PhotoFolder());
    auto root = BuildAlbumRegistTree(kouji, u"工事"_qs, u"工事写真"_qs, arkKokuban, art2Box);
    QPointer<TAlbumRegistor2> handle;
    {
        QObject owner;
        auto* worker = new TAlbumRegistor2(&owner);
        handle = worker;
        worker->SetKoujiId(7);
        worker->SetAlbumRegistKind(arkKokuban);
        worker->SetAlbumRegistType(art2Box);
        worker->SetRootAlbumRegistNode(root);
        worker->SetCallback([](TAlbumRegistor2*, R::TCallbackType, int) { ADD_FAILURE() << "report after the close"; });
        worker->Start();
        // The window closes: the owner, its tree and its photos go at once.
        root.reset();
        kouji.reset();
    }
    EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
}

// The new construction's kind: civil works for the as-built app whatever the standard,
// and for the general civil standard; building works otherwise.
TEST(AlbumRegistPlanTest, NewConstructionKnack)
{
    const struct {
        TTargetAppType app;
        int reference;
        const char* knack;
    } cases[] = {
        {tatNormal, 9, "CIVIL"}, {tatNormal, 76, "BUILDING"}, {tatNormal, 0, "BUILDING"},
        {tatDekigata, 76, "CIVIL"}, {tatDekigata, 0, "CIVIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.app << " " << c.reference);
        const TJson kouji = TAlbumRegistPlan::NewKoujiJson(u"工事"_qs, c.app, c.reference, EncodeDate(2026, 4, 1));
        EXPECT_EQ(GetJsonString(kouji, u"knack"_qs), QString::fromLatin1(c.knack));
    }
}

TEST(AlbumRegistPlanTest, TopAlbumsMoveIntoTheDefaultBookshelf)
{
    TAlbumRegistNode root(nullptr, arntKouji, u"工事"_qs);
    root.FindChild(arntAlbum, u"杭"_qs, true);
    root.FindChild(arntBookShelf, u"本棚"_qs, true);
    TAlbumRegistPlan::MoveTopNodesToDefaultBookShelf(root);
    const TAlbumRegistNodeArray top = root.GetChilds();
    ASSERT_EQ(top.size(), 2u);
    TAlbumRegistNode* shelf = root.FindChild(arntBookShelf, u"新しい本棚"_qs, false);
    ASSERT_NE(shelf, nullptr);
    EXPECT_NE(shelf->FindChild(arntAlbum, u"杭"_qs, false), nullptr);

    // A second album of that name clashes: the run fails and the album stays where it was.
    TAlbumRegistNode* again = root.FindChild(arntAlbum, u"杭"_qs, true);
    try {
        TAlbumRegistPlan::MoveTopNodesToDefaultBookShelf(root);
        ADD_FAILURE();
    } catch (const TAlbumRegistPlan::EInnerError& e) {
        EXPECT_EQ(e.message(), u"can not add node to default BookShelf. (杭:4)"_qs);
    }
    EXPECT_EQ(root.FindChild(arntAlbum, u"杭"_qs, false), again);

    // Without albums at the top no default bookshelf is made.
    TAlbumRegistNode plain(nullptr, arntKouji, u"工事"_qs);
    plain.FindChild(arntBookShelf, u"本棚"_qs, true);
    TAlbumRegistPlan::MoveTopNodesToDefaultBookShelf(plain);
    EXPECT_EQ(plain.GetChilds().size(), 1u);
}

// The stand-in reads every exchange file as strictly as the album product: what the
// registration sends passes (above), anything else comes back as an error object.
TEST_F(AlbumRegistor2Test, StandInRefusesMalformedExchangeFiles)
{
    const auto album = R"({"connectId":"c1","bookrackItemType":"ALBUM","bookrackItemName":"A","parentBookrackItemId":"bi-2",
        "albumInformation":{"textDisplayType":"T","organizeInfo":{"largeClassification":"","photoClassification":"",
        "constructionType":"","middleClassification":"","smallClassification":""}}})";
    ASSERT_TRUE(ParseJson(QByteArray(album)));
    struct {
        const char* what;
        const char* word;
        QByteArray input;
        const char* error;
    } cases[] = {
        {"unknown key", "register-bookrack-items", R"([{"connectId":"c1","bookrackItemType":"BOX","bookrackItemName":"A","colour":"red"}])",
         "unknown key \"colour\" in bookrack item 0"},
        {"wrong type", "register-bookrack-items", R"([{"connectId":1,"bookrackItemType":"BOX","bookrackItemName":"A"}])",
         "\"connectId\" in bookrack item 0 is not a string"},
        {"missing key", "get-register-state", R"([{"file":"a.jpg"}])", "missing key \"connectHash\" in photo 0"},
        {"not an array", "get-register-state", R"({"file":"a.jpg"})", "is not an array"},
        {"missing photo file", "register-album-photos-set", R"([{"target":"bi-3","jsonfile":"/nowhere/00000001.json"}])",
         "cannot read /nowhere/00000001.json"},
        {"album at the top", "register-bookrack-items", "[" + QByteArray(album).replace("\"parentBookrackItemId\":\"bi-2\",", "") + "]",
         "ALBUM at the top in bookrack item 0"},
    };
    // An album to register photos into.
    ASSERT_TRUE(TP2019::RegistBookrackItems(7, *ParseJson(QByteArray("[") + album + "]")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TJson> input = ParseJson(c.input);
        ASSERT_TRUE(input);
        try {
            if (QByteArray(c.word) == "register-bookrack-items")
                TP2019::RegistBookrackItems(7, *input);
            else if (QByteArray(c.word) == "get-register-state")
                TP2019::GetRegisterState(7, *input);
            else
                TP2019::RegistPhotoSet(7, *input);
            ADD_FAILURE() << "accepted";
        } catch (const EPellaroCommandError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.word) + u" failed : target=\"7\" : invalid exchange file: "_qs))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(StoreTree(7), u"工事写真[BOO](杭[BOX](A[ALB]))"_qs);
}
