#include "blackboard/IPadKokubanExporter.h"

#include "album/P2019.h"
#include "album/AlbumTestText.h"
#include "blackboard/KokubanNodeData.h"
#include "shell/AppFolders.h"
#include "shell/CloudTestEnv.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "support/AlbumProductStandIn.h"
#include "support/UnzipTool.h"
#include "TmplStore.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <optional>

namespace {

using T = TIPadKokubanExporter;
using TReport = std::pair<TIPadKokubanExporterCallbackType, int>;

// ---- reading the package with independent tools ----

// The files of a zip as unzip extracts them: relative path -> bytes.
using TFiles = TUnzippedFiles;

// The names come in the order of the container, and the callers compare them with sorted lists.
QStringList Names(const TFiles& files)
{
    QStringList names;
    for (const auto& [name, bytes] : files)
        names << name;
    return names;
}

// Owns a parsed libxml2 document and frees it at the end. Copying is disabled because two owners
// would free it twice. Nodes taken from it are valid only while this object lives.
class TXmlDoc {
public:
    // No option merges CDATA into plain text, so CDATA sections stay nodes of their own and
    // CDataOf can insist on them. Text that is not well formed gives a null document. The parser
    // builds its own tree, so the bytes may be a temporary.
    explicit TXmlDoc(const QByteArray& bytes)
        : FDoc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET))
    {
    }
    ~TXmlDoc() { xmlFreeDoc(FDoc); }
    TXmlDoc(const TXmlDoc&) = delete;
    TXmlDoc& operator=(const TXmlDoc&) = delete;
    bool WellFormed() const { return FDoc != nullptr; }
    // A document that failed to parse has a null root. The helpers below accept null, so a chain
    // of lookups ends in a failed comparison instead of a crash.
    xmlNode* Root() const { return FDoc ? xmlDocGetRootElement(FDoc) : nullptr; }

private:
    xmlDocPtr FDoc;
};

// Looks at direct children only and passes over text and comments between them. A null parent
// gives an empty list, and a null name accepts any element.
std::vector<xmlNode*> Elements(const xmlNode* parent, const char* name = nullptr)
{
    std::vector<xmlNode*> list;
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && (!name || xmlStrEqual(n->name, BAD_CAST name)))
            list.push_back(n);
    return list;
}

xmlNode* First(const xmlNode* parent, const char* name)
{
    const auto list = Elements(parent, name);
    return list.empty() ? nullptr : list.front();
}

QString NameOf(const xmlNode* node) { return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString(); }

// Tells a missing attribute (no value) from an empty one (an empty text); several expectations
// depend on that difference, such as an empty image file name.
std::optional<QString> AttrOf(const xmlNode* node, const char* name)
{
    if (!node || !xmlHasProp(node, BAD_CAST name))
        return std::nullopt;
    // xmlGetProp returns a copy that the caller has to release with xmlFree.
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The text of a text element: every child a CDATA section (at least one); "!" when not.
QString CDataOf(const xmlNode* node)
{
    // An element without children is an error here, so an empty value must still be written as an
    // empty CDATA section.
    if (!node || !node->children)
        return QStringLiteral("!");
    QString text;
    // A text containing "]]>" cannot stand in one section and has to be split; joining the
    // sections gives the original text back.
    for (const xmlNode* n = node->children; n; n = n->next) {
        if (n->type != XML_CDATA_SECTION_NODE)
            return QStringLiteral("!");
        text += QString::fromUtf8(reinterpret_cast<const char*>(n->content));
    }
    return text;
}

// The plain text of an element without CDATA; "!" when it holds anything else.
QString PlainOf(const xmlNode* node)
{
    if (!node)
        return QStringLiteral("!");
    QString text;
    // Unlike CDataOf, an element without children is fine here and gives an empty text.
    for (const xmlNode* n = node->children; n; n = n->next) {
        if (n->type != XML_TEXT_NODE)
            return QStringLiteral("!");
        text += QString::fromUtf8(reinterpret_cast<const char*>(n->content));
    }
    return text;
}

// "fieldname=value" of the "_" elements of an organizeInfo, nested ones in brackets.
QString OrganizeText(const xmlNode* parent)
{
    // Calls itself for nested levels. A construction node holding one category reads
    // 工事名=X[写真-大分類=工事], while levels side by side are separated by a space.
    QStringList parts;
    for (const xmlNode* item : Elements(parent, "_")) {
        // An element of an unexpected name makes the text start with "!" and that name, so it
        // breaks the comparison instead of going unnoticed.
        for (const xmlNode* child : Elements(item))
            if (NameOf(child) != QLatin1String("_") && NameOf(child) != QLatin1String("value"))
                return QStringLiteral("!") + NameOf(child);
        QString part = AttrOf(item, "fieldname").value_or("?") + QLatin1Char('=') + CDataOf(First(item, "value"));
        if (Elements(item, "_").size() > 0)
            part += QLatin1Char('[') + OrganizeText(item) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// ---- the fixture ----

struct TRun {
    // Kept in the order of arrival, as pairs of kind and progress, so that tests can compare whole
    // sequences.
    std::vector<TReport> Reports;
    TIPadKokubanExporterResult Result;  // as the last report saw it
    bool Ended = false;                 // the termination report ran
};

class ExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When an ASSERT fails in SetUp, GoogleTest does not run the test body, so no exporter
        // starts without a cloud to talk to.
        ASSERT_TRUE(FCloud.Running());
        // Types 1, 12 and 101 exist in the store. Tests use type 5 as the template that is not
        // installed.
        for (int type : {1, 12, 101})
            FStore.InstallPrinted(tatNormal, type);
        ASSERT_TRUE(FCloud.ServeTheProgram());
        QDir().mkpath(GetAppTempDir());
        FImageDir = FStore.FRoot.FilePath(QStringLiteral("images"));
        QDir().mkpath(FImageDir);
    }

    // A blackboard of the installed template.
    std::unique_ptr<TKokubanDataItem> Item(int type, const QString& koujiName, const QString& image = QString())
    {
        auto item = std::make_unique<TKokubanDataItem>(tatNormal);
        item->SetKokubanType(type);
        item->SetKoujiName(koujiName);
        // An empty path means a blackboard without an image, which is exported with an empty image
        // file name.
        item->ExternalImageData().SetFilePath(image);
        return item;
    }
    // The bytes are stored as given, whether or not they are an image. Using a name again within a
    // test replaces the file.
    QString Image(const QString& name, const QByteArray& bytes)
    {
        const QString path = FImageDir + QLatin1Char('/') + name;
        SaveFileBytes(path, bytes);
        return path;
    }

    // The inputs every run starts from: a general civil works construction without an
    // id, one installation, plenty of space.
    static void Defaults(T* e)
    {
        // These are set before a test's own setup runs, so a test names only the inputs it cares
        // about.
        e->SetKoujiName(QStringLiteral("県道改良工事"));
        e->SetCompanyName(QStringLiteral("丸山建設"));
        e->SetDeviceSerial(QStringLiteral("DEV-1"));
        e->SetKoujiId(0);
        e->SetReferenceNumber(9);
        e->SetPairingInfos({std::make_shared<TPairingInfo>(QStringLiteral("app-1"), QStringLiteral("key-1"),
                                                           QStringLiteral("SERIAL-1"))});
        // Ten GiB reported for any path, so the disk of the machine running the tests does not
        // decide the outcome.
        e->SetFreeSpaceSource([](const QString&) { return qint64(10) << 30; });
    }

    // Runs one exporter to its end; setup sets the inputs after the defaults, onReport
    // sees every report after it was recorded.
    TRun Run(const std::function<void(T*)>& setup,
             const std::function<void(T*, TIPadKokubanExporterCallbackType, int)>& onReport = {},
             const T::TIPadKokubanExporterWzbCallback& onWzb = {})
    {
        // Declared before owner and therefore destroyed after it: the callbacks write into this
        // object as long as the exporter exists.
        TRun run;
        QObject owner;
        auto* exporter = new T(&owner);
        // A QPointer turns null when its object is deleted, which makes the end of the exporter
        // visible without touching it.
        QPointer<T> handle(exporter);
        Defaults(exporter);
        setup(exporter);
        exporter->SetCallback([&](T* sender, TIPadKokubanExporterCallbackType type, int progress) {
            run.Reports.push_back({type, progress});
            // The kinds from kectFinished on, such as kectFailed, close a run. The result is
            // copied at that point because the exporter is gone by the time Run returns.
            if (type >= kectFinished)
                run.Result = sender->Result();
            if (onReport)
                onReport(sender, type, progress);
        });
        // Nothing is set when no handler was given, so the exporter's behaviour without a handler
        // can be tested too.
        if (onWzb)
            exporter->SetOnWzbFileCreated(onWzb);
        // Input checks can end a run before its first report. The result is then taken here, as no
        // closing report delivered it.
        exporter->SetOnTerminate([&](TWorker* w) {
            run.Ended = true;
            if (run.Reports.empty())
                run.Result = static_cast<T*>(w)->Result();
        });
        exporter->Start();
        // Keeps waiting until the exporter has been deleted; only then are the reports complete
        // and the temporary files expected to be gone.
        EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
        return run;
    }

    std::vector<TReport> ReportsOf(const TRun& run, TIPadKokubanExporterCallbackType type) const
    {
        std::vector<TReport> list;
        for (const TReport& r : run.Reports)
            if (r.first == type)
                list.push_back(r);
        return list;
    }

    // Hidden entries are listed too, so a leftover cannot escape the clean-up checks through its
    // name.
    QStringList TempEntries() const
    {
        return QDir(GetAppTempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QList<TRecordedRequest> RequestsOf(const QString& method) const
    {
        QList<TRecordedRequest> list;
        for (const TRecordedRequest& r : FCloud.Requests())
            if (r.Method == method)
                list << r;
        return list;
    }

    // The bytes the stand-in kept of a PUT.
    QByteArray UploadOf(const TRecordedRequest& put) const
    {
        return FCloud.Upload(put.Target.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1));
    }

    // The one package uploaded, unzipped; its PUT checked against the package bytes.
    TFiles UploadedPackage()
    {
        const auto puts = RequestsOf(QStringLiteral("PUT"));
        EXPECT_EQ(puts.size(), 1);
        if (puts.isEmpty())
            return {};
        const QByteArray bytes = UploadOf(puts[0]);
        EXPECT_EQ(puts[0].BodySize, bytes.size());
        EXPECT_EQ(puts[0].Header("Content-Type"), QByteArray("application/zip"));
        // Content-MD5 carries the sixteen digest bytes in base64, not the usual hexadecimal text.
        EXPECT_EQ(puts[0].Header("Content-MD5"), QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64());
        // Unpacking with the exporter's own password shows at the same time that the package opens
        // with it.
        return UnzipWithTool(bytes, T::KipPassword());
    }

    // The upload request's body.
    TJson UploadRequest()
    {
        // Gives a null JSON value when there was no request or its body does not parse; the
        // comparisons on it then fail.
        const auto posts = RequestsOf(QStringLiteral("POST"));
        EXPECT_EQ(posts.size(), 1);
        return posts.isEmpty() ? TJson() : ParseJson(posts[0].Body).value_or(TJson());
    }

    TTestTmplStore FStore;
    TFakeClock FClock;
    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TCloudStandIn FCloud;
    QString FImageDir;
    // The folder at the root of the package. Its name carries the time of the run, which is why
    // the clock has to be fixed.
    const QString FData = QStringLiteral("kokuban_20260401_093015/");
};

// ---- the package ----

TEST_F(ExporterTest, ListPackageHoldsNumberedBlackboardsImagesAndTemplates)
{
    const QByteArray png = TTestTmplStore::DrawImage(Qt::red, "PNG");
    const QString logDir = FStore.FRoot.FilePath(QStringLiteral("Log"));
    ASSERT_TRUE(QDir().mkpath(logDir));
    ASSERT_TRUE(OpenLogFile(logDir));

    // The path is noted while the log is open, since the file is read only after it has been
    // closed.
    const QString logPath = LogFilePath();
    const TRun run = Run([&](T* e) {
        std::vector<std::unique_ptr<TKokubanData>> list;
        auto first = Item(1, QStringLiteral("一番目"), Image(QStringLiteral("a.png"), png));
        first->SetKokubanColor(kcWhite);
        first->SetKokubanFontSizeType(kfstLarge);
        first->SetValue(QStringLiteral("locate"), QStringLiteral("No.1+20"));
        // This text must not reach the file: the expected company field further down shows 丸山建設,
        // the company of the run.
        first->SetValue(QStringLiteral("Company"), QStringLiteral("黒板の会社"));
        first->GetDataItem(QStringLiteral("KoujiComment"))->SetValue(QStringLiteral("行1\r\n行2"));
        first->GetDataItem(QStringLiteral("KoujiComment"))->SetValueHAlign(khalCenter);
        first->GetDataItem(QStringLiteral("KoujiComment"))->SetValueVAlign(kvalBottom);
        list.push_back(std::make_unique<TKokubanData>(std::move(first)));
        list.push_back(std::make_unique<TKokubanData>(Item(101, QStringLiteral("二番目"))));
        // The image file does not exist. The blackboard is exported all the same, but with an
        // empty image name and no file under mamezu.
        list.push_back(std::make_unique<TKokubanData>(Item(1, QStringLiteral("三番目"), FImageDir + "/gone.jpg")));
        e->SetKokubanDatasNormal(list);
        // The list is freed at once: the exporter works on its own copies.
    });
    CloseLogFile();

    ASSERT_FALSE(run.Result.Failed) << run.Result.FailedMessage.toStdString();
    EXPECT_EQ(run.Result.UploadedCount, 1);
    EXPECT_TRUE(run.Ended);
    EXPECT_EQ(run.Reports.front(), TReport(kectStarted, 0));
    // Progress goes by the position in the list and is rounded: one of three is 33, two of three
    // 67.
    EXPECT_EQ(ReportsOf(run, kectDataInterim), (std::vector<TReport>{{kectDataInterim, 33}, {kectDataInterim, 67}, {kectDataInterim, 100}}));
    EXPECT_EQ(ReportsOf(run, kectCheckSize), (std::vector<TReport>{{kectCheckSize, 0}, {kectCheckSize, 100}}));
    // Only the last value is fixed; how many steps come before it is left open.
    EXPECT_EQ(ReportsOf(run, kectZipInterim).back(), TReport(kectZipInterim, 100));
    EXPECT_EQ(ReportsOf(run, kectUploadInterim).back(), TReport(kectUploadInterim, 100));
    EXPECT_EQ(run.Reports.back(), TReport(kectFinished, 0));
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();

    const TJson request = UploadRequest();
    EXPECT_EQ(request["upload_info_list"][0]["kokuban_number"], 3);
    EXPECT_EQ(request["upload_info_list"][0]["kokuban_tmpl_type"], "NORMAL");

    const TFiles files = UploadedPackage();
    // Two blackboards use type 1, yet its template folder appears once in the package.
    const QString t1 = FData + "kokubanTmpl/3/1/";
    const QString t101 = FData + "kokubanTmpl/3/101/";
    const QStringList expected = {FData + "koujiInfo.xml", FData + "kokuban/100001.xml", FData + "kokuban/100002.xml",
                                  FData + "kokuban/100003.xml", FData + "kokuban/mamezu/100001.jpg",
                                  t1 + "black.png", t1 + "revision", t1 + "template.xml", t1 + "web.png", t1 + "white.png",
                                  t101 + "black.png", t101 + "revision", t101 + "template.xml", t101 + "web.png",
                                  t101 + "white.png"};
    QStringList sortedExpected = expected;
    // The list above is grouped for reading, while the names of the package come sorted.
    sortedExpected.sort();
    EXPECT_EQ(Names(files), sortedExpected);
    EXPECT_EQ(files.at(FData + "kokuban/mamezu/100001.jpg"), png);  // PNG bytes under the .jpg name
    EXPECT_EQ(files.at(t1 + "template.xml"), ReadFixture(QStringLiteral("blackboard/normal/1/template.xml")));

    // The construction: a made-up node under the root.
    const TXmlDoc info(files.at(FData + "koujiInfo.xml"));
    ASSERT_TRUE(info.WellFormed());
    EXPECT_EQ(NameOf(info.Root()), "KoujiFromTovelinConnect");
    EXPECT_EQ(AttrOf(info.Root(), "version"), "1.0");
    const xmlNode* kouji = First(info.Root(), "kouji");
    EXPECT_EQ(AttrOf(kouji, "dataType"), "normal");
    EXPECT_EQ(CDataOf(First(kouji, "name")), "県道改良工事");
    EXPECT_EQ(CDataOf(First(kouji, "company")), "丸山建設");
    EXPECT_EQ(OrganizeText(First(info.Root(), "organizeInfo")), "工事名=県道改良工事[写真-大分類=工事]");

    // Each blackboard file.
    QStringList mamezuNames;
    // File names count up from 100001 in the order of the list, and an image takes the number of
    // its blackboard.
    for (int n : {100001, 100002, 100003}) {
        const TXmlDoc doc(files.at(FData + QStringLiteral("kokuban/%1.xml").arg(n)));
        ASSERT_TRUE(doc.WellFormed());
        const xmlNode* root = doc.Root();
        QStringList order;
        for (const xmlNode* child : Elements(root))
            order << NameOf(child);
        EXPECT_EQ(order, QStringList({"connect", "device", "kouji", "kokuban"}));
        EXPECT_EQ(AttrOf(First(root, "connect"), "version"), GetAppFileVersion());
        EXPECT_EQ(AttrOf(First(root, "device"), "serialNo"), "DEV-1");
        EXPECT_EQ(AttrOf(First(root, "kouji"), "id"), "0");
        EXPECT_EQ(CDataOf(First(First(root, "kouji"), "company")), "丸山建設");
        const xmlNode* kokuban = First(root, "kokuban");
        order.clear();
        for (const xmlNode* child : Elements(kokuban))
            order << NameOf(child);
        EXPECT_EQ(order, QStringList({"fields", "organizeInfo", "mamezu"}));
        EXPECT_EQ(AttrOf(kokuban, "calsReferenceNumber"), "9");
        mamezuNames << AttrOf(First(kokuban, "mamezu"), "filename").value_or("?");
        // A blackboard lists its six levels side by side and keeps empty ones, whereas the
        // construction file nests its levels and has only those in use.
        EXPECT_EQ(OrganizeText(First(kokuban, "organizeInfo")),
                  QStringLiteral("工事名=%1 写真-大分類=工事 写真区分= 工種= 種別= 細別=")
                      .arg(n == 100001 ? "一番目" : n == 100002 ? "二番目" : "三番目"));
    }
    EXPECT_EQ(mamezuNames, QStringList({"100001.jpg", "", ""}));

    // The fields of the first one, in template order.
    const TXmlDoc first(files.at(FData + "kokuban/100001.xml"));
    const xmlNode* kokuban = First(first.Root(), "kokuban");
    EXPECT_EQ(AttrOf(kokuban, "templateId"), "1");
    EXPECT_EQ(AttrOf(kokuban, "templateVersion"), "3");
    EXPECT_EQ(AttrOf(kokuban, "tmplateRevision"), "3");
    EXPECT_EQ(AttrOf(kokuban, "color"), "white");
    QStringList fields;
    // Each field becomes one line: index, type, field name, title and value, then the optional
    // settings that are present, then the number of child elements.
    for (const xmlNode* f : Elements(First(kokuban, "fields"), "_")) {
        QString line = QStringLiteral("%1|%2|%3|%4|%5").arg(AttrOf(f, "index").value_or("?"), AttrOf(f, "type").value_or("?"),
                                                           AttrOf(f, "fieldname").value_or("?"),
                                                           CDataOf(First(f, "fieldtitle")), CDataOf(First(f, "value")));
        for (const char* extra : {"fontSizeType", "horizontalAlignmentType", "verticalAlignmentType"})
            if (First(f, extra))
                line += QLatin1Char('|') + PlainOf(First(f, extra));
        // The count closes the line so that an unlisted child shows up. A plain field has title
        // and value, so 2; the comment field adds font size and two alignments, so 5.
        line += QStringLiteral("|%1").arg(Elements(f).size());
        fields << line;
    }
    EXPECT_EQ(fields, QStringList({"1|koujiName|KoujiName|工事名|一番目|2", "2|albumName|KoujiKind|工種||2",
                                   "3|text|locate|測点|No.1+20|2",
                                   "4|comment|KoujiComment|備考|行1\n行2|50|center|bottom|5",
                                   "5|date|KoujiDate|撮影日||2", "6|company|Company||丸山建設|2"}))
        << fields.join('\n').toStdString();

    // Line breaks stand as CR LF in the file (a reader's parser turns them into LF).
    EXPECT_TRUE(files.at(FData + "kokuban/100001.xml").contains("<![CDATA[行1\r\n行2]]>"));

    // The log has the run's words and none of the signed URL.
    const QString log = ReadLogText(logPath);
    EXPECT_TRUE(log.contains(QStringLiteral("TIPadKokubanExporter")));
    EXPECT_TRUE(log.contains(QStringLiteral("started.")));
    EXPECT_TRUE(log.contains(QStringLiteral("finished.")));
    // The address handed out for the upload carries its signature in the query. Whoever has it can
    // use it, so it must stay out of the log.
    EXPECT_FALSE(log.contains(QStringLiteral("X-Signature")));
    EXPECT_FALSE(log.contains(QStringLiteral("/upload/kip")));
}

// A general building works construction from the grid has no organisation data; any
// other standard without a tree gets the made-up node, from the album product's tree
// of the construction when it has one.
TEST_F(ExporterTest, MadeUpOrganisationNodeByStandard)
{
    TAlbumProductStandIn pellaro;
    pellaro.SetScenario(QString::fromUtf8(ReadFixture(QStringLiteral("album/master/masters.txt"))));
    TP2019::InitializePellaroPath();

    struct TCase {
        int Reference;
        int KoujiId;
        const char* KoujiInfo;  // organizeInfo of koujiInfo.xml, "-" for none
        const char* Kokuban;    // organizeInfo of the blackboard, "-" for none
    };
    // References 9 and 561 without an id get the category 工事. Reference 9 with id 12 gets 着手前 from
    // the construction's tree, while 76 has no node even though it uses the same id.
    const TCase cases[] = {
        {76, 12, "-", "-"},
        {9, 0, "工事名=県道改良工事[写真-大分類=工事]", "工事名=板 写真-大分類=工事 写真区分= 工種= 種別= 細別="},
        {561, 0, "工事名=県道改良工事[写真-大分類=工事]", "工事名=板 写真-大分類=工事 写真区分= 工種= 種別= 細別="},
        {9, 12, "工事名=県道改良工事[写真-大分類=着手前]", "工事名=板 写真-大分類=着手前 写真区分= 工種= 種別= 細別="},
    };
    for (const TCase& c : cases) {
        // Reference and id in one number for the failure message: 9 with 12 reads 912.
        SCOPED_TRACE(c.Reference * 100 + c.KoujiId);
        // UploadedPackage and UploadRequest each expect a single request, so those of the previous
        // case have to go.
        FCloud.Clear();
        const TRun run = Run([&](T* e) {
            e->SetReferenceNumber(c.Reference);
            e->SetKoujiId(c.KoujiId);
            // This object ends with the setup function, before the exporter starts, so the
            // exporter must not keep the pointer it is given.
            TKokubanData data(Item(101, QStringLiteral("板")));
            e->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&data});
        });
        ASSERT_EQ(run.Reports.back(), TReport(kectFinished, 0)) << run.Result.FailedMessage.toStdString();
        const TFiles files = UploadedPackage();
        const TXmlDoc info(files.at(FData + "koujiInfo.xml"));
        const TXmlDoc board(files.at(FData + "kokuban/100001.xml"));
        const xmlNode* infoOrganize = First(info.Root(), "organizeInfo");
        const xmlNode* boardOrganize = First(First(board.Root(), "kokuban"), "organizeInfo");
        // A missing element is shown as "-", which keeps it apart from an element that is there
        // but empty.
        EXPECT_EQ(infoOrganize ? OrganizeText(infoOrganize) : QStringLiteral("-"), QString::fromUtf8(c.KoujiInfo));
        EXPECT_EQ(boardOrganize ? OrganizeText(boardOrganize) : QStringLiteral("-"), QString::fromUtf8(c.Kokuban));
        EXPECT_EQ(AttrOf(First(info.Root(), "kouji"), "dataType"), c.Reference == 561 ? "cals" : "normal");
        EXPECT_EQ(UploadRequest()["upload_info_list"][0]["kokuban_tmpl_type"], c.Reference == 561 ? "CALS3" : "NORMAL");
    }
}

// A tree export: blackboards node by node in tree order; one whose template is not
// installed leaves the package whole and is not counted; kinds without a level add
// nothing to the construction file.
TEST_F(ExporterTest, TreeExportSkipsABlackboardWithoutTemplateWhole)
{
    const QByteArray jpeg = TTestTmplStore::DrawImage(Qt::blue, "JPG");
    const TRun run = Run([&](T* e) {
        e->SetReferenceNumber(561);
        auto root = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QStringLiteral("県道改良工事"), kmkRoot);
        // The raw pointer is read first because AddChild takes over the node; it stays usable as
        // long as the tree does.
        auto add = [](TKoujiMasterItem* parent, const char* id, const char* name, TKoujiMasterKind kind) {
            auto node = std::make_unique<TKoujiMasterItem>(QString::fromUtf8(id), QString::fromUtf8(name), kind);
            TKoujiMasterItem* raw = node.get();
            parent->AddChild(node);
            return raw;
        };
        auto attach = [](TKoujiMasterItem* node, std::unique_ptr<TKokubanDataItem> item) {
            std::unique_ptr<TKoujiMasterData> data = std::make_unique<TKokubanNodeData>(std::move(item));
            node->AddData(data);
        };
        // One branch runs through 施工状況写真 and 掘削状況 to 道路改良, the other ends at 着手前. The photo title
        // 掘削状況 has no level of its own in the output.
        TKoujiMasterItem* dai = add(root.get(), "1", "工事", kmkDaibunrui);
        TKoujiMasterItem* kubun = add(dai, "1", "施工状況写真", kmkKubun);
        TKoujiMasterItem* title = add(kubun, "2", "掘削状況", kmkPhotoTitle);
        TKoujiMasterItem* koushu = add(title, "3", "道路改良", kmkKoushu);
        TKoujiMasterItem* other = add(dai, "2", "着手前", kmkKubun);
        attach(koushu, Item(101, QStringLiteral("一"), Image(QStringLiteral("a.jpg"), jpeg)));
        attach(koushu, Item(5, QStringLiteral("二"), Image(QStringLiteral("b.jpg"), jpeg)));  // not installed
        attach(other, Item(101, QStringLiteral("三")));
        e->SetKokubanDatasCals(root.get());
        // The tree is freed at once: the exporter works on its own copy.
    });
    ASSERT_EQ(run.Reports.back(), TReport(kectFinished, 0)) << run.Result.FailedMessage.toStdString();
    // The skipped blackboard sends no report but keeps its place in the count: the third still
    // reports 100, with no 67 before it.
    EXPECT_EQ(ReportsOf(run, kectDataInterim), (std::vector<TReport>{{kectDataInterim, 33}, {kectDataInterim, 100}}));
    EXPECT_EQ(UploadRequest()["upload_info_list"][0]["kokuban_number"], 2);

    const TFiles files = UploadedPackage();
    QStringList boards;
    for (const QString& name : Names(files))
        if (name.startsWith(FData + "kokuban/"))
            boards << name.mid(FData.size());
    // The number 100002 stays free instead of being given to the next blackboard, and the image of
    // the skipped one is left out as well.
    EXPECT_EQ(boards, QStringList({"kokuban/100001.xml", "kokuban/100003.xml", "kokuban/mamezu/100001.jpg"}));
    EXPECT_FALSE(Names(files).join(' ').contains(QStringLiteral("kokubanTmpl/3/5")));

    const TXmlDoc info(files.at(FData + "koujiInfo.xml"));
    // 道路改良 stands directly below 施工状況写真, so leaving out the title between them did not lose what
    // hangs under it.
    EXPECT_EQ(OrganizeText(First(info.Root(), "organizeInfo")),
              "工事名=県道改良工事[写真-大分類=工事[写真区分=施工状況写真[工種=道路改良] 写真区分=着手前]]");
    const TXmlDoc first(files.at(FData + "kokuban/100001.xml"));
    EXPECT_EQ(OrganizeText(First(First(first.Root(), "kokuban"), "organizeInfo")),
              "工事名=一 写真-大分類=工事 写真区分=施工状況写真 工種=道路改良 種別= 細別=");
    const TXmlDoc third(files.at(FData + "kokuban/100003.xml"));
    EXPECT_EQ(OrganizeText(First(First(third.Root(), "kokuban"), "organizeInfo")),
              "工事名=三 写真-大分類=工事 写真区分=着手前 工種= 種別= 細別=");
}

// A tree export in which every blackboard's template fails to copy (one not installed,
// one half-installed) delivers nothing and ends as failed.
TEST_F(ExporterTest, TreeExportWithoutAnyBlackboardWrittenFails)
{
    // Without this file template 12 is only half installed, so copying it fails midway and not at
    // the start.
    QFile::remove(TKokubanTmpl::GetTmplDir(tatNormal, 12) + QStringLiteral("/white.png"));
    const TRun run = Run([&](T* e) {
        TKoujiMasterItem root(QStringLiteral("1"), QStringLiteral("県道改良工事"), kmkRoot);
        auto node = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QStringLiteral("工事"), kmkDaibunrui);
        for (int type : {5, 12}) {
            std::unique_ptr<TKoujiMasterData> data = std::make_unique<TKokubanNodeData>(Item(type, QStringLiteral("一")));
            node->AddData(data);
        }
        root.AddChild(node);
        e->SetKokubanDatasCals(&root);
    });
    // No data report comes between start and failure, because neither blackboard was written.
    EXPECT_EQ(run.Reports, (std::vector<TReport>{{kectStarted, 0}, {kectFailed, 0}}));
    EXPECT_TRUE(run.Result.Failed);
    EXPECT_EQ(run.Result.FailedClassName, "EExporterError");
    EXPECT_EQ(run.Result.FailedMessage, "no kokuban exported.");
    EXPECT_FALSE(run.Result.NetworkErrorRaised);
    // The run fails before the upload, so the cloud is never told about an empty package.
    EXPECT_TRUE(FCloud.Requests().isEmpty());
    EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(ExporterTest, SelectedOrganizeInfoOnlyListsTheSelectedNodes)
{
    const TRun run = Run([&](T* e) {
        auto root = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QStringLiteral("県道改良工事"), kmkRoot);
        std::unique_ptr<TKoujiMasterItem> a = std::make_unique<TKoujiMasterItem>("1", "選択", kmkDaibunrui);
        std::unique_ptr<TKoujiMasterItem> b = std::make_unique<TKoujiMasterItem>("2", "未選択", kmkDaibunrui);
        // The selected node has no blackboard and the unselected one has it, so the expected text
        // shows that the selection decides and not the content.
        a->SetSelected(true);
        std::unique_ptr<TKoujiMasterData> data = std::make_unique<TKokubanNodeData>(Item(101, "一"));
        b->AddData(data);
        root->SetSelected(true);
        root->AddChild(a);
        root->AddChild(b);
        e->SetSelectedOrganizeInfoOnly(true);
        e->SetKokubanDatasCals(root.get());
    });
    ASSERT_EQ(run.Reports.back(), TReport(kectFinished, 0)) << run.Result.FailedMessage.toStdString();
    const TXmlDoc info(UploadedPackage().at(FData + "koujiInfo.xml"));
    EXPECT_EQ(OrganizeText(First(info.Root(), "organizeInfo")), "工事名=県道改良工事[写真-大分類=選択]");
}

// ---- texts that XML 1.0 cannot hold ----

TEST_F(ExporterTest, ForbiddenCharactersAndCDataEndsStillGiveWellFormedFiles)
{
    // XML 1.0 forbids ESC, 0x01, a lone surrogate and U+FFFF. The tab is allowed, and 𠀋 is a valid
    // surrogate pair, so a filter that drops each surrogate would damage it.
    const QString nasty = QStringLiteral("a]]>b") + QChar(0x1B) + QChar(0x01) + QStringLiteral("c") + QChar(0xD800)
                          + QChar(0xFFFF) + QStringLiteral("\t𠀋]]>]]>");
    const QString clean = QStringLiteral("a]]>bc\t𠀋]]>]]>");
    const TRun run = Run([&](T* e) {
        e->SetKoujiName(nasty);
        e->SetCompanyName(nasty);
        e->SetDeviceSerial(nasty);
        auto item = Item(1, nasty);
        // Title and value take different ways into the file, so both get the difficult text.
        item->SetTitle(QStringLiteral("locate"), nasty);
        item->SetValue(QStringLiteral("locate"), nasty);
        TKokubanData data(std::move(item));
        e->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&data});
    });
    ASSERT_EQ(run.Reports.back(), TReport(kectFinished, 0)) << run.Result.FailedMessage.toStdString();
    const TFiles files = UploadedPackage();
    const TXmlDoc info(files.at(FData + "koujiInfo.xml"));
    ASSERT_TRUE(info.WellFormed());
    EXPECT_EQ(CDataOf(First(First(info.Root(), "kouji"), "name")), clean);
    EXPECT_EQ(CDataOf(First(First(First(info.Root(), "organizeInfo"), "_"), "value")), clean);
    const TXmlDoc board(files.at(FData + "kokuban/100001.xml"));
    ASSERT_TRUE(board.WellFormed());
    // A parser turns a literal tab inside an attribute into a space. The tab can only come back if
    // it was written as a character reference.
    EXPECT_EQ(AttrOf(First(board.Root(), "device"), "serialNo"), clean);
    // The fields follow the template, where locate is the third; at() throws if there are fewer
    // instead of reading past the end.
    const xmlNode* locate = Elements(First(First(board.Root(), "kokuban"), "fields"), "_").at(2);
    EXPECT_EQ(CDataOf(First(locate, "fieldtitle")), clean);
    EXPECT_EQ(CDataOf(First(locate, "value")), clean);
}

// ---- upload ----

TEST_F(ExporterTest, TwoInstallationsShareTheUploadProgress)
{
    // The upload phase is reported before the first cloud request goes out.
    int requestsAtUploadPhase = -1;
    const TRun run = Run([&](T* e) {
        // Two paired installations mean two uploads of one package, asked for in a single request.
        e->SetPairingInfos({std::make_shared<TPairingInfo>("app-1", "key-1", "SERIAL-1"),
                            std::make_shared<TPairingInfo>("app-2", "key-2", "SERIAL-2")});
        // Noise does not shrink in the zip: the upload moves in many pieces.
        QByteArray noise(300000, Qt::Uninitialized);
        // The fixed seed gives the same noise in each run, and 300000 bytes are exactly 75000
        // numbers of four bytes.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        TKokubanData data(Item(1, "一", Image("big.png", noise)));
        e->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&data});
    }, [&](T*, TIPadKokubanExporterCallbackType type, int) {
        // Only the first upload report is of interest. The starting value -1 means it has not come
        // yet, and an expected 0 means no POST or PUT was sent before it.
        if (type == kectUploadInterim && requestsAtUploadPhase < 0)
            requestsAtUploadPhase = int(RequestsOf(QStringLiteral("POST")).size() + RequestsOf(QStringLiteral("PUT")).size());
    });
    ASSERT_EQ(run.Reports.back(), TReport(kectFinished, 0)) << run.Result.FailedMessage.toStdString();
    EXPECT_EQ(run.Result.UploadedCount, 2);
    EXPECT_EQ(requestsAtUploadPhase, 0);

    const auto upload = ReportsOf(run, kectUploadInterim);
    ASSERT_FALSE(upload.empty());
    EXPECT_EQ(upload.front().second, 0);
    EXPECT_EQ(upload.back().second, 100);
    int previous = 0;
    int fifties = 0;
    for (const TReport& r : upload) {
        // The second upload must not start again from 0, as the owner sees one progress running
        // over both.
        EXPECT_GE(r.second, previous);
        previous = r.second;
        fifties += r.second == 50;
    }
    EXPECT_GE(fifties, 2);  // the first upload ends at 50, the second starts there
    // Start and end of two uploads alone would give 0, 50, 50 and 100. More than four reports mean
    // that progress within an upload is reported too.
    EXPECT_GT(upload.size(), 4u);

    const auto puts = RequestsOf(QStringLiteral("PUT"));
    ASSERT_EQ(puts.size(), 2);
    const QByteArray first = UploadOf(puts[0]);
    // The package is larger than the noise it contains, so the upload really was too big to pass
    // in one small piece.
    EXPECT_GT(first.size(), 300000);
    EXPECT_EQ(UploadOf(puts[1]), first);
    // The same bytes go to two addresses, one for each installation.
    EXPECT_NE(puts[0].Target, puts[1].Target);
    for (const TRecordedRequest& put : puts)
        EXPECT_EQ(put.Header("Content-MD5"), QCryptographicHash::hash(first, QCryptographicHash::Md5).toBase64());
    const TJson request = UploadRequest();
    EXPECT_EQ(request["upload_info_list"][0]["app_id"], "app-1");
    EXPECT_EQ(request["upload_info_list"][1]["app_id"], "app-2");
    EXPECT_EQ(request["upload_info_list"][1]["zip_file_md5"],
              QCryptographicHash::hash(first, QCryptographicHash::Md5).toBase64().toStdString());
    EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(ExporterTest, UploadReplyCodesMapToFlags)
{
    // The query holds words that the log check at the end searches for, so a logged address would
    // be noticed.
    const QString url = FCloud.Url("/upload/given?Content-Type=application%2Fzip&Content-MD5=x&X-Signature=s");
    struct TCase {
        QByteArray Reply;    // empty: the stand-in's own answer
        bool FailPut;
        const char* ClassName;  // "" for success
        const char* Message;
        bool ServerFlag;
        bool NetworkFlag;
        int Uploaded;
        const char* NeedUpdate;
    };
    // A successful reply that also lists serial ids: the upload goes ahead and the ids come back
    // in the result, joined by line breaks in the expectation.
    const QByteArray alert = QStringLiteral(R"({"code":200,"upload_url_set":{"app-1":"%1"},"alert_serial_id_list":["S-1","S-2"]})")
                                 .arg(url).toUtf8();
    // Code 500 in the reply counts as a server error. Another code, a reply without an address and
    // a failed PUT count as network errors, each with its own message.
    const TCase cases[] = {
        {alert, false, "", "", false, false, 1, "S-1\r\nS-2"},
        {R"({"code":500})", false, "EServerAPIError", "GetUploadUrlList API failed.", true, false, 0, ""},
        {R"({"code":404})", false, "ENetworkError", "GetUploadUrlList Network failed.", false, true, 0, ""},
        {R"({"code":200,"upload_url_set":{}})", false, "ENetworkError", "UploadUrlList is empty.", false, true, 0, ""},
        {QStringLiteral(R"({"code":200,"upload_url_set":{"app-1":"%1"}})").arg(FCloud.Url("/upload/broken?X-Signature=s")).toUtf8(),
         true, "ENetworkError", "upload kip file failed.", false, true, 0, ""},
    };
    const QString logDir = FStore.FRoot.FilePath(QStringLiteral("Log"));
    ASSERT_TRUE(QDir().mkpath(logDir));
    ASSERT_TRUE(OpenLogFile(logDir));
    const QString logPath = LogFilePath();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        FCloud.Clear();
        if (!c.Reply.isEmpty())
            FCloud.SetReply("/kokuban/upload3", c.Reply);
        if (c.FailPut)
            FCloud.AddFault("/upload/broken", "status", -1, 500);
        const TRun run = Run([&](T* e) {
            TKokubanData data(Item(1, "一"));
            e->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&data});
        });
        // An empty class name marks the case in which the run is expected to succeed.
        const bool success = QByteArray(c.ClassName).isEmpty();
        EXPECT_EQ(run.Reports.back(), TReport(success ? kectFinished : kectFailed, 0));
        EXPECT_EQ(run.Result.Failed, !success);
        EXPECT_EQ(run.Result.FailedClassName, QString::fromUtf8(c.ClassName));
        EXPECT_EQ(run.Result.FailedMessage, QString::fromUtf8(c.Message));
        EXPECT_EQ(run.Result.ServerAPIErrorRaised, c.ServerFlag);
        EXPECT_EQ(run.Result.NetworkErrorRaised, c.NetworkFlag);
        // A cloud error must leave the disk flags alone, because each flag stands for its own
        // cause.
        EXPECT_FALSE(run.Result.DiskFreeSpaceErrorRaised || run.Result.DiskWorkSpaceErrorRaised);
        EXPECT_EQ(run.Result.UploadedCount, c.Uploaded);
        EXPECT_EQ(run.Result.NeedUpdateSerialIds.join("\r\n"), QString::fromUtf8(c.NeedUpdate));
        // The package is removed after a failed upload just as after a successful one.
        EXPECT_TRUE(TempEntries().isEmpty());
    }
    CloseLogFile();
    // Failures are logged with the exporter's name; signed URLs never.
    const QString log = ReadLogText(logPath);
    // The log line names the class of the error and its message, the same two texts that the
    // result carries.
    EXPECT_TRUE(log.contains(QStringLiteral("TIPadKokubanExporter.Execute is Failed. ( ENetworkError Raised ( upload kip file failed. ) )")));
    EXPECT_TRUE(log.contains(QStringLiteral("failed.")));
    EXPECT_FALSE(log.contains(QStringLiteral("X-Signature")));
    EXPECT_FALSE(log.contains(QStringLiteral("Content-MD5=")));
}

// ---- disk space and input checks ----

TEST_F(ExporterTest, DiskSpaceChecksStopTheRun)
{
    struct TCase {
        qint64 Free;
        const char* ClassName;
        const char* Message;
        int DataReports;
        bool FreeFlag;
        bool WorkFlag;
    };
    // 400 MiB fails the first check and -1 stands for a query that failed. Ten bytes above the
    // minimum passes the first check but leaves too little for packing.
    const TCase cases[] = {
        {qint64(400) << 20, "EDiskFreeSpaceError", "disk free space not enough.", 0, true, false},
        {-1, "EExporterError", "GetDiskFreeSpaceEx failed.", 0, false, false},
        {T::MinFreeSpace + 10, "EDiskWorkSpaceError", "disk work space not enough.", 1, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        bool boardWrittenBeforeCheck = false;
        const TRun run = Run([&](T* e) {
            // Takes the place of the disk query and also looks at the path it is asked about, to
            // see whether a blackboard file was already there. Once set, the flag stays set.
            e->SetFreeSpaceSource([&, free = c.Free](const QString& path) {
                if (QDir(path).exists(QStringLiteral("kokuban")))
                    boardWrittenBeforeCheck = QDir(path + "/kokuban").entryList(QDir::Files).size() > 0 || boardWrittenBeforeCheck;
                return free;
            });
            TKokubanData data(Item(1, "一"));
            e->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&data});
        });
        EXPECT_EQ(run.Reports.back(), TReport(kectFailed, 0));
        EXPECT_EQ(run.Result.FailedClassName, QString::fromUtf8(c.ClassName));
        EXPECT_EQ(run.Result.FailedMessage, QString::fromUtf8(c.Message));
        EXPECT_EQ(run.Result.DiskFreeSpaceErrorRaised, c.FreeFlag);
        EXPECT_EQ(run.Result.DiskWorkSpaceErrorRaised, c.WorkFlag);
        // The first two cases stop before any blackboard. The third writes its single one and then
        // fails on the work space.
        EXPECT_EQ(ReportsOf(run, kectDataInterim).size(), size_t(c.DataReports));
        // The work space is checked after the blackboards are written, so the flag says something
        // only in the other cases.
        if (c.WorkFlag)
            EXPECT_EQ(ReportsOf(run, kectCheckSize), (std::vector<TReport>{{kectCheckSize, 0}, {kectCheckSize, 100}}));
        else
            EXPECT_FALSE(boardWrittenBeforeCheck);
        EXPECT_TRUE(RequestsOf("POST").isEmpty());
        EXPECT_TRUE(TempEntries().isEmpty());
    }
}

TEST_F(ExporterTest, InputChecksEndTheRunWithoutReports)
{
    struct TCase {
        const char* Message;
        std::function<void(T*)> Setup;
    };
    // Declared outside the cases because each setup uses it again; the exporter works on copies.
    TKokubanData data(Item(1, "一"));
    const std::vector<const TKokubanData*> list{&data};
    const TCase cases[] = {
        {"KoujiName is Empty.", [&](T* e) { e->SetKoujiName(QString()); e->SetKokubanDatasNormal(list); }},
        {"no Export data.", [&](T*) {}},
        {"no Pairing key.", [&](T* e) { e->SetPairingInfos({}); e->SetKokubanDatasNormal(list); }},
        {"can not create work directory.",
         [&](T* e) {
             // A file where the data folder belongs.
             const QString work = GetAppTempDir() + "/KE_20260401_093015_123";
             // The folder and the file carry names the exporter will use at the fixed time. A file
             // under the name of the data folder keeps that folder from being created.
             QDir().mkpath(work);
             SaveFileBytes(work + "/kokuban_20260401_093015", "x");
             e->SetKokubanDatasNormal(list);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        const TRun run = Run(c.Setup);
        // These checks come before the started report, so the result was taken from the
        // termination handler in Run.
        EXPECT_TRUE(run.Reports.empty());
        EXPECT_TRUE(run.Ended);
        EXPECT_TRUE(run.Result.Failed);
        EXPECT_EQ(run.Result.FailedClassName, "EExporterError");
        EXPECT_EQ(run.Result.FailedMessage, QString::fromUtf8(c.Message));
        // The work folder that the last case made beforehand must be gone as well.
        EXPECT_TRUE(TempEntries().isEmpty());
    }

    // A tree without blackboards fails once started.
    const TRun empty = Run([](T* e) {
        TKoujiMasterItem root(QStringLiteral("1"), QStringLiteral("工事"), kmkRoot);
        e->SetKokubanDatasCals(&root);
    });
    // The message is the same as for missing data above, but the run had already started, so the
    // owner gets a started and a failed report.
    EXPECT_EQ(empty.Reports, (std::vector<TReport>{{kectStarted, 0}, {kectFailed, 0}}));
    EXPECT_EQ(empty.Result.FailedMessage, "no Export data.");
    EXPECT_TRUE(TempEntries().isEmpty());
}

// ---- stopping ----

TEST_F(ExporterTest, TerminationAtEachStageLeavesNothingBehind)
{
    // One run for each phase in turn, because at each of them a different set of files lies in the
    // temporary folder.
    for (TIPadKokubanExporterCallbackType stage : {kectStarted, kectDataInterim, kectCheckSize, kectZipInterim, kectUploadInterim}) {
        SCOPED_TRACE(int(stage));
        FCloud.Clear();
        bool ended = false;
        const TRun run = Run(
            [&](T* e) {
                TKokubanData a(Item(1, "一"));
                TKokubanData b(Item(101, "二"));
                e->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&a, &b});
            },
            [&](T* sender, TIPadKokubanExporterCallbackType type, int) {
                // The stop is requested from inside the report, the earliest moment at which the
                // owner knows that the phase has begun.
                if (type == stage)
                    sender->Terminate();
                ended = ended || type >= kectFinished;
            });
        // A phase may report several times, so only the kind of the last report is compared and
        // not its progress.
        EXPECT_EQ(run.Reports.back().first, stage);  // nothing reaches the owner afterwards
        EXPECT_FALSE(ended);
        // After a stop the termination handler stays silent as well, so the owner must not wait
        // for it.
        EXPECT_FALSE(run.Ended);
        EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();
        // Packing is finished before the cloud is contacted, so a stop in an earlier phase leaves
        // no request behind.
        if (stage != kectUploadInterim)
            EXPECT_TRUE(FCloud.Requests().isEmpty());
        else
            EXPECT_EQ(run.Result.UploadedCount, 0);
    }
}

// ---- partner system ----

TEST_F(ExporterTest, PartnerSystemFileHoldsThePackageAndTheFieldList)
{
    struct TCase {
        std::vector<int> Types;
        QStringList Titles;
    };
    // A title appears once however many blackboards share it, and type 1 given twice adds nothing.
    // MEMO of type 12 is expected before 備考, so the order is not simply that of first appearance.
    const TCase cases[] = {
        {{1, 101}, {"工種", "測点", "備考"}},
        {{1, 12, 1}, {"工種", "測点", "MEMO", "備考"}},
    };
    for (const TCase& c : cases) {
        FCloud.Clear();
        QByteArray wzb;
        QString handedPath;
        const TRun run = Run(
            [&](T* e) {
                // Switches the delivery: the package is handed to a callback as a file and not
                // uploaded.
                e->SetTCIMUse(true);
                e->SetReferenceNumber(561);
                std::vector<std::unique_ptr<TKokubanData>> list;
                for (int type : c.Types)
                    list.push_back(std::make_unique<TKokubanData>(Item(type, "板")));
                e->SetKokubanDatasNormal(list);
            },
            {},
            [&](T*, const QString& path, bool& copied) {
                // The file is read inside the callback, since the exporter removes it together
                // with its temporary folder when the run ends.
                handedPath = path;
                wzb = LoadFileBytes(path);
                // Tells the exporter that the file was taken; leaving it false ends the run as
                // aborted.
                copied = true;
            });
        ASSERT_EQ(run.Reports.back(), TReport(kectFinished, 0)) << run.Result.FailedMessage.toStdString();
        EXPECT_EQ(QFileInfo(handedPath).fileName(), "kokuban_20260401_093015.wzb");
        EXPECT_TRUE(FCloud.Requests().isEmpty());
        EXPECT_EQ(run.Result.UploadedCount, 0);
        EXPECT_TRUE(TempEntries().isEmpty());

        // The outer archive opens without a password, and the package inside it needs the
        // exporter's password like an uploaded one.
        const TFiles outer = UnzipWithTool(wzb, QString());
        EXPECT_EQ(Names(outer), QStringList({"kokubanFields.xml", "templates.kip"}));
        const TFiles package = UnzipWithTool(outer.at("templates.kip"), T::KipPassword());
        EXPECT_EQ(package.count(FData + "kokuban/100001.xml"), 1u);

        const QByteArray fieldsXml = outer.at("kokubanFields.xml");
        // The declaration is compared as bytes because the parsed tree no longer shows how it was
        // written.
        EXPECT_TRUE(fieldsXml.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)"));
        const TXmlDoc doc(fieldsXml);
        ASSERT_TRUE(doc.WellFormed());
        EXPECT_EQ(NameOf(doc.Root()), "TovelinConnectKokubanFields");
        EXPECT_EQ(AttrOf(doc.Root(), "version"), "1.0");
        EXPECT_EQ(AttrOf(doc.Root(), "connectVersion"), GetAppFileVersion());
        EXPECT_EQ(AttrOf(doc.Root(), "type"), "CALS3");
        QStringList titles;
        for (const xmlNode* field : Elements(doc.Root())) {
            EXPECT_EQ(NameOf(field), "field");
            // The attribute must be there and empty; AttrOf would give no value at all if it were
            // missing.
            EXPECT_EQ(AttrOf(field, "value"), "");
            titles << AttrOf(field, "id").value_or("?");
        }
        EXPECT_EQ(titles, c.Titles);
    }
}

TEST_F(ExporterTest, DeclinedPartnerSystemFileEndsAsAborted)
{
    // A handler that declines and no handler at all lead to the same end. The first is still asked
    // exactly once.
    for (bool withHandler : {true, false}) {
        SCOPED_TRACE(withHandler);
        int handed = 0;
        const TRun run = Run(
            [&](T* e) {
                e->SetTCIMUse(true);
                TKokubanData data(Item(1, "一"));
                e->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&data});
            },
            {},
            withHandler ? T::TIPadKokubanExporterWzbCallback([&](T*, const QString&, bool& copied) {
                ++handed;
                copied = false;
            })
                        : T::TIPadKokubanExporterWzbCallback());
        EXPECT_EQ(handed, withHandler ? 1 : 0);
        EXPECT_EQ(run.Reports.back(), TReport(kectAborted, 0));
        // Not taking the file is a decision of the user, so it counts as aborted and not as a
        // failure, and the termination handler still runs.
        EXPECT_FALSE(run.Result.Failed);
        EXPECT_TRUE(run.Ended);
        EXPECT_TRUE(FCloud.Requests().isEmpty());
        EXPECT_TRUE(TempEntries().isEmpty());
    }
}

// Closing the window while the exporter waits for the hand-over: the wait ends, the
// run ends as aborted and cleans up.
TEST_F(ExporterTest, HandOverIsCancelledWhenTheOwnerGoes)
{
    // Run cannot be used here: its owner lives until the exporter is gone, whereas this test has
    // to destroy the owner in the middle of a run.
    auto owner = std::make_unique<QObject>();
    auto* exporter = new T(owner.get());
    QPointer<T> handle(exporter);
    Defaults(exporter);
    exporter->SetTCIMUse(true);
    TKokubanData data(Item(1, "一"));
    exporter->SetKokubanDatasNormal(std::vector<const TKokubanData*>{&data});
    int handed = 0;
    // Must not be called, since the owner disappears before the file is handed over. It would
    // accept the file, so a late call would also show in the count.
    exporter->SetOnWzbFileCreated([&](T*, const QString&, bool& copied) {
        ++handed;
        copied = true;
    });
    // A package and the file around it are zipped one after the other, and each ends with a report
    // of 100.
    int zipEnds = 0;
    // The owner is destroyed later from the event loop, not inside the exporter's own callback, so
    // the callback can return first.
    exporter->SetCallback([&](T*, TIPadKokubanExporterCallbackType type, int progress) {
        // The second zip is the partner-system file: the window closes right after it.
        if (type == kectZipInterim && progress == 100 && ++zipEnds == 2)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { owner.reset(); }, Qt::QueuedConnection);
    });
    exporter->Start();
    // If the exporter kept waiting for a hand-over that can no longer happen, this would time out
    // and the test would fail.
    EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(ExporterTest, Md5HashIsBase64OfTheFileDigest)
{
    const QString path = Image("x.bin", "abc");
    // The digest has sixteen bytes, which base64 writes as 24 characters ending in "=="; a
    // hexadecimal text would have 32.
    EXPECT_EQ(T::GetMD5Hash(path), "kAFQmDzST7DWlj99KOF/cg==");
    // A file that cannot be read gives an empty text and no exception, so a caller has to check
    // for it.
    EXPECT_EQ(T::GetMD5Hash(FImageDir + "/missing"), "");
}

}  // namespace
