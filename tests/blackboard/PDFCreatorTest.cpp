/*
 * Prints lists of blackboards to PDF and checks the files, the progress reports and what is left
 * on disk, for complete, stopped and failed jobs. The fixture supplies templates and an output
 * folder, and its Run method drives one creator from setup to destruction, gathering the outcome
 * in a TRun. The tests then read page counts, text and rendered pixels from the files. Board
 * positions are computed from SlotGeometry in PDF units, and PixelAt turns them into image pixels.
 */
#include "blackboard/PDFCreator.h"

#include "PrintTmplStore.h"
#include "shell/AppFolders.h"
#include "shell/Fonts.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The PDF files are read back with poppler's tools, independent of the writer.

namespace {

using TReport = std::pair<TPDFCreatorCallbackType, int>;

// Holds copies of the outcome, because the creator no longer exists when Run returns.
struct TRun {
    std::vector<TReport> Reports;
    QStringList Saved;
    bool Failed = false;
    QString ErrorClassName;
};

QString Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // These checks do not stop the test: after a timeout or an error the caller still gets
    // whatever output there was, possibly none.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PageCount(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Tool("pdfinfo", {pdf}));
    // -1 marks output without a page count, so it cannot pass for a real number of pages.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PageText(const QString& pdf, int page)
{
    // Pages count from 1. The final "-" sends the text to standard output, where Tool picks it up.
    return Tool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-enc", "UTF-8", pdf, "-"});
}

// The page rendered at 144 dots per inch: two pixels per PDF unit.
QImage PageImage(const QString& pdf, int page, const QString& dir)
{
    // With -singlefile the tool adds just ".png" to the prefix and no page number. A second call
    // with the same folder overwrites the picture, but the earlier QImage is already loaded.
    const QString prefix = QDir(dir).filePath(QStringLiteral("page"));
    Tool("pdftoppm", {"-r", "144", "-f", QString::number(page), "-l", QString::number(page), "-png", "-singlefile",
                      pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Where the board of the slot lands (PDF units): its image is 400 x 300.
QRectF FittedBoard(int slot)
{
    const QRectF box = TPDFCreator::SlotGeometry(TPDFCreator::A4Width, TPDFCreator::A4Height, slot).ImageBox;
    // The tighter side sets the scale and the board is centred along the other. A box of 200 x 120
    // gives min(0.5, 0.4) = 0.4, so the board is 160 x 120 with 20 units free at the left and
    // right.
    const double scale = std::min(box.width() / 400, box.height() / 300);
    const QSizeF size(400 * scale, 300 * scale);
    return QRectF(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                  size.width(), size.height());
}

// PDF y grows upwards from the bottom of the page and image rows grow downwards, hence the flip. A
// point 10.2 units below the top edge falls in row 20.
QColor PixelAt(const QImage& page, double x, double y) { return page.pixelColor(int(x * 2), int((TPDFCreator::A4Height - y) * 2)); }

bool IsGrey(const QColor& c)
{
    // Red from 91 to 169 with the other channels at most 9 away. White fails the first part, and
    // the template's green (0, 100, 0) fails it too.
    return c.red() > 90 && c.red() < 170 && std::abs(c.red() - c.green()) < 10 && std::abs(c.red() - c.blue()) < 10;
}

class PDFCreatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterFonts();
        // A fatal failure in SetUp keeps the test body from running, so a missing font shows up
        // here and not as a failed print.
        ASSERT_TRUE(QFileInfo::exists(PdfFontFilePath()));
        // A folder of its own lets Entries(FOut) show exactly what a job left behind.
        FOut = FStore.FRoot.FilePath(QStringLiteral("out"));
        QDir().mkpath(FOut);
    }

    // Runs one job to its end and returns what it reported. The callbacks hold run and onReport by
    // reference, so this must not return while the creator is still working.
    TRun Run(const std::vector<const TKokubanDataItem*>& items, const QString& path,
             const std::function<void(TPDFCreator*, TPDFCreatorCallbackType, int)>& onReport = {})
    {
        TRun run;
        QObject owner;
        auto* creator = new TPDFCreator(&owner);
        // QPointer turns null when its object is destroyed, which is how the wait below learns
        // that the creator is gone.
        QPointer<TPDFCreator> handle(creator);
        creator->SetPDFFilePath(path);
        creator->SetCompanyName(QStringLiteral("株式会社テスト"));
        creator->SetKokubanDataItems(items);
        creator->SetCallback([&](TPDFCreator* sender, TPDFCreatorCallbackType type, int progress) {
            // Recorded before onReport is called, so a report that makes the test stop the job is
            // still in the list.
            run.Reports.push_back({type, progress});
            if (onReport)
                onReport(sender, type, progress);
        });
        creator->SetOnTerminate([&](TWorker* w) {
            // The results have to be taken in this handler, while the creator still exists. The
            // cast holds because the handler is set on a TPDFCreator.
            run.Saved = static_cast<TPDFCreator*>(w)->GetSaveFileList();
            run.Failed = w->Failed();
            run.ErrorClassName = w->ErrorClassName();
        });
        creator->Start();
        EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }, 600000));
        return run;
    }

    // The pointers are borrowed and valid while the given items live. An empty unique_ptr becomes
    // a null entry and keeps its position.
    static std::vector<const TKokubanDataItem*> Pointers(const std::vector<std::unique_ptr<TKokubanDataItem>>& items)
    {
        std::vector<const TKokubanDataItem*> list;
        for (const auto& item : items)
            list.push_back(item.get());
        return list;
    }

    // Files left in a folder, hidden ones included.
    static QStringList Entries(const QString& dir)
    {
        // Sorting by name gives a fixed order, so the result can be compared with a literal list.
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QStringList TempLeftovers()
    {
        return QDir(GetWindowsTempPath()).entryList({QStringLiteral("tcpc_*")}, QDir::AllEntries | QDir::Hidden);
    }

    TPrintTmplStore FStore;
    TFakeClock FClock{QDateTime(QDate(2026, 4, 1), QTime(10, 0))};
    QString FOut;
};

}  // namespace

TEST_F(PDFCreatorTest, ChunkFilesAreNumberedAndLookedFor)
{
    // The index counts from 0 and the file number from 1, padded to two digits but free to grow:
    // index 99 gives _100. The number goes before the last dot of the file name, and a dot in the
    // folder name is ignored.
    EXPECT_EQ(TPDFCreator::PdfChunkFilePath(QStringLiteral("/d/a.pdf"), 0), QStringLiteral("/d/a_01.pdf"));
    EXPECT_EQ(TPDFCreator::PdfChunkFilePath(QStringLiteral("/d/a.pdf"), 1), QStringLiteral("/d/a_02.pdf"));
    EXPECT_EQ(TPDFCreator::PdfChunkFilePath(QStringLiteral("/d/a.b.PDF"), 99), QStringLiteral("/d/a.b_100.PDF"));
    EXPECT_EQ(TPDFCreator::PdfChunkFilePath(QStringLiteral("/d.x/一覧"), 0), QStringLiteral("/d.x/一覧_01"));
    // A file takes up to 150 boards, rounded up: 150 fit in one and 151 need two.
    const std::pair<int, int> counts[] = {{0, 0}, {1, 1}, {150, 1}, {151, 2}, {300, 2}, {301, 3}};
    for (const auto& [boards, files] : counts)
        EXPECT_EQ(TPDFCreator::PdfChunkCount(boards), files) << boards;

    const QString path = QDir(FOut).filePath(QStringLiteral("一覧.pdf"));
    WriteTestFile(QDir(FOut).filePath(QStringLiteral("一覧_03.pdf")), "x");
    // The plain path exists as well, yet the check for 300 boards below expects false: the
    // unnumbered file does not count. With 301 boards a third file is due, so the _03 file is
    // found.
    WriteTestFile(path, "x");
    EXPECT_FALSE(TPDFCreator::PdfFileExists(path, 300));  // only _01 and _02 count
    EXPECT_TRUE(TPDFCreator::PdfFileExists(path, 301));
    WriteTestFile(QDir(FOut).filePath(QStringLiteral("一覧_02.pdf")), "x");
    EXPECT_TRUE(TPDFCreator::PdfFileExists(path, 300));
    EXPECT_FALSE(TPDFCreator::PdfFileExists(path, 150));
    EXPECT_FALSE(TPDFCreator::PdfFileExists(path, 0));
}

TEST_F(PDFCreatorTest, OneHundredFiftyOneBoardsMakeTwoFiles)
{
    std::vector<std::unique_ptr<TKokubanDataItem>> items;
    // 151 is the smallest count that needs a second file.
    for (int i = 1; i <= 151; ++i)
        items.push_back(TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("工事"),
                                              QStringLiteral("No.%1").arg(i)));
    const QString path = QDir(FOut).filePath(QStringLiteral("list.pdf"));
    const TRun run = Run(Pointers(items), path);

    const QString first = QDir(FOut).filePath(QStringLiteral("list_01.pdf"));
    const QString second = QDir(FOut).filePath(QStringLiteral("list_02.pdf"));
    EXPECT_FALSE(run.Failed) << run.ErrorClassName.toStdString();
    EXPECT_EQ(run.Saved, QStringList({first, second}));
    EXPECT_EQ(Entries(FOut), QStringList({"list_01.pdf", "list_02.pdf"}));
    EXPECT_EQ(TempLeftovers(), QStringList());
    // With three boards to a page, 150 boards fill 50 pages and the remaining one gets a page in
    // the second file.
    EXPECT_EQ(PageCount(first), 50);
    EXPECT_EQ(PageCount(second), 1);
    EXPECT_TRUE(Tool("pdfinfo", {second}).contains(QStringLiteral("595.276 x 841.89 pts (A4)")));

    const QString last = PageText(second, 1);
    // Numbering runs on across the files and does not restart at 1.
    EXPECT_TRUE(last.contains(QStringLiteral("151"))) << last.toStdString();
    EXPECT_TRUE(last.contains(TPDFCreator::FooterText)) << last.toStdString();
    const QString firstPage = PageText(first, 1);
    // The pattern wants the number alone on its line, so a 1 inside a longer number does not
    // match.
    for (const char* number : {"1", "2", "3"})
        EXPECT_TRUE(firstPage.contains(QRegularExpression(QStringLiteral("(^|\\n)%1\\n").arg(number))))
            << number << firstPage.toStdString();

    // Fatal, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(run.Reports.empty());
    EXPECT_EQ(run.Reports.front(), TReport(pcctStarted, 0));
    EXPECT_EQ(run.Reports.back(), TReport(pcctCompleted, 100));
    // Interim progress may repeat but not fall. If no interim report came, this would stay 0 and
    // the final check for 100 would fail.
    int previous = 0;
    for (const TReport& r : run.Reports)
        if (r.first == pcctInterim) {
            EXPECT_GE(r.second, previous);
            previous = r.second;
        }
    EXPECT_EQ(previous, 100);
}

TEST_F(PDFCreatorTest, EmptyEntryKeepsItsSlotAndWhiteBoardsGetAFrame)
{
    // Spaces and Japanese characters in both the folder and the file name must survive the writer
    // and the command-line tools.
    const QString dir = FStore.FRoot.FilePath(QStringLiteral("出力 先"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("黒板 一覧.pdf"));
    TRun run;
    {
        // The creator prints its own copies: the list is gone before it starts.
        std::vector<std::unique_ptr<TKokubanDataItem>> items;
        items.push_back(TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcWhite, QStringLiteral("白")));
        items.push_back(TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("緑")));
        // The null entry uses up slot 2 of page 1 and the number 3, so the next board becomes
        // number 4 in slot 0 of page 2.
        items.push_back(nullptr);
        items.push_back(TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("次"),
                                              QStringLiteral("四番目")));
        run = Run(Pointers(items), path);
    }
    const QString pdf = QDir(dir).filePath(QStringLiteral("黒板 一覧_01.pdf"));
    EXPECT_EQ(run.Saved, QStringList({pdf}));
    ASSERT_EQ(PageCount(pdf), 2);
    const QString page1 = PageText(pdf, 1);
    const QString page2 = PageText(pdf, 2);
    EXPECT_FALSE(page1.contains(QRegularExpression(QStringLiteral("(^|\\n)3\\n")))) << page1.toStdString();
    EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("(^|\\n)4\\n")))) << page2.toStdString();

    QTemporaryDir pics;
    const QImage p1 = PageImage(pdf, 1, pics.path());
    const QImage p2 = PageImage(pdf, 2, pics.path());
    ASSERT_FALSE(p1.isNull());
    const QColor green = TPrintTmplStore::BackColor(kcGreen);
    // Accepts green from 81 to 119 for the template's 100, leaving room for small shifts in
    // rendering. White is ruled out by its red.
    const auto isGreen = [&](const QColor& c) { return std::abs(c.green() - green.green()) < 20 && c.red() < 30; };
    // Slot 0: the white board inside a grey frame; slot 1: green, no frame; slot 2 empty.
    const QRectF white = FittedBoard(0);
    EXPECT_TRUE(IsGrey(PixelAt(p1, white.left() - 0.5, white.center().y())));
    // QRectF's top is its smaller y, which in PDF units is the lower edge on the page. Half a unit
    // outside is one pixel, so this samples the frame just below the board.
    EXPECT_TRUE(IsGrey(PixelAt(p1, white.center().x(), white.top() - 0.5)));
    EXPECT_EQ(PixelAt(p1, white.center().x(), white.center().y() - 20), QColor(Qt::white));
    const QRectF second = FittedBoard(1);
    EXPECT_TRUE(isGreen(PixelAt(p1, second.left() + 30, second.center().y())));
    EXPECT_EQ(PixelAt(p1, second.left() - 0.5, second.center().y()), QColor(Qt::white));
    // The same spot that is green on a printed board has to be blank paper here.
    const QRectF empty = FittedBoard(2);
    EXPECT_EQ(PixelAt(p1, empty.left() + 30, empty.center().y()), QColor(Qt::white));
    // The board numbered 4 opens page 2, its listing beside it (a picture of text).
    EXPECT_TRUE(isGreen(PixelAt(p2, white.left() + 30, white.center().y())));
    const QRectF info = TPDFCreator::SlotGeometry(TPDFCreator::A4Width, TPDFCreator::A4Height, 0).InfoBox;
    // Counts dark pixels in a box. A step of 0.5 units is one pixel at this resolution, so the
    // result is a number of pixels.
    const auto inkIn = [](const QImage& page, const QRectF& box) {
        int dark = 0;
        for (double y = box.top(); y < box.bottom(); y += 0.5)
            for (double x = box.left(); x < box.right(); x += 0.5)
                dark += PixelAt(page, x, y).lightness() < 100;
        return dark;
    };
    EXPECT_GT(inkIn(p2, info), 20);
    // Page 2 has a single board, so the listing area of its second slot must hold no ink at all.
    EXPECT_EQ(inkIn(p2, TPDFCreator::SlotGeometry(TPDFCreator::A4Width, TPDFCreator::A4Height, 1).InfoBox), 0);
}

TEST_F(PDFCreatorTest, StopMidJobLeavesNoFile)
{
    std::vector<std::unique_ptr<TKokubanDataItem>> items;
    // Six boards make two pages in one file, so stopping at 50 percent or later interrupts a file
    // that is not yet delivered.
    for (int i = 0; i < 6; ++i)
        items.push_back(TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("工事")));
    const TRun run = Run(Pointers(items), QDir(FOut).filePath(QStringLiteral("stop.pdf")),
                         [](TPDFCreator* sender, TPDFCreatorCallbackType type, int progress) {
                             // Terminate is called from inside the creator's own callback, so the
                             // job has to cope with a stop request during a report.
                             if (type == pcctInterim && progress >= 50)
                                 sender->Terminate();
                         });
    EXPECT_EQ(run.Saved, QStringList());
    EXPECT_EQ(Entries(FOut), QStringList());
    EXPECT_EQ(TempLeftovers(), QStringList());
    EXPECT_EQ(run.Reports.back().first, pcctInterim);  // no report once terminated
}

TEST_F(PDFCreatorTest, FailureIsReportedAndLeavesNoFile)
{
    // The template's images are gone: the board cannot be rendered.
    const QDir tmpl(TKokubanTmpl::GetTmplDir(tatNormal, TPrintTmplStore::Landscape));
    // template.xml stays, so the template is still described and just its pictures are missing.
    // The name list is complete before the first removal, so deleting files does not disturb the
    // loop.
    for (const QString& name : tmpl.entryList({QStringLiteral("*.png")}))
        QFile::remove(tmpl.filePath(name));
    auto item = TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("工事"));
    const TRun run = Run({item.get()}, QDir(FOut).filePath(QStringLiteral("bad.pdf")));
    EXPECT_TRUE(run.Failed);
    EXPECT_EQ(run.ErrorClassName, QStringLiteral("EKokubanComposeError"));
    // A failure is reported with progress 100, like a completion, so the report type is what tells
    // them apart.
    EXPECT_EQ(run.Reports.back(), TReport(pcctFailed, 100));
    EXPECT_EQ(Entries(FOut), QStringList());
    EXPECT_EQ(TempLeftovers(), QStringList());
}
