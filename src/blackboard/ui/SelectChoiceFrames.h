#pragma once
// The two-choice pages of the registration wizard: partner system or not
// (TSelectTCIMFrame) and the standard of the photo organisation (TSelectKijunKindFrame).
// Two picture buttons, numbered 1 and 2, side by side; the chosen one shows its "_S"
// picture. A page reports a changed choice and never switches steps itself.

#include "album/PellaroBookShelf.h"
#include "blackboard/RegistChoices.h"

#include <QImage>
#include <QWidget>
#include <array>

// One picture button of a two-choice page.
class TPictureChoiceButton : public QWidget {
    Q_OBJECT
public:
    TPictureChoiceButton(int number, const QString& normal, const QString& selected, const QString& caption,
                  QWidget* parent);
    int Number() const { return FNumber; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    bool Pressed() const { return FBtnDown; }

signals:
    void Clicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int FNumber;
    QImage FNormal, FSelectedImage;
    QString FCaption;
    bool FSelected = false;
    bool FBtnDown = false;
};

// Two buttons centred in the two halves of the page; the value is the number of the
// chosen button (0 for none).
class TTwoChoiceFrame : public QWidget {
    Q_OBJECT
public:
    TPictureChoiceButton* Button(int number) const { return FPBArray.at(size_t(number - 1)); }

protected:
    TTwoChoiceFrame(const char* normal1, const char* selected1, const char* normal2, const char* selected2,
                    const QString& caption1, const QString& caption2, QWidget* parent);
    // Stores a new value and repaints; false when it was unchanged.
    bool SetChoice(int number);
    virtual void Chosen(int number) = 0;
    void resizeEvent(QResizeEvent* event) override;

private:
    int FChoice = 0;
    std::array<TPictureChoiceButton*, 2> FPBArray{};
};

class TSelectTCIMFrame : public TTwoChoiceFrame {
    Q_OBJECT
public:
    explicit TSelectTCIMFrame(QWidget* parent = nullptr);
    TTCIMUse TCIMUse() const { return FTcimUse; }
    void SetTCIMUse(TTCIMUse value);

signals:
    void OnSelectUse(TTCIMUse tcim);

protected:
    void Chosen(int number) override;

private:
    TTCIMUse FTcimUse = tcimUnknown;
};

class TSelectKijunKindFrame : public TTwoChoiceFrame {
    Q_OBJECT
public:
    explicit TSelectKijunKindFrame(QWidget* parent = nullptr);
    TPellaroKijunKind SelectedKijunKind() const { return FSelectedKijunKind; }
    void SetSelectedKijunKind(TPellaroKijunKind value);

signals:
    void OnSelectKijun(TPellaroKijunKind kk);

protected:
    void Chosen(int number) override;

private:
    TPellaroKijunKind FSelectedKijunKind = pkkUnknown;
};
