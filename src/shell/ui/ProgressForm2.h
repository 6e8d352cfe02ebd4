#pragma once
// The progress overlay: a heavily blurred picture of the waiting window, the loading
// panel, the job's title, a percentage and a bar. For jobs without progress of their
// own a ticker on the main thread advances the bar by a fixed step every 100 ms.

#include <QImage>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

// Where the overlay draws its parts in a client area of that size.
struct TProgressLayout {
    QRect Title;    // empty without title lines
    QRect Percent;  // the percentage is centred in it
    QRect Bar;      // zero width at 0 %
};
TProgressLayout ProgressLayout(const QSize& client, int titleLines, int lineHeight, int value);

// Calls its callback every 100 ms on the main thread until cancelled.
class TDummyProgress : public QObject {
    Q_OBJECT
public:
    using TCallback = std::function<void(TDummyProgress*)>;
    TDummyProgress(TCallback callback, QObject* parent);

    void Start();
    void Cancel();
    bool IsCancelled() const { return FCancelled; }
    // One tick, as the timer gives it (tests call it instead of waiting).
    void Tick();

private:
    TCallback FCallback;
    QTimer FTimer;
    bool FCancelled = false;
};

class TProgressForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TProgressForm2(QWidget* owner);
    ~TProgressForm2() override;

    // Takes the owner's picture, blurs it and covers the owner's client area.
    void SetOwnerForm(QWidget* AForm);
    // The background: the picture shrunk to 96 x 96 and enlarged back.
    void SetImage(const QImage& source);
    // The title, split at its line breaks.
    void SetTitle(const QString& ATitle);
    // Not clamped: callers pass 0 to 100.
    void SetProgress(int AValue);
    // Advances the bar by step every 100 ms up to 100; a running ticker is replaced.
    void StartDummy(int ADummyStep);
    void StopDummy();

    int Value() const { return FValue; }
    const QStringList& TitleLines() const { return FTitleLines; }
    const QImage& BackImage() const { return FBackImage; }
    TDummyProgress* DummyTicker() const { return FDummyThread; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnDummyTick(TDummyProgress* sender);

    QImage FBackImage;
    QStringList FTitleLines;
    int FValue = 0;
    TDummyProgress* FDummyThread = nullptr;
    int FDummyStep = 0;
};
