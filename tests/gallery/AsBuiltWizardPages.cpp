// Pages of the as-built wizards with a construction's file books, structure
// drawings, cloud constructions and downloaded documents as a site office sees them.

#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "blackboard/DekigataCloudKouji.h"
#include "blackboard/DekigataData.h"
#include "blackboard/DekigataFileBook.h"
#include "gallery/Gallery.h"
#include "shell/Compat.h"
#include "shell/Json.h"

#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {

// Takes a page made without a parent and puts it on the host, which then owns it. setParent hides
// a widget, so show has to come afterwards, and raise lifts the page above widgets already on the
// host.
template <class T>
T* Place(QWidget* host, T* page)
{
    page->setParent(host);
    page->setGeometry(24, 110, 976, 520);
    // Without this attribute a plain QWidget subclass does not paint the background given in its
    // style sheet.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(page->styleSheet() + QStringLiteral("background: rgb(40, 41, 42);"));
    page->show();
    page->raise();
    return page;
}

// A structure drawing: a retaining wall or a road section with its dimension lines.
QImage Drawing(int kind, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 3));
    // The shapes are given as fractions of the size in whole numbers, multiplied before divided: w
    // * 2 / 5 is 160 for a width of 400, while 2 / 5 * w would be 0.
    const int w = size.width(), h = size.height();
    // The remainder picks the shape, so consecutive kinds differ: 102 gives the wall, 103 the road
    // section and 104 the rectangle with the circle.
    if (kind % 3 == 0) {
        const QPolygon wall({QPoint(w * 2 / 5, h / 8), QPoint(w * 3 / 5, h / 8), QPoint(w * 7 / 10, h * 3 / 4),
                             QPoint(w * 9 / 10, h * 3 / 4), QPoint(w * 9 / 10, h * 7 / 8),
                             QPoint(w / 10, h * 7 / 8), QPoint(w / 10, h * 3 / 4), QPoint(w * 2 / 5, h * 3 / 4)});
        p.drawPolygon(wall);
    } else if (kind % 3 == 1) {
        p.drawLine(w / 12, h * 2 / 3, w / 3, h / 2);
        p.drawLine(w / 3, h / 2, w * 2 / 3, h / 2);
        p.drawLine(w * 2 / 3, h / 2, w * 11 / 12, h * 2 / 3);
    } else {
        p.drawRect(w / 4, h / 4, w / 2, h / 2);
        p.drawEllipse(QPoint(w / 2, h / 2), w / 6, w / 6);
    }
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawLine(w / 10, h * 15 / 16, w * 9 / 10, h * 15 / 16);
    p.setFont(QFont(QString(), h / 12));
    // The text box ends on the red line: for a height of 260 the line is at 243 and the box runs
    // from 211 over 32 pixels. The figure goes from 1200 to 1800 in steps of 150; kind 101 gives
    // W=1350.
    p.drawText(QRect(0, h * 15 / 16 - h / 8, w, h / 8), Qt::AlignCenter, QStringLiteral("W=%1").arg(1200 + kind % 5 * 150));
    return image;
}

// Keeps the books together with the folder of their thumbnails. Dir is declared first and so
// destroyed last, which leaves the image files in place as long as the books exist. Ptrs only
// borrows from Owned, in the same order.
struct TGalleryBooks {
    QTemporaryDir Dir;
    std::vector<std::unique_ptr<TDekigataFileBook>> Owned;
    std::vector<TDekigataFileBook*> Ptrs;
    TGalleryBooks()
    {
        const char* names[] = {"道路土工 盛土工", "擁壁工 プレキャスト擁壁", "排水構造物工 側溝工",
                               "舗装工 アスファルト舗装（表層・基層・上層路盤・下層路盤）",
                               "法面工 植生工", "函渠工", "縁石工", "防護柵工 ガードレール"};
        int document = 101;
        for (const char* name : names) {
            QString thumb;
            // Leaves documents 102 and 106 of the eight without a thumbnail, so the page also has
            // books with an empty path.
            if (document % 4 != 2) {
                thumb = Dir.filePath(QStringLiteral("thumb%1.png").arg(document));
                // Odd numbers get a wide picture and even ones a tall one, so tiles have to fit
                // both. The file is written before CheckThumbsnail is called on its book.
                Drawing(document, document % 2 ? QSize(400, 260) : QSize(240, 320)).save(thumb, "PNG");
            }
            Owned.push_back(std::make_unique<TDekigataFileBook>(1, document, QString::fromUtf8(name), thumb));
            Owned.back()->CheckThumbsnail();
            Ptrs.push_back(Owned.back().get());
            ++document;
        }
    }
};

// The books are made on the first call and not at program start, because drawing text with
// QPainter needs the application object to exist.
TGalleryBooks& Books()
{
    static TGalleryBooks books;
    return books;
}

void OpenFileBooks(QWidget* host, TTransferDataType type)
{
    // The two pages share the same books, and the branch for other types marks two of them as
    // registered. Without this reset those marks would still be there if the tdtData page is
    // opened afterwards.
    for (TDekigataFileBook* book : Books().Ptrs)
        book->SetRegisted(false);
    auto* page = Place(host, new TSelectFileBookFrame);
    page->SetTransferDataType(type);
    page->SetFileBooks(Books().Ptrs);
    // For tdtData three tiles are clicked, to show several books chosen together. Otherwise the
    // second and third book are marked as registered and one click goes to index 5, document 106,
    // which has no thumbnail.
    if (type == tdtData) {
        for (int index : {0, 3, 4})
            ClickTile(page, index);
    } else {
        Books().Owned[1]->SetRegisted(true);
        Books().Owned[2]->SetRegisted(true);
        ClickTile(page, 5);
    }
}

}  // namespace

void RegisterAsBuiltWizardPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("asbuilt_select_transfer_type"), [](QWidget* host) {
        auto* page = Place(host, new TSelectTransferTypeFrame);
        page->SetTransferDataType(tdtKokuban);
    });
    gallery.Add(QStringLiteral("asbuilt_select_file_book_data"), [](QWidget* host) { OpenFileBooks(host, tdtData); });
    gallery.Add(QStringLiteral("asbuilt_select_file_book_kokuban"),
                [](QWidget* host) { OpenFileBooks(host, tdtKokuban); });
    gallery.Add(QStringLiteral("asbuilt_finished"),
                [](QWidget* host) { Place(host, new TFinishedRegistDekigataDataFrame); });
    gallery.Add(QStringLiteral("asbuilt_select_cloud_kouji"), [](QWidget* host) {
        // Both vectors are static, so the objects behind the pointers given to the frame outlive
        // this builder, and opening the page again does not add the rows twice.
        static std::vector<std::unique_ptr<TDekigataCloudKouji>> owned;
        static std::vector<TDekigataCloudKouji*> koujis;
        if (owned.empty()) {
            const struct {
                const char* name;
                int day, hour;
            } rows[] = {{"令和8年度 国道123号 道路改良工事", 12, 9},
                        {"市道中央線 舗装補修工事（第2工区）", 14, 16},
                        {"令和8年度 一級河川 桜川 護岸改修工事 その3 ほか 災害復旧関連 緊急対策工事 第一工区", 15, 11},
                        {"県営ほ場整備事業 北原地区 区画整理工事", 3, 13}};
            for (const auto& row : rows) {
                // The second date is five days after the first at the same time of day: the second
                // row gives 14 and 19 November at 16:24:51. A row's day must stay at 25 or below,
                // or the second date would leave the month.
                owned.push_back(std::make_unique<TDekigataCloudKouji>(
                    QString::fromUtf8(row.name), QString(), EncodeDateTime(2026, 11, row.day, row.hour, 24, 51, 0),
                    EncodeDateTime(2026, 11, row.day + 5, row.hour, 24, 51, 0)));
                koujis.push_back(owned.back().get());
            }
        }
        auto* page = Place(host, new TSelectCloudKoujiFrame);
        page->SetKoujiList(koujis);
        // Chosen by a pointer out of the list set just before, not by name.
        page->SetSelected(koujis[1]);
    });
    gallery.Add(QStringLiteral("asbuilt_confirm_file_books"), [](QWidget* host) {
        static std::vector<std::unique_ptr<TDekigataData>> owned;
        static std::vector<TDekigataData*> datas;
        if (owned.empty()) {
            for (const char* name : {"道路土工 盛土工", "擁壁工 プレキャスト擁壁", "排水構造物工 側溝工",
                                     "舗装工 アスファルト舗装（表層・基層・上層路盤・下層路盤）", "法面工 植生工"}) {
                // The name gets in through LoadFromJson with documentName as the only key, so the
                // other fields stay as that call leaves them.
                owned.push_back(std::make_unique<TDekigataData>());
                TJson json = TJson::object();
                json["documentName"] = std::string(name);
                owned.back()->LoadFromJson(json);
                datas.push_back(owned.back().get());
            }
        }
        Place(host, new TConfirmFileBookFrame)->SetDekigataData(datas);
    });
}
