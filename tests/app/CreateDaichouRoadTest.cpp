// The album creation walked end to end: the program's first menu built in this process
// as the program builds it, offscreen, started as the desktop's AutoPlay starts it (the
// tablet named on the command line), against the stand-ins of the outside world: the
// folder tablet with the demo's photos, the album product stand-in in store mode with
// the demo's constructions, the cloud stand-in for the menu's update check. The user is
// played through the widgets' own input; questions are answered through the confirm
// asker.

#include "album/CommandLineUnit.h"
#include "album/P2019.h"
#include "album/ui/SelectBksFrame2.h"
#include "photo/CreateDaichouController.h"
#include "photo/ui/AlbumMessageFrames.h"
#include "photo/ui/CheckListBox.h"
#include "photo/ui/CreateDaichouForm.h"
#include "photo/ui/SelectAlbumRegistType2Frame.h"
#include "photo/ui/SelectKoujiFrame.h"
#include "photo/ui/SelectRegistBookShelfFrame.h"
#include "photo/ui/SelectRegistTypeKFrame.h"
#include "shell/AppFolders.h"
#include "shell/Json.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ImageButton.h"
#include "shell/ui/ProgressForm2.h"
#include "support/RoadFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using D = TCreateDaichouController;

const QString kRoad = QStringLiteral("県道一号線道路改良工事");

// A registered photo of the store: its connect hash and the names of the items from
// the bookshelf down to its album.
struct TStoredPhoto {
    QString ConnectHash;
    QStringList Path;
};

class CreateDaichouRoad : public TWizardRoad<TCreateDaichouForm> {
protected:
    // The demo's world with the tablet and its photos; the album product stand-in in
    // store mode.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpRoad({.Tablet = true})); }

    // The program starts as AutoPlay starts it, with the tablet on its command line.
    void StartProgram()
    {
        OpenFirstMenu({QStringLiteral("TovelinConnect2020"), QStringLiteral("/StiDevice:folder#ipad"),
                       QStringLiteral("/StiEvent:x-content/image-dcf")});
    }

    bool Idle(D& c) const override
    {
        return !c.ModeRequested() && !c.Importer() && !c.RegistStateChecker() && !c.AlbumRegistor();
    }

    // The first menu passes its update check; 台帳 on its linkage page opens the
    // wizard, which imports the tablet's photos and shows their constructions.
    void OpenWizardToConstructions()
    {
        ASSERT_NO_FATAL_FAILURE(OpenFromMenu(tatNormal, 1));
        ASSERT_TRUE(ReachMode(D::mmSelectKouji));
        EXPECT_EQ(Wizard()->Controller().DevicePnpId(), u"folder#ipad"_qs);
    }
    void ChooseConstruction(const QString& name)
    {
        auto* page = Page<TSelectKoujiFrame>();
        ASSERT_NE(page, nullptr);
        QListWidget* list = page->LBKoujiName;
        QListWidgetItem* row = nullptr;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name)
                row = list->item(i);
        ASSERT_NE(row, nullptr) << name.toStdString();
        Click(list->viewport(), list->visualItemRect(row).center());
        ClickNext();
    }

    // Every photo of the store's construction of that name.
    std::vector<TStoredPhoto> StoredPhotos(const QString& koujiName, int* koujiId = nullptr) const
    {
        std::vector<TStoredPhoto> photos;
        const QString store = FAlbumProductDir() + u"/store"_qs;
        const auto constructions = ParseJson(ReadTestFile(store + u"/constructions.json"_qs));
        if (!constructions)
            return photos;
        for (const TJson& kouji : (*constructions)["constructions"]) {
            if (GetJsonString(kouji, u"constructionName"_qs) != koujiName)
                continue;
            const int id = kouji.value("constructionId", 0);
            if (koujiId)
                *koujiId = id;
            const auto tree = ParseJson(ReadTestFile(store + u"/tree_%1.json"_qs.arg(id)));
            if (!tree)
                continue;
            std::function<void(const TJson&, QStringList)> walk = [&](const TJson& items, QStringList path) {
                for (const TJson& item : items) {
                    QStringList here = path;
                    here << GetJsonString(item, u"bookrackItemName"_qs);
                    if (const TJson* list = FindJsonMember(item, u"photos"_qs))
                        for (const TJson& photo : *list)
                            photos.push_back({GetJsonString(photo, u"connectHash"_qs), here});
                    if (const TJson* childs = FindJsonMember(item, u"bookrackItems"_qs))
                        walk(*childs, here);
                }
            };
            walk((*tree)["bookrackItems"], {});
        }
        return photos;
    }
    // Whether the album product was started with exactly these arguments (its stand-in
    // records the arguments of every start).
    bool StartedWith(const QStringList& arguments) const
    {
        QDir record(FAlbumProductDir() + u"/record"_qs);
        for (const QString& call : record.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QString::fromUtf8(ReadTestFile(record.filePath(call) + u"/args.txt"_qs)).trimmed().split(u'\n') == arguments)
                return true;
        return false;
    }
    // The album product stand-in's install folder (the store lives beside it).
    QString FAlbumProductDir() const { return QFileInfo(GetPellaroExePath()).absolutePath(); }
};

}  // namespace

// AutoPlay start → 台帳 → import → the construction → カスタム and one level deeper →
// the confirmation → the registration → the result page naming the burst's second
// photo (its connect hash went with the first) → the album product on the bookshelf;
// then a second start finds every other photo registered and names the burst's second
// again: it is in no album. A photo copied twice on the tablet counts once and never
// fails.
TEST_F(CreateDaichouRoad, TabletPhotosIntoAlbumsAndNothingNewTheSecondTime)
{
    const QString roll = FTablets.Path(u"ipad/internal/DCIM/"_qs);
    ASSERT_TRUE(QDir().mkpath(roll + u"101APPLE"_qs));
    ASSERT_TRUE(QFile::copy(roll + u"100APPLE/IMG_0001.JPG"_qs, roll + u"101APPLE/IMG_0001.JPG"_qs));
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenWizardToConstructions());
    ASSERT_NO_FATAL_FAILURE(ChooseConstruction(kRoad));

    // A general construction: sorted by the blackboard, the type page is next.
    ASSERT_TRUE(ReachMode(D::mmSelectAlbumRegistType));
    auto* types = Page<TSelectRegistTypeKFrame>();
    ASSERT_NE(types, nullptr);
    Click(types->PanelBox);
    ClickNext();
    ASSERT_TRUE(ReachMode(D::mmCustomizeAlbum));
    auto* preview = Page<TSelectAlbumRegistType2Frame>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(Wizard()->PBIncTree->isVisible());
    ASSERT_TRUE(Wizard()->PBIncTree->isEnabled());
    Click(Wizard()->PBIncTree);
    EXPECT_EQ(preview->AlbumRegistType2(), art2Divider);
    EXPECT_TRUE(Wizard()->Title().startsWith(u"8枚の写真を"_qs)) << Wizard()->Title().toStdString();
    EXPECT_TRUE(Wizard()->Title().endsWith(u"冊に仕分けます。"_qs)) << Wizard()->Title().toStdString();
    // The photos the registration sends: those of the construction, the burst's two
    // under one connect hash.
    QSet<QString> hashes;
    QHash<QString, QString> albumOf;
    QStringList places;
    {
        QList<TKoujiInfoItem*> photos;
        Wizard()->Controller().KoujiItem()->GetAllItems(photos);
        for (TKoujiInfoItem* photo : photos) {
            hashes << photo->ConnectHash();
            albumOf[photo->ConnectHash()] = photo->AlbumName().isEmpty() ? u"無題"_qs : photo->AlbumName();
            places << QDir(GetMyPicturesPath() + u"/TovelinConnect2020_iOS"_qs).relativeFilePath(photo->Path());
        }
    }
    ASSERT_EQ(places.size(), 8);
    ASSERT_EQ(hashes.size(), 7);
    ClickNext();

    ASSERT_TRUE(ReachMode(D::mmConfirmBookShelf));
    auto* confirm = Page<TConfirmRegistKoujiFrame>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->RegistKoujiName(), kRoad);
    EXPECT_EQ(confirm->RegistBookShelfName(), u"新しい本棚"_qs);
    // The bookshelf link: the construction does not exist yet, so its one bookshelf
    // is the new one; choosing it leads back to the confirmation.
    Click(confirm->BookShelfRow->Link);
    ASSERT_TRUE(ReachMode(D::mmSelectRegistBookShelf));
    auto* shelves = Page<TSelectRegistBookShelfFrame>();
    ASSERT_NE(shelves, nullptr);
    ASSERT_EQ(shelves->LBBookShelfName->count(), 1);
    // The current bookshelf comes chosen.
    EXPECT_EQ(shelves->BookShelfName(), u"新しい本棚"_qs);
    EXPECT_TRUE(Wizard()->BtnNextEnabled());
    QListWidget* rows = shelves->LBBookShelfName;
    Click(rows->viewport(), rows->visualItemRect(rows->item(0)).center());
    ClickNext();
    ASSERT_TRUE(ReachMode(D::mmConfirmBookShelf));
    confirm = Page<TConfirmRegistKoujiFrame>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->RegistBookShelfName(), u"新しい本棚"_qs);
    ClickNext();

    // The result page names the photo the album product cannot take, with no advice to
    // try again; every other photo is in its album (below).
    ASSERT_TRUE(ReachMode(D::mmRegistError));
    EXPECT_EQ(Wizard()->Title(), D::kSameHashTitle);
    auto* result = Page<TRegistAlbumErrorFrame>();
    ASSERT_NE(result, nullptr);
    const QString shown = result->LBInfo->text();
    QStringList named;
    for (const QString& place : places)
        if (shown.contains(place))
            named << place;
    EXPECT_EQ(named, QStringList{u"県道一号線道路改良工事/舗装工/20240408-103012(1).jpg"_qs}) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"再度実行"_qs));
    ClickNext();

    // Registered: said so, the album product started on the bookshelf, the program ends.
    ASSERT_TRUE(SpinUntil([&] { return !FMenu->Controller().WizardOpen(); }));
    EXPECT_TRUE(FAsked.contains(D::kFinished)) << FAsked.join(u" / "_qs).toStdString();
    EXPECT_TRUE(SpinUntil([&] { return !FMenu->isVisible(); }));
    int koujiId = 0;
    const std::vector<TStoredPhoto> stored = StoredPhotos(kRoad, &koujiId);
    ASSERT_GT(koujiId, 0);
    QSet<QString> storedHashes;
    for (const TStoredPhoto& photo : stored) {
        storedHashes << photo.ConnectHash;
        EXPECT_TRUE(photo.Path.contains(albumOf.value(photo.ConnectHash))) << photo.Path.join(u'/').toStdString();
    }
    EXPECT_EQ(stored.size(), size_t(hashes.size()));  // each once
    EXPECT_EQ(storedHashes, hashes);
    // The album product was started showing the registered bookshelf.
    const auto tree = ParseJson(ReadTestFile(FAlbumProductDir() + u"/store/tree_%1.json"_qs.arg(koujiId)));
    ASSERT_TRUE(tree);
    const QString bookshelfId = GetJsonString((*tree)["bookrackItems"][0], u"bookrackItemId"_qs);
    EXPECT_TRUE(SpinUntil([&] { return StartedWith({u"--show"_qs, bookshelfId}); })) << bookshelfId.toStdString();
    EndProgram();

    // The second start: nothing new to register, but the burst's second photo is not
    // registered either; the wizard names it again as the result page did, with no
    // advice to try again.
    FAsked.clear();
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenWizardToConstructions());
    ASSERT_NO_FATAL_FAILURE(ChooseConstruction(kRoad));
    ASSERT_TRUE(ReachMode(D::mmNoRegsitPhoto));
    EXPECT_EQ(Wizard()->Title(), D::kSameHashTitle);
    auto* alert = Page<TAlertFrame>();
    ASSERT_NE(alert, nullptr);
    const QString again = alert->AlertMessage();
    EXPECT_TRUE(again.startsWith(u"『県道一号線道路改良工事』には、登録できる写真は全て登録済みです。"_qs)) << again.toStdString();
    QStringList namedAgain;
    for (const QString& place : places)
        if (again.contains(place))
            namedAgain << place;
    EXPECT_EQ(namedAgain, named) << again.toStdString();
    EXPECT_TRUE(again.contains(u"撮影日時とファイルサイズが同じ別の写真が台帳に登録済みのため、\r\n登録できなかった写真：1 枚"_qs));
    EXPECT_FALSE(again.contains(u"再度実行"_qs));
    EXPECT_EQ(StoredPhotos(kRoad).size(), stored.size());
    Click(Wizard()->PBBack);
    ASSERT_TRUE(ReachMode(D::mmSelectKouji));
}

// A photo whose every transfer breaks, the tablet still connected: the wizard says that
// it stays on the tablet, then shows the constructions of the photos it copied.
TEST_F(CreateDaichouRoad, PhotoThatNeverCopiesIsToldAndTheRestGoOn)
{
    const QString device = FTablets.Path(u"ipad/device.json"_qs);
    const QString description = QString::fromUtf8(ReadTestFile(device));
    WriteTestFile(device, (description.left(description.lastIndexOf(u'}')) +
                           uR"(, "breakAfter": {"internal/DCIM/100APPLE/IMG_0007.JPG": 10}})"_qs)
                              .toUtf8());
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenWizardToConstructions());
    EXPECT_TRUE(FAsked.contains(D::LeftPhotosMessage(1))) << FAsked.join(u" / "_qs).toStdString();
    EXPECT_EQ(Wizard()->Controller().ImportedPhotoCount(), 10);
    auto* page = Page<TSelectKoujiFrame>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->LBKoujiName->count(), 2);
}

// The album product holds two general constructions of the photos' name: the wizard
// says so, and only once the message is closed with its own button does the list of
// the album product's constructions come up, with 次へ reachable; the row chosen there
// receives the photos.
TEST_F(CreateDaichouRoad, SeveralConstructionsOfTheNameAreChosenFromTheListAfterTheMessage)
{
    const QString store = FAlbumProductDir() + u"/store"_qs;
    std::optional<TJson> constructions = ParseJsonObject(ReadTestFile(store + u"/constructions.json"_qs));
    ASSERT_TRUE(constructions);
    const TJson general = (*constructions)["constructions"].back();
    ASSERT_EQ(general["knack"].value("knackId", 0), 9);
    for (const int id : {201, 202}) {
        TJson kouji = general;
        kouji["constructionId"] = id;
        kouji["constructionNumber"] = u"2026-県-%1"_qs.arg(id).toStdString();
        kouji["constructionName"] = kRoad.toStdString();
        kouji["lastShownBookrackId"] = "";
        (*constructions)["constructions"].push_back(kouji);
        const TJson tree = {{"constructionId", id},
                            {"constructionName", kRoad.toStdString()},
                            {"bookrackItems", TJson::array()}};
        ASSERT_TRUE(WriteTestFile(store + u"/tree_%1.json"_qs.arg(id), QByteArray::fromStdString(tree.dump())));
    }
    (*constructions)["nextConstructionId"] = 203;
    ASSERT_TRUE(WriteTestFile(store + u"/constructions.json"_qs, QByteArray::fromStdString(constructions->dump())));
    const QByteArray otherTree = ReadTestFile(store + u"/tree_201.json"_qs);
    // The user closes this message; the other questions are answered as before.
    SetConfirmAsker([this](const TConfirmRequest& request) -> std::optional<bool> {
        FAsked << request.Text;
        return request.Text == D::kSeveralKouji ? std::nullopt : std::optional<bool>(true);
    });

    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenWizardToConstructions());
    ASSERT_NO_FATAL_FAILURE(ChooseConstruction(kRoad));
    ASSERT_TRUE(SpinUntil([] { return SharedConfirmDialog() != nullptr; })) << Diagnosis();
    EXPECT_EQ(SharedConfirmDialog()->Title(), D::kSeveralKouji);
    ASSERT_NO_FATAL_FAILURE(ClickOnWindow(SharedConfirmDialog()->PBConnect));
    ASSERT_EQ(SharedConfirmDialog(), nullptr)
        << "the message's button lies under the page of " << D::ModeName(Mode()).toStdString();

    ASSERT_TRUE(ReachMode(D::mmSelectRegistKouji));
    auto* list = Page<TSelectBksFrame2>();
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickBookShelf(list, u"2026-県-202"_qs));
    ASSERT_TRUE(Wizard()->BtnNextEnabled());
    ASSERT_NO_FATAL_FAILURE(ClickOnWindow(Wizard()->PBNext));

    // The state check ran against the chosen construction; the sorting follows.
    ASSERT_TRUE(ReachMode(D::mmSelectAlbumRegistType));
    EXPECT_EQ(Wizard()->Controller().RegistPellaroKoujiId(), 202);
    auto* types = Page<TSelectRegistTypeKFrame>();
    ASSERT_NE(types, nullptr);
    Click(types->PanelAlbum);
    ClickNext();
    ASSERT_TRUE(ReachMode(D::mmCustomizeAlbum));
    ClickNext();
    ASSERT_TRUE(ReachMode(D::mmConfirmBookShelf));
    auto* confirm = Page<TConfirmRegistKoujiFrame>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->RegistKoujiName(), kRoad);
    ClickNext();
    // The burst's second photo shares its connect hash: the result page, then the end.
    ASSERT_TRUE(ReachMode(D::mmRegistError));
    ClickNext();
    ASSERT_TRUE(SpinUntil([&] { return !FMenu->Controller().WizardOpen(); }));
    EXPECT_TRUE(FAsked.contains(D::kFinished)) << FAsked.join(u" / "_qs).toStdString();

    // Every photo went into the chosen construction, none into the other.
    EXPECT_EQ(ReadTestFile(store + u"/tree_201.json"_qs), otherTree);
    int koujiId = 0;
    EXPECT_EQ(StoredPhotos(kRoad, &koujiId).size(), 7u);
    EXPECT_EQ(koujiId, 202);
}

// The album product stands still in the middle of the registration of the photos: once
// it has printed nothing for a few seconds, the overlay says that the program waits for
// the album product; when it answers, the registration ends as usual.
TEST_F(CreateDaichouRoad, TheOverlaySaysThatItWaitsForTheAlbumProduct)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenWizardToConstructions());
    // The photo set: a first progress line, then nothing until released; the store
    // answers after that.
    const QString release = FAlbumProductDir() + u"/release"_qs;
    QFile::remove(release);
    const QString scenario = FAlbumProductDir() + u"/scenario.txt"_qs;
    ASSERT_TRUE(WriteTestFile(scenario, ReadTestFile(scenario) + "\n[register-album-photos-set *]\nprogress 1 7\nstay\nstore\n"));
    ASSERT_NO_FATAL_FAILURE(ChooseConstruction(kRoad));
    ASSERT_TRUE(ReachMode(D::mmSelectAlbumRegistType));
    auto* types = Page<TSelectRegistTypeKFrame>();
    ASSERT_NE(types, nullptr);
    Click(types->PanelBox);
    ClickNext();
    ASSERT_TRUE(ReachMode(D::mmCustomizeAlbum));
    ClickNext();
    ASSERT_TRUE(ReachMode(D::mmConfirmBookShelf));
    ClickNext();

    // The progress line came: 1 of 7 in the photo set's half.
    TCreateDaichouForm* wizard = Wizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return wizard->Progress() && wizard->Progress()->Value() == 57; })) << Diagnosis();
    TProgressForm2* progress = wizard->Progress();
    EXPECT_EQ(progress->TitleLines(), QStringList{u"台帳を作成しています。"_qs});
    FClock.Advance(TCommandSilenceNotice::kSilenceMs);
    EXPECT_TRUE(SpinUntil([&] { return progress->TitleLines().size() == 2; }));
    EXPECT_EQ(progress->TitleLines(), (QStringList{u"台帳を作成しています。"_qs, u"Pellaroの応答を待っています…"_qs}));
    EXPECT_EQ(progress->Value(), 57);

    ASSERT_TRUE(WriteTestFile(release, QByteArray()));
    ASSERT_TRUE(ReachMode(D::mmRegistError));
    EXPECT_EQ(StoredPhotos(kRoad).size(), 7u);
}
