// Pages of the album creation wizard: the construction list (with constructions of
// both apps, and empty), the sorting kind, the alert page, the confirmation of
// construction and bookshelf and the failure page.

#include "gallery/Gallery.h"

#include "album/KoujiItems.h"
#include "album/KoujiRegistValues.h"
#include "photo/IPadImporter.h"
#include "photo/ui/AlbumMessageFrames.h"
#include "photo/ui/CreateDaichouForm.h"
#include "photo/ui/SelectAlbumRegistKindFrame.h"
#include "photo/ui/ConfirmSameRegistTypeFrame.h"
#include "photo/ui/SelectAlbumRegistType2Frame.h"
#include "photo/ui/SelectKoujiFrame.h"
#include "photo/ui/SelectRegistBookShelfFrame.h"
#include "photo/ui/SelectRegistTypeOFrame.h"
#include "photo/ui/SelectRegistTypeKFrame.h"
#include "shell/ui/ConfilmDialogForm.h"

#include <memory>
#include <vector>

namespace {

// Used by Place for the single frames; the pages made by WizardOn fill the whole host instead.
const QRect kPageArea(24, 120, 976, 560);

// Constructions found in an import; they live as long as the gallery.
QList<TKoujiItem*> ImportedConstructions()
{
    // Owns the constructions. They are built on the first call only, so later calls return
    // pointers to the same objects.
    static std::vector<std::unique_ptr<TKoujiItem>> constructions;
    if (constructions.empty()) {
        // Kokuban and Dekigata say which photos a construction gets: one for the first flag, one
        // for the second, or both.
        struct Construction {
            const char* Name;
            int Reference;
            TDateTime Date;
            bool Kokuban, Dekigata;
        };
        const Construction known[] = {
            {"〇〇川護岸改修工事", 9, 46001.4, true, false},
            {"県道123号線道路改良工事（その2）", 9, 46003.6, true, true},
            {"〇〇小学校 体育館改修工事", 691, 45990.2, true, false},
            {"国道45号線 舗装補修工事 第3工区 路面切削オーバーレイ及び区画線設置工事", 0, 45980.0, false, true},
        };
        for (const Construction& s : known) {
            auto kouji = std::make_unique<TKoujiItem>(QString(), s.Reference, QString::fromUtf8(s.Name));
            // Adds one photo for each flag that is set. The second construction has both, so it
            // gets a photo dated 46003.6 with size 1000 and one dated 46002.6 with size 1001; the
            // first construction gets only the photo of app 0.
            for (int app = 0; app < 2; ++app) {
                if (!(app == 0 ? s.Kokuban : s.Dekigata))
                    continue;
                auto* photo = new TKoujiInfoItem;
                photo->SetDate(s.Date - app);
                photo->SetExifDate(s.Date - app);
                photo->SetSize(1000 + app);
                // The two kinds are marked in different fields, the first by its app id and the
                // second by its app name, so code telling them apart has to look at both.
                if (app == 0)
                    photo->SetDeviceAppId(QStringLiteral("app"));
                else
                    photo->SetDeviceAppName(QStringLiteral("dekigata"));
                kouji->AddItem(photo);
            }
            constructions.push_back(std::move(kouji));
        }
    }
    // The list holds borrowed pointers. They stay valid because the static vector keeps the
    // objects and is not changed after the first call.
    QList<TKoujiItem*> list;
    for (const auto& k : constructions)
        list << k.get();
    return list;
}

// A CALS construction of road works sorted by the photo organisation information.
std::shared_ptr<TKoujiItem> RoadWorks()
{
    // Made anew on each call and owned by the caller, unlike the shared constructions above, so a
    // page can change its copy without touching another page.
    auto kouji = std::make_shared<TKoujiItem>(QString(), 9, QStringLiteral("県道123号線道路改良工事（その2）"));
    const char* rows[][5] = {
        {"工事", "施工状況写真", "道路土工", "掘削工", "土砂掘削"},
        {"工事", "施工状況写真", "道路土工", "掘削工", "軟岩掘削"},
        {"工事", "施工状況写真", "道路土工", "盛土工", "路体盛土"},
        {"工事", "施工状況写真", "排水構造物工（小型水路工、集水桝・マンホール工）", "側溝工", "L型側溝"},
        {"工事", "着手前及び完成写真", "着手前", "全景", "起点側"},
    };
    int n = 0;
    for (const auto& row : rows) {
        // The number of copies varies with the row: 1, 2, 3, 1 and 2 for n from 0 to 4, which
        // makes nine photos in groups of different sizes.
        for (int copy = 0; copy < 1 + n % 3; ++copy) {
            auto* photo = new TKoujiInfoItem;
            // The column number is cast straight to TOrganizeInfoType, so the five texts of a row
            // must stand in the order of the first five values of that enum. The photo title is
            // set separately below.
            for (int i = 0; i < 5; ++i)
                photo->SetOrgnizeInfo(TOrganizeInfoType(i), QString::fromUtf8(row[i]));
            photo->SetOrgnizeInfo(oitPhotoTitle, QStringLiteral("状況"));
            // Gives the nine photos different sizes: row 2 has 2020, 2021 and 2022. With at most
            // three copies a row never reaches the next row's ten.
            photo->SetSize(2000 + 10 * n + copy);
            photo->SetExifDate(46000.5 + n);
            photo->SetDeviceAppId(QStringLiteral("app"));
            kouji->AddItem(photo);
        }
        ++n;
    }
    return kouji;
}

// The whole wizard over the host on a page, the construction of the photos chosen:
// the road works of the import under a CALS standard, sorted by their organisation
// information into boxes (remembered for the construction, as a user's earlier choice
// would be).
TCreateDaichouForm* WizardOn(QWidget* host, TCreateDaichouController::TMainMode mode,
                             const std::function<void(TCreateDaichouForm*)>& more = {})
{
    // The form covers the host and brings its own controller. The steps below fill that controller
    // with constructions first, then choose one, and only then go to the wanted page.
    auto* form = new TCreateDaichouForm(host);
    form->setStyleSheet(QStringLiteral("background: transparent;"));
    form->setGeometry(host->rect());
    TCreateDaichouController& c = form->Controller();
    const std::shared_ptr<TKoujiItem> road = RoadWorks();
    // The wizard's construction is kept under this number and not under the 9 that RoadWorks uses.
    // The two remembered choices and the FindKoujiItem call must use the same name and number, or
    // the choices would belong to another construction.
    constexpr int kCals = 561;
    // Both choices are written before KoujiSelected runs, so they are already there when the
    // controller takes up the construction.
    WriteAlbumRegistKind(road->KoujiName(), kCals, arkOrganizeInfo);
    WriteAlbumRegistType2(road->KoujiName(), kCals, art2Box);
    QList<TKoujiInfoItem*> photos;
    road->GetAllItems(photos);
    TKoujiItem* kouji = c.KoujiItems().FindKoujiItem(QString(), road->KoujiName(), true, kCals);
    for (TKoujiInfoItem* photo : photos) {
        // road is let go when this function returns while the form stays on the host, so the
        // controller's construction gets photos of its own instead of pointers taken from road.
        auto* copy = new TKoujiInfoItem;
        // Runs over the full range of types and not just the five columns of the rows, so the
        // photo title is copied too.
        for (int i = 0; i < OrganizeInfoTypeCount; ++i)
            copy->SetOrgnizeInfo(TOrganizeInfoType(i), photo->GetOrganizeInfo(TOrganizeInfoType(i)));
        copy->SetSize(photo->Size());
        copy->SetExifDate(photo->ExifDate());
        // Taken from the EXIF date because RoadWorks sets no other date on its photos.
        copy->SetDate(photo->ExifDate());
        copy->SetDeviceAppId(QStringLiteral("app"));
        kouji->AddItem(copy);
    }
    // Fills up the construction list with the imported constructions, one photo each, dated with
    // the construction's last date. The road works are skipped by name, as they were added above
    // with their nine photos; of the four imported ones, three remain.
    for (const TKoujiItem* other : ImportedConstructions()) {
        if (other->KoujiName() == road->KoujiName())
            continue;
        TKoujiItem* item = c.KoujiItems().FindKoujiItem(QString(), other->KoujiName(), true, other->ReferenceNumber());
        auto* photo = new TKoujiInfoItem;
        photo->SetDate(other->LastDate());
        photo->SetDeviceAppId(QStringLiteral("app"));
        item->AddItem(photo);
    }
    // Goes through the selection page whatever mode is asked for, so the construction is chosen
    // before a later page that depends on it is opened.
    c.SetMainMode(TCreateDaichouController::mmSelectKouji);
    c.KoujiSelected(kouji);
    if (mode == TCreateDaichouController::mmSelectKouji) {
        // The row chosen as the user's click chose it.
        if (auto* page = qobject_cast<TSelectKoujiFrame*>(form->MainFrame()))
            page->SetKoujiItem(kouji);
    } else {
        c.SetMainMode(mode);
    }
    if (more)
        more(form);
    form->show();
    return form;
}

// Makes a frame of the type named by the caller, on the page area and already shown. It is
// returned with its own type, so the builders can fill it in the same statement; their setters
// therefore run on a visible frame.
template <class Frame>
Frame* Place(QWidget* host)
{
    auto* frame = new Frame(host);
    frame->setGeometry(kPageArea);
    frame->show();
    return frame;
}

}  // namespace

// Registers single frames first, filled by hand through their setters, and then the pages of the
// whole wizard, which take their content from the controller that WizardOn prepares.
void RegisterAlbumWizardPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("album_wizard_select_kouji"), [](QWidget* host) {
        auto* frame = Place<TSelectKoujiFrame>(host);
        const QList<TKoujiItem*> list = ImportedConstructions();
        frame->SetKoujiItems(list);
        // Picks the entry by a pointer from the same list the frame was just given, so the two
        // match by identity and not only by name.
        frame->SetKoujiItem(list.at(0));
    });
    gallery.Add(QStringLiteral("album_wizard_select_kouji_empty"), [](QWidget* host) {
        Place<TSelectKoujiFrame>(host)->SetKoujiItems({});
    });
    gallery.Add(QStringLiteral("album_wizard_kind"), [](QWidget* host) {
        Place<TSelectAlbumRegistKindFrame>(host)->SetAlbumRegistkind(arkOrganizeInfo);
    });
    gallery.Add(QStringLiteral("album_wizard_type_k"), [](QWidget* host) {
        Place<TSelectRegistTypeKFrame>(host)->SetRegistType(art2Album);
    });
    gallery.Add(QStringLiteral("album_wizard_type_o"), [](QWidget* host) {
        auto* frame = Place<TSelectRegistTypeOFrame>(host);
        // This frame is shown twice: here for number 9 with the box chosen, and on the next page
        // for 691 with no type set, which leaves the frame's initial choice.
        frame->SetReferenceNumber(9);
        frame->SetRegistType(art2Box);
    });
    gallery.Add(QStringLiteral("album_wizard_type_o_eizen"), [](QWidget* host) {
        Place<TSelectRegistTypeOFrame>(host)->SetReferenceNumber(691);
    });
    gallery.Add(QStringLiteral("album_wizard_same_type"), [](QWidget* host) {
        Place<TConfirmSameRegistTypeFrame>(host)->SetRegistType(art2Divider, 9);
    });
    for (const auto& [name, type] : {std::pair{"album_wizard_preview", art2Box},
                                     std::pair{"album_wizard_preview_bookshelf", art2BookShelf}}) {
        // type is captured by value because the builder can run after the loop has ended and its
        // variables are gone. The two pages differ only in this value.
        gallery.Add(QString::fromLatin1(name), [type](QWidget* host) {
            auto* frame = Place<TSelectAlbumRegistType2Frame>(host);
            frame->SetRegistKoujiName(QStringLiteral("県道123号線道路改良工事（その2）"));
            frame->SetRegistBookShelfName(QStringLiteral("新しい本棚"));
            frame->SetAlbumRegistKind(arkOrganizeInfo);
            frame->SetAlbumRegistType2(type);
            // The construction comes last, when the names, the kind and the type that its preview
            // is made with are already set.
            frame->SetKoujiItem(RoadWorks());
        });
    }
    gallery.Add(QStringLiteral("album_wizard_bookshelf"), [](QWidget* host) {
        auto* frame = Place<TSelectRegistBookShelfFrame>(host);
        frame->ShowBookShelfNames({QStringLiteral("工事写真"), QStringLiteral("1工区 護岸工（左岸 No.0〜No.25）"),
                                   QStringLiteral("2工区 護岸工（右岸 No.25〜No.48）"), QStringLiteral("品質管理写真"),
                                   QStringLiteral("新しい本棚")});
        // Repeats the third name of the list above character by character; the two literals have
        // to be changed together.
        frame->SetBookShelfName(QStringLiteral("2工区 護岸工（右岸 No.25〜No.48）"));
    });
    gallery.Add(QStringLiteral("album_wizard_bookshelf_new"), [](QWidget* host) {
        Place<TSelectRegistBookShelfFrame>(host)->ShowBookShelfNames({});
    });
    gallery.Add(QStringLiteral("album_wizard_alert"), [](QWidget* host) {
        Place<TAlertFrame>(host)->SetAlertMessage(
            QStringLiteral("Pellaroに『県道123号線道路改良工事（その2）』という名前の工事が登録されていません。\r\n（通常）"));
    });
    // Nothing new to register, but photos the album product cannot take (their connect
    // hash went with another file): named again.
    gallery.Add(QStringLiteral("album_wizard_no_regist_photo_same_hash"), [](QWidget* host) {
        // The path given here begins with the import root folder, while the RegistResultMessage
        // calls below are given paths that start at the construction's folder.
        Place<TAlertFrame>(host)->SetAlertMessage(TCreateDaichouController::NoRegistPhotoMessage(
            QStringLiteral("県道一号線道路改良工事"),
            {GetImportRootDir() + QStringLiteral("/県道一号線道路改良工事/舗装工/20240408-103012(1).jpg")}));
    });
    gallery.Add(QStringLiteral("album_wizard_confirm"), [](QWidget* host) {
        auto* frame = Place<TConfirmRegistKoujiFrame>(host);
        frame->SetRegistKoujiName(QStringLiteral("〇〇川護岸改修工事"));
        frame->SetRegistBookShelfName(QStringLiteral("新しい本棚"));
        frame->SetNeedBookShelf(true);
    });
    gallery.Add(QStringLiteral("album_wizard_confirm_long"), [](QWidget* host) {
        auto* frame = Place<TConfirmRegistKoujiFrame>(host);
        frame->SetRegistKoujiName(QStringLiteral(
            "国道45号線 舗装補修工事 第3工区 路面切削オーバーレイ及び区画線設置工事 ならびに附帯する排水構造物工"));
        // No bookshelf is needed here, so no bookshelf name is set either, unlike on the page
        // above.
        frame->SetNeedBookShelf(false);
    });
    gallery.Add(QStringLiteral("album_wizard_regist_error"), [](QWidget* host) {
        Place<TRegistAlbumErrorFrame>(host)->SetInfoText(QStringLiteral(
            "台帳への登録に失敗した写真があります。\r\n\r\n失敗した写真：3 枚\r\n\r\n再度実行してみてください。"));
    });
    // A registration that left photos of a connect hash sent already out: alone, and
    // with failed photos and more names than the page lists.
    gallery.Add(QStringLiteral("album_wizard_regist_same_hash"), [](QWidget* host) {
        // The first argument is the count of failed photos and the second lists the photos left
        // out. With 0 failed, the text is about the left out photo alone.
        Place<TRegistAlbumErrorFrame>(host)->SetInfoText(TCreateDaichouController::RegistResultMessage(
            0, {QStringLiteral("県道一号線道路改良工事/舗装工/20240408-103012(1).jpg")}));
    });
    // The photo sent under the hash failed in the run: the one left out is told so.
    gallery.Add(QStringLiteral("album_wizard_regist_same_hash_failed"), [](QWidget* host) {
        // The left out photo goes into the third argument, not the second, which keeps it apart
        // from those whose hash was already sent with success.
        Place<TRegistAlbumErrorFrame>(host)->SetInfoText(TCreateDaichouController::RegistResultMessage(
            1, {}, {QStringLiteral("県道一号線道路改良工事/舗装工/20240408-103012(1).jpg")}));
    });
    gallery.Add(QStringLiteral("album_wizard_regist_failed_and_same_hash"), [](QWidget* host) {
        QStringList places;
        // Makes twelve different file names. The number is padded with a zero to two digits, so 1
        // gives 20240409-132001(1).jpg and 12 gives 20240409-132012(1).jpg.
        for (int i = 1; i <= 12; ++i)
            places << QStringLiteral("県道一号線道路改良工事/排水構造物工/20240409-1320%1(1).jpg").arg(i, 2, 10, QLatin1Char('0'));
        Place<TRegistAlbumErrorFrame>(host)->SetInfoText(TCreateDaichouController::RegistResultMessage(3, places));
    });
    // The whole wizard on its pages.
    gallery.Add(QStringLiteral("album_wizard_window_select_kouji"),
                [](QWidget* host) { WizardOn(host, TCreateDaichouController::mmSelectKouji); });
    gallery.Add(QStringLiteral("album_wizard_window_import"), [](QWidget* host) {
        // The import's look: no page, the title and the progress overlay.
        TCreateDaichouForm* form = WizardOn(host, TCreateDaichouController::mmNone);
        // The calls name TBaseForm, so the base class versions run even where the wizard form has
        // its own. They follow WizardOn because the mode changes in there could replace the title.
        // The value 40 is set once the progress display is up.
        form->TBaseForm::SetTitle(TCreateDaichouController::kImportTitle);
        form->TBaseForm::ShowProgress(TCreateDaichouController::kImportTitle);
        form->TBaseForm::SetProgress(40);
    });
    gallery.Add(QStringLiteral("album_wizard_window_import_left"), [](QWidget* host) {
        // The import ended with photos left on the tablet: the message over its page.
        TCreateDaichouForm* form = WizardOn(host, TCreateDaichouController::mmNone);
        form->TBaseForm::SetTitle(TCreateDaichouController::kImportTitle);
        // Opened after the title is set, with the form as its owner, so it lies over the finished
        // page. The message is made by the controller for 12 photos, and no callback is given.
        ShowConfirmDialog(form, TCreateDaichouController::LeftPhotosMessage(12), true, 0, {});
    });
    // The preview has content because WizardOn has already chosen the construction with its nine
    // photos and its remembered box type.
    gallery.Add(QStringLiteral("album_wizard_window_preview"),
                [](QWidget* host) { WizardOn(host, TCreateDaichouController::mmCustomizeAlbum); });
    // From here on the pages differ only in the mode given to WizardOn; the constructions and the
    // choice made before it are the same.
    gallery.Add(QStringLiteral("album_wizard_window_bookshelf"),
                [](QWidget* host) { WizardOn(host, TCreateDaichouController::mmSelectRegistBookShelf); });
    gallery.Add(QStringLiteral("album_wizard_window_no_regist_photo"),
                [](QWidget* host) { WizardOn(host, TCreateDaichouController::mmNoRegsitPhoto); });
    gallery.Add(QStringLiteral("album_wizard_window_no_pellaro"),
                [](QWidget* host) { WizardOn(host, TCreateDaichouController::mmNoPellaro); });
    gallery.Add(QStringLiteral("album_wizard_window_aborted"),
                [](QWidget* host) { WizardOn(host, TCreateDaichouController::mmAborted); });
    gallery.Add(QStringLiteral("album_wizard_window_regist_aborted"),
                [](QWidget* host) { WizardOn(host, TCreateDaichouController::mmRegistAborted); });
}
