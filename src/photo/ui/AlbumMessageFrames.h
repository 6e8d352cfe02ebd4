#pragma once
// The message pages of the album creation wizard: the confirmation of construction
// and bookshelf (also the as-built report wizard's confirmation), the alert page with
// a link to another construction, and the failure page. Each page only shows and
// reports a click on its links; the wizard decides what follows.

#include "photo/AlbumPageText.h"

#include <QWidget>

class QLabel;

// A paint box that draws its text fitted: the largest size from 20 points down at
// which the wrapped text fits its height, centred both ways, in white.
class TFittedMessageBox : public QWidget {
    Q_OBJECT
public:
    explicit TFittedMessageBox(QWidget* parent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString& text);
    // The size and lines the box draws at its current size.
    TFittedMessage Fitted() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
};

// A 13-point label with the underlined link "こちら" right after it, centred
// together; a left click on the link raises Clicked.
class TLinkRow : public QWidget {
    Q_OBJECT
public:
    TLinkRow(const QString& title, QWidget* parent);
    QLabel* Title = nullptr;
    QLabel* Link = nullptr;

signals:
    void Clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TConfirmRegistKoujiFrame : public QWidget {
    Q_OBJECT
public:
    explicit TConfirmRegistKoujiFrame(QWidget* parent = nullptr);

    QString RegistKoujiName() const { return FRegistKoujiName; }
    void SetRegistKoujiName(const QString& value);
    QString RegistBookShelfName() const { return FRegistBookShelfName; }
    void SetRegistBookShelfName(const QString& value);
    bool NeedBookShelf() const { return FNeedBookShelf; }
    // Also shows or hides the bookshelf link row.
    void SetNeedBookShelf(bool value);
    bool IsDekigata() const { return FIsDekigata; }
    void SetIsDekigata(bool value);

    TLinkRow* KoujiRow = nullptr;
    TLinkRow* BookShelfRow = nullptr;
    TFittedMessageBox* PBMsg = nullptr;

signals:
    void OnChangeKouji(QWidget* sender);
    void OnChangeBookShelf(QWidget* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refresh();
    QString FRegistKoujiName;
    QString FRegistBookShelfName;
    bool FNeedBookShelf = true;
    bool FIsDekigata = false;
};

class TAlertFrame : public QWidget {
    Q_OBJECT
public:
    explicit TAlertFrame(QWidget* parent = nullptr);
    QString AlertMessage() const { return PBMsg->Text(); }
    void SetAlertMessage(const QString& value) { PBMsg->SetText(value); }

    TLinkRow* KoujiRow = nullptr;
    TFittedMessageBox* PBMsg = nullptr;

signals:
    void OnChangeKouji(QWidget* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class TRegistAlbumErrorFrame : public QWidget {
    Q_OBJECT
public:
    explicit TRegistAlbumErrorFrame(QWidget* parent = nullptr);
    // Shows the text in white, 14 points; an empty text keeps the designed caption.
    void SetInfoText(const QString& text);
    QLabel* LBInfo = nullptr;
};
