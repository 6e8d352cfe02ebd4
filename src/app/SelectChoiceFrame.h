#pragma once
// The page frames of the first menu: a row of image buttons, one per value, the
// button of the frame's current value drawn with its selected image and the name and
// description drawn over it. TSelectTargetAppFrame offers the tablet apps,
// TSelectRenkeiNormalFrame the linkage modes of the blackboard app and
// TSelectRenkeiDekigataFrame those of the as-built app. A frame only reports the
// user's choice (valueChanged); the menu decides what follows.

#include "shell/AppTypes.h"

#include <QImage>
#include <QWidget>
#include <vector>

struct TChoiceButtonItem {
    int Value;
    QString ImageN;  // normal
    QString ImageS;  // the frame's current value
    QString Name;
    QString Description;
};

class TSelectChoiceFrame;

class TChoiceButton : public QWidget {
    Q_OBJECT
public:
    TChoiceButton(const TChoiceButtonItem& item, TSelectChoiceFrame* frame);
    const TChoiceButtonItem& Item() const { return FItem; }
    bool Pressed() const { return FPressed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSelectChoiceFrame* FFrame;
    TChoiceButtonItem FItem;
    QImage FImageN;
    QImage FImageS;
    bool FPressed = false;
};

class TSelectChoiceFrame : public QWidget {
    Q_OBJECT
public:
    // How the buttons are placed and drawn.
    enum TStyle { stApp, stNormal, stDekigata };

    TSelectChoiceFrame(TStyle style, std::vector<TChoiceButtonItem> items, QWidget* parent);

    int Value() const { return FValue; }
    // Setting the value it has does nothing; otherwise the value is stored (one
    // outside the frame's set as its empty value), the buttons repainted and
    // valueChanged raised with the stored value.
    void SetValue(int value);
    TStyle Style() const { return FStyle; }
    const std::vector<TChoiceButton*>& Buttons() const { return FButtons; }

signals:
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual int Allowed(int value) const;

private:
    TStyle FStyle;
    int FValue = 0;
    std::vector<TChoiceButton*> FButtons;
};

class TSelectTargetAppFrame : public TSelectChoiceFrame {
    Q_OBJECT
public:
    explicit TSelectTargetAppFrame(QWidget* parent);
    TTargetAppType TargetAppType() const { return TTargetAppType(Value()); }
    void SetTargetAppType(TTargetAppType value) { SetValue(value); }
};

class TSelectRenkeiFrame : public TSelectChoiceFrame {
    Q_OBJECT
public:
    TSelectRenkeiFrame(TTargetAppType app, QWidget* parent);
    TRenkeiMode RenkeiMode() const { return TRenkeiMode(Value()); }
    void SetRenkeiMode(TRenkeiMode value) { SetValue(value); }
    TTargetAppType App() const { return FApp; }

protected:
    int Allowed(int value) const override;

private:
    TTargetAppType FApp;
};

// The blackboard app's linkage modes: 黒板, 台帳.
class TSelectRenkeiNormalFrame : public TSelectRenkeiFrame {
    Q_OBJECT
public:
    explicit TSelectRenkeiNormalFrame(QWidget* parent) : TSelectRenkeiFrame(tatNormal, parent) {}
};

// The as-built app's linkage modes: 実測準備, 出来形帳票, 写真台帳.
class TSelectRenkeiDekigataFrame : public TSelectRenkeiFrame {
    Q_OBJECT
public:
    explicit TSelectRenkeiDekigataFrame(QWidget* parent) : TSelectRenkeiFrame(tatDekigata, parent) {}
};
