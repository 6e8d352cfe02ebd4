// demosetup: prepares the data root that TOVELINCONNECT2020_ROOT names for a walk
// through the program against the stand-ins (scripts/demo.sh).
//
// Usage: demosetup <cloud base URL> <album product stand-in executable> <cloud files folder>
//        demosetup --asbuilt-client <album product stand-in executable>
//        demosetup --report <uploads.json>
//        demosetup --tablet <folder tablet root>
//        demosetup --album-report
//        demosetup --asbuilt-report
//
// Into the data root it writes:
//  - the machine-wide settings that point the program's three service bases at the
//    cloud stand-in;
//  - the album product stand-in as the installed 2021 edition in store mode: a CALS and
//    a general construction with their bookrack trees in its store
//    (tests/fixtures/demo/album-store), their photo-organisation trees and masters in the
//    demo scenario (tests/fixtures/demo/album-scenario.txt);
//  - with --asbuilt-client (after the first form): the as-built client stand-in
//    "PELLAROCLI.exe" beside the album product (built next to its stand-in) with the
//    as-built file books of both constructions (tests/fixtures/demo/dekigata-store)
//    and a thumbnail of its own for each book (its name on a sheet);
//  - an older numbered edition (release 18) with two bookshelves in its data folder;
//  - "Installations.json" with two tablets.
// Into the cloud files folder it writes what the cloud stand-in is to serve, each file
// under the name it is to be stored as (demo.sh uploads them through the stand-in's
// control endpoint): "getinfo.json" (program information: no update, both template
// catalogues, one notice), "notice.html", and per template its "template.xml", the
// foreground picture of each supported colour (its ruled boxes) and the thumbnail
// "web.png" (the board with its field titles).
//
// Into "cloud-dekigata" in the data root it writes the
// as-built constructions the cloud holds for the first as-built tablet: one
// DekigataData.zip each (enciphered with the package password) and "list.tsv", a line
// per construction: serial id and name as the list gives it (both URL-encoded for the
// control request), insert time, expiry (Unix seconds, a week from now), zip file;
// demo.sh hands them to the stand-in.
//
// With --tablet it writes the demo's tablet (tests/support/DemoTablet.h) for the folder
// tablet: two constructions with their albums of photos, and the other files of a camera
// roll.
//
// With --album-report (after a walk) it prints what the album creation did: the photos
// imported from the tablet into the Pictures folder, the albums and photos in the
// album product stand-in's store, and how the album product was started.
//
// With --asbuilt-report it prints what the as-built client stand-in was asked to do
// in the data root (the reports handed over and the as-built views opened) and the
// file books its store holds afterwards.
//
// With --report it reads the uploads the cloud stand-in kept (its /_control/uploads
// answer) and prints each blackboard package and each as-built package received, with
// its tablet, in the order they came.

#include "album/PeImageWriter.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/AppServices.h"
#include "shell/ZipUtils.h"
#include "support/DemoTablet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUrl>
#include <QXmlStreamReader>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using json = nlohmann::ordered_json;

namespace {

const QString Fixtures = QStringLiteral(TC_FIXTURES_DIR);

[[noreturn]] void Fail(const QString& what)
{
    QTextStream(stderr) << "demosetup: " << what << '\n';
    std::exit(1);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        WriteFile(to + QLatin1Char('/') + QDir(from).relativeFilePath(path), ReadFile(path));
    }
}

void WriteMachineString(const QString& key, const QString& name, const QString& value)
{
    TRegistry reg(THive::LocalMachine);
    if (!reg.OpenKey(key, true))
        Fail(QStringLiteral("cannot open the setting key %1").arg(key));
    reg.WriteString(name, value);
}

void PointAtCloud(const QString& base)
{
    for (const char* name : {"MakerApiBaseUrl", "TabletApiBaseUrl", "MakerWebBaseUrl"})
        WriteMachineString(TAppServices::ProgramKeyPath(), QString::fromLatin1(name), base);
}

void InstallAlbumProduct(const QString& builtExe)
{
    const QString dir = TPlatformFolders::ProgramFiles() + QStringLiteral("/Merdane/Pellaro2021");
    WriteFile(dir + QStringLiteral("/PELLARO.exe"), ReadFile(builtExe));
    QFile::setPermissions(dir + QStringLiteral("/PELLARO.exe"), QFile::permissions(builtExe));
    WriteFile(dir + QStringLiteral("/scenario.txt"), ReadFile(Fixtures + QStringLiteral("/demo/album-scenario.txt")));
    CopyTree(Fixtures + QStringLiteral("/demo/album-store"), dir + QStringLiteral("/store"));
    WriteMachineString(QStringLiteral("SOFTWARE\\Merdane\\PELLARO\\2021"), QStringLiteral("InstallPath"),
                       dir + QLatin1Char('/'));
}

// The as-built client beside the album product, with its store of file books.
void InstallAsBuiltClient(const QString& builtAlbumExe)
{
    const QString builtCli = QFileInfo(builtAlbumExe).absolutePath() + QStringLiteral("/../pellarocli/PELLAROCLI.exe");
    const QString dir = TPlatformFolders::ProgramFiles() + QStringLiteral("/Merdane/Pellaro2021");
    WriteFile(dir + QStringLiteral("/PELLAROCLI.exe"), ReadFile(builtCli));
    QFile::setPermissions(dir + QStringLiteral("/PELLAROCLI.exe"), QFile::permissions(builtCli));
    const QString store = dir + QStringLiteral("/dekigata-store");
    CopyTree(Fixtures + QStringLiteral("/demo/dekigata-store"), store);
    // One thumbnail per book, named as the store names it. All constructions' books
    // share the store folder: a name given twice would show one book's picture for
    // another.
    QSet<QString> written;
    QDirIterator it(store, {QStringLiteral("*.json")}, QDir::Files);
    while (it.hasNext()) {
        const std::optional<json> books = [&]() -> std::optional<json> {
            const QByteArray bytes = ReadFile(it.next());
            json value = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
            return value.is_discarded() ? std::nullopt : std::optional<json>(value);
        }();
        if (!books)
            Fail(QStringLiteral("the store file %1 is no JSON").arg(it.filePath()));
        for (const json& book : books->value("books", json::array())) {
            const QString name = QString::fromStdString(book.value("thumbnail", ""));
            if (name.isEmpty() || written.contains(name))
                Fail(QStringLiteral("the store file %1 gives a book no thumbnail name of its own").arg(it.filePath()));
            written.insert(name);
            QImage image(240, 170, QImage::Format_RGB32);
            image.fill(QColor(250, 250, 245));
            QPainter painter(&image);
            painter.setPen(QPen(QColor(40, 41, 42), 2));
            painter.drawRect(image.rect().adjusted(8, 8, -8, -8));
            painter.drawText(image.rect(), Qt::AlignCenter, QString::fromStdString(book.value("name", "")));
            painter.end();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            WriteFile(store + QLatin1Char('/') + name, png);
        }
    }
}

// Release 18 keeps its bookshelves in its install folder (no "Profile.dat" moves them).
void InstallOlderEdition()
{
    const QString dir = TPlatformFolders::ProgramFiles() + QStringLiteral("/Tovelin/Pellaro18");
    WriteFile(dir + QStringLiteral("/VORNALE.EXE"), PeImageWriter::ImageWithVersion(QStringLiteral("18.0.3.0")));
    CopyTree(Fixtures + QStringLiteral("/album/OldData"), dir);
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovelin Pellaro18");
    WriteMachineString(key, QStringLiteral("DisplayName"), QStringLiteral("Pellaro 18 Professional"));
    WriteMachineString(key, QStringLiteral("UninstallString"), dir + QStringLiteral("/unins000.exe"));
}

// One box of a template field: its rectangle, whether it holds the field's title, and
// how the board aligns its text.
struct TEntryBox {
    QRect Rect;
    bool Title = false;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
};

struct TFieldBoxes {
    QString Title;
    QList<TEntryBox> Entries;
};

// The boxes of a template: its fields with their entries, and the diagram box.
struct TTemplateLayout {
    QList<TFieldBoxes> Fields;
    std::optional<QRect> Mamezu;

    QList<QRect> Boxes() const
    {
        QList<QRect> boxes;
        for (const TFieldBoxes& field : Fields)
            for (const TEntryBox& entry : field.Entries)
                boxes << entry.Rect;
        if (Mamezu)
            boxes << *Mamezu;
        return boxes;
    }
};

TTemplateLayout TemplateLayout(const QByteArray& xml)
{
    TTemplateLayout layout;
    QXmlStreamReader reader(xml);
    QStringList path;  // names of the open elements, the document element first
    const auto rect = [](const QXmlStreamAttributes& a) {
        return QRect(a.value(QStringLiteral("left")).toInt(), a.value(QStringLiteral("top")).toInt(),
                     a.value(QStringLiteral("width")).toInt(), a.value(QStringLiteral("height")).toInt());
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            path.removeLast();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        const QString parent = path.value(path.size() - 1);
        path << reader.name().toString();
        if (path.size() == 2 && path[1] == QLatin1String("mamezu")) {
            layout.Mamezu = rect(a);
        } else if (path.size() == 3 && parent == QLatin1String("fields") && path[2] == QLatin1String("_")) {
            layout.Fields.append({a.value(QStringLiteral("fieldtitle")).toString(), {}});
        } else if (path.size() == 5 && parent == QLatin1String("entrys") && path[4] == QLatin1String("_") &&
                   !layout.Fields.isEmpty()) {
            TEntryBox entry{rect(a), a.value(QStringLiteral("type")).compare(QLatin1String("title"), Qt::CaseInsensitive) == 0};
            const QString horz = a.value(QStringLiteral("horzalign")).toString().toLower();
            const QString vert = a.value(QStringLiteral("vertalign")).toString().toLower();
            entry.Align = (horz == QLatin1String("center")  ? Qt::AlignHCenter
                           : horz == QLatin1String("right") ? Qt::AlignRight
                                                            : Qt::AlignLeft) |
                          (vert == QLatin1String("top")      ? Qt::AlignTop
                           : vert == QLatin1String("bottom") ? Qt::AlignBottom
                                                             : Qt::AlignVCenter);
            layout.Fields.last().Entries.append(entry);
        }
    }
    return layout;
}

bool HasTitleEntry(const TFieldBoxes& field)
{
    return std::any_of(field.Entries.begin(), field.Entries.end(), [](const TEntryBox& e) { return e.Title; });
}

// The board's font at the largest size up to 22 px at which text fits within size.
QFont FittedFont(const QString& text, const QSize& size)
{
    QFont font(QStringLiteral("IPAexGothic"));
    for (int pixels = 22;; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (pixels <= 8 || (metrics.horizontalAdvance(text) <= size.width() && metrics.height() <= size.height()))
            return font;
    }
}

QColor Ink(bool dark) { return dark ? QColor(245, 245, 240) : QColor(30, 30, 30); }

// A board's foreground: the ruled boxes on a transparent ground, in chalk white for dark
// boards and in ink for light ones. The texts of the boxes, the field titles of the title
// boxes included, are the blackboard's own: the tablet and the printed list write them
// over the picture, so every box stays empty. A field without a title box has its title
// printed beside its first box, to the left, where it fits on the board without touching
// another box.
QImage Foreground(const TTemplateLayout& layout, bool dark)
{
    const QList<QRect> boxes = layout.Boxes();
    QRect all(0, 0, 800, 600);
    for (const QRect& box : boxes)
        all |= box.adjusted(-10, -10, 10, 10);
    QImage image(all.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink(dark), 3));
    for (const QRect& box : boxes)
        p.drawRect(box);
    for (const TFieldBoxes& field : layout.Fields) {
        if (field.Title.isEmpty() || field.Entries.isEmpty() || HasTitleEntry(field))
            continue;
        const QRect box = field.Entries.first().Rect;
        const QFont font = FittedFont(field.Title, QSize(box.left(), box.height() - 4));
        const int width = QFontMetrics(font).horizontalAdvance(field.Title);
        const QRect label(box.left() - 10 - width, box.top(), width, box.height());
        const bool free = std::none_of(boxes.begin(), boxes.end(),
                                       [&](const QRect& other) { return other.adjusted(-4, -4, 4, 4).intersects(label); });
        if (label.left() < 6 || !free)
            continue;
        p.setFont(font);
        p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, field.Title);
    }
    return image;
}

// The catalogue's preview of a board: the foreground on the board's colour with every
// field title written into its title box, as a new blackboard shows it.
QImage Preview(const TTemplateLayout& layout, const QImage& foreground, const QColor& board, bool dark)
{
    QImage image(foreground.size(), QImage::Format_RGB32);
    image.fill(board);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, foreground);
    p.setPen(Ink(dark));
    for (const TFieldBoxes& field : layout.Fields)
        for (const TEntryBox& entry : field.Entries) {
            if (!entry.Title || field.Title.isEmpty())
                continue;
            const QRect inside = entry.Rect.adjusted(5, 3, -5, -3);
            p.setFont(FittedFont(field.Title, inside.size()));
            p.drawText(inside, entry.Align, field.Title);
        }
    return image;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QColor BoardColor(const QString& colour)
{
    const QString c = colour.toLower();
    if (c == QLatin1String("white"))
        return QColor(250, 250, 250);
    if (c == QLatin1String("jetblack"))
        return QColor(25, 25, 25);
    if (c == QLatin1String("yellow"))
        return QColor(250, 225, 90);
    return QColor(20, 85, 55);
}

// One template of the catalogue of an app ("normal" or "dekigata") served by the stand-in:
// its files go to files/tmpl/<app>/<id>/ and its catalogue entry is returned.
json ServeTemplate(const QString& base, const QString& filesDir, const QString& app, int id)
{
    const QString fixture = Fixtures + QStringLiteral("/blackboard/%1/%2").arg(app).arg(id);
    const QString name = QStringLiteral("tmpl/%1/%2").arg(app).arg(id);
    const QString url = base + QStringLiteral("/files/") + name;
    const QByteArray xml = ReadFile(fixture + QStringLiteral("/template.xml"));
    const int revision = QString::fromLatin1(ReadFile(fixture + QStringLiteral("/revision"))).trimmed().toInt();
    const TTemplateLayout layout = TemplateLayout(xml);

    // Each colour's foreground points at the picture served beside the template.
    static const QRegularExpression colourElement(QStringLiteral(R"re(<_ type="([A-Za-z]+)"([^>]*)/>)re"));
    // Byte for byte: a template may be written in another encoding than UTF-8, and
    // the colour elements are ASCII.
    const QString text = QString::fromLatin1(xml);
    QString rewritten;
    qsizetype last = 0;
    QImage thumbnail;
    QStringList colours;
    for (auto m = colourElement.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        if (!match.captured(2).contains(QLatin1String("foreground")))
            continue;
        const QString colour = match.captured(1).toLower();
        colours << colour;
        const bool dark = colour == QLatin1String("black") || colour == QLatin1String("jetblack");
        const QImage fore = Foreground(layout, dark);
        WriteFile(filesDir + QLatin1Char('/') + name + QLatin1Char('/') + colour + QStringLiteral(".png"), Png(fore));
        if (thumbnail.isNull())
            thumbnail = Preview(layout, fore, BoardColor(colour), dark)
                            .scaled(240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        rewritten += text.mid(last, match.capturedStart() - last) +
                     QStringLiteral(R"(<_ type="%1" foreground="%2/%3.png"/>)").arg(match.captured(1), url, colour);
        last = match.capturedEnd();
    }
    // A template on the tablets' cloud carries the two pictures that stand in for the
    // colours it does not draw itself ("black.png" for green and jet-black, "white.png"
    // for white and yellow), which the export copies: a template whose file draws only
    // one of them gets the other beside its colours.
    if (!colours.isEmpty()) {
        for (const QString& fallback : {QStringLiteral("black"), QStringLiteral("white")}) {
            if (colours.contains(fallback))
                continue;
            WriteFile(filesDir + QLatin1Char('/') + name + QLatin1Char('/') + fallback + QStringLiteral(".png"),
                      Png(Foreground(layout, fallback == QLatin1String("black"))));
            rewritten += QStringLiteral(R"(<_ type="%1" foreground="%2/%3.png"/>)")
                             .arg(fallback == QLatin1String("black") ? QStringLiteral("Black") : QStringLiteral("White"),
                                  url, fallback);
        }
    }
    rewritten += text.mid(last);
    WriteFile(filesDir + QLatin1Char('/') + name + QStringLiteral("/template.xml"), rewritten.toLatin1());
    WriteFile(filesDir + QLatin1Char('/') + name + QStringLiteral("/web.png"), Png(thumbnail));
    return {{"id", id},
            {"revision", revision},
            {"template_url", (url + QStringLiteral("/template.xml")).toStdString()},
            {"thumbnail_url", (url + QStringLiteral("/web.png")).toStdString()}};
}

json Catalogue(const QString& base, const QString& filesDir, const QString& app, std::initializer_list<int> ids)
{
    json list = json::array();
    for (int id : ids)
        list.push_back(ServeTemplate(base, filesDir, app, id));
    return {{"template_list_revision", 3}, {"template_list", list}};
}

void WriteCloudFiles(const QString& base, const QString& filesDir)
{
    QDir(filesDir).removeRecursively();
    WriteFile(filesDir + QStringLiteral("/notice.html"), ReadFile(Fixtures + QStringLiteral("/demo/notice.html")));
    const json notice = {{"info_id", "demo-2026-12-support"},
                         {"type", "html"},
                         {"title", "年末年始のサポート窓口について"},
                         {"url", (base + QStringLiteral("/files/notice.html")).toStdString()},
                         {"width", 640},
                         {"height", 420},
                         {"frequency", 2},
                         {"openurl_list", json::array()}};
    const json info = {
        {"code", 200},
        {"connect_info", {{"latest_version", "1.0.0.0"}, {"has_update", false}, {"download_url", ""},
                          {"registry_param_enabled", true}}},
        {"kokuban_info", Catalogue(base, filesDir, QStringLiteral("normal"), {1, 5, 12, 101})},
        {"dekigata_kokuban_info", Catalogue(base, filesDir, QStringLiteral("dekigata"), {2, 7})},
        {"info_list", json::array({notice})}};
    WriteFile(filesDir + QStringLiteral("/getinfo.json"), QByteArray::fromStdString(info.dump(2)));
}

QString Grouped(qint64 n) { return QLocale(QLocale::English).toString(n); }

// What the cloud received: every upload the stand-in kept, with what it was for.
int Report(const QString& uploadsFile)
{
    json uploads;
    try {
        uploads = json::parse(ReadFile(uploadsFile).toStdString());
    } catch (const json::exception&) {
        Fail(QStringLiteral("%1 is no JSON").arg(uploadsFile));
    }
    json installations = json::object();
    try {
        installations = json::parse(ReadFile(QDir(GetAppDataDir()).filePath(QStringLiteral("Installations.json"))).toStdString());
    } catch (const json::exception&) {
    }
    std::map<std::string, std::string> serialOfApp;
    for (const char* section : {"blackboard", "asbuilt"})
        if (installations.contains(section) && installations[section].contains("installations"))
            for (const json& entry : installations[section]["installations"])
                if (entry.is_object())
                    serialOfApp[entry.value("appId", "")] = entry.value("serialId", "");

    const auto text = [](const json& upload, const char* name) {
        const json value = upload.value(name, json());
        return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.is_null() ? std::string() : value.dump());
    };
    QTextStream out(stdout);
    int packages = 0;
    for (const json& upload : uploads.is_array() ? uploads : json::array()) {
        if (!upload.is_object())
            continue;
        const QString size = Grouped(upload.value("size", qint64(0)));
        const std::string kind = upload.value("kind", "");
        if (kind == "dekigata") {
            // The construction as the upload request named it: Base64 of UTF-8.
            const QString construction =
                QString::fromUtf8(QByteArray::fromBase64(text(upload, "construction_name").toLatin1().replace("\r\n", "")));
            out << QStringLiteral("  %1. 出来形タブレット「%2」: 工事「%3」の出来形データ, %4 バイト\n")
                       .arg(++packages)
                       .arg(text(upload, "serial_id"), construction, size);
        } else if (kind == "kokuban") {
            const std::string app = upload.value("app_id", "");
            const std::string serial = serialOfApp.count(app) ? serialOfApp[app] : std::string("?");
            out << QStringLiteral("  %1. タブレット「%2」(アプリID %3): 黒板 %4 枚 (%5), %6 バイト\n")
                       .arg(++packages)
                       .arg(QString::fromStdString(serial), QString::fromStdString(app), text(upload, "kokuban_number"),
                            text(upload, "kokuban_tmpl_type"), size);
        } else {
            out << QStringLiteral("  %1. %2: %3 バイト\n").arg(++packages).arg(text(upload, "id"), size);
        }
    }
    if (packages == 0)
        out << QStringLiteral("  (黒板パッケージも出来形データも送信されませんでした)\n");
    return 0;
}

// What the as-built client stand-in did: each update-dekigata-data with its merge
// instructions, each dekigata-show, then every construction's file books.
int AsBuiltReport()
{
    QTextStream out(stdout);
    const QString dir = TPlatformFolders::ProgramFiles() + QStringLiteral("/Merdane/Pellaro2021");
    int shown = 0;
    QDirIterator calls(dir + QStringLiteral("/cli-record"), QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList folders;
    while (calls.hasNext())
        folders << calls.next();
    folders.sort();
    for (const QString& folder : folders) {
        const QStringList args = QString::fromUtf8(ReadFile(folder + QStringLiteral("/args.txt"))).split(QLatin1Char('\n'));
        const QString word = args.value(int(args.indexOf(QStringLiteral("--command"))) + 1);
        const QString id = args.value(int(args.indexOf(QStringLiteral("--constructionId"))) + 1);
        if (word == QLatin1String("dekigata-show")) {
            out << QStringLiteral("  出来形管理ソフトの起動: 工事ID %1\n").arg(id);
            ++shown;
        } else if (word == QLatin1String("update-dekigata-data")) {
            const QString in = QFileInfo(args.value(int(args.indexOf(QStringLiteral("--inDekigataDataPath"))) + 1)).fileName();
            const json file = json::parse(ReadFile(folder + QLatin1Char('/') + in).toStdString(), nullptr, false);
            QStringList merges;
            if (file.is_object() && file.contains("merge") && file["merge"].is_array())
                for (const json& m : file["merge"])
                    merges << (m.value("mergeType", 0) == 1 ? QStringLiteral("文書%1→上書き(%2)").arg(m.value("documentId", 0)).arg(m.value("targetId", 0))
                                                           : QStringLiteral("文書%1→新規").arg(m.value("documentId", 0)));
            out << QStringLiteral("  帳票の作成: 工事ID %1 [%2]\n").arg(id, merges.join(QStringLiteral(", ")));
        }
    }
    if (shown == 0)
        out << QStringLiteral("  (出来形管理ソフトは起動されませんでした)\n");
    QDirIterator stores(dir + QStringLiteral("/dekigata-store"), {QStringLiteral("*.json")}, QDir::Files);
    QStringList files;
    while (stores.hasNext())
        files << stores.next();
    files.sort();
    for (const QString& path : files) {
        const json store = json::parse(ReadFile(path).toStdString(), nullptr, false);
        if (!store.is_object())
            continue;
        QStringList books;
        for (const json& b : store.value("books", json::array()))
            books << QString::fromStdString(b.value("name", std::string()));
        out << QStringLiteral("  工事ID %1「%2」のファイルブック: %3\n")
                   .arg(QFileInfo(path).baseName(), QString::fromStdString(store.value("constructionName", std::string())),
                        books.join(QStringLiteral(" / ")));
    }
    return 0;
}

}  // namespace

// The as-built constructions of the demo's as-built tablet, as the cloud holds them.
// The album creation's summary: the photos the import copied, the registered albums
// and photos per construction of the album product's store, the album product's starts.
int AlbumReport()
{
    QTextStream out(stdout);
    const QString importRoot = GetMyPicturesPath() + QStringLiteral("/TovelinConnect2020_iOS");
    int imported = 0;
    QDirIterator photos(importRoot, {QStringLiteral("*.JPG"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                        QDir::Files, QDirIterator::Subdirectories);
    while (photos.hasNext()) {
        photos.next();
        ++imported;
    }
    out << "Photos imported from the tablet: " << imported << " (" << importRoot << ")\n";
    const QString dir = TPlatformFolders::ProgramFiles() + QStringLiteral("/Merdane/Pellaro2021");
    const json constructions = json::parse(ReadFile(dir + QStringLiteral("/store/constructions.json")).toStdString(),
                                           nullptr, false);
    if (constructions.is_object() && constructions.contains("constructions")) {
        for (const json& kouji : constructions["constructions"]) {
            const int id = kouji.value("constructionId", 0);
            const json tree = json::parse(
                ReadFile(dir + QStringLiteral("/store/tree_%1.json").arg(id)).toStdString(), nullptr, false);
            int albums = 0;
            int registered = 0;
            std::function<void(const json&)> walk = [&](const json& items) {
                if (!items.is_array())
                    return;
                for (const json& item : items) {
                    if (item.contains("photos") && item["photos"].is_array() && !item["photos"].empty()) {
                        ++albums;
                        registered += int(item["photos"].size());
                    }
                    if (item.contains("bookrackItems"))
                        walk(item["bookrackItems"]);
                }
            };
            if (tree.is_object() && tree.contains("bookrackItems"))
                walk(tree["bookrackItems"]);
            out << "Album product construction " << id << " \"" << QString::fromStdString(kouji.value("constructionName", ""))
                << "\": " << albums << " album(s) with " << registered << " photo(s) registered\n";
        }
    }
    QDir record(dir + QStringLiteral("/record"));
    for (const QString& call : record.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QStringList args = QString::fromUtf8(ReadFile(record.filePath(call) + QStringLiteral("/args.txt")))
                                     .trimmed()
                                     .split(QLatin1Char('\n'));
        if (args.value(0) == QLatin1String("--show"))
            out << "The album product was started showing " << args.value(1) << "\n";
    }
    return 0;
}

void WriteDekigataPackages(const QString& dir)
{
    struct Kouji {
        const char* listedName;  // as the list gives it
        QString name;
        int documents;
        QStringList documentNames = {};  // named "出来形管理図表 n" without
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QString list;
    int n = 0;
    for (const Kouji& k : {Kouji{"55yM6YGT5pS56Imv5bel5LqL", QStringLiteral("県道改良工事"), 2},
                           Kouji{"%E6%A9%8B%E6%A2%81%E8%A3%9C%E4%BF%AE%E5%B7%A5%E4%BA%8B", QStringLiteral("橋梁補修工事"), 1},
                           // The album product's construction of that name holds a file book "側溝工".
                           Kouji{"5biC6YGT5Lit5aSu57ea5YG05rqd5pS55L+u5bel5LqL", QStringLiteral("市道中央線側溝改修工事"), 2,
                                 {QStringLiteral("側溝工"), QStringLiteral("縁石工")}}}) {
        ++n;
        json dekigata = json::array();
        for (int d = 1; d <= k.documents; ++d) {
            json stations = json::array();
            for (int s = 1; s <= 3; ++s)
                stations.push_back({{"stationId", s}, {"stationName", QStringLiteral("No.%1").arg(s).toStdString()}});
            dekigata.push_back({{"documentId", d},
                                {"documentName", k.documentNames.value(d - 1, QStringLiteral("出来形管理図表 %1").arg(d)).toStdString()},
                                {"division1", "道路土工"},
                                {"division2", "掘削工"},
                                {"stationPoints", stations},
                                {"examPoints", json::array({{{"examId", 1}, {"examName", "基準高"}, {"symbol", "▽"}, {"unit", "mm"}}})},
                                {"measurements", json::array()}});
        }
        const json file = {{"constructionId", 100 + n}, {"constructionName", k.name.toStdString()}, {"dekigata", dekigata}};
        const QString source = dir + QStringLiteral("/source%1").arg(n);
        WriteFile(source + QStringLiteral("/DekigataData.json"), QByteArray::fromStdString(file.dump()));
        const QString zip = dir + QStringLiteral("/kouji%1.zip").arg(n);
        if (!ZipFolderWithPassword(source, zip, QStringLiteral("Wq#4Lm!x")))
            Fail(QStringLiteral("cannot zip %1").arg(source));
        QDir(source).removeRecursively();
        // Joined, not formatted: the encoded texts hold "%" signs.
        list += QStringList{QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("現場事務所-iPad-01"))),
                            QString::fromLatin1(QUrl::toPercentEncoding(QLatin1String(k.listedName))),
                            QString::number(now - 86400 * n), QString::number(now + 7 * 86400),
                            QFileInfo(zip).fileName()}
                    .join(QLatin1Char('\t'))
                + QLatin1Char('\n');
    }
    WriteFile(dir + QStringLiteral("/list.tsv"), list.toUtf8());
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--report") == 0) {
        QCoreApplication app(argc, argv);
        return Report(app.arguments()[2]);
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--asbuilt-client")
        && !qEnvironmentVariableIsEmpty("TOVELINCONNECT2020_ROOT")) {
        InstallAsBuiltClient(args[2]);
        return 0;
    }
    if (args.size() == 2 && args[1] == QLatin1String("--album-report")
        && !qEnvironmentVariableIsEmpty("TOVELINCONNECT2020_ROOT"))
        return AlbumReport();
    if (args.size() == 2 && args[1] == QLatin1String("--asbuilt-report")
        && !qEnvironmentVariableIsEmpty("TOVELINCONNECT2020_ROOT"))
        return AsBuiltReport();
    if (args.size() == 3 && args[1] == QLatin1String("--tablet")) {
        WriteDemoTablet(args[2]);
        return 0;
    }
    if (args.size() != 4 || qEnvironmentVariableIsEmpty("TOVELINCONNECT2020_ROOT")) {
        QTextStream(stderr) << "usage: TOVELINCONNECT2020_ROOT=<root> demosetup <cloud base URL> "
                               "<album product stand-in> <cloud files folder>\n";
        return 2;
    }
    const QString base = args[1];
    // A desktop user's folders, where the save dialogs open.
    QDir().mkpath(GetMyPicturesPath());
    QDir().mkpath(GetDesktopPath());
    PointAtCloud(base);
    InstallAlbumProduct(args[2]);
    InstallOlderEdition();
    WriteFile(QDir(GetAppDataDir()).filePath(QStringLiteral("Installations.json")),
              ReadFile(Fixtures + QStringLiteral("/demo/installations.json")));
    WriteCloudFiles(base, args[3]);
    WriteDekigataPackages(QDir(qEnvironmentVariable("TOVELINCONNECT2020_ROOT")).filePath(QStringLiteral("cloud-dekigata")));
    return 0;
}
