/*
 * Paints a progress overlay: a blurred snapshot of the owner, title lines, a percentage and a bar.
 * SetOwnerForm takes the snapshot and shows the form; SetTitle and SetProgress change the state
 * that paintEvent draws. StartDummy lets a timer advance the value by itself until StopDummy,
 * hiding or destruction ends it.
 */
#include "shell/ui/ProgressForm2.h"

#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/ui/CustomBackForm.h"
#include "shell/ui/OverlayImages.h"

#include <QPainter>
#include <QRegularExpression>

namespace {

constexpr int kTitlePoints = 16;
constexpr int kPercentPoints = 12;

}  // namespace

// Computes the rectangles without painting. For a 1000 x 600 client and value 50 the bar runs from
// x 300 to 499 and y 306 to 327. The value is not clamped here; 0 to 100 keeps the bar within its
// 400 pixels.
TProgressLayout ProgressLayout(const QSize& client, int titleLines, int lineHeight, int value)
{
    const int cw = client.width();
    const int ch = client.height();
    TProgressLayout layout;
    if (titleLines > 0) {
        QRect title = QRect(12, 14, 486, 80).translated((cw - 512) / 2, (ch - 212) / 2);
        if (titleLines > 1) {
            // Makes the title exactly as high as its lines, around the same centre: three lines of
            // 30 need 90, so 5 pixels are added above and below; two lines of 25 give -15 and
            // shrink it.
            const int grow = (titleLines * lineHeight - 80) / 2;
            title.adjust(0, -grow, 0, grow);
        }
        layout.Title = title;
    }
    // Starting at 96 puts the text's centre 48 pixels below the window's middle, under the bar.
    layout.Percent = QRect(0, 96, cw, ch - 96);
    const int left = cw / 2 - 200;
    const int right = left + value * 400 / 100;
    layout.Bar = QRect(QPoint(left, ch / 2 + 6), QPoint(right - 1, ch / 2 + 28 - 1));
    return layout;
}

TDummyProgress::TDummyProgress(TCallback callback, QObject* parent) : QObject(parent), FCallback(std::move(callback))
{
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, &TDummyProgress::Tick);
}

void TDummyProgress::Start() { FTimer.start(); }

void TDummyProgress::Cancel()
{
    FCancelled = true;
    FTimer.stop();
}

void TDummyProgress::Tick()
{
    if (!FCancelled && FCallback)
        FCallback(this);
}

TProgressForm2::TProgressForm2(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(UiFont(PointSizeToPixels(kTitlePoints)));
    hide();
}

TProgressForm2::~TProgressForm2() { StopDummy(); }

void TProgressForm2::SetOwnerForm(QWidget* AForm)
{
    // Hidden first so the overlay is not part of its own snapshot. Hiding a visible form also
    // stops the dummy progress, so StartDummy belongs after this call.
    hide();
    SetImage(SnapshotOwner(AForm));
    if (parentWidget() != AForm)
        setParent(AForm);
    // Needed after setParent too, which hides the widget.
    show();
    raise();
    setGeometry(AForm->rect());
}

void TProgressForm2::SetImage(const QImage& source) { FBackImage = BlurSnapshot(source, QSize(96, 96)); }

void TProgressForm2::SetTitle(const QString& ATitle)
{
    // The pair \r\n comes first in the pattern so that it counts as one break. A single trailing
    // break adds no line: "a\r\nb\r\n" gives two.
    FTitleLines = ATitle.isEmpty() ? QStringList() : ATitle.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!FTitleLines.isEmpty() && FTitleLines.back().isEmpty())
        FTitleLines.removeLast();
    update();
}

void TProgressForm2::SetProgress(int AValue)
{
    FValue = AValue;
    update();
}

void TProgressForm2::StartDummy(int ADummyStep)
{
    FDummyStep = ADummyStep;
    // Replaces a running timer; FValue is kept, so the progress goes on from where it stands.
    StopDummy();
    FDummyThread = new TDummyProgress([this](TDummyProgress* sender) { OnDummyTick(sender); }, this);
    FDummyThread->Start();
}

void TProgressForm2::StopDummy()
{
    if (!FDummyThread)
        return;
    FDummyThread->Cancel();
    // Deferred, since this may run inside that object's own tick.
    FDummyThread->deleteLater();
    FDummyThread = nullptr;
}

void TProgressForm2::OnDummyTick(TDummyProgress* sender)
{
    if (sender != FDummyThread)
        return;
    // Stops at 100: 95 with a step of 10 becomes 100.
    FValue = std::min(FValue + FDummyStep, 100);
    update();
}

void TProgressForm2::hideEvent(QHideEvent* event)
{
    StopDummy();
    QWidget::hideEvent(event);
}

void TProgressForm2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FBackImage.isNull())
        return;
    painter.drawImage(QPoint(0, 0), FBackImage);
    DrawLoading(painter, rect());

    const QFont titleFont = UiFont(PointSizeToPixels(kTitlePoints));
    const TProgressLayout layout =
        ProgressLayout(size(), int(FTitleLines.size()), QFontMetrics(titleFont).boundingRect(QStringLiteral("Wg")).height(), FValue);
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    if (FTitleLines.size() == 1)
        painter.drawText(layout.Title, Qt::AlignCenter | Qt::TextSingleLine, FTitleLines.front());
    else if (FTitleLines.size() > 1)
        painter.drawText(layout.Title, Qt::AlignCenter, FTitleLines.join(QLatin1Char('\n')));

    painter.setFont(UiFont(PointSizeToPixels(kPercentPoints)));
    painter.setPen(QColor(192, 192, 192));
    painter.drawText(layout.Percent, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("%1 %").arg(FValue));

    // Value 0 gives a width of 0, and no bar is drawn.
    if (layout.Bar.width() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(255, 204, 0));
        // The half pixel inset centres the 1 pixel outline on whole pixels, inside the bar's
        // rectangle.
        painter.drawRoundedRect(QRectF(layout.Bar).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
}
