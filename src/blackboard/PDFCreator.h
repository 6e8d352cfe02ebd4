#pragma once
// The worker that prints a list of blackboards as PDF files for the user to check:
// three blackboards per A4 page, each with its number, the blackboard as the tablet shows
// it on the left two thirds and a listing of its fields on the right third, at most 150
// blackboards per file ("<name>_01.pdf", "<name>_02.pdf", ...).
//
// The creator keeps its own copies of the blackboards (an empty entry keeps its slot
// empty and still counts), so the window that started it may change or free its lists
// at once. Each file is written to a temporary file beside it and renamed into place
// only when complete: a failed or stopped job leaves no half file under the user's name;
// files already finished stay.
//
// The rendered pictures go to PNG files in a private temporary folder and are read by
// the PDF library only while the file is saved, so memory does not grow with the number
// of blackboards; the folder is removed in every case. The fonts are those registered at
// start-up (RegisterFonts); the PDF embeds IPAex Gothic with UTF-8 text.

#include "blackboard/KokubanDataItem.h"
#include "platform/Exception.h"
#include "shell/Worker.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QPainter;
class TKokubanPngRenderer;

// An error of the PDF library: "ERROR: <error number>-<detail number>".
TC_DECLARE_EXCEPTION(EPDFLibError, Exception);
// The font the PDF embeds cannot be used: "font regist error.(<path>)".
TC_DECLARE_EXCEPTION(EFontUtilsError, Exception);

enum TPDFCreatorCallbackType { pcctStarted, pcctInterim, pcctCompleted, pcctAborted, pcctFailed };

class TPDFCreator : public TWorker {
public:
    using TPDFCreatorCallback =
        std::function<void(TPDFCreator* Sender, TPDFCreatorCallbackType CallbackType, int Progress)>;

    static constexpr int KokubanPerPage = 3;
    static constexpr int KokubanPerFile = 150;
    // Height in pixels of the listing picture.
    static constexpr int InfoPictureHeight = 752;
    // The library's A4 page in PDF units.
    static constexpr double A4Width = 595.276;
    static constexpr double A4Height = 841.89;
    static const QString FooterText;

    // Where one slot's parts go on a page (PDF units, origin at the lower left).
    struct TSlotGeometry {
        QPointF Number;
        QRectF ImageBox;  // x, y (bottom), width, height
        QRectF InfoBox;
    };
    // Time spent in the three stages of a run, in nanoseconds.
    struct TTimings {
        qint64 RenderNs = 0;
        qint64 EncodeNs = 0;
        qint64 LibraryNs = 0;
    };

    explicit TPDFCreator(QObject* owner);
    ~TPDFCreator() override;

    // Inputs, set before Start().
    const QString& PDFFilePath() const { return FPDFFilePath; }
    void SetPDFFilePath(const QString& value) { FPDFFilePath = value; }
    const QString& CompanyName() const { return FCompanyName; }
    void SetCompanyName(const QString& value) { FCompanyName = value; }
    const QString& DisplayKoujiName() const { return FDisplayKoujiName; }
    void SetDisplayKoujiName(const QString& value) { FDisplayKoujiName = value; }
    // Runs on the main thread while the worker waits; not once the job is terminated.
    void SetCallback(const TPDFCreatorCallback& value) { FCallback = value; }
    // The blackboards in print order; a null entry leaves its slot empty. Copied here.
    void SetKokubanDataItems(const std::vector<const TKokubanDataItem*>& AKokubanDataItems);

    // The files written, in order; complete after the last report.
    QStringList GetSaveFileList() const { return FSavedFileList; }
    TTimings Timings() const { return FTimings; }

    // The file of chunk (from 0): the path with its extension replaced by "_%.2d" and
    // the extension ("a.pdf" -> "a_01.pdf"; no extension -> "a_01").
    static QString PdfChunkFilePath(const QString& AFilePath, int chunk);
    static int PdfChunkCount(int AKokubanCount);
    // Whether any file a list of that many blackboards would produce exists.
    static bool PdfFileExists(const QString& AFilePath, int AKokubanCount);
    static TSlotGeometry SlotGeometry(double pageWidth, double pageHeight, int slot);
    static int InfoPictureWidth(const TSlotGeometry& geometry);

    // One blackboard rendered as the tablet shows it (24-bit). AIsPadDX changes nothing.
    static QImage CreateKokubanPng(const TKokubanDataItem& KDItem, const QString& ACompanyName, bool AIsPadDX,
                                   const QString& ADisplayKoujiName);
    static QRect DrawMamezuImage(QPainter& ACanvas, const QRect& AMamezuArea, const QString& AMamezuPath);
    // Writes the picture as a 24-bit PNG file made for fast writing and reading: rows
    // unfiltered, the fastest zlib level. Raises EInOutError when it cannot be written.
    static void WritePicturePng(const QImage& image, const QString& path);

protected:
    void Execute() override;
    void HandleFailure(const QString& className, const QString& message) override;
    QString LogTag() const override { return QStringLiteral("TPDFCreator"); }

private:
    class TDocument;
    struct TPendingKokuban;
    void DoCallback(TPDFCreatorCallbackType type, int progress);
    void CreatePDFFileEx(int chunk);
    // Renders the blackboard and its listing; their PNG files are written meanwhile.
    void RenderKokuban(const QString& workDir, const TKokubanDataItem& item, TPendingKokuban& pending);
    // Adds the page when the slot opens one, then the number and both pictures.
    void DrawKokuban(TDocument& doc, TPendingKokuban& pending);
    // Starts writing the picture as a PNG file into workDir; returns its path.
    QString SavePictureAsync(const QImage& image, const QString& workDir, std::future<void>& done);

    QString FPDFFilePath;
    QString FCompanyName;
    QString FDisplayKoujiName;
    TPDFCreatorCallback FCallback;
    std::vector<std::unique_ptr<TKokubanDataItem>> FKokubanDataItems;
    QStringList FSavedFileList;
    int FLastProgress = -1;
    int FPictureCounter = 0;
    TKokubanPngRenderer* FRenderer = nullptr;  // the run's renderer, during Execute
    TTimings FTimings;
};
