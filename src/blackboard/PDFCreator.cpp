/*
 * Turns a list of blackboards into PDF files as a worker job. Execute walks the list one output
 * file at a time; CreatePDFFileEx renders each blackboard, hands its pictures to background PNG
 * writers and draws the results into the document in list order, a page's worth behind the
 * rendering. The pictures must stay on disk until the document is saved, because the library loads
 * them only then. TDocument wraps the C library and converts its recorded errors into exceptions.
 * The background tasks receive just a picture and a path, so the document and the renderer stay
 * with the thread that runs the job.
 */
#include "blackboard/PDFCreator.h"

#include "blackboard/KokubanPngRenderer.h"
#include "platform/AtomicFile.h"
#include "shell/AppFolders.h"
#include "shell/Fonts.h"
#include "shell/Log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <cstdio>
#include <hpdf.h>
#include <png.h>

namespace {


// Adds the time since the timer was started (or last restarted) to total.
void AddElapsed(QElapsedTimer& timer, qint64& total) { total += timer.nsecsElapsed(), timer.restart(); }

}  // namespace

// Tells the reader that line breaks may differ with the device type and the characters used;
// DrawKokuban puts it at the foot of each page it opens.
const QString TPDFCreator::FooterText =
    QStringLiteral("※端末の種類や文字の内容（アルファベット・記号など）により、改行位置が異なる場合がございます。");

// ---- The PDF library, with its errors turned into exceptions after each call ----

class TPDFCreator::TDocument {
public:
    TDocument()
    {
        // The library keeps this object's address and passes it back to OnError as user_data.
        FDoc = HPDF_New(&TDocument::OnError, this);
        // Without a document there is no handle to query, so the allocation error is reported by
        // hand in the format Check uses.
        if (!FDoc)
            throw EPDFLibError(QStringLiteral("ERROR: %1-%2").arg(HPDF_FAILD_TO_ALLOC_MEM).arg(0));
        Check();
    }
    ~TDocument() { HPDF_Free(FDoc); }
    // A copy would free the same document twice, and the error handler would still point at the
    // first object.
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    void Setup(const QString& fontPath)
    {
        HPDF_SetPageMode(FDoc, HPDF_PAGE_MODE_USE_THUMBS);
        HPDF_SetCompressionMode(FDoc, HPDF_COMP_ALL);
        // The UTF-8 encoder has to be registered before it can be selected here or named in
        // HPDF_GetFont below.
        HPDF_UseUTFEncodings(FDoc);
        HPDF_SetCurrentEncoder(FDoc, "UTF-8");
        Check();
        // HPDF_TRUE embeds the font in the file. The returned name is the key by which
        // HPDF_GetFont finds the font just loaded.
        const char* name = HPDF_LoadTTFontFromFile(FDoc, QFile::encodeName(fontPath).constData(), HPDF_TRUE);
        Check();
        FFont = HPDF_GetFont(FDoc, name, "UTF-8");
        Check();
    }

    void AddPage()
    {
        // The new page becomes the target of the size queries, Text and DrawFitted, so it must
        // exist before any of them is called.
        FPage = HPDF_AddPage(FDoc);
        HPDF_Page_SetSize(FPage, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        Check();
    }
    double PageWidth() { return HPDF_Page_GetWidth(FPage); }
    double PageHeight() { return HPDF_Page_GetHeight(FPage); }

    void Text(double x, double y, double size, const QString& text)
    {
        // The font has to be set on each page before text is shown there. The text goes out as
        // UTF-8 bytes to match the encoding chosen in Setup.
        HPDF_Page_SetFontAndSize(FPage, FFont, HPDF_REAL(size));
        HPDF_Page_SetRGBFill(FPage, 0, 0, 0);
        HPDF_Page_SetTextRenderingMode(FPage, HPDF_FILL);
        HPDF_Page_BeginText(FPage);
        HPDF_Page_TextOut(FPage, HPDF_REAL(x), HPDF_REAL(y), text.toUtf8().constData());
        HPDF_Page_EndText(FPage);
        Check();
    }

    // The PNG file is read when the document is saved.
    HPDF_Image LoadPng(const QString& path)
    {
        HPDF_Image image = HPDF_LoadPngImageFromFile2(FDoc, QFile::encodeName(path).constData());
        Check();
        return image;
    }

    // The image fitted into the box, centred; with a grey frame one unit around it when
    // border is set.
    void DrawFitted(HPDF_Image image, const QRectF& box, bool border)
    {
        const double iw = HPDF_Image_GetWidth(image);
        const double ih = HPDF_Image_GetHeight(image);
        Check();
        // An image without extent has no scale; returning here avoids a division by zero.
        if (iw <= 0 || ih <= 0)
            return;
        // The smaller ratio keeps the whole image inside the box. An 800 x 600 picture in a 383.5
        // x 251.3 box gives 0.479 and 0.419; 0.419 wins, so it is drawn about 335 wide and 251.3
        // high, with some 24 units free on either side.
        const double scale = std::min(box.width() / iw, box.height() / ih);
        const double w = iw * scale;
        const double h = ih * scale;
        const double x = box.x() + (box.width() - w) / 2;
        const double y = box.y() + (box.height() - h) / 2;
        // The frame is a filled rectangle, so it must be painted before the image: the image then
        // covers all but the one unit that sticks out on each side.
        if (border) {
            HPDF_Page_SetRGBFill(FPage, 0.5, 0.5, 0.5);
            HPDF_Page_SetRGBStroke(FPage, 0.5, 0.5, 0.5);
            HPDF_Page_Rectangle(FPage, HPDF_REAL(x - 1), HPDF_REAL(y - 1), HPDF_REAL(w + 2), HPDF_REAL(h + 2));
            HPDF_Page_FillStroke(FPage);
        }
        HPDF_Page_DrawImage(FPage, image, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(w), HPDF_REAL(h));
        Check();
    }

    void Save(const QString& path)
    {
        HPDF_SaveToFile(FDoc, QFile::encodeName(path).constData());
        Check();
    }

private:
    // Runs inside the library's C frames: records the first error and returns.
    static void HPDF_STDCALL OnError(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data)
    {
        auto* self = static_cast<TDocument*>(user_data);
        // Later errors are often consequences of the first, so the first numbers are kept as the
        // cause.
        if (!self->FFailed) {
            self->FFailed = true;
            self->FErrorNo = error_no;
            self->FDetailNo = detail_no;
        }
    }
    // Throws from C++ code, after the library call has returned. FFailed is never cleared, so once
    // an error is recorded every later Check throws too and the document cannot be saved as if it
    // were complete.
    void Check() const
    {
        if (FFailed)
            throw EPDFLibError(QStringLiteral("ERROR: %1-%2").arg(FErrorNo).arg(FDetailNo));
    }

    HPDF_Doc FDoc = nullptr;
    HPDF_Font FFont = nullptr;
    HPDF_Page FPage = nullptr;
    bool FFailed = false;
    HPDF_STATUS FErrorNo = 0;
    HPDF_STATUS FDetailNo = 0;
};

// ---- TPDFCreator ----

TPDFCreator::TPDFCreator(QObject* owner) : TWorker(owner) {}

TPDFCreator::~TPDFCreator() = default;

void TPDFCreator::SetKokubanDataItems(const std::vector<const TKokubanDataItem*>& AKokubanDataItems)
{
    // Replaces the earlier list. Null entries are stored as null rather than dropped, because an
    // entry's index determines its page, its slot and its printed number.
    FKokubanDataItems.clear();
    FKokubanDataItems.reserve(AKokubanDataItems.size());
    for (const TKokubanDataItem* item : AKokubanDataItems)
        FKokubanDataItems.push_back(item ? item->Clone() : nullptr);
}

QString TPDFCreator::PdfChunkFilePath(const QString& AFilePath, int chunk)
{
    const qsizetype slash = AFilePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = AFilePath.lastIndexOf(QLatin1Char('.'));
    // A dot counts as the start of an extension only after the last slash: "out.d/list" becomes
    // "out.d/list_01". With neither character both indexes are -1 and there is no extension.
    const bool hasExt = dot > slash;
    const QString stem = hasExt ? AFilePath.left(dot) : AFilePath;
    const QString ext = hasExt ? AFilePath.mid(dot) : QString();
    // Two digits are a minimum width, not a limit: chunk 0 gives "_01", chunk 99 gives "_100".
    return stem + QStringLiteral("_%1").arg(chunk + 1, 2, 10, QLatin1Char('0')) + ext;
}

int TPDFCreator::PdfChunkCount(int AKokubanCount)
{
    // Rounds up: 150 blackboards need (150 + 149) / 150 = 1 file, 151 need 2.
    return AKokubanCount <= 0 ? 0 : (AKokubanCount + KokubanPerFile - 1) / KokubanPerFile;
}

bool TPDFCreator::PdfFileExists(const QString& AFilePath, int AKokubanCount)
{
    // Builds the names with the same two functions the run's output follows, so the answer covers
    // exactly the files that run would write.
    for (int chunk = 0; chunk < PdfChunkCount(AKokubanCount); ++chunk)
        if (QFileInfo::exists(PdfChunkFilePath(AFilePath, chunk)))
            return true;
    return false;
}

TPDFCreator::TSlotGeometry TPDFCreator::SlotGeometry(double pageWidth, double pageHeight, int slot)
{
    // Leaves 12 units at the top and 10 at the bottom and splits the rest in three. On A4 h is
    // (841.89 - 22) / 3 = 273.3. As y grows upwards, slot 0 is the top one with its box at y =
    // 568.6, and slot 2 has y = 22. Each box is 251.3 high; the 22 units above it hold the number.
    const double h = (pageHeight - 12 - 10) / 3;
    const double y = h * (2 - slot) + 10 + 12;
    const double boxHeight = h - 10 - 12;
    const double imageWidth = (pageWidth - 20) * 2 / 3;
    TSlotGeometry g;
    g.Number = QPointF(36, y + boxHeight + 6);
    g.ImageBox = QRectF(10, y, imageWidth, boxHeight);
    g.InfoBox = QRectF(10 + imageWidth, y, (pageWidth - 20) / 3, boxHeight);
    return g;
}

int TPDFCreator::InfoPictureWidth(const TSlotGeometry& geometry)
{
    // Gives the picture the proportions of its box, so DrawFitted fills the box almost exactly. On
    // A4: 191.76 * 752 / 251.30 = 573.8, rounded to 574 pixels.
    return int(geometry.InfoBox.width() * InfoPictureHeight / geometry.InfoBox.height() + 0.5);
}

QImage TPDFCreator::CreateKokubanPng(const TKokubanDataItem& KDItem, const QString& ACompanyName, bool AIsPadDX,
                                     const QString& ADisplayKoujiName)
{
    Q_UNUSED(AIsPadDX);
    // Uses a renderer of its own instead of FRenderer, so it works without a running job.
    TKokubanPngRenderer renderer;
    return renderer.Render(KDItem, ACompanyName, ADisplayKoujiName);
}

QRect TPDFCreator::DrawMamezuImage(QPainter& ACanvas, const QRect& AMamezuArea, const QString& AMamezuPath)
{
    // The leading :: selects the free function; without it the method would call itself.
    return ::DrawMamezuImage(ACanvas, AMamezuArea, AMamezuPath);
}

void TPDFCreator::WritePicturePng(const QImage& image, const QString& path)
{
    // The pictures live on disk only until the document is saved, and the library decodes
    // them again then: plain rows and light compression cost least on both sides.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        throw EInOutError(QStringLiteral("Cannot write the picture %1.").arg(path));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool written = false;  // set after setjmp: kept in memory across its return
    // With no error handler given, libpng reports a failure by jumping back to this setjmp, which
    // then returns non-zero. The block is skipped, written stays false and the cleanup below still
    // runs. The jump target must be set before the first call that can fail.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        // Rows are passed one at a time because QImage pads each to a multiple of four bytes: at a
        // width of 5 a row has 15 bytes of pixels but takes 16.
        for (int y = 0; y < rgb.height(); ++y)
            png_write_row(png, rgb.constScanLine(y));
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered data may reach the disk only at this point, so a failing close counts as a failed
    // write.
    const bool closed = std::fclose(file) == 0;
    if (!closed || !written) {
        QFile::remove(path);
        throw EInOutError(QStringLiteral("Cannot write the picture %1.").arg(path));
    }
}

void TPDFCreator::DoCallback(TPDFCreatorCallbackType type, int progress)
{
    // The values are captured by copy, and without a callback nothing is sent to the main thread.
    if (FCallback)
        SendToMain([this, type, progress] { FCallback(this, type, progress); });
}

void TPDFCreator::Execute()
{
    WriteLog(LogTag(), QStringLiteral("started."));
    DoCallback(pcctStarted, 0);
    const QString font = PdfFontFilePath();
    // Checked once before any rendering, so an absent font ends the job before work is spent on
    // pictures.
    if (!QFileInfo(font).isFile())
        throw EFontUtilsError(QStringLiteral("font regist error.(%1)").arg(font));

    TKokubanPngRenderer renderer;
    // FRenderer points to a local object shared by all files of the run; it is cleared on the
    // normal and the exception path so that it never outlives it.
    FRenderer = &renderer;
    try {
        // An empty list runs no pass and ends as completed with no files.
        for (int chunk = 0; chunk * KokubanPerFile < int(FKokubanDataItems.size()) && !Terminated(); ++chunk)
            CreatePDFFileEx(chunk);
    } catch (...) {
        FRenderer = nullptr;
        throw;
    }
    FRenderer = nullptr;

    if (Terminated()) {
        WriteLog(LogTag(), QStringLiteral("aborted."));
        DoCallback(pcctAborted, 100);
    } else {
        WriteLog(LogTag(), QStringLiteral("completed."));
        DoCallback(pcctCompleted, 100);
    }
}

void TPDFCreator::HandleFailure(const QString& className, const QString& message)
{
    WriteLog(LogTag(), QStringLiteral("Failed. %1 raised : %2").arg(className, message));
    WriteLog(LogTag(), QStringLiteral("failed."));
    DoCallback(pcctFailed, 100);
}

// One blackboard between rendering and drawing: its PNG files are being written while
// the next blackboards render.
struct TPDFCreator::TPendingKokuban {
    int Position = 0;  // in the file
    int Number = 0;    // in the whole list
    bool Empty = true;
    bool White = false;
    QString BoardPath;
    QString InfoPath;
    std::future<void> BoardWritten;
    std::future<void> InfoWritten;
};

void TPDFCreator::CreatePDFFileEx(int chunk)
{
    // The pictures of this file, read by the library when it saves; removed in every case.
    QDir().mkpath(GetWindowsTempPath());
    QTemporaryDir workDir(GetWindowsTempPath() + QStringLiteral("tcpc_XXXXXX"));
    if (!workDir.isValid())
        throw EInOutError(QStringLiteral("Cannot create a temporary folder in %1. (%2)")
                              .arg(GetWindowsTempPath(), workDir.errorString()));
    // Declared after the folder: its pending writes end before the folder goes.
    std::deque<TPendingKokuban> pending;
    QElapsedTimer timer;
    timer.start();
    TDocument doc;
    doc.Setup(PdfFontFilePath());
    AddElapsed(timer, FTimings.LibraryNs);

    const int total = int(FKokubanDataItems.size());
    const int first = chunk * KokubanPerFile;
    // The last file takes the remainder: of 320 blackboards, chunk 2 starts at 300 and holds 20.
    const int count = std::min(KokubanPerFile, total - first);
    for (int p = 0; p < count; ++p) {
        const int number = first + p + 1;
        // Measured over the whole list, not this file, and reported only on change. With 300
        // blackboards, numbers 2, 3 and 4 all round to 1 and cause one report. FLastProgress
        // starts at -1, so a first value of 0 is reported too.
        const int progress = int(number * 100.0 / total + 0.5);
        if (progress != FLastProgress) {
            FLastProgress = progress;
            DoCallback(pcctInterim, progress);
        }
        if (Terminated())
            return;
        pending.emplace_back();
        pending.back().Position = p;
        pending.back().Number = number;
        // A reference into the list: resetting it empties the entry but keeps the vector's size,
        // so the total and the numbering stay valid. The run uses up its list, and a further run
        // needs it set again.
        std::unique_ptr<TKokubanDataItem>& entry = FKokubanDataItems[size_t(first + p)];
        if (entry) {
            RenderKokuban(workDir.path(), *entry, pending.back());
            entry.reset();  // rendered: its memory goes back at once
        }
        // A page of blackboards is written while the next one renders.
        if (pending.size() > size_t(KokubanPerPage)) {
            DrawKokuban(doc, pending.front());
            pending.pop_front();
        }
    }
    // Draws what the loop left waiting, up to three blackboards; a file of two is drawn entirely
    // here.
    for (; !pending.empty(); pending.pop_front())
        DrawKokuban(doc, pending.front());
    // Catches a stop request made after the loop's last check, before the target is touched.
    if (Terminated())
        return;

    // Written beside the target and renamed into place once complete.
    const QString target = PdfChunkFilePath(FPDFFilePath, chunk);
    TAtomicFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create the file %1. (%2)").arg(target, file.errorString()));
    // Restarted so that the drawing, which DrawKokuban has already timed, is not counted twice.
    timer.restart();
    // The library opens the path itself; the file object supplies the name and the final commit.
    doc.Save(file.fileName());
    AddElapsed(timer, FTimings.LibraryNs);
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write the file %1. (%2)").arg(target, file.errorString()));
    // Reached only after the commit, so the list names finished files only.
    FSavedFileList.append(target);
}

QString TPDFCreator::SavePictureAsync(const QImage& image, const QString& workDir, std::future<void>& done)
{
    // The counter runs on across files, so no two pictures of this object share a name.
    const QString path = QDir(workDir).filePath(QStringLiteral("%1.png").arg(++FPictureCounter));
    // The task holds its own copies of the picture and path, so the caller's may go. An exception
    // in WritePicturePng is stored in the future and surfaces at get() in DrawKokuban.
    done = std::async(std::launch::async, [image, path] { WritePicturePng(image, path); });
    return path;
}

void TPDFCreator::RenderKokuban(const QString& workDir, const TKokubanDataItem& item, TPendingKokuban& pending)
{
    QElapsedTimer timer;
    timer.start();
    const QImage board = FRenderer->Render(item, FCompanyName, FDisplayKoujiName);
    // Every slot's listing picture has the same size.
    const int infoWidth = InfoPictureWidth(SlotGeometry(A4Width, A4Height, 0));
    const QImage info = FRenderer->RenderInfo(KokubanInfoText(item), infoWidth, InfoPictureHeight);
    AddElapsed(timer, FTimings.RenderNs);
    pending.Empty = false;
    // Decides whether DrawFitted adds the grey frame, without which a white board's edge would be
    // lost on the page.
    pending.White = item.KokubanColor() == kcWhite;
    pending.BoardPath = SavePictureAsync(board, workDir, pending.BoardWritten);
    pending.InfoPath = SavePictureAsync(info, workDir, pending.InfoWritten);
    // Counts only the starting of the writers; DrawKokuban adds the time spent waiting for them.
    // EncodeNs is thus the delay to this thread, not the writers' own working time.
    AddElapsed(timer, FTimings.EncodeNs);
}

void TPDFCreator::DrawKokuban(TDocument& doc, TPendingKokuban& pending)
{
    QElapsedTimer timer;
    timer.start();
    // Comes before the check for an empty entry, so a page is opened even when its first slot
    // stays blank; otherwise the next blackboards would land on the previous page.
    if (pending.Position % KokubanPerPage == 0) {
        doc.AddPage();
        doc.Text(36, 6, 12, FooterText);
    }
    AddElapsed(timer, FTimings.LibraryNs);
    if (pending.Empty)
        return;
    // Both files must be complete before the library is given their paths. get() also rethrows a
    // writer's failure, which ends the file.
    pending.BoardWritten.get();
    pending.InfoWritten.get();
    AddElapsed(timer, FTimings.EncodeNs);
    const TSlotGeometry g = SlotGeometry(doc.PageWidth(), doc.PageHeight(), pending.Position % KokubanPerPage);
    doc.Text(g.Number.x(), g.Number.y(), 12, QString::number(pending.Number));
    doc.DrawFitted(doc.LoadPng(pending.BoardPath), g.ImageBox, pending.White);
    doc.DrawFitted(doc.LoadPng(pending.InfoPath), g.InfoBox, false);
    AddElapsed(timer, FTimings.LibraryNs);
}
