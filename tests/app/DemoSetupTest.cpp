// The demo's data root (scripts/demo.sh): what demosetup writes is read back through
// the program's own readers, served by the real cloud stand-in, so the demo never
// shows a road that its data cannot walk.

#include "album/PellaroApplications.h"
#include "asbuilt/CloudKoujiListGetter.h"
#include "asbuilt/DekigataDataTransfer.h"
#include "shell/ZipUtils.h"
#include "album/PellaroBookShelf.h"
#include "album/P2019.h"
#include "album/PellaroCliUtils.h"
#include "blackboard/InstallationSource.h"
#include "blackboard/KokubanTmpl.h"
#include "shell/AppFolders.h"
#include "shell/AppServices.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/WinInetUtils.h"
#include "support/AlbumProductStandIn.h"
#include "support/CloudStandIn.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Goes through the program's own downloader, so a URL counts as good only if the program itself
// could fetch it. A failure is recorded with EXPECT, because gtest's ASSERT macros need a void
// function; the caller then goes on with whatever bytes came.
QByteArray Download(const QString& url)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer takes no writes until it is open. It writes straight into bytes, which is declared
    // before it and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TWinInetUtils::UrlDownloadToStream(url, &buffer, nullptr)) << url.toStdString();
    return bytes;
}

// Where a board's foreground draws more than its ruling: ink inside a box of the
// template (the board writes every box's text, its field title included, over the
// picture) or at the picture's edge (a label the board cuts off). Empty when there is none.
QString InkOffTheRuling(const QImage& foreground, const TKokubanTmpl& tmpl)
{
    // Ink is judged by alpha alone, whatever its colour. A picture without an alpha channel
    // becomes fully opaque here and is reported at the first edge tested.
    const QImage image = foreground.convertToFormat(QImage::Format_ARGB32);
    const auto inkIn = [&](const QRect& area) {
        // Clipping keeps pixel() inside the picture when a box reaches beyond it. An area wholly
        // outside gives an empty rectangle, whose bottom lies above its top, so the loops do not
        // run and the answer is false. The loops use <= because QRect's right() and bottom() are
        // the last pixels inside.
        const QRect r = area & image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    const int w = image.width(), h = image.height();
    // Four strips two pixels thick: left, right, top and bottom. In a picture 100 wide the right
    // strip starts at x 98 and covers columns 98 and 99. The message gives the strip's origin, so
    // left and top both read x 0, y 0.
    for (const QRect& edge : {QRect(0, 0, 2, h), QRect(w - 2, 0, 2, h), QRect(0, 0, w, 2), QRect(0, h - 2, w, 2)})
        if (inkIn(edge))
            return QStringLiteral("ink at the edge x %1, y %2").arg(edge.x()).arg(edge.y());
    for (int i = 0; i < tmpl.FieldCount(); ++i)
        for (int j = 0; j < tmpl.Fields(i)->EntryCount(); ++j) {
            // The entry's position and size are used as pixels of the foreground without any
            // scaling, so template and picture must share one coordinate system.
            const TKokubanEntry* e = tmpl.Fields(i)->Entrys(j);
            // Less the ruled line's width.
            if (inkIn(QRect(e->Left(), e->Top(), e->Width(), e->Height()).adjusted(4, 4, -4, -4)))
                return QStringLiteral("ink inside a box of the field %1").arg(tmpl.Fields(i)->FieldName());
        }
    return {};
}

}  // namespace

TEST(DemoSetupTest, EveryReaderAcceptsTheDemoData)
{
    // The setup program is not given this folder as an argument, yet its cloud-dekigata output is
    // read from below it later, so the root has to stand before the process starts and last to the
    // end of the test.
    TTestDataRoot root;
    TCloudStandIn cloud;
    ASSERT_TRUE(cloud.Running());
    QTemporaryDir files;
    QProcess setup;
    setup.start(QStringLiteral(TC_FAKES_BIN_DIR "/demo/demosetup"),
                {cloud.BaseUrl(), TAlbumProductStandIn::BuiltExe(), files.path()});
    // The same QProcess object is started again for the second run, which Qt does not allow while
    // the first is still running; the wait also makes the exit code available.
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
    // The as-built client beside the album product, as the demo installs it.
    setup.start(QStringLiteral(TC_FAKES_BIN_DIR "/demo/demosetup"),
                {QStringLiteral("--asbuilt-client"), TAlbumProductStandIn::BuiltExe()});
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();

    // Served as the demo serves them: the program information as the reply, the rest as files.
    QDirIterator it(files.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to the output folder becomes the name served, subfolders included.
        // Only a getinfo.json at the top level therefore becomes the reply; one in a subfolder
        // would be served as a plain file.
        const QString name = QDir(files.path()).relativeFilePath(path);
        if (name == QLatin1String("getinfo.json"))
            cloud.SetReply(QStringLiteral("/connect/koujikokuban/getinfo"), ReadTestFile(path));
        else
            cloud.PutFile(name, ReadTestFile(path));
    }

    const std::optional<TJson> info = ParseJsonObject(TAppServices::GetAppInfo2());
    ASSERT_TRUE(info);
    EXPECT_FALSE((*info)["connect_info"]["has_update"].get<bool>());
    ASSERT_EQ((*info)["info_list"].size(), 1u);
    EXPECT_FALSE(Download(QString::fromStdString((*info)["info_list"][0]["url"].get<std::string>())).isEmpty());
    // Each list is read with the application type it belongs to, because the template object is
    // constructed for one type.
    for (const auto& [member, app] : {std::pair{"kokuban_info", tatNormal}, std::pair{"dekigata_kokuban_info", tatDekigata}}) {
        const TJson& list = (*info)[member]["template_list"];
        ASSERT_GE(list.size(), 2u) << member;
        for (const TJson& entry : list) {
            TKokubanTmpl tmpl(app);
            tmpl.ReadXml(Download(QString::fromStdString(entry["template_url"].get<std::string>())));
            // The id in the list and the type inside the downloaded XML are separate data and have
            // to agree.
            EXPECT_EQ(tmpl.KokubanType(), entry["id"].get<int>());
            int pictures = 0;
            for (TKokubanColor color : AllKokubanColors) {
                if (!tmpl.SupportColors().Contains(color) || tmpl.FrontImageUrl(color).isEmpty())
                    continue;
                const QImage foreground = QImage::fromData(Download(tmpl.FrontImageUrl(color)));
                // Needed beside the ink check: a null image has no pixels to search, so
                // InkOffTheRuling would return an empty string for it and pass.
                EXPECT_FALSE(foreground.isNull());
                EXPECT_EQ(InkOffTheRuling(foreground, tmpl), QString())
                    << "template " << entry["id"].get<int>() << ", colour " << int(color);
                ++pictures;
            }
            // Colours that are unsupported or have no picture are skipped above, so without this
            // count a template with no picture at all would pass unchecked.
            EXPECT_GT(pictures, 0) << entry["id"].get<int>();
            // The two pictures the export falls back to ("black.png", "white.png") come
            // with every template, so that a downloaded one can be registered.
            for (TKokubanColor fallback : {kcGreen, kcWhite})
                EXPECT_FALSE(tmpl.FrontImageUrl(fallback).isEmpty()) << entry["id"].get<int>();
            EXPECT_FALSE(QImage::fromData(Download(QString::fromStdString(entry["thumbnail_url"].get<std::string>()))).isNull());
        }
    }

    TP2019::InitializePellaroPath();
    TPellaroBookShelfList list;
    TPellaroBookShelf::ListupBookShelfByGroups(KijunKindToGroups(pkkCals), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->BookShelfName(), QStringLiteral("県道123号線道路改良工事"));
    // The same list object is passed again, and the size of 1 below holds only if the call
    // replaces the earlier contents instead of adding to them.
    TPellaroBookShelf::ListupBookShelfByGroups(KijunKindToGroups(pkkNormal), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->BookShelfName(), QStringLiteral("市道中央線側溝改修工事"));

    // The as-built client lists the file books of both constructions, each book with a
    // thumbnail of its own.
    QSet<QByteArray> thumbnails;
    // Two constructions with two books each must give four different thumbnails. The set keeps one
    // MD5 per distinct file content, so if two books shared a picture it would hold 3 and the
    // count after the loop would fail.
    for (const int koujiId : {101, 102}) {
        TPellaroCliCommandResult result;
        TPellaroCliUtils::GetDekigataArchives(koujiId, result);
        EXPECT_EQ(result.FCode, 200) << koujiId;
        // The command's answer is not in the result itself but in a JSON file whose path the
        // result carries.
        const std::optional<TJson> archives = LoadJsonObjectFromFile(result.FJsonPath);
        ASSERT_TRUE(archives) << koujiId;
        EXPECT_EQ((*archives)["archives"].size(), 2u) << koujiId;
        for (const TJson& entry : (*archives)["archives"]) {
            const QString thumbnail = GetJsonString(entry, QStringLiteral("thumbnailFilePath"));
            EXPECT_FALSE(QImage(thumbnail).isNull()) << koujiId;
            thumbnails.insert(QCryptographicHash::hash(ReadTestFile(thumbnail), QCryptographicHash::Md5));
        }
    }
    EXPECT_EQ(thumbnails.size(), 4);

    TPellaroApplications editions;
    editions.Initialize();
    // ASSERT and not EXPECT, because the next lines dereference the item.
    ASSERT_NE(editions.UseItem(), nullptr);
    EXPECT_EQ(editions.UseItem()->MajorVersion(), 18);
    EXPECT_TRUE(QFileInfo(editions.UseItem()->AppDataPath() + QStringLiteral("/BKS_0001/BKSPROF.DAT")).isFile());

    EXPECT_TRUE(QFileInfo(GetMyPicturesPath()).isDir());
    EXPECT_TRUE(QFileInfo(GetDesktopPath()).isDir());
    EXPECT_EQ(TInstallationSource::ListInstallations(tatNormal).Installations.size(), 2);
    EXPECT_EQ(TInstallationSource::ListInstallations(tatDekigata).Installations.size(), 2);

    // The as-built constructions the cloud holds for the as-built tablet: listed, and
    // each package opens with the package password into a construction.
    const QString dekigata = root.FilePath(QStringLiteral("cloud-dekigata"));
    // One construction per line, five tab-separated columns: two percent-encoded texts, two
    // numbers, and the name of the package file beside the list. Skipping empty parts keeps a
    // final line break from producing an empty line that would fail the column count.
    for (const QString& line : QString::fromUtf8(ReadTestFile(dekigata + QStringLiteral("/list.tsv"))).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('\t');
        ASSERT_EQ(f.size(), 5);
        cloud.AddDekigata(QUrl::fromPercentEncoding(f[0].toLatin1()), QUrl::fromPercentEncoding(f[1].toLatin1()),
                          ReadTestFile(dekigata + QLatin1Char('/') + f[4]), f[2].toLongLong(), f[3].toLongLong());
    }
    const QString serial = TInstallationSource::ListInstallations(tatDekigata).Installations.value(0)->SerialId();
    const TDekigataGetDataResult listed = TAppServices::GetDekigataData(serial);
    ASSERT_EQ(listed.FResultCode, 200);
    const TDekigataCloudKoujiList kouji = ParseCloudKoujiList(listed.FJsonArrayText);
    // The size is asserted before the three entries are indexed, and the names are compared by
    // position, so the order of the list is checked too.
    ASSERT_EQ(kouji.size(), 3u);
    EXPECT_EQ(kouji[0]->ConstructionName(), QStringLiteral("県道改良工事"));
    EXPECT_EQ(kouji[1]->ConstructionName(), QStringLiteral("橋梁補修工事"));
    EXPECT_EQ(kouji[2]->ConstructionName(), QStringLiteral("市道中央線側溝改修工事"));
    for (const TDekigataCloudKoujiPtr& k : kouji) {
        // A fresh folder for each construction, removed at the end of the pass, so the data of one
        // package cannot stand in for a file missing from the next.
        QTemporaryDir out;
        SaveFileBytes(out.filePath(QStringLiteral("p.zip")), Download(k->DownloadUrl()));
        ExtractArchive(out.filePath(QStringLiteral("p.zip")), out.filePath(QStringLiteral("data")), TDekigataDataTransfer::DipPassword());
        k->LoadDekigataJson(out.filePath(QStringLiteral("data/DekigataData.json")));
        EXPECT_GE(k->DekigataDataCount(), 1);
    }
}

TEST(DemoSetupTest, ReportTellsEveryUploadTheCloudKept)
{
    TTestDataRoot root;
    // Keeps requests to the loopback address from being sent through a proxy set in the
    // environment.
    TEnvVar noProxy("no_proxy", "127.0.0.1,localhost");
    TCloudStandIn cloud;
    ASSERT_TRUE(cloud.Running());
    ASSERT_TRUE(cloud.ServeTheProgram());
    // Ties the serial SER-K to the application id APP-1. The blackboard upload below names only
    // APP-1, while the expected report also shows SER-K.
    ASSERT_TRUE(WriteTestFile(TInstallationSource::FilePath(),
                              R"({"blackboard":{"installations":[{"serialId":"SER-K","appId":"APP-1","pairingKey":"pk"}]}})"));
    // A construction the cloud holds before anything is uploaded, as in the demo.
    cloud.AddDekigata(QStringLiteral("SER-D"), QStringLiteral("5bel5LqL"), "zip", 1700000000, 1700086400);
    QTemporaryDir dir;
    const QByteArray bytes("package bytes");
    const QString package = dir.filePath(QStringLiteral("p.bin"));
    ASSERT_TRUE(WriteTestFile(package, bytes));
    // The digest is the Base64 text of the 16 raw MD5 bytes, not the hexadecimal form. The same
    // string goes into each request for an upload URL and into the upload that follows.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64());

    QStringList alerts, urls;
    ASSERT_EQ(TAppServices::GetUploadUrlList2(md5, 3, {QStringLiteral("APP-1")}, false, alerts, urls), 200);
    // Guards the access to urls[0] in the next line.
    ASSERT_EQ(urls.size(), 1);
    ASSERT_TRUE(TAppServices::UploadKipFileNew(urls[0], package, md5, nullptr));
    const TDekigataUploadUrlResult dip = TAppServices::GetUploadUrlDekigata(QStringLiteral("SER-D"), QStringLiteral("県道改良工事"), md5);
    ASSERT_EQ(dip.FResultCode, 200);
    ASSERT_TRUE(TAppServices::UploadDekigataDipFile(dip.FUploadUrl, package, md5, nullptr));

    const QString uploads = dir.filePath(QStringLiteral("uploads.json"));
    ASSERT_TRUE(WriteTestFile(uploads, cloud.KeptUploads()));
    QProcess report;
    report.start(QStringLiteral(TC_FAKES_BIN_DIR "/demo/demosetup"), {QStringLiteral("--report"), uploads});
    ASSERT_TRUE(report.waitForFinished(60000));
    EXPECT_EQ(report.exitCode(), 0) << report.readAllStandardError().toStdString();
    // The whole output is compared, line breaks and order of upload included. The 3 is the count
    // passed when the URL was requested, and 13 is the length of "package bytes", sent both times.
    // The construction added beforehand must not appear, because it was never uploaded.
    EXPECT_EQ(QString::fromUtf8(report.readAllStandardOutput()),
              QStringLiteral("  1. タブレット「SER-K」(アプリID APP-1): 黒板 3 枚 (NORMAL), 13 バイト\n"
                             "  2. 出来形タブレット「SER-D」: 工事「県道改良工事」の出来形データ, 13 バイト\n"));
}
