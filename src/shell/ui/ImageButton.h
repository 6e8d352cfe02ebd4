#pragma once
// A button drawn from one of the program's images, centred in the widget and moved by
// (1, 1) while pressed. A release over the button clicks it.

#include <QWidget>

class TImageButton : public QWidget {
    Q_OBJECT
public:
    TImageButton(const QString& imageName, QWidget* parent);

    void SetImageName(const QString& name);
    // An image of its own for the pressed state, drawn in place of the moved one.
    void SetPressedImageName(const QString& name);
    bool IsDown() const { return FDown; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString FImageName;
    QString FPressedImageName;
    bool FDown = false;
};

// A label that looks like a link (underlined, in its colour, hand cursor) and clicks.
class TLinkLabel : public QWidget {
    Q_OBJECT
public:
    TLinkLabel(const QString& text, const QColor& color, const QFont& font, QWidget* parent);
    QString Text() const { return FText; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString FText;
    QColor FColor;
};

// Lays out two widgets side by side, gap pixels apart, centred together on centreX,
// with top as their top.
void PlaceSideBySide(QWidget* left, QWidget* right, int centreX, int top, int gap);
// Centres a widget horizontally on centreX with top as its top.
void PlaceCentredAt(QWidget* widget, int centreX, int top);
