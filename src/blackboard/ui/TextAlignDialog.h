#pragma once
// The overlay in which the user sets, for all blackboards of a registration at once,
// the font size and the horizontal and vertical alignment of the remarks field. At
// most one is shown; the result reaches the callback once the dialog is gone.

#include "blackboard/KokubanTypes.h"
#include "shell/ui/CustomBackForm.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class TImageButton;

// OK flag, packed text info (PackKokubanTextInfo).
using TTextAlignCallback = std::function<void(bool ok, uint32_t textInfo)>;

// One choice button: the "_ON" picture of its value when chosen, else the "_OFF" one.
class TTextAlignChoice : public QWidget {
    Q_OBJECT
public:
    TTextAlignChoice(const QString& stem, int tag, QWidget* parent);
    int Tag() const { return FTag; }
    void SetChosen(bool chosen);
    bool Chosen() const { return FChosen; }
    // The picture shown now.
    QString ImageName() const;

signals:
    void clicked(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString FStem;
    int FTag;
    bool FChosen = false;
};

class TTextAlignDialog : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TTextAlignDialog(QWidget* owner);
    ~TTextAlignDialog() override;

    // Shows the dialog over the owner with the packed text info (lower 24 bits);
    // nothing happens while one is shown.
    static void ShowDialog(QWidget* AOwnerForm, TTextAlignCallback ACallback, uint32_t ATextAlignInfo);
    // Releases the shown dialog without calling its callback.
    static void CloseDialog();
    static TTextAlignDialog* Current();

    TKokubanTextInfo TextAlignInfo() const { return FTextInfo; }
    void SetTextAlignInfo(const TKokubanTextInfo& info);
    TTextAlignCallback Callback;

    QLabel* LBTitle = nullptr;
    QLabel* LBFontSize = nullptr;
    QLabel* LBHorz = nullptr;
    QLabel* LBVert = nullptr;
    TImageButton* PBCancel = nullptr;
    TImageButton* PBReturn = nullptr;
    std::array<TTextAlignChoice*, 4> PBFontArray{};
    std::array<TTextAlignChoice*, 3> PBHorzArray{};
    std::array<TTextAlignChoice*, 3> PBVertArray{};

    // Close as the buttons do: hide, take the overlay away, release the dialog, then
    // (queued) the callback.
    void PBReturnClick();
    void PBCancelClick();

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Finish(bool ok);
    void UpdateChoices();

    TKokubanTextInfo FTextInfo;
    QImage FBackPng;
    bool FFinished = false;
};
