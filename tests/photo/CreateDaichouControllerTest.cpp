// The album creation wizard's decisions against the outside world's stand-ins: the
// folder tablet with the demo's photos and the album product stand-in in store mode.
// A recording window plays the view: it applies requested pages from queued calls as
// the real window's idle does, builds the preview tree as the preview page does, and
// answers questions from queued calls as the overlay dialog does.

#include "photo/CreateDaichouController.h"

#include "album/AlbumTestFiles.h"
#include "album/KoujiRegistValues.h"
#include "album/P2019.h"
#include "album/PellaroApplications.h"
#include "photo/IPadImageItems.h"
#include "photo/IPadImporter.h"
#include "shell/Json.h"
#include "shell/Worker.h"
#include "support/AlbumProductStandIn.h"
#include "support/DemoTablet.h"
#include "support/FolderTablet.h"
#include "support/TestEnv.h"

#include <QDirIterator>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using C = TCreateDaichouController;

const QString kRoad = QStringLiteral("県道一号線道路改良工事");
const QString kRiver = QStringLiteral("一級河川桜川護岸工事");

class TRecordingView : public ICreateDaichouView {
public:
    C* Controller = nullptr;
    // What the window was asked, in order ("ask:<text>", "error:<kind>", "notice:<held>").
    QStringList Seen;
    QString Title;
    bool Next = false;
    bool Back = false;
    bool Closed = false;
    bool Job = false;
    int CallsAfterClose = 0;
    std::function<bool(const QString&)> Answer = [](const QString&) { return true; };
    TAnswer NoticeAnswer;
    // Called when a progress overlay shows or moves (the test's hook into a running job).
    std::function<void(const QString& title, int value)> OnProgress;
    // The preview page's state.
    TAlbumRegistType2 PreviewType = art2None;
    std::shared_ptr<TAlbumRegistNode> Preview;
    bool NeedChange = false;

    void RequestIdle() override
    {
        Touch();
        QTimer::singleShot(0, &FContext, [this] {
            if (Controller)
                Controller->ApplicationIdle();
        });
    }
    void ShowPage(C::TMainMode mode) override
    {
        Touch();
        if (mode == C::mmCustomizeAlbum) {
            // As the preview page: the tree of the choices, reported.
            if (PreviewType == art2None)
                PreviewType = Controller->AlbumRegistType2();
            Preview = BuildAlbumRegistTree(Controller->KoujiItemRef(), Controller->RegistPellaroKoujiName(),
                                           Controller->RegistPellaroBookShelfName(), Controller->AlbumRegistKind(),
                                           PreviewType);
            Controller->PreviewChanged(PreviewType, Preview.get(), PreviewType < art2BookShelf);
        }
    }
    void SetTitle(const QString& text, bool) override { Touch(), Title = text; }
    void SetBackEnabled(bool value) override { Touch(), Back = value; }
    void SetNextEnabled(bool value) override { Touch(), Next = value; }
    void UpdateIncTree() override { Touch(); }
    void Repaint() override { Touch(); }
    void Ask(const QString& text, bool, int, TAnswer answer) override
    {
        Touch();
        Seen << u"ask:"_qs + text;
        const bool value = Answer(text);
        QTimer::singleShot(0, &FContext, [answer, value] {
            if (answer)
                answer(value);
        });
    }
    void ShowDeviceNotice(bool held, TAnswer answer) override
    {
        Touch();
        Seen << (held ? u"notice:held"_qs : u"notice:gone"_qs);
        NoticeAnswer = std::move(answer);
    }
    void ShowProgress(const QString& title) override { Progress(title, 0); }
    void ShowDummyProgress(const QString& title, int) override { Progress(title, 0); }
    void SetProgress(int value) override { Progress(QString(), value); }
    void SetProgressWithTitle(int value, const QString& title) override { Progress(title, value); }
    void HideProgress() override { Touch(); }
    void ShowLockBusyError(const QString& name) override { Error(u"lockbusy:"_qs + name); }
    void ShowProcessExistsError() override { Error(u"process"_qs); }
    void ShowCloudUpdatedError() override { Error(u"cloudupdated"_qs); }
    void ShowCloudBusyError() override { Error(u"cloudbusy"_qs); }
    void ShowRenkeiVersionError() override { Error(u"version"_qs); }
    void ShowCommandError() override { Error(u"command"_qs); }
    void ShowDiskSpaceError() override { Error(u"disk"_qs); }
    bool TryBeginJob() override
    {
        Touch();
        if (Job)
            return false;
        return Job = true;
    }
    void EndJob() override { Touch(), Job = false; }
    void RestoreWindow() override { Touch(); }
    void CloseWindow() override
    {
        Touch();
        Closed = true;
        Controller->CloseQuery();
    }
    std::shared_ptr<TAlbumRegistNode> ReleasePreviewTree() override
    {
        Touch();
        PreviewType = art2None;
        return std::move(Preview);
    }
    void IncPreviewLevel() override { Touch(); }
    bool PageNeedChangeRegistType() const override { return NeedChange; }

private:
    void Touch()
    {
        if (Closed)
            ++CallsAfterClose;
    }
    void Progress(const QString& title, int value)
    {
        Touch();
        if (OnProgress)
            OnProgress(title, value);
    }
    void Error(const QString& what)
    {
        Touch();
        Seen << u"error:"_qs + what;
    }
    QObject FContext;
};

class CreateDaichouControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPellaro.UseStore();
        TP2019::InitializePellaroPath();
        FDevice = WriteDemoTablet(FTablets.Path(QString()));
        NewWizard();
    }
    void TearDown() override
    {
        DropWizard();
        EXPECT_TRUE(TWorker::TerminateAll(30000));
    }

    void NewWizard()
    {
        FView = std::make_unique<TRecordingView>();
        FWizard = std::make_unique<C>(*FView);
        FView->Controller = FWizard.get();
        FWizard->SetTargetAppType(tatNormal);
        FWizard->SetDevicePnpId(FDevice);
    }
    // The window goes: closed, then destroyed.
    void DropWizard()
    {
        if (FWizard && !FView->Closed)
            FView->CloseWindow();
        FWizard.reset();
        if (FView)
            FView->Controller = nullptr;
    }

    bool Idle() const
    {
        return !FWizard->ModeRequested() && !FWizard->Importer() && !FWizard->RegistStateChecker() &&
               !FWizard->AlbumRegistor();
    }
    ::testing::AssertionResult Reach(C::TMainMode mode)
    {
        if (SpinUntil([&] { return FWizard->MainMode() == mode && Idle(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << C::ModeName(FWizard->MainMode()).toStdString() << " instead of "
                                             << C::ModeName(mode).toStdString() << "; seen "
                                             << FView->Seen.join(u" / "_qs).toStdString();
    }
    TKoujiItem* Kouji(const QString& name) const
    {
        for (TKoujiItem* item : FWizard->TargetKoujiItems())
            if (item->KoujiName() == name)
                return item;
        return nullptr;
    }
    int PhotoCount(const QString& name) const
    {
        QList<TKoujiInfoItem*> photos;
        TKoujiItem* item = Kouji(name);
        return item ? item->GetAllItems(photos) : -1;
    }
    QString ImportRoot() const { return FData.FilePath(u"User/Pictures/TovelinConnect2020_iOS"_qs); }
    // Files under the import root that are not complete photos or the cache.
    QStringList HalfWritten() const
    {
        QStringList files;
        QDirIterator it(ImportRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(u".JPG"_qs, Qt::CaseInsensitive) && !path.endsWith(u".jpeg"_qs) &&
                !path.endsWith(u".dat"_qs))
                files << path;
        }
        return files;
    }
    // The photos registered in the store's construction: connect hash -> album name.
    QMultiMap<QString, QString> StorePhotos(int koujiId) const
    {
        QMultiMap<QString, QString> photos;
        const auto tree = ParseJson(ReadTestFile(FPellaro.StoreDir() + u"/tree_%1.json"_qs.arg(koujiId)));
        if (!tree)
            return photos;
        std::function<void(const TJson&)> walk = [&](const TJson& items) {
            for (const TJson& item : items) {
                if (const TJson* list = FindJsonMember(item, u"photos"_qs))
                    for (const TJson& photo : *list)
                        photos.insert(GetJsonString(photo, u"connectHash"_qs), GetJsonString(item, u"bookrackItemName"_qs));
                if (const TJson* childs = FindJsonMember(item, u"bookrackItems"_qs))
                    walk(*childs);
            }
        };
        walk((*tree)["bookrackItems"]);
        return photos;
    }

    // Takes the first photo not of that connect hash out of its album in the store;
    // its hash (empty when there is none).
    QString DropStorePhoto(int koujiId, const QString& keptHash) const
    {
        const QString file = FPellaro.StoreDir() + u"/tree_%1.json"_qs.arg(koujiId);
        auto tree = ParseJson(ReadTestFile(file));
        if (!tree)
            return QString();
        QString dropped;
        std::function<void(TJson&)> walk = [&](TJson& items) {
            for (TJson& item : items) {
                if (TJson* list = const_cast<TJson*>(FindJsonMember(item, u"photos"_qs)))
                    for (auto photo = list->begin(); dropped.isEmpty() && photo != list->end(); ++photo)
                        if (GetJsonString(*photo, u"connectHash"_qs) != keptHash) {
                            dropped = GetJsonString(*photo, u"connectHash"_qs);
                            list->erase(photo);
                            break;
                        }
                if (TJson* childs = const_cast<TJson*>(FindJsonMember(item, u"bookrackItems"_qs)))
                    walk(*childs);
            }
        };
        walk((*tree)["bookrackItems"]);
        WriteTestFile(file, ToJsonBytes(*tree));
        return dropped;
    }

    // From the start to the construction page.
    void ToConstructionPage()
    {
        FWizard->FirstIdle();
        ASSERT_TRUE(Reach(C::mmSelectKouji));
    }
    // The road construction, the standard kind and the album type, up to the confirmation.
    void ToConfirmation(TAlbumRegistType2 type = art2Album)
    {
        ASSERT_NO_FATAL_FAILURE(ToConstructionPage());
        FWizard->KoujiSelected(Kouji(kRoad));
        ASSERT_TRUE(FView->Next);
        FWizard->DoNext();
        ASSERT_TRUE(Reach(C::mmSelectAlbumRegistType));
        EXPECT_EQ(FWizard->TypePage(), C::tpKokuban);
        FWizard->TypeChosen(type);
        FWizard->DoNext();
        ASSERT_TRUE(Reach(C::mmCustomizeAlbum));
        FWizard->DoNext();
        ASSERT_TRUE(Reach(C::mmConfirmBookShelf));
    }

    TTestDataRoot FData;
    TFakeClock FClock;
    TFolderTablets FTablets;
    TAlbumProductStandIn FPellaro;
    QString FDevice;
    std::unique_ptr<TRecordingView> FView;
    std::unique_ptr<C> FWizard;
};

}  // namespace

// The whole road: import, grouping, a new construction created by the registration,
// every photo registered once into its album but the second of the burst (one connect
// hash), which the result page names without advice to try again; its Next starts the
// album product on the bookshelf; a second run finds nothing new.
TEST_F(CreateDaichouControllerTest, RoadRegistersEveryPhotoOnceAndASecondRunFindsNothingNew)
{
    ASSERT_NO_FATAL_FAILURE(ToConfirmation());
    EXPECT_EQ(FWizard->ImportedPhotoCount(), 11);
    EXPECT_EQ(PhotoCount(kRoad), 8);  // the as-built photo is not accepted
    EXPECT_EQ(PhotoCount(kRiver), 3);
    EXPECT_EQ(FWizard->RegistPellaroKoujiId(), 0);  // none yet: the registration creates it
    EXPECT_EQ(FWizard->RegistPellaroBookShelfName(), u"新しい本棚"_qs);
    EXPECT_EQ(FView->Title, u"台帳を保存する工事を確認してください。"_qs);
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmRegistError));
    const QString burst = u"県道一号線道路改良工事/舗装工/20240408-103012(1).jpg"_qs;
    EXPECT_EQ(FWizard->SameHashPaths(), QStringList{burst});
    EXPECT_EQ(FView->Title, C::kSameHashTitle);
    EXPECT_TRUE(FView->Back);
    EXPECT_TRUE(FView->Next);
    EXPECT_TRUE(FWizard->ErrorMessage().contains(u"登録できなかった写真：1 枚\r\n\r\n"_qs + burst)) << FWizard->ErrorMessage().toStdString();
    EXPECT_FALSE(FWizard->ErrorMessage().contains(u"再度実行"_qs));
    EXPECT_FALSE(FWizard->Completed());
    // Kept where the page says.
    EXPECT_TRUE(QFileInfo::exists(ImportRoot() + u'/' + burst));
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmClose));
    EXPECT_TRUE(FWizard->Completed());
    EXPECT_TRUE(FView->Seen.contains(u"ask:"_qs + C::kFinished));
    const int id = FWizard->RegistPellaroKoujiId();
    ASSERT_GT(id, 0);
    EXPECT_FALSE(FWizard->RegistedBookShelfId().isEmpty());
    const QMultiMap<QString, QString> stored = StorePhotos(id);
    EXPECT_EQ(stored.size(), FWizard->RegistPhotoCount());
    EXPECT_EQ(QSet<QString>(stored.keyBegin(), stored.keyEnd()).size(), stored.size());  // each photo once
    EXPECT_EQ(QSet<QString>(stored.cbegin(), stored.cend()),
              (QSet<QString>{u"舗装工"_qs, u"排水構造物工"_qs, u"無題"_qs}));
    // Started on the registered bookshelf.
    EXPECT_TRUE(SpinUntil([&] {
        for (const TAlbumProductStandIn::TCall& call : FPellaro.Calls())
            if (call.Args.contains(u"--show"_qs) && call.Args.contains(FWizard->RegistedBookShelfId()))
                return true;
        return false;
    }));
    // The choices are remembered for the construction of the photos.
    EXPECT_EQ(ReadAlbumRegistType2(kRoad, 0), art2Album);

    // Again: the construction is found by name, and every photo is registered already.
    DropWizard();
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(ToConstructionPage());
    EXPECT_EQ(FWizard->ImportedPhotoCount(), 0);
    FWizard->KoujiSelected(Kouji(kRoad));
    FWizard->DoNext();
    // Every photo but the burst's second, which the album product still cannot take
    // and which is in no album: named again, not counted as registered.
    ASSERT_TRUE(Reach(C::mmNoRegsitPhoto));
    EXPECT_EQ(FWizard->RegistPellaroKoujiId(), id);
    EXPECT_EQ(FView->Title, C::kSameHashTitle);
    const QString again = FWizard->AlertMessage();
    EXPECT_TRUE(again.startsWith(u"『県道一号線道路改良工事』には、登録できる写真は全て登録済みです。"_qs)) << again.toStdString();
    EXPECT_TRUE(again.contains(u"別の写真が台帳に登録済みのため、\r\n登録できなかった写真：1 枚\r\n\r\n"_qs + burst))
        << again.toStdString();
    EXPECT_FALSE(again.contains(u"再度実行"_qs));
    EXPECT_EQ(StorePhotos(id).size(), stored.size());
    FWizard->DoBack();
    ASSERT_TRUE(Reach(C::mmSelectKouji));

    // A photo taken out of its album is new again: registered once more, with the
    // burst's second named beside it as on the first run.
    QString burstHash;
    QList<TKoujiInfoItem*> roadPhotos;
    Kouji(kRoad)->GetAllItems(roadPhotos);
    for (TKoujiInfoItem* photo : roadPhotos)
        if (photo->Path() == ImportRoot() + u'/' + burst)
            burstHash = photo->ConnectHash();
    ASSERT_FALSE(burstHash.isEmpty());
    const QString dropped = DropStorePhoto(id, burstHash);
    ASSERT_FALSE(dropped.isEmpty());
    FWizard->KoujiSelected(Kouji(kRoad));
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmCustomizeAlbum));
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmConfirmBookShelf));
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmRegistError));
    EXPECT_EQ(FView->Title, C::kSameHashTitle);
    EXPECT_EQ(FWizard->RegistPhotoCount(), 1);
    EXPECT_EQ(FWizard->SameHashPaths(), QStringList{burst});
    EXPECT_TRUE(FWizard->ErrorMessage().contains(u"別の写真が台帳に登録済みのため、\r\n登録できなかった写真：1 枚\r\n\r\n"_qs + burst));
    EXPECT_EQ(StorePhotos(id).size(), stored.size());
    EXPECT_TRUE(StorePhotos(id).contains(dropped));
}

// The window closes while the registration-state check and while the registration
// run: the workers keep what they read, and nothing of theirs reaches the wizard.
TEST_F(CreateDaichouControllerTest, ClosingDuringAJobLeavesTheWorkerItsOwnData)
{
    for (const bool duringRegistration : {false, true}) {
        SCOPED_TRACE(duringRegistration ? "registration" : "state check");
        DropWizard();
        NewWizard();
        if (duringRegistration)
            ASSERT_NO_FATAL_FAILURE(ToConfirmation(art2Box));
        else
            ASSERT_NO_FATAL_FAILURE(ToConstructionPage());
        const QString started = duringRegistration ? u"台帳を作成しています。"_qs : u"追加する写真を確認しています..."_qs;
        QPointer<TWorker> worker;
        FView->OnProgress = [&](const QString& title, int) {
            if (title != started || worker)
                return;
            worker = duringRegistration ? static_cast<TWorker*>(FWizard->AlbumRegistor())
                                        : static_cast<TWorker*>(FWizard->RegistStateChecker());
            FView->CloseWindow();
        };
        if (!duringRegistration)
            FWizard->KoujiSelected(Kouji(kRoad));
        FWizard->DoNext();
        ASSERT_TRUE(SpinUntil([&] { return FView->Closed; }));
        ASSERT_NE(worker, nullptr);
        // The window goes at once; the worker still runs on the photos and the tree.
        FWizard.reset();
        FView->Controller = nullptr;
        EXPECT_TRUE(SpinUntil([&] { return worker.isNull(); }));
        EXPECT_EQ(FView->CallsAfterClose, 0);
    }
}

// The program ends right after the wizard while the import copies: the importer is
// told to stop and joined within the bound; what it copied is whole and recorded.
TEST_F(CreateDaichouControllerTest, ProgramEndStopsAndJoinsARunningImport)
{
    QPointer<TWorker> importer;
    FView->OnProgress = [&](const QString&, int value) {
        if (value > 0 && !importer) {
            importer = FWizard->Importer();
            FView->CloseWindow();
        }
    };
    FWizard->FirstIdle();
    ASSERT_TRUE(SpinUntil([&] { return FView->Closed; }));
    ASSERT_NE(importer, nullptr);
    FWizard.reset();
    FView->Controller = nullptr;
    EXPECT_TRUE(TWorker::TerminateAll(5000));
    EXPECT_TRUE(SpinUntil([] { return TWorker::LiveCount() == 0; }));
    EXPECT_EQ(FView->CallsAfterClose, 0);
    EXPECT_EQ(HalfWritten(), QStringList());
    TIPadImageItems cache(u"DMPXK0Q1HP"_qs);
    cache.LoadData(ImportRoot());
    int copied = 0;
    for (int i = 0; i < cache.Count(); ++i)
        copied += cache.Item(i)->Copied();
    EXPECT_GE(copied, 1);
    EXPECT_LT(copied, 11);
}

// The tablet goes in the middle of the import, or another program holds it: the device
// notice says which, the import ends as failed with nothing half-written, and the
// retry after reconnecting imports the rest.
TEST_F(CreateDaichouControllerTest, LostOrHeldDeviceShowsTheNoticeAndTheRetryImportsTheRest)
{
    const QString description = QString::fromUtf8(ReadTestFile(FTablets.Path(u"ipad/device.json"_qs)));
    bool unplugged = false;
    FView->OnProgress = [&](const QString&, int value) {
        if (value >= 30 && !unplugged) {
            unplugged = true;
            FTablets.Unplug(u"ipad"_qs);
        }
    };
    FWizard->FirstIdle();
    ASSERT_TRUE(Reach(C::mmDeviceError));
    EXPECT_EQ(FView->Seen, QStringList{u"notice:gone"_qs});
    EXPECT_EQ(HalfWritten(), QStringList());
    const int firstRun = FWizard->ImportedPhotoCount();
    EXPECT_GT(firstRun, 0);
    EXPECT_LT(firstRun, 11);

    // Reconnected, but another program holds it now.
    FView->OnProgress = {};
    FTablets.Write(u"ipad"_qs, u"device.json"_qs,
                   description.left(description.lastIndexOf(u'}')).toUtf8() + R"(, "heldBy": "gvfsd-gphoto2"})");
    ASSERT_TRUE(FView->NoticeAnswer);
    FView->NoticeAnswer(true);
    ASSERT_TRUE(Reach(C::mmDeviceError));
    EXPECT_EQ(FView->Seen.last(), u"notice:held"_qs);

    // Released: the retry imports the rest, and every photo is grouped again.
    FTablets.Write(u"ipad"_qs, u"device.json"_qs, description.toUtf8());
    FView->NoticeAnswer(true);
    ASSERT_TRUE(Reach(C::mmSelectKouji));
    EXPECT_EQ(firstRun + FWizard->ImportedPhotoCount(), 11);
    EXPECT_EQ(PhotoCount(kRoad), 8);
    EXPECT_EQ(PhotoCount(kRiver), 3);

    // The close button of the notice closes the wizard.
    FTablets.Unplug(u"ipad"_qs);
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmDeviceError));
    FView->NoticeAnswer(false);
    EXPECT_TRUE(FView->Closed);
}

// Photos that no pass of the import could copy, the tablet still there: the user is
// told how many stay on the tablet, then the wizard goes on with the copied ones as it
// would without them (the refused as-built photo is not counted); the next import copies
// them.
TEST_F(CreateDaichouControllerTest, PhotosLeftOnTheTabletAreToldAndTheNextImportCopiesThem)
{
    const QString description = QString::fromUtf8(ReadTestFile(FTablets.Path(u"ipad/device.json"_qs)));
    const auto breaking = [&](int from, int to) {
        QStringList files;
        for (int n = from; n <= to; ++n)
            files << QStringLiteral(R"("internal/DCIM/100APPLE/IMG_%1.JPG": 10)").arg(n, 4, 10, QLatin1Char('0'));
        FTablets.Write(u"ipad"_qs, u"device.json"_qs,
                       (description.left(description.lastIndexOf(u'}')) + uR"(, "breakAfter": {)"_qs + files.join(u", "_qs) +
                        u"}}"_qs)
                           .toUtf8());
    };
    struct {
        const char* What;
        int From, To;  // the photos whose every transfer breaks
        QStringList Seen;
        C::TMainMode Mode;
    } cases[] = {
        {"every construction photo", 1, 11, {u"ask:"_qs + C::LeftPhotosMessage(11), u"ask:"_qs + C::kNoKoujiNotice},
         C::mmNoKouji},
        {"one river photo", 7, 7, {u"ask:"_qs + C::LeftPhotosMessage(1)}, C::mmSelectKouji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        DropWizard();
        NewWizard();
        breaking(c.From, c.To);
        FWizard->FirstIdle();
        ASSERT_TRUE(Reach(c.Mode));
        EXPECT_TRUE(SpinUntil([&] { return FView->Seen == c.Seen; })) << FView->Seen.join(u" / "_qs).toStdString();
        EXPECT_EQ(FWizard->ImportedPhotoCount(), 11 - (c.To - c.From + 1));
        EXPECT_EQ(FView->Closed, c.Mode == C::mmNoKouji);
    }
    EXPECT_EQ(HalfWritten(), QStringList());

    // The transfers come through now: nothing to tell, every photo copied and grouped.
    DropWizard();
    NewWizard();
    FTablets.Write(u"ipad"_qs, u"device.json"_qs, description.toUtf8());
    ASSERT_NO_FATAL_FAILURE(ToConstructionPage());
    EXPECT_EQ(FView->Seen, QStringList());
    EXPECT_EQ(FWizard->ImportedPhotoCount(), 1);
    EXPECT_EQ(PhotoCount(kRoad), 8);
    EXPECT_EQ(PhotoCount(kRiver), 3);
}

// The registration's failures by flag, in their order: the retry question of a timeout
// starts the registration again, the others show their message.
TEST_F(CreateDaichouControllerTest, RegistrationFailuresChooseTheirMessage)
{
    // One photo per connect hash: a registration that goes through ends the wizard.
    ASSERT_TRUE(QFile::remove(FTablets.Path(u"ipad/internal/DCIM/100APPLE/IMG_0011.JPG"_qs)));
    const QString boxTimeout =
        uR"({"command":"register-bookrack-items","target":"1","error":"construction lock busy","cause":"synchronization timeout"})"_qs;
    const QString lockBusy =
        uR"({"command":"register-bookrack-items","target":"1","error":"construction lock busy","cause":"other"})"_qs;
    struct {
        const char* What;
        QString Scenario;
        QString Seen;
        C::TMainMode Mode;
    } cases[] = {
        {"lock busy", u"[register-bookrack-items *]\nout "_qs + lockBusy + u"\n"_qs, u"error:lockbusy:"_qs + kRoad,
         C::mmRegistAlbum},
        {"version", u"[register-bookrack-items *]\nout {\"command\":\"register-bookrack-items\",\"target\":\"1\",\"error\":\"c_3\"}\n"_qs,
         u"error:version"_qs, C::mmRegistAlbum},
        {"disk full",
         u"[register-album-photos-set *]\nout {\"success\":[{}],\"failure\":[{\"error\":2,\"errorMessage\":\"Disk space is insufficient. (C:)\"}]}\n"_qs,
         u"error:disk"_qs, C::mmRegistAlbum},
        {"refused", u"[register-construction *]\nout {\"constructionId\":0,\"error\":5}\n"_qs,
         u"Pellaroを一旦終了させてから再度試してみてください。\r\n\r\n(EInnerError raised.\r\nregister-construction failed. (ErrorCode=5))"_qs,
         C::mmRegistError},
        // A photo in the failure list is not registered: the run is not done.
        {"photo failed",
         u"[register-album-photos-set *]\nout {\"success\":[],\"failure\":[{\"error\":3,\"errorMessage\":\"broken\"}]}\n"_qs,
         u"台帳への登録に失敗した写真があります。\r\n\r\n失敗した写真：1 枚\r\n\r\n再度実行してみてください。"_qs,
         C::mmRegistError},
        // Answered yes: the registration runs again (the album product answers now).
        {"timeout", u"[register-bookrack-items *]\nout "_qs + boxTimeout + u"\n"_qs,
         u"ask:"_qs + C::RetryQuestion(kRoad), C::mmClose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        DropWizard();
        FPellaro.UseStore();
        // Nothing remembered from the case before.
        WriteAlbumRegistType2(kRoad, 0, art2None);
        WriteRegistKoujiName(kRoad, 0, QString());
        WriteRegistBksName(kRoad, 0, QString());
        NewWizard();
        ASSERT_NO_FATAL_FAILURE(ToConfirmation());
        FPellaro.SetScenario(c.Scenario);
        FView->Answer = [&](const QString& text) {
            if (text == C::RetryQuestion(kRoad))
                FPellaro.SetScenario(QString());
            return true;
        };
        FWizard->DoNext();
        ASSERT_TRUE(SpinUntil([&] { return FWizard->MainMode() == c.Mode && Idle() && !FView->Job; }))
            << C::ModeName(FWizard->MainMode()).toStdString();
        if (c.Mode == C::mmRegistError) {
            EXPECT_EQ(FWizard->ErrorMessage(), c.Seen);
            // A failure page: nothing to go on to.
            EXPECT_EQ(FView->Title, u"台帳の作成に失敗しました。"_qs);
            EXPECT_FALSE(FView->Next);
        } else
            EXPECT_TRUE(FView->Seen.contains(c.Seen)) << FView->Seen.join(u" / "_qs).toStdString();
        EXPECT_EQ(FWizard->Completed(), c.Mode == C::mmClose);
        // One construction of the photos, also after a retry.
        const auto constructions = ParseJson(ReadTestFile(FPellaro.StoreDir() + u"/constructions.json"_qs));
        int named = 0;
        for (const TJson& kouji : constructions ? (*constructions)["constructions"] : TJson::array())
            named += GetJsonString(kouji, u"constructionName"_qs) == kRoad;
        EXPECT_LE(named, 1);
    }
}

// A start-up construction: one whose name the photos hold skips the construction page;
// one they do not hold says that no photo was taken yet and closes.
TEST_F(CreateDaichouControllerTest, StartUpConstructionIsTakenOrReportedMissing)
{
    FPellaro.UseStore(QStringLiteral(R"({"nextConstructionId": 3, "nextItemId": 1, "constructions": [
        {"constructionId": 1, "constructionName": "県道一号線道路改良工事", "knack": {"knackId": 9, "knackName": "一般土木工事"}},
        {"constructionId": 2, "constructionName": "市道中央線側溝改修工事", "knack": {"knackId": 9, "knackName": "一般土木工事"}}]})")
                          .toUtf8());
    WriteTestFile(FPellaro.StoreDir() + u"/tree_1.json"_qs,
                  R"({"constructionId": 1, "constructionName": "県道一号線道路改良工事", "bookrackItems": []})");
    FWizard->SetCommandKoujiId(1);
    FWizard->FirstIdle();
    ASSERT_TRUE(Reach(C::mmSelectAlbumRegistType));
    EXPECT_EQ(FWizard->KoujiItem(), Kouji(kRoad));
    EXPECT_EQ(FWizard->RegistPellaroKoujiId(), 1);
    EXPECT_EQ(FWizard->RegistPellaroReferenceNumber(), 9);

    DropWizard();
    NewWizard();
    FWizard->SetCommandKoujiId(2);
    FWizard->FirstIdle();
    ASSERT_TRUE(SpinUntil([&] { return FView->Closed; }));
    EXPECT_TRUE(FView->Seen.contains(u"ask:"_qs + C::kNoPhotoTaken));
}

// The bookshelf page: the same bookshelf again keeps the tree, another one rebuilds it
// under the new name; Back returns to the confirmation.
TEST_F(CreateDaichouControllerTest, AnotherBookshelfRebuildsTheTree)
{
    ASSERT_NO_FATAL_FAILURE(ToConfirmation());
    const std::shared_ptr<TAlbumRegistNode> first = FWizard->RootAlbumRegistNode();
    ASSERT_NE(first, nullptr);
    FWizard->ChangeBookShelfClicked();
    ASSERT_TRUE(Reach(C::mmSelectRegistBookShelf));
    FWizard->BookShelfSelected(u"新しい本棚"_qs);
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmConfirmBookShelf));
    EXPECT_EQ(FWizard->RootAlbumRegistNode(), first);

    FWizard->ChangeBookShelfClicked();
    ASSERT_TRUE(Reach(C::mmSelectRegistBookShelf));
    FWizard->DoBack();
    ASSERT_TRUE(Reach(C::mmConfirmBookShelf));
    FWizard->ChangeBookShelfClicked();
    ASSERT_TRUE(Reach(C::mmSelectRegistBookShelf));
    FWizard->BookShelfSelected(u"工事写真"_qs);
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmConfirmBookShelf));
    EXPECT_EQ(FWizard->RegistPellaroBookShelfName(), u"工事写真"_qs);
    ASSERT_NE(FWizard->RootAlbumRegistNode(), nullptr);
    EXPECT_NE(FWizard->RootAlbumRegistNode(), first);
    TAlbumRegistNodeArray shelves;
    FWizard->RootAlbumRegistNode()->ListupChilds(arntBookShelf, shelves, false);
    ASSERT_EQ(shelves.size(), 1u);
    EXPECT_EQ(shelves[0]->Name(), u"工事写真"_qs);
}

// An album product construction that an older edition also holds under its name: the
// question after the state check; no stays on the construction page, yes is
// remembered and goes on, and the next run asks no more.
TEST_F(CreateDaichouControllerTest, OlderEditionOfTheSameNameIsAskedAfterTheCheck)
{
    FPellaro.UseStore(QStringLiteral(R"({"nextConstructionId": 2, "nextItemId": 1, "constructions": [
        {"constructionId": 1, "constructionName": "県道一号線道路改良工事", "knack": {"knackId": 9, "knackName": "一般土木工事"}}]})")
                          .toUtf8());
    WriteTestFile(FPellaro.StoreDir() + u"/tree_1.json"_qs,
                  R"({"constructionId": 1, "constructionName": "県道一号線道路改良工事", "bookrackItems": []})");
    // Release 16 of the older album product, its data in its install folder.
    const QString old = InstallPellaroEdition(FData, u"Tovelin Pellaro16"_qs, u"Tovelin Pellaro16 Professional"_qs,
                                              u"16.0"_qs, false);
    WriteTestFile(old + u"/BKS_0001/BKSPROF.DAT"_qs, EncodeCp932(u"bksname=県道一号線道路改良工事\r\n"_qs));
    PellaroApplications().Initialize();
    const QString asked = u"ask:"_qs + C::kOldPellaroQuestion;

    bool yes = false;
    FView->Answer = [&](const QString& text) { return text != C::kOldPellaroQuestion || yes; };
    ASSERT_NO_FATAL_FAILURE(ToConstructionPage());
    FWizard->KoujiSelected(Kouji(kRoad));
    FWizard->DoNext();
    ASSERT_TRUE(SpinUntil([&] { return FView->Seen.contains(asked) && Idle(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Reach(C::mmSelectKouji));
    EXPECT_EQ(FWizard->RegistPellaroKoujiId(), 1);
    EXPECT_FALSE(ReadAlertShown(kRoad, 9));

    yes = true;
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmSelectAlbumRegistType));
    EXPECT_EQ(FView->Seen.count(asked), 2);
    EXPECT_TRUE(ReadAlertShown(kRoad, 9));

    DropWizard();
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(ToConstructionPage());
    FWizard->KoujiSelected(Kouji(kRoad));
    FWizard->DoNext();
    ASSERT_TRUE(Reach(C::mmSelectAlbumRegistType));
    EXPECT_FALSE(FView->Seen.contains(asked));
}

// After the registration the album product is started once a running one has ended,
// waited for in steps of 100 ms up to ten seconds: one that ends in the last step is
// started; one still running then is reported, and the wizard closes.
TEST_F(CreateDaichouControllerTest, StartOfTheAlbumProductWaitsTenSecondsForARunningOne)
{
    // One photo per connect hash: the registration goes straight to its end.
    ASSERT_TRUE(QFile::remove(FTablets.Path(u"ipad/internal/DCIM/100APPLE/IMG_0011.JPG"_qs)));
    for (const bool endsInTime : {true, false}) {
        SCOPED_TRACE(endsInTime ? "ends in the last step" : "keeps running");
        DropWizard();
        FPellaro.UseStore();
        FPellaro.ClearCalls();
        WriteAlbumRegistType2(kRoad, 0, art2None);
        WriteRegistKoujiName(kRoad, 0, QString());
        WriteRegistBksName(kRoad, 0, QString());
        NewWizard();
        ASSERT_NO_FATAL_FAILURE(ToConfirmation());
        qint64 sleptBefore = -1;
        FView->Answer = [&](const QString& text) {
            if (text == C::kFinished) {
                FPellaro.StartStaying();
                sleptBefore = FClock.SleptMs();
            }
            return true;
        };
        FView->OnProgress = [&](const QString&, int value) {
            if (endsInTime && value == 99 && FWizard->MainMode() == C::mmBootPellaro)
                FPellaro.Release();
        };
        FWizard->DoNext();
        // Each of the hundred steps reads the process list: slow on a busy machine.
        ASSERT_TRUE(SpinUntil([&] { return FWizard->MainMode() == C::mmClose && Idle(); }, 300000))
            << C::ModeName(FWizard->MainMode()).toStdString();
        ASSERT_GE(sleptBefore, 0);
        EXPECT_EQ(FClock.SleptMs() - sleptBefore, endsInTime ? 9900 : 10000);
        EXPECT_EQ(FView->Seen.contains(u"ask:"_qs + C::kBootFailed), !endsInTime);
        const auto started = [&] {
            for (const TAlbumProductStandIn::TCall& call : FPellaro.Calls())
                if (call.Args.contains(u"--show"_qs))
                    return true;
            return false;
        };
        if (endsInTime)
            EXPECT_TRUE(SpinUntil(started));
        else
            EXPECT_FALSE(started());
        FView->OnProgress = {};
        FPellaro.Release();
    }
}

// The result page of a registration that left photos out: the failed ones with the
// advice to run it again, those of a connect hash sent already by their place under
// the import root, ten at most.
TEST(CreateDaichouResultPage, FailedPhotosGetTheAdviceAndTheOthersTheirPlace)
{
    TTestDataRoot root;
    const QString folder = QDir::toNativeSeparators(GetImportRootDir());
    EXPECT_EQ(C::RegistResultMessage(2, {u"工事/舗装工/a(1).jpg"_qs}),
              u"台帳への登録に失敗した写真があります。\r\n\r\n失敗した写真：2 枚\r\n\r\n再度実行してみてください。\r\n\r\n"
              u"撮影日時とファイルサイズが同じ別の写真が台帳に登録済みのため、\r\n登録できなかった写真：1 枚\r\n\r\n"
              u"工事/舗装工/a(1).jpg\r\n\r\n（保存先："_qs +
                  folder + u"）"_qs);
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << u"p%1.jpg"_qs.arg(i);
    const QString capped = C::RegistResultMessage(0, many);
    EXPECT_TRUE(capped.startsWith(u"撮影日時とファイルサイズが同じ別の写真が台帳に登録済みのため、\r\n登録できなかった写真：12 枚"_qs));
    EXPECT_TRUE(capped.contains(u"p9.jpg\r\nほか 2 枚\r\n"_qs)) << capped.toStdString();
    EXPECT_FALSE(capped.contains(u"p10.jpg"_qs));
    EXPECT_FALSE(capped.contains(u"再度実行"_qs));
    EXPECT_EQ(C::ImportRelativePath(GetImportRootDir() + u"/工事/a.jpg"_qs), QDir::toNativeSeparators(u"工事/a.jpg"_qs));

    // A photo whose twin failed in the run is not told that the twin is registered.
    EXPECT_EQ(C::RegistResultMessage(1, {}, {u"工事/舗装工/a(1).jpg"_qs}),
              u"台帳への登録に失敗した写真があります。\r\n\r\n失敗した写真：1 枚\r\n\r\n再度実行してみてください。\r\n\r\n"
              u"撮影日時とファイルサイズが同じ別の写真の登録に失敗したため、\r\n登録できなかった写真：1 枚\r\n\r\n"
              u"工事/舗装工/a(1).jpg\r\n\r\n（保存先："_qs +
                  folder + u"）"_qs);
    EXPECT_EQ(C::RegistResultMessage(1, {u"b(1).jpg"_qs}, {u"a(1).jpg"_qs}),
              u"台帳への登録に失敗した写真があります。\r\n\r\n失敗した写真：1 枚\r\n\r\n再度実行してみてください。\r\n\r\n"
              u"撮影日時とファイルサイズが同じ別の写真が台帳に登録済みのため、\r\n登録できなかった写真：1 枚\r\n\r\nb(1).jpg\r\n\r\n"
              u"撮影日時とファイルサイズが同じ別の写真の登録に失敗したため、\r\n登録できなかった写真：1 枚\r\n\r\na(1).jpg\r\n\r\n"
              u"（保存先："_qs +
                  folder + u"）"_qs);
}

// The log names each page by its mode's identifier; a number outside the modes by
// its value.
TEST(CreateDaichouModeNames, LogNamesArePageIdentifiers)
{
    EXPECT_EQ(C::ModeName(C::mmNone), u"mmNone"_qs);
    EXPECT_EQ(C::ModeName(C::mmCheckRegsiterStateFailed), u"mmCheckRegsiterStateFailed"_qs);
    EXPECT_EQ(C::ModeName(C::mmClose), u"mmClose"_qs);
    EXPECT_EQ(C::ModeName(C::TMainMode(11)), u"11"_qs);
}
