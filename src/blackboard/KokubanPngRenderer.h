#pragma once
// Renders blackboards as the tablet shows them, for the printed blackboard list: the
// template's foreground over its background, the pasted image in the template's box,
// and every entry's text fitted into its box in the rounded blackboard font. Also the
// text listing printed beside each blackboard.
//
// The renderer keeps what several blackboards share (templates, composed backgrounds,
// font metrics); one renderer serves one thread.

#include "blackboard/KokubanDataItem.h"
#include "blackboard/KokubanTextFit.h"
#include "blackboard/KokubanTmpl.h"
#include "platform/Exception.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class QPainter;

// Font heights in pixels of the template image, by the board's orientation.
struct TKokubanFontHeights {
    int Largest;
    int Smallest;
    int CompanyLargest;
    int CompanySmallest;
    int Remarks[4];  // by TKokubanFontSizeType
    static const TKokubanFontHeights& Of(bool landscape);
};

// What one template entry draws.
struct TKokubanEntryPlan {
    QString Text;
    QRect Box;
    bool Fixed = false;  // remarks: at the fixed height Largest, wrapped
    int Largest = 0;
    int Smallest = 0;
    bool DateInsets = false;
    TKokubanHorzAlign HorzAlign = khalLeft;
    TKokubanVertAlign VertAlign = kvalTop;
};

// The text, box and fitting of one entry of a template field, or nothing when the entry
// draws nothing (an empty text, an entry that is neither title nor value). today is the
// date printed into date values.
std::optional<TKokubanEntryPlan> PlanKokubanEntry(const TKokubanDataItem& item, const TKokubanField& field,
                                                  const TKokubanEntry& entry, bool landscape,
                                                  const QString& companyName, const QString& displayKoujiName,
                                                  const QString& today);

// The text listing of a blackboard: its fields in order (titles and values, the remarks
// on their own lines; construction name, company and date left out) and, for an as-built
// blackboard, the station, exam point and measurement plan.
QString KokubanInfoText(const TKokubanDataItem& item);

// Draws the picture file (".png" in any case as PNG, other files by their content) into
// the area less 28 px each way, keeping its aspect ratio, 14 px from the area's right
// edge and centred vertically. Returns the rectangle drawn; empty when the file cannot
// be read.
QRect DrawMamezuImage(QPainter& painter, const QRect& area, const QString& path);

class TKokubanPngRenderer {
public:
    TKokubanPngRenderer();
    ~TKokubanPngRenderer();

    // The blackboard as a 24-bit image. The template folder's images must be readable
    // (EKokubanComposeError otherwise); a bad template raises its own errors.
    QImage Render(const TKokubanDataItem& item, const QString& companyName, const QString& displayKoujiName);

    // The listing picture: white, width x height, the text in the UI font at the
    // largest size from 30 pt down to 9 pt that fits (at 9 pt it may run off the
    // bottom), wrapped from the top left.
    QImage RenderInfo(const QString& text, int width, int height);

private:
    const TKokubanTmpl& Template(TTargetAppType tat, int type);
    const QImage& Composed(TTargetAppType tat, int type, TKokubanColor color);

    std::map<std::pair<int, int>, std::unique_ptr<TKokubanTmpl>> FTemplates;
    std::map<std::tuple<int, int, int>, QImage> FComposed;
    TFontTextMetrics FKokubanMetrics;
    TFontTextMetrics FInfoMetrics;
};
