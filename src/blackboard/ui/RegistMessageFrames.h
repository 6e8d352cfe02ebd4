#pragma once
// The message pages of the registration wizards: the failure page (the album
// creation wizard replaces its text), "register more?" and the final page that tells
// the user how the tablet fetches the blackboards.

#include <QWidget>

class QLabel;

class TAbortedFrame : public QWidget {
    Q_OBJECT
public:
    explicit TAbortedFrame(QWidget* parent = nullptr);
    QLabel* LBNotInstalled = nullptr;
    QWidget* PBUpdate = nullptr;  // stays hidden
};

class TFinishedRegistKokubanFrame : public QWidget {
    Q_OBJECT
public:
    explicit TFinishedRegistKokubanFrame(QWidget* parent = nullptr);
    // Centres the label and shows the text in that colour, size 12.
    void SetMessageText(const QString& text, const QColor& color);
    QLabel* LBMessage = nullptr;
};

class TFinishedRegistKokubanFrame2 : public QWidget {
    Q_OBJECT
public:
    explicit TFinishedRegistKokubanFrame2(QWidget* parent = nullptr);
    QLabel* LBTitle = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LBAlert = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The label text of a message: the program's CR LF line breaks as Qt shows them.
QString MessageLabelText(const QString& text);
