// The album registration's own work for an import of 20,000 photos in 400 albums (the
// album product's time left out): building the registration tree, walking it into the
// construction's bookrack tree with the new bookrack items, writing one photo file per
// album and the photo set; and the registration-state check's request and the reading
// of its answer. Run at 1/16, 1/4 and the whole size: the time per photo stays flat.
// Goal: under 1 s for the whole size.

#include "BenchSupport.h"
#include "album/KoujiItems.h"
#include "album/P2019Kouji.h"
#include "photo/AlbumRegistNode.h"
#include "photo/AlbumRegistPlan.h"
#include "photo/RegistStateChecker.h"
#include "shell/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotosPerAlbum = 50;

QTemporaryDir& PhotoDir()
{
    static QTemporaryDir dir;
    return dir;
}

// photos photos of the general civil standard in photos / 50 albums: 20 construction
// types of up to 20 kinds each, every photo with its blackboard fields and local file.
std::shared_ptr<TKoujiItem> Import(int photos)
{
    auto kouji = std::make_shared<TKoujiItem>(QString(), 9, QStringLiteral("県道123号線道路改良工事"));
    const int albums = photos / kPhotosPerAlbum;
    for (int i = 0; i < photos; ++i) {
        const int album = i % albums;
        auto* photo = new TKoujiInfoItem;
        photo->SetOrgnizeInfo(oitDaibunrui, QStringLiteral("工事写真"));
        photo->SetOrgnizeInfo(oitKubun, QStringLiteral("施工状況写真"));
        photo->SetOrgnizeInfo(oitKoushu, QStringLiteral("道路土工%1").arg(album / 20));
        photo->SetOrgnizeInfo(oitShubetu, QStringLiteral("掘削工%1").arg(album % 20));
        photo->SetOrgnizeInfo(oitSaibetu, QStringLiteral("床掘り"));
        photo->SetOrgnizeInfo(oitPhotoTitle, QStringLiteral("床掘り状況 No.%1").arg(i));
        photo->AddField(new TKoujiInfoField(1, QStringLiteral("県道123号線道路改良工事"), QStringLiteral("工事名"),
                                            QStringLiteral("koujimei"), kftKoujiName));
        photo->AddField(new TKoujiInfoField(2, QStringLiteral("No.%1+5.0").arg(i), QStringLiteral("測点"),
                                            QStringLiteral("sokuten"), kftText));
        photo->AddField(new TKoujiInfoField(3, QStringLiteral("道路土工"), QStringLiteral("工種"),
                                            QStringLiteral("koushu"), kftText));
        photo->AddField(new TKoujiInfoField(4, QStringLiteral("掘削工"), QStringLiteral("種別"),
                                            QStringLiteral("shubetu"), kftText));
        photo->AddField(new TKoujiInfoField(5, QStringLiteral("床掘り完了\r\n深さ 1.5m"), QStringLiteral("備考"),
                                            QStringLiteral("bikou"), kftComment));
        const QString path = PhotoDir().filePath(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
        if (!QFile::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        photo->SetPath(path);
        photo->SetSize(2000000 + i);
        photo->SetExifDate(45296.5 + (i % 97) / 1440.0);
        photo->SetDeviceAppId(QStringLiteral("app"));
        kouji->AddItem(photo);
    }
    return kouji;
}

// The album product's answer to register-bookrack-items: an id per connect id.
TJson BookrackReply(const TJson& items)
{
    TJson reply = TJson::array();
    int n = 0;
    for (const TJson& item : items)
        reply.push_back({{"connectId", item["connectId"]}, {"bookrackItemId", "bi-" + std::to_string(++n)}});
    return reply;
}

void BM_RegistTreeAndExchangeFiles(benchmark::State& state)
{
    EnsureApplication();
    const int photos = int(state.range(0));
    const auto kouji = Import(photos);
    QTemporaryDir out;
    int run = 0;
    for (auto _ : state) {
        const QString folder = out.filePath(QString::number(++run));
        QDir().mkpath(folder);
        auto root = BuildAlbumRegistTree(kouji, kouji->KoujiName(), QString(), arkOrganizeInfo, art2BookShelf);
        TAlbumRegistPlan::MoveTopNodesToDefaultBookShelf(*root);
        TP2019Kouji bookrack(1, kouji->KoujiName());
        TAlbumRegistPlan plan(tatNormal, 9, arkOrganizeInfo);
        plan.WalkRegistTree(&bookrack, root.get());
        const QByteArray items = ToJsonBytes(plan.TreeJsonArray());
        benchmark::DoNotOptimize(items.size());
        state.PauseTiming();
        const TJson reply = BookrackReply(plan.TreeJsonArray());
        state.ResumeTiming();
        plan.ApplyBookrackItemIds(reply);
        plan.WriteAlbumPhotoJsons(folder);
        const QByteArray set = ToJsonBytes(plan.PhotoSetJson());
        benchmark::DoNotOptimize(set.size());
        if (plan.PhotoJsonItems().size() != size_t(photos / kPhotosPerAlbum))
            state.SkipWithError("wrong number of photo files");
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["photos"] = photos;
    state.counters["time_per_photo"] =
        benchmark::Counter(double(photos), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RegistStateRequest(benchmark::State& state)
{
    EnsureApplication();
    const int photos = int(state.range(0));
    const auto kouji = Import(photos);
    QList<TKoujiInfoItem*> items;
    kouji->GetAllItems(items);
    // The answer: every other photo registered.
    TJson answer = TJson::array();
    for (int i = 0; i < items.size(); ++i)
        answer.push_back({{"file", items[i]->Path()}, {"registered", i % 2 == 0}});
    const QByteArray answerText = ToJsonBytes(answer);
    for (auto _ : state) {
        TRegistStateChecker::TPhotoDictionary dictionary;
        const QByteArray request = ToJsonBytes(TRegistStateChecker::BuildRegistStateJson(items, dictionary));
        benchmark::DoNotOptimize(request.size());
        const std::optional<TJson> reply = ParseJson(answerText);
        TRegistStateChecker::ApplyRegistState(*reply, dictionary);
    }
    state.counters["photos"] = photos;
    state.counters["time_per_photo"] =
        benchmark::Counter(double(photos), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RegistTreeAndExchangeFiles)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistStateRequest)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
