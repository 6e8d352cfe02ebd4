#pragma once
// The hint window of the confirmation page: silver text on the window colour inside
// a raised edge, sized to its text (within a maximum width) plus 36 pixels.

#include <QWidget>

class TKokubanHint : public QWidget {
    Q_OBJECT
public:
    static constexpr int TextInset = 16;
    static constexpr int Extra = 36;

    explicit TKokubanHint(QWidget* parent = nullptr, int maxWidth = 600);
    QString Text() const { return FText; }
    // Stores the text and resizes the window to it.
    void SetText(const QString& text);
    // The size the text needs.
    QSize HintSize(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
    int FMaxWidth;
};
