/*
 * Paints a blackboard into an image, and a text listing into another. Render takes the template
 * and the composed background from caches that fill on demand, draws the pasted picture, and then
 * takes each template entry through three steps: PlanKokubanEntry chooses text, box and heights, a
 * fitting function lays the text out, and DrawTextLayout paints it. RenderInfo does the same for
 * one plain text, such as KokubanInfoText builds. Planning needs no painter, so the choice of text
 * and box can be followed apart from the drawing.
 */
#include "blackboard/KokubanPngRenderer.h"

#include "platform/Clock.h"
#include "shell/Fonts.h"
#include "shell/ImageResample.h"
#include "shell/KokubanCompose.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

// The values follow the member order: 58 and 19 bound ordinary text, 32 and 19 the company name,
// and the inner four are the remark heights by size type.
const TKokubanFontHeights kLandscape{58, 19, 32, 19, {30, 43, 62, 123}};
const TKokubanFontHeights kPortrait{65, 21, 36, 21, {34, 48, 71, 138}};

// The foreground of a colour, and the one used when the template has none of its own.
QString ForegroundName(TKokubanColor color) { return KokubanColorName(color) + QStringLiteral(".png"); }
QString FallbackForegroundName(TKokubanColor color)
{
    return color == kcWhite || color == kcYellow ? QStringLiteral("white.png") : QStringLiteral("black.png");
}
QString BackgroundName(TKokubanColor color) { return KokubanColorName(color) + QStringLiteral("_background.png"); }

TTargetAppType AppOf(const TKokubanDataItem& item) { return item.IsDekigata() ? tatDekigata : tatNormal; }

QString WithoutBackspaces(QString s) { return s.remove(QChar(0x08)); }

// A rectangle given by its edges (right and bottom exclusive), as the box arithmetic
// moves edges one by one.
struct TEdges {
    // Since R and B are exclusive, edges 13 and 107 make a width of 94 with no one to add.
    int L, T, R, B;
    QRect Rect() const { return QRect(L, T, R - L, B - T); }
};

}  // namespace

const TKokubanFontHeights& TKokubanFontHeights::Of(bool landscape) { return landscape ? kLandscape : kPortrait; }

std::optional<TKokubanEntryPlan> PlanKokubanEntry(const TKokubanDataItem& item, const TKokubanField& field,
                                                  const TKokubanEntry& entry, bool landscape,
                                                  const QString& companyName, const QString& displayKoujiName,
                                                  const QString& today)
{
    const TKokubanFieldType type = field.FieldType();
    const bool isValue = entry.EntryType() == ketValue;
    QString text;
    // An entry that is neither title nor value leaves the text empty and so ends at the empty
    // check below, like an entry with nothing to print.
    if (entry.EntryType() == ketTitle) {
        text = item.GetTitle(field.FieldName());
    } else if (isValue) {
        // The caller's display name replaces the stored construction name only when it is not
        // empty. The company and the date come from the caller alone; what the item holds for them
        // is not looked at.
        if (type == kftKoujiName)
            text = displayKoujiName.isEmpty() ? item.GetValue(field.FieldName()) : displayKoujiName;
        else if (type == kftCompany)
            text = companyName;
        else if (type == kftDate)
            text = today;
        else
            text = item.GetValue(field.FieldName());
    }
    if (text.isEmpty())
        return std::nullopt;

    const TKokubanFontHeights& heights = TKokubanFontHeights::Of(landscape);
    TKokubanEntryPlan plan;
    // Tabs become single spaces before any fitting, so the layout measures the same characters
    // that are drawn.
    plan.Text = text.replace(u'\t', u' ');
    plan.HorzAlign = entry.HorzAlign();
    plan.VertAlign = entry.VertAlign();
    plan.Largest = heights.Largest;
    plan.Smallest = heights.Smallest;
    // The text keeps 3 px from the left and right of the entry: left 10 and width 100 give the
    // edges 13 and 107. Top and bottom are not moved.
    TEdges e{entry.Left() + 3, entry.Top(), entry.Left() + entry.Width() - 3, entry.Top() + entry.Height()};

    if (type == kftComment && isValue) {
        // Small remarks move the edges further in, from 13 and 107 to 18 and 103; middle-sized
        // ones do so only on a portrait board, to 16 and 105. Other sizes keep the box. The title
        // of a remarks field does not come here and is fitted like ordinary text.
        const TKokubanFontSizeType size = item.KokubanFontSizeType();
        if (size == kfstSmall)
            e = {e.L + 4 + 1, e.T + 4, e.R - 4, e.B - 4};
        else if (size == kfstMiddle && !landscape)
            e = {e.L + 2 + 1, e.T + 4, e.R - 2, e.B - 4};
        plan.Fixed = true;
        // The size type is used directly as an index, so it must lie between 0 and 3. Both heights
        // are set alike because remarks are not shrunk to fit.
        plan.Largest = plan.Smallest = heights.Remarks[size];
        // The alignment stored with the blackboard goes before the template's, which stays in
        // force when the item has no such field.
        if (const TDataItem2* remarks = item.GetDataItem(field.FieldName())) {
            plan.HorzAlign = remarks->ValueHAlign();
            plan.VertAlign = remarks->ValueVAlign();
        }
    } else if (type == kftCompany) {
        // The box grows by 80 px to the right only, and only when the template entry asks for it.
        if (entry.AdjustWidthByDate())
            e.R += 80;
        plan.Largest = heights.CompanyLargest;
        plan.Smallest = heights.CompanySmallest;
    } else {
        // Set for the value of a date field, not for its title; Render passes it on to the
        // fitting.
        plan.DateInsets = type == kftDate && isValue;
    }
    plan.Box = e.Rect();
    return plan;
}

QString KokubanInfoText(const TKokubanDataItem& item)
{
    QString text;
    for (int i = 0; i < item.DataCount(); ++i) {
        const TDataItem2* f = item.GetDataItem(i);
        switch (f->FieldType()) {
        case kftComment:
            // Remarks get a line break before and an empty line after them; empty remarks add
            // nothing, not even the breaks.
            if (!f->Value().isEmpty())
                text += QStringLiteral("\r\n") + f->Value() + QStringLiteral("\r\n\r\n");
            break;
        case kftKoujiName:
        case kftCompany:
        case kftDate:
            break;
        default:
            // A field is listed even when its value is empty. Both arguments go in with one call,
            // so a "%2" inside a title is printed as it stands and not replaced by the value.
            text += QStringLiteral("%1：%2\r\n").arg(WithoutBackspaces(f->Title()), WithoutBackspaces(f->Value()));
        }
    }
    if (item.IsDekigata()) {
        const auto line = [](const QString& title, const QString& value) {
            return QStringLiteral("%1 : %2\r\n").arg(title, value);
        };
        // These three lines are added whether or not they have values, so the listing of such a
        // blackboard has a constant ending.
        text += line(QStringLiteral("測点名"), item.StationName());
        text += line(QStringLiteral("検測点名"), item.ExamPointSymbol());
        text += line(QStringLiteral("設計値"), item.MeasurementPlan());
    }
    return text;
}

QRect DrawMamezuImage(QPainter& painter, const QRect& area, const QString& path)
{
    QImage image;
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        image.load(path, "PNG");
    else
        image = QImageReader(path).read();
    // The 28 px are a margin of 14 on each side.
    const int boxW = area.width() - 28;
    const int boxH = area.height() - 28;
    // An area of 28 px or less in either direction leaves no room and is answered like an
    // unreadable picture, with an empty rectangle and nothing drawn.
    if (image.isNull() || boxW <= 0 || boxH <= 0)
        return QRect();
    const QSize size = FitSizeKeepAspect(boxW, boxH, image.width(), image.height());
    // In an area from 0 with a width of 228, a picture fitted to 150 starts at 228 - 14 - 150 = 64
    // and ends 14 px before the edge.
    const QRect target(area.left() + area.width() - 14 - size.width(), area.top() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    // Saving and restoring keeps the smoothing hint from staying on the caller's painter, which
    // goes on to draw the texts.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
    return target;
}

TKokubanPngRenderer::TKokubanPngRenderer() : FKokubanMetrics(KokubanFont(20)), FInfoMetrics(UiFont(20)) {}

TKokubanPngRenderer::~TKokubanPngRenderer() = default;

const TKokubanTmpl& TKokubanPngRenderer::Template(TTargetAppType tat, int type)
{
    // The lookup itself creates an empty slot. If reading the template then raises an error, the
    // slot stays empty and the next call tries again.
    auto& slot = FTemplates[{int(tat), type}];
    if (!slot)
        slot = std::make_unique<TKokubanTmpl>(tat, type, false);
    return *slot;
}

const QImage& TKokubanPngRenderer::Composed(TTargetAppType tat, int type, TKokubanColor color)
{
    // The colour is part of the key, as each colour has its own images: one template used in two
    // colours takes two entries.
    const auto key = std::make_tuple(int(tat), type, int(color));
    auto found = FComposed.find(key);
    if (found != FComposed.end())
        return found->second;
    const QDir dir(TKokubanTmpl::GetTmplDir(tat, type));
    QString foreground = dir.filePath(ForegroundName(color));
    // A template without a foreground for this colour uses the general white or black one; the
    // background has no such substitute.
    if (!QFileInfo::exists(foreground))
        foreground = dir.filePath(FallbackForegroundName(color));
    const QImage image = ComposeKokubanPng(foreground, dir.filePath(BackgroundName(color)), int(color))
                             .convertToFormat(QImage::Format_RGB32);
    // References into a map stay valid when other entries are added, so the returned image can be
    // used while the cache grows. A failed composition raises its error before this point and
    // stores nothing.
    return FComposed.emplace(key, image).first->second;
}

QImage TKokubanPngRenderer::Render(const TKokubanDataItem& item, const QString& companyName,
                                   const QString& displayKoujiName)
{
    const TTargetAppType tat = AppOf(item);
    const TKokubanTmpl& tmpl = Template(tat, item.KokubanType());
    // The copy is what gets painted on; the cached image must stay free of texts for the next
    // blackboard of the same kind.
    QImage image = Composed(tat, item.KokubanType(), item.KokubanColor()).copy();
    // A square board counts as landscape. This choice selects the font heights and the insets for
    // all its entries.
    const bool landscape = image.width() >= image.height();
    // Read once for each blackboard, so all its date fields show the same day.
    const QString today = TClock::Instance().Now().date().toString(QStringLiteral("yyyy/MM/dd"));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TKokubanColor color = item.KokubanColor();
    // Dark boards get white text and the others black; the pen is set once and serves every entry.
    painter.setPen(color == kcGreen || color == kcJetBlack ? Qt::white : Qt::black);
    painter.setBrush(Qt::NoBrush);

    const QString mamezu = item.ExternalImageData().FilePath();
    // A path to a file that is gone, or a template without a picture box, does not stop the
    // rendering; the board is drawn without the picture.
    if (tmpl.MamezuExists() && !mamezu.isEmpty() && QFileInfo(mamezu).isFile())
        DrawMamezuImage(painter,
                        QRect(tmpl.MamezuLeft(), tmpl.MamezuTop(), tmpl.MamezuWidth(), tmpl.MamezuHeight()), mamezu);

    for (int i = 0; i < tmpl.FieldCount(); ++i) {
        const TKokubanField& field = *tmpl.GetField(i);
        for (int j = 0; j < field.EntryCount(); ++j) {
            const auto plan =
                PlanKokubanEntry(item, field, *field.Entrys(j), landscape, companyName, displayKoujiName, today);
            if (!plan)
                continue;
            // Remarks are wrapped at one given height, while other texts are fitted between the
            // largest and smallest height. Both use the same metrics object that DrawTextLayout
            // receives, so measuring and drawing agree.
            const TTextLayout layout =
                plan->Fixed ? FitTextFixed(plan->Box, plan->Text, plan->Largest, plan->HorzAlign, plan->VertAlign,
                                           FKokubanMetrics)
                            : FitTextToRect(plan->Box, plan->Text, plan->Largest, plan->Smallest,
                                            TTextInsets{landscape, plan->DateInsets}, plan->HorzAlign,
                                            plan->VertAlign, FKokubanMetrics);
            DrawTextLayout(painter, layout, FKokubanMetrics);
        }
    }
    // The painter must let go of the image before its pixels are converted.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage TKokubanPngRenderer::RenderInfo(const QString& text, int width, int height)
{
    // A side of 0 or less becomes 1 px, since an image without size is null and cannot be painted
    // on.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The size is found in points but FitTextFixed takes pixels, so it is converted in between.
    // The search and the layout share one metrics object; with different ones a size found to fit
    // might not.
    const int px = PointSizeToPixels(InfoTextPointSize(text, width, height, FInfoMetrics));
    const TTextLayout layout = FitTextFixed(image.rect(), text, px, khalLeft, kvalTop, FInfoMetrics);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    DrawTextLayout(painter, layout, FInfoMetrics);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}
