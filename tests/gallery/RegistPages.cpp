// Pages of the blackboard registration wizard, each placed on the host's page area as
// the wizard shows it.

#include "album/KoujiCache.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanData.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/TmplCaches.h"
#include "blackboard/ui/AddKokubanFrame.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/KokubanHint.h"
#include "blackboard/ui/RegistMessageFrames.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/SelectKoujiCacheFrame.h"
#include "gallery/Gallery.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/FileFunctions.h"
#include "shell/Fonts.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/ImageButton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QUrl>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// The wizard's page area below its title and above its buttons.
template <class T>
T* Place(QWidget* host, T* page)
{
    // Reparenting hides a widget, so the show() further down is needed. From here on the host owns
    // the page and deletes it.
    page->setParent(host);
    page->setGeometry(24, 110, 976, 520);
    // Without this attribute a plain QWidget subclass does not paint the background its style
    // sheet asks for, and the host would show through.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(page->styleSheet() + QStringLiteral("background: rgb(40, 41, 42);"));
    page->show();
    page->raise();
    return page;
}

// Template types of the gallery's store: the fixture template with all four colours
// (or two for the odd types), and a drawn thumbnail and middle image per colour.
const int kTypes[] = {0, 1, 2, 4, 6, 7, 11, 14, 15, 21, 22, 30};

// Draws a framed board with ruled rows and a column line. The type varies the pattern only: type
// 21 gives 3 + 0 = 3 rows and, as 21 % 4 is 1, the box at the lower right; type 11 gives 3 + 2 = 5
// rows and no box.
QImage DrawBoard(TKokubanColor color, int type, const QSize& size)
{
    // Indexed by the colour's numeric value, so the order here must follow the enumeration, and
    // its values must stay within 0 to 3.
    static const QColor fills[] = {QColor(29, 90, 58), QColor(247, 247, 242), QColor(22, 22, 22),
                                   QColor(242, 209, 60)};
    const QColor ink = color == kcWhite || color == kcYellow ? QColor(40, 40, 40) : QColor(240, 240, 240);
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(122, 82, 48));
    QPainter p(&image);
    const QRect board = image.rect().adjusted(4, 4, -4, -4);
    p.fillRect(board, fills[color]);
    p.setPen(QPen(ink, 1));
    const int rows = 3 + type % 3;
    // Multiplying before dividing keeps the rows even: a board 127 pixels high with 4 rows has its
    // lines at 31, 63 and 95.
    for (int i = 1; i < rows; ++i)
        p.drawLine(board.left(), board.top() + board.height() * i / rows, board.right(),
                   board.top() + board.height() * i / rows);
    p.drawLine(board.left() + board.width() / 4, board.top(), board.left() + board.width() / 4, board.bottom());
    if (type % 4 == 1)
        p.drawRect(board.right() - board.width() / 3, board.bottom() - board.height() / 3, board.width() / 3 - 6,
                   board.height() / 3 - 6);
    return image;
}

// Makes the gallery's data root on the first call and hands out the same directory afterwards. The
// static keeps the folder until the program ends, when QTemporaryDir deletes it. The first call
// also changes the root environment variable and leaves it changed.
const QTemporaryDir& RegistRoot()
{
    static QTemporaryDir dir;
    static bool filled = false;
    if (!filled) {
        filled = true;
        // Set before the registry is opened and the template paths are asked for, so that both are
        // looked up with this root in place.
        qputenv(TPlatformFolders::RootVariable(), QFile::encodeName(dir.path()));
        TRegistry reg(THive::LocalMachine);
        reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"), true);
        reg.WriteInteger(QStringLiteral("CuurentVersion"), 3);
        const QByteArray all = LoadFileBytes(QStringLiteral(TC_FIXTURES_DIR "/blackboard/normal/1/template.xml"));
        const QByteArray two = LoadFileBytes(QStringLiteral(TC_FIXTURES_DIR "/blackboard/normal/101/template.xml"));
        reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\DekigataTmpls"), true);
        reg.WriteInteger(QStringLiteral("CuurentVersion"), 2);
        // The folder has to exist before the pictures are written, as QImage::save() creates no
        // directories. The books of regist-confirm-dekigata use this type 2.
        QDir().mkpath(TKokubanTmpl::GetTmplDir(tatDekigata, 2));
        SaveFileBytes(TKokubanTmpl::GetTmplFilePath(tatDekigata, 2),
                      LoadFileBytes(QStringLiteral(TC_FIXTURES_DIR "/blackboard/dekigata/2/template.xml")));
        for (TKokubanColor color : AllKokubanColors)
            DrawBoard(color, 5, QSize(180, 135))
                .save(QDir(TKokubanTmpl::GetTmplDir(tatDekigata, 2)).filePath(TKokubanTmpl::ThumbnailImageName(color)));
        for (int type : kTypes) {
            QDir().mkpath(TKokubanTmpl::GetTmplDir(tatNormal, type));
            // Even types such as 0 or 14 get the four-colour template, odd ones such as 7 or 21
            // the two-colour one. The pictures below are drawn in the same colours for both.
            SaveFileBytes(TKokubanTmpl::GetTmplFilePath(tatNormal, type), type % 2 ? two : all);
            for (TKokubanColor color : AllKokubanColors) {
                const QString folder = TKokubanTmpl::GetTmplDir(tatNormal, type);
                DrawBoard(color, type, QSize(180, 135)).save(QDir(folder).filePath(TKokubanTmpl::ThumbnailImageName(color)));
                DrawBoard(color, type, QSize(400, 300)).save(QDir(folder).filePath(TKokubanTmpl::MiddleImageName(color)));
            }
        }
    }
    return dir;
}

// The catalogue of the download page: twelve entries with cached thumbnails, the
// second and fifth already downloaded; each thumbnail URL is a local PNG.
void FillCatalogue()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    if (!TmplCachesInitialized())
        InitTmplCaches();
    const QTemporaryDir& root = RegistRoot();
    for (int i = 0; i < 12; ++i) {
        // Ids run 100, 103, 106 and so on up to 133, clear of the numbers in kTypes, whose largest
        // is 30.
        const int id = 100 + i * 3;
        const QImage thumb = DrawBoard(AllKokubanColors[i % 4], i, QSize(180, 135));
        const QString png = root.filePath(QStringLiteral("catalogue%1.png").arg(id));
        DrawBoard(AllKokubanColors[i % 4], i, QSize(400, 300)).save(png);
        TTmplCacheItem* item = FindTargetTmplCacheItem(tatNormal, id, 1, QString(),
                                                       QUrl::fromLocalFile(png).toString(), true);
        item->SetDownloaded(i == 1 || i == 4);
        AddTargetTmplThumbnail(tatNormal, item, thumb);
    }
}

// Fills the caches before the page is told its application type, so the entries exist when the
// page looks for them. The page is returned for callers that go on to click its tiles.
TAddKokubanFrame* OpenCatalogue(QWidget* host)
{
    FillCatalogue();
    auto* page = Place(host, new TAddKokubanFrame);
    page->SetTargetAppType(tatNormal);
    return page;
}

// Builds the data of one blackboard of the normal kind. The construction name is fixed; a caller
// that needs another overwrites KoujiName afterwards, as regist-confirm-long does.
std::unique_ptr<TKokubanDataItem> Board(int type, TKokubanColor color, const QString& kind, const QString& locate,
                                        const QString& comment)
{
    auto item = std::make_unique<TKokubanDataItem>(tatNormal);
    item->SetKokubanType(type);
    item->SetKokubanColor(color);
    item->SetValue(QStringLiteral("KoujiName"), QStringLiteral("〇〇川護岸改修工事"));
    item->SetValue(QStringLiteral("KoujiKind"), kind);
    item->SetValue(QStringLiteral("locate"), locate);
    item->SetValue(QStringLiteral("KoujiComment"), comment);
    return item;
}


}  // namespace

// Clicks the middle of a tile without a real mouse. sendEvent() delivers at once, so when this
// returns the page's handlers have run and a caller can ask for an overlay they opened. The index
// has to name an existing tile. The wizard's pages in RegistWizardPages.cpp call this too, so it
// stands outside the unnamed namespace.
void ClickTile(TTileGridView* page, int index)
{
    const QPointF pos = page->ItemRect(index).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The second button argument tells what is held after the event: the left button on the
        // press, nothing on the release.
        QMouseEvent event(type, pos, page->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page->viewport(), &event);
    }
}

// Opens a page with the gallery's store and paints it once there (the pages read
// their thumbnails while painting), then gives the old data root back.
void WithRegistRoot(const std::function<QWidget*()>& open)
{
    // Read before RegistRoot(), whose first call overwrites the variable; afterwards the old value
    // would be lost.
    const QByteArray old = qgetenv(TPlatformFolders::RootVariable());
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so this flag
    // tells the two apart when restoring.
    const bool had = qEnvironmentVariableIsSet(TPlatformFolders::RootVariable());
    const QTemporaryDir& root = RegistRoot();
    // RegistRoot() sets the variable on its first call only, so later pages need it set here.
    qputenv(TPlatformFolders::RootVariable(), QFile::encodeName(root.path()));
    QWidget* page = open();
    // grab() paints the page at once into a pixmap that is thrown away. A normal paint event would
    // come only after the old root is back.
    page->grab();
    if (had)
        qputenv(TPlatformFolders::RootVariable(), old);
    else
        qunsetenv(TPlatformFolders::RootVariable());
}

// Registers a builder for each page under the page's name. Builders whose pages need the stored
// templates work inside WithRegistRoot. Data that a page refers to is held in static containers,
// filled on the first opening, so it outlives the builder's call.
void RegisterRegistPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("regist-select-tcim"), [](QWidget* host) {
        auto* page = Place(host, new TSelectTCIMFrame);
        page->SetTCIMUse(tcimNotUse);
    });
    gallery.Add(QStringLiteral("regist-select-kijun"), [](QWidget* host) {
        auto* page = Place(host, new TSelectKijunKindFrame);
        page->SetSelectedKijunKind(pkkCals);
    });
    gallery.Add(QStringLiteral("regist-aborted"),
                [](QWidget* host) { Place(host, new TAbortedFrame); });
    gallery.Add(QStringLiteral("regist-finished"),
                [](QWidget* host) { Place(host, new TFinishedRegistKokubanFrame); });
    gallery.Add(QStringLiteral("regist-finished-message"), [](QWidget* host) {
        auto* page = Place(host, new TFinishedRegistKokubanFrame);
        page->SetMessageText(QStringLiteral("黒板の登録に失敗しました。\r\n\r\n通信環境を確認して、もう一度お試しください。"),
                             QColor(255, 96, 96));
    });
    gallery.Add(QStringLiteral("regist-kouji-cache"), [](QWidget* host) {
        // The page gets plain pointers, so the items must outlive it. The empty() check keeps a
        // second opening from adding the five again.
        static std::vector<std::unique_ptr<TKoujiCacheItem>> items;
        if (items.empty()) {
            const char* names[] = {"〇〇川護岸改修工事", "県道12号線舗装補修工事（その2）", "市営住宅外壁改修工事",
                                   "△△地区下水道管渠布設工事 第3工区 本管φ250mm 延長L=420m 及び取付管工",
                                   "小学校体育館耐震補強工事"};
            for (int i = 0; i < 5; ++i) {
                items.push_back(std::make_unique<TKoujiCacheItem>(QString::fromUtf8(names[i]), i));
                // The values fall by seven per item: 46000, 45993, 45986, 45979, 45972.
                items.back()->SetLastModified(46000 - i * 7);
            }
        }
        auto* page = Place(host, new TSelectKoujiCacheFrame);
        TKoujiCacheItemList list;
        for (const auto& item : items)
            list.push_back(item.get());
        page->SetKoujiCacheItems(list);
        page->SetKoujiCacheItem(items[1].get());
    });
    gallery.Add(QStringLiteral("regist-kouji-cache-empty"), [](QWidget* host) {
        Place(host, new TSelectKoujiCacheFrame)->SetKoujiCacheItems({});
    });
    gallery.Add(QStringLiteral("regist-select-kokuban"), [](QWidget* host) {
        WithRegistRoot([host] {
            auto* page = Place(host, new TSelectKokubanFrame);
            page->InitKokubans(tatNormal, std::vector<int>(std::begin(kTypes), std::end(kTypes)), kcGreen, {14, 21});
            page->SetKokubanType(2);
            return page;
        });
    });
    gallery.Add(QStringLiteral("regist-select-kokuban-white"), [](QWidget* host) {
        WithRegistRoot([host] {
            auto* page = Place(host, new TSelectKokubanFrame);
            page->InitKokubans(tatNormal, std::vector<int>(std::begin(kTypes), std::end(kTypes)), kcGreen, {});
            // Type 7 is odd, so RegistRoot stored the two-colour template for it. The type is set
            // before the colour, since the colours on offer depend on it.
            page->SetKokubanType(7);
            page->SetKokubanColor(kcYellow);  // 7 has no yellow: the first shown one
            return page;
        });
    });
    gallery.Add(QStringLiteral("regist-confirm"), [](QWidget* host) {
        WithRegistRoot([host] {
            // A vector of unique_ptr cannot be copied, so the page works with these very objects;
            // static storage keeps them alive after the builder returns.
            static std::vector<std::unique_ptr<TKokubanData>> list;
            if (list.empty()) {
                list.push_back(std::make_unique<TKokubanData>(Board(0, kcGreen, QStringLiteral("護岸工"),
                                                                    QStringLiteral("No.12+5.0"),
                                                                    QStringLiteral("上流側から下流側を望む"))));
                list.push_back(std::make_unique<TKokubanData>(Board(2, kcGreen, QStringLiteral("掘削工"),
                                                                    QStringLiteral("No.14"), QString())));
                list.push_back(std::make_unique<TKokubanData>(Board(4, kcWhite, QStringLiteral("基礎砕石工"),
                                                                    QStringLiteral("No.15+10.0"),
                                                                    QStringLiteral("立会：監督員 〇〇"))));
                list.push_back(std::make_unique<TKokubanData>(Board(6, kcYellow, QStringLiteral("型枠工"),
                                                                    QStringLiteral("No.16"),
                                                                    QStringLiteral("鉄筋かぶり確認"))));
            }
            auto* page = Place(host, new TConfirmRegistKokubanFrame);
            page->SetKokubanDatas(list);
            return page;
        });
    });
    // Long construction names and remarks: each line ends in "…" at a whole character.
    gallery.Add(QStringLiteral("regist-confirm-long"), [](QWidget* host) {
        WithRegistRoot([host] {
            static std::vector<std::unique_ptr<TKokubanData>> list;
            if (list.empty()) {
                const char* names[] = {"県道123号線道路改良工事", "市道中央線側溝改修工事",
                                       "一般国道123号（仮称）〇〇バイパス道路改良工事（第2工区）",
                                       "〇〇川総合流域防災事業護岸改修工事その3"};
                // One board per colour. With i * 2 as type they are 0, 2, 4 and 6, which have the
                // four-colour template.
                const TKokubanColor colors[] = {kcGreen, kcWhite, kcJetBlack, kcYellow};
                for (int i = 0; i < 4; ++i) {
                    auto item = Board(i * 2, colors[i], QStringLiteral("場所打擁壁工（構造物単位）"),
                                      QStringLiteral("No.12+5.0～No.15+10.0（左岸側）"),
                                      i % 2 ? QString() : QStringLiteral("上流側から下流側を望む。立会：監督員 〇〇"));
                    // Overwrites the fixed name Board() put in. It must happen before the move
                    // below, which leaves item empty.
                    item->SetValue(QStringLiteral("KoujiName"), QString::fromUtf8(names[i]));
                    list.push_back(std::make_unique<TKokubanData>(std::move(item)));
                }
            }
            auto* page = Place(host, new TConfirmRegistKokubanFrame);
            page->SetKokubanDatas(list);
            return page;
        });
    });
    gallery.Add(QStringLiteral("regist-confirm-dekigata"), [](QWidget* host) {
        WithRegistRoot([host] {
            static std::vector<std::unique_ptr<TDekigataFileBook>> books;
            if (books.empty()) {
                const QString json = RegistRoot().filePath(QStringLiteral("DekigataData.json"));
                SaveFileBytes(json, QByteArray(R"({"constructionId": 1, "constructionName": "県道123号線道路改良工事", "dekigata": [
  {"documentId": 1, "division1": "道路土工", "division2": "掘削工",
   "stationPoints": [{"stationId": 1, "stationName": "No.1"}], "examPoints": [], "measurements": []},
  {"documentId": 2, "division1": "舗装工", "division2": "下層路盤工",
   "stationPoints": [{"stationId": 1, "stationName": "No.5+10.0"}], "examPoints": [], "measurements": []},
  {"documentId": 3, "division1": "擁壁工", "division2": "場所打擁壁工（構造物単位）",
   "stationPoints": [{"stationId": 1, "stationName": "No.8"}], "examPoints": [], "measurements": []}]})"));
                const char* names[] = {"掘削工 出来形管理表", "下層路盤工 出来形管理表",
                                       "場所打擁壁工（構造物単位）出来形管理表 第2工区 起点側"};
                for (int doc = 1; doc <= 3; ++doc) {
                    // The 1 and doc are the constructionId and documentId used in the JSON, so the
                    // documents there are numbered 1 to 3. names counts from 0, hence doc - 1.
                    books.push_back(std::make_unique<TDekigataFileBook>(1, doc, QString::fromUtf8(names[doc - 1]), QString()));
                    books.back()->SetKokubanType(2);
                    books.back()->SetKokubanColor(doc == 2 ? kcWhite : kcGreen);
                    books.back()->LoadDekigataJson(json);
                }
            }
            std::vector<TDekigataFileBook*> list;
            for (const auto& book : books)
                list.push_back(book.get());
            auto* page = Place(host, new TConfirmRegistKokubanFrame);
            page->SetDekigataFileBooks(list);
            // Clicked before WithRegistRoot grabs the page, so whatever the click changes is
            // painted with the gallery's root in place. Index 1 is the second tile.
            ClickTile(page, 1);
            return page;
        });
    });
    gallery.Add(QStringLiteral("regist-kokuban-hint"), [](QWidget* host) {
        auto* hint = new TKokubanHint(host);
        // Qt::Widget makes the hint a child inside the host instead of a window of its own.
        // setWindowFlags() hides the widget, so show() has to come later.
        hint->setWindowFlags(Qt::Widget);
        hint->SetText(QStringLiteral("工事名 : 〇〇川護岸改修工事\r\n工種 : 護岸工\r\n測点 : No.12+5.0\r\n上流側から下流側を望む\r\n"));
        hint->move(300, 200);
        hint->show();
        hint->raise();
    });
    gallery.Add(QStringLiteral("regist-add-kokuban"), [](QWidget* host) {
        TAddKokubanFrame* page = OpenCatalogue(host);
        // Emitting clicked() answers Yes without a mouse. Where a click leaves no overlay open the
        // pointer is null, and the loop goes on to the next tile.
        for (int index : {2, 4}) {
            ClickTile(page, index);
            if (TConfirmKokubanForm2* form = CurrentConfirmKokuban())
                emit form->PBYes->clicked();
        }
    });
    gallery.Add(QStringLiteral("regist-add-kokuban-confirm"), [](QWidget* host) {
        // The overlay is left unanswered here. FillCatalogue drew entry 6 with type 6 at 400 by
        // 300, which the picture below repeats.
        ClickTile(OpenCatalogue(host), 6);
        // The page downloads the picture over HTTP; the gallery has no server, so
        // the overlay gets the entry's picture here.
        if (TConfirmKokubanForm2* form = CurrentConfirmKokuban(); form && form->KokubanImage().isNull())
            form->SetImage(DrawBoard(kcJetBlack, 6, QSize(400, 300)));
    });
    gallery.Add(QStringLiteral("regist-finished2"),
                [](QWidget* host) { Place(host, new TFinishedRegistKokubanFrame2); });
}
