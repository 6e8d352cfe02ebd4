// Blackboard list PDF: 450 blackboards over three templates, each with its own pasted
// 200 KB image, printed by one creator run (three files of 150). Prints pages per
// second, the time split into rendering, PNG encoding and the PDF library, and the
// growth of the peak resident memory during the run (goal: below 64 MB).
//
// The floor, measured in the same run: the same page pictures already rendered and
// written as the creator writes them, embedded by a minimal PDF library program
// (deferred PNG loading, one document per 150 blackboards). Goal: the whole job within
// 1.5 x (rendering alone + floor). For reference, the floor's peak memory growth when
// every picture is decoded on loading (the library's ordinary PNG call) is printed too.
// Run through scripts/bench.sh.

#include "BenchSupport.h"
#include "blackboard/KokubanDataItem.h"
#include "blackboard/KokubanPngRenderer.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/PDFCreator.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Fonts.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <hpdf.h>
#include <vector>

namespace {

// The benchmark fills a temporary folder with templates, images and blackboard items, then
// measures the same boards three ways: rendered alone, embedded from finished PNG files by a bare
// library loop, and printed by the real creator. The rendering pass also writes the PNG files that
// the bare loop reads, so it has to come first. Memory growth is the peak resident size minus the
// resident size at the start of a run, which makes the order of the runs matter. Goals are printed
// beside the results but not enforced.
constexpr int kBoards = 450;
constexpr int kTypes[] = {1, 2, 3};
const QSize kBoardSize(1024, 768);

void EnsureGuiApplication()
{
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static. The application is never deleted and lasts until the process ends.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // The platform plugin is chosen in the constructor, so the variable must be set before it.
        // A value already set by the caller wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

QByteArray Encode(const QImage& image, const char* format, int quality = -1)
{
    // The writer fills bytes through the buffer, in memory only. A quality of -1 leaves the choice
    // to the format's default.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A photo-like pasted image of about 200 KB: smooth colour with noise, as JPEG.
QByteArray PastedImage(quint32 seed)
{
    // The seed shifts the red ramp and drives the noise, so each board gets a different picture
    // that is the same in every run. Blue lies between 80 and 165 (255 / 3 + 80); this noise is
    // what keeps the JPEG from shrinking to a small file.
    QImage image(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + int(seed)) % 256, (y * 2) % 256, int(random.bounded(256u)) / 3 + 80);
    }
    return Encode(image, "JPEG", 90);
}

// A landscape template of seven fields with a small-diagram box and its images.
void InstallTemplate(int type)
{
    const QString dir = TKokubanTmpl::GetTmplDir(tatNormal, type);
    QDir().mkpath(dir);
    // The field names locate, exInfo6 and KoujiComment are the ones the benchmark passes to
    // SetValue; change them together, or the boards lose that text. The first four rows are 90
    // high and start 100 apart, which leaves a gap of 10 between them.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="3" type=")" + QByteArray::number(type) + R"(">
<colors><_ type="black" foreground="x"/><_ type="white" foreground="x"/></colors>
<fields>
<_ index="1" type="koujiName" fieldname="KoujiName" fieldtitle="工事名"><entrys>
  <_ type="title" editable="false" left="20" top="20" width="180" height="90"/>
  <_ type="value" editable="true" left="210" top="20" width="790" height="90"/></entrys></_>
<_ index="2" type="albumName" fieldname="KoujiKind" fieldtitle="工種"><entrys>
  <_ type="title" editable="false" left="20" top="120" width="180" height="90"/>
  <_ type="value" editable="true" left="210" top="120" width="790" height="90"/></entrys></_>
<_ index="3" type="text" fieldname="locate" fieldtitle="測点"><entrys>
  <_ type="title" editable="false" left="20" top="220" width="180" height="90"/>
  <_ type="value" editable="true" left="210" top="220" width="380" height="90"/></entrys></_>
<_ index="4" type="text" fieldname="exInfo6" fieldtitle="設計"><entrys>
  <_ type="title" editable="false" left="20" top="320" width="180" height="90"/>
  <_ type="value" editable="true" left="210" top="320" width="380" height="90"/></entrys></_>
<_ index="5" type="comment" fieldname="KoujiComment" fieldtitle="備考"><entrys>
  <_ type="value" editable="true" left="20" top="420" width="570" height="220" multiline="true"/></entrys></_>
<_ index="6" type="date" fieldname="KoujiDate" fieldtitle="撮影日"><entrys>
  <_ type="value" editable="false" left="20" top="660" width="300" height="80"/></entrys></_>
<_ index="7" type="company" fieldname="Company"><entrys>
  <_ type="value" editable="false" left="330" top="660" width="300" height="80" adjustwidthbydate="true"/></entrys></_>
</fields>
<mamezu left="600" top="220" width="400" height="420"/>
</template>
)";
    SaveFileBytes(dir + QStringLiteral("/template.xml"), xml);
    SaveFileBytes(dir + QStringLiteral("/revision"), "1");
    // The foreground is transparent apart from its lines, so that a background can show through.
    // The background is a small opaque picture of the same 4:3 shape.
    QImage foreground(kBoardSize, QImage::Format_ARGB32);
    foreground.fill(Qt::transparent);
    QPainter p(&foreground);
    p.setPen(QPen(Qt::white, 3));
    // Each line runs just below a row of fields: the first row ends at 20 + 90 = 110 and the
    // second starts at 120. The line at 650 lies between the comment, ending at 640, and the date
    // at 660.
    for (int y : {110, 210, 310, 410, 650})
        p.drawLine(10, y, 1010, y);
    p.drawRect(5, 5, 1014, 758);
    // Ends painting before Encode reads the image.
    p.end();
    QImage background(64, 48, QImage::Format_RGB32);
    background.fill(QColor(0, 90, 40));
    for (const char* color : {"black", "white"}) {
        SaveFileBytes(dir + QStringLiteral("/%1.png").arg(QLatin1String(color)), Encode(foreground, "PNG"));
        SaveFileBytes(dir + QStringLiteral("/%1_background.png").arg(QLatin1String(color)),
                      Encode(background, "PNG"));
    }
}

// Runs the creator over the list; seconds (-1 on failure), peak growth in KiB.
double RunCreator(const std::vector<const TKokubanDataItem*>& list, const QString& path, qint64& growthKb,
                  TPDFCreator::TTimings& timings)
{
    // Blocks in a local event loop until the creator has been destroyed, so the locals captured by
    // reference below stay valid for the whole job.
    QObject owner;
    auto* creator = new TPDFCreator(&owner);
    creator->SetPDFFilePath(path);
    creator->SetCompanyName(QStringLiteral("丸山建設株式会社"));
    creator->SetKokubanDataItems(list);
    bool failed = false;
    // Failure and timings are copied out here because the creator no longer exists once the loop
    // returns.
    creator->SetOnTerminate([&](TWorker* w) {
        failed = w->Failed();
        timings = static_cast<TPDFCreator*>(w)->Timings();
    });
    QEventLoop loop;
    // Connected before Start so that the signal can't be missed. The creator's destruction is the
    // only thing that ends the loop, and its time is part of the result.
    QObject::connect(creator, &QObject::destroyed, &loop, &QEventLoop::quit);
    ResetPeak();
    const qint64 before = StatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    creator->Start();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    growthKb = StatusKb("VmHWM:") - before;
    return failed ? -1 : seconds;
}

// The library calls this on an error. As it simply returns, the failing call goes back to its
// caller with an error status.
void HPDF_STDCALL IgnoreError(HPDF_STATUS, HPDF_STATUS, void*) {}

// The minimal program: pages of three boards with their listings, the pictures given
// as files. Seconds; peak growth in KiB.
double RunFloor(const QStringList& boards, const QStringList& infos, const QString& dir, bool deferred,
                qint64& growthKb)
{
    ResetPeak();
    const qint64 before = StatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    // One document per turn. With 150 boards a file, 450 boards give first = 0, 150 and 300, each
    // document holding 50 pages.
    for (int first = 0; first < boards.size(); first += TPDFCreator::KokubanPerFile) {
        HPDF_Doc pdf = HPDF_New(IgnoreError, nullptr);
        HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
        HPDF_Page page = nullptr;
        for (int i = first; i < std::min<int>(first + TPDFCreator::KokubanPerFile, boards.size()); ++i) {
            if ((i - first) % 3 == 0) {
                page = HPDF_AddPage(pdf);
                HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
            }
            // The slot comes from i % 3 while a new page starts on (i - first) % 3. They agree
            // because the boards per file are a multiple of 3; with 100 per file, the second
            // document would start its page in slot 1.
            const auto g = TPDFCreator::SlotGeometry(HPDF_Page_GetWidth(page), HPDF_Page_GetHeight(page), i % 3);
            for (const auto& [file, box] : {std::make_pair(boards[i], g.ImageBox), std::make_pair(infos[i], g.InfoBox)}) {
                const QByteArray name = QFile::encodeName(file);
                // The deferred call reads the pixels only when the document is saved, so the PNG
                // files must still exist then. The other call decodes at once and keeps every
                // picture in memory until HPDF_Free.
                HPDF_Image image = deferred ? HPDF_LoadPngImageFromFile2(pdf, name.constData())
                                            : HPDF_LoadPngImageFromFile(pdf, name.constData());
                HPDF_Page_DrawImage(page, image, HPDF_REAL(box.x()), HPDF_REAL(box.y()), HPDF_REAL(box.width()),
                                    HPDF_REAL(box.height()));
            }
        }
        HPDF_SaveToFile(pdf, QFile::encodeName(dir + QStringLiteral("/floor_%1.pdf").arg(first)).constData());
        HPDF_Free(pdf);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    growthKb = StatusKb("VmHWM:") - before;
    return seconds;
}

void BM_PrintFourHundredFiftyBlackboards(benchmark::State& state)
{
    // Fonts and text painting need a running QGuiApplication, so this comes before all other
    // setup.
    EnsureGuiApplication();
    QTemporaryDir root;
    // Set before any folder is asked for, so that the templates land in the temporary directory,
    // which is removed at the end.
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    {
        TRegistry reg(THive::LocalMachine);
        reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"), true);
        // The same number as the version attribute in the template.xml that InstallTemplate
        // writes.
        reg.WriteInteger(QStringLiteral("CuurentVersion"), 3);
    }
    RegisterFonts();
    for (int type : kTypes)
        InstallTemplate(type);

    const QString imageDir = root.filePath(QStringLiteral("images"));
    QDir().mkpath(imageDir);
    std::vector<std::unique_ptr<TKokubanDataItem>> items;
    std::vector<const TKokubanDataItem*> list;
    for (int i = 0; i < kBoards; ++i) {
        const QString image = imageDir + QStringLiteral("/%1.jpg").arg(i);
        SaveFileBytes(image, PastedImage(quint32(i)));
        auto item = std::make_unique<TKokubanDataItem>(tatNormal);
        // Type repeats every 3 boards and colour every 5, so all six pairs occur. Board 5 is type
        // 3 in white, board 6 type 1 in green.
        item->SetKokubanType(kTypes[i % 3]);
        item->SetKokubanColor(i % 5 == 0 ? kcWhite : kcGreen);
        item->SetKoujiName(QStringLiteral("県道改良工事（第%1工区）").arg(i % 7 + 1));
        item->SetKoujiKind(QStringLiteral("道路土工"));
        item->SetValue(QStringLiteral("locate"), QStringLiteral("No.%1+20").arg(i));
        item->SetValue(QStringLiteral("exInfo6"), QStringLiteral("H=1.50m W=%1.00m").arg(i % 9 + 1));
        item->SetValue(QStringLiteral("KoujiComment"), QStringLiteral("掘削状況\r\n土砂 バックホウ 0.45m3 使用"));
        // The item is given a path, not the bytes: 450 images of 200 KB would be about 90 MB, more
        // than the whole memory goal.
        item->ExternalImageData().SetFilePath(image);
        // The raw pointer is taken before the move empties item. It stays valid because moving a
        // unique_ptr leaves the object where it is, and items outlives every run.
        list.push_back(item.get());
        items.push_back(std::move(item));
    }
    const QString out = root.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    for (auto _ : state) {
        // Rendering alone, and the page pictures for the floor.
        const QString pics = root.filePath(QStringLiteral("pics"));
        QDir().mkpath(pics);
        QStringList boards, infos;
        double renderSeconds = 0;
        {
            // The block destroys the renderer before the memory measurements begin.
            TKokubanPngRenderer renderer;
            // The listing width of slot 0 is used for all boards, whichever slot they later go
            // into.
            const auto g = TPDFCreator::SlotGeometry(TPDFCreator::A4Width, TPDFCreator::A4Height, 0);
            for (int i = 0; i < kBoards; ++i) {
                QElapsedTimer timer;
                timer.start();
                const QImage board = renderer.Render(*items[size_t(i)], QStringLiteral("丸山建設株式会社"), QString());
                const QImage info = renderer.RenderInfo(KokubanInfoText(*items[size_t(i)]),
                                                        TPDFCreator::InfoPictureWidth(g),
                                                        TPDFCreator::InfoPictureHeight);
                // Read before the PNG files are written, so encoding and disk time stay out of the
                // rendering figure.
                renderSeconds += timer.nsecsElapsed() / 1e9;
                boards << pics + QStringLiteral("/b%1.png").arg(i);
                infos << pics + QStringLiteral("/i%1.png").arg(i);
                TPDFCreator::WritePicturePng(board, boards.back());
                TPDFCreator::WritePicturePng(info, infos.back());
            }
        }
        qint64 floorKb = 0, naiveKb = 0, jobKb = 0;
        // The run that decodes on loading comes last. Memory it freed could stay resident, raise
        // the starting size of a later run and so hide part of that run's growth.
        const double floor = RunFloor(boards, infos, pics, true, floorKb);
        TPDFCreator::TTimings timings;
        const double job = RunCreator(list, out + QStringLiteral("/一覧.pdf"), jobKb, timings);
        if (job < 0) {
            state.SkipWithError("the creator failed");
            break;
        }
        // Only the memory growth is wanted here, so the returned seconds are dropped.
        RunFloor(boards, infos, pics, false, naiveKb);
        QDir(pics).removeRecursively();

        // Rounds up to whole pages: 450 boards give 150, and 451 would give 151.
        const int pages = (kBoards + 2) / 3;
        // With 8 s of rendering and a floor of 2 s, the job may take 15 s.
        const double goal = 1.5 * (renderSeconds + floor);
        state.counters["job_s"] = job;
        state.counters["pages_per_s"] = pages / job;
        state.counters["growth_MB"] = jobKb / 1024.0;
        std::printf("%d blackboards (%d pages, 3 files): %.2f s, %.1f pages/s; rendering %.2f s, PNG encoding "
                    "%.2f s, PDF library %.2f s\n"
                    "rendering alone %.2f s + floor (pre-rendered pictures, minimal library program) %.2f s; "
                    "job / (rendering + floor) = %.2f (goal <= 1.5, job <= %.2f s)\n"
                    "peak memory growth: job %.1f MB (goal < 64), floor deferred %.1f MB, floor decoding on "
                    "load %.1f MB\n",
                    kBoards, pages, job, pages / job, timings.RenderNs / 1e9, timings.EncodeNs / 1e9,
                    timings.LibraryNs / 1e9, renderSeconds, floor, job / (renderSeconds + floor), goal,
                    jobKb / 1024.0, floorKb / 1024.0, naiveKb / 1024.0);
        std::fflush(stdout);
    }
}

// The framework's own time covers rendering, both floor runs and the job together; job_s is the
// figure for the creator alone.
BENCHMARK(BM_PrintFourHundredFiftyBlackboards)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
