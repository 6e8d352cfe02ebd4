#pragma once
// The blackboard confirmation: a blackboard picture with Yes and No. At most one exists.

#include "shell/ui/ConfilmDialogForm.h"

class TConfirmKokubanForm2 : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TConfirmKokubanForm2(QWidget* owner);

    // The picture fitted into 500 x 375 with its aspect ratio kept; null clears it.
    void SetImage(const QImage& image);
    const QImage& KokubanImage() const { return FKokubanImage; }

    TImageButton* PBYes = nullptr;
    TImageButton* PBNo = nullptr;
    std::function<void(TConfirmKokubanForm2*, bool)> FCallback;

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CloseWith(bool answer);
    QImage FKokubanImage;
};

// Shows the confirmation over AOwner; nothing (and the image is not taken) when it is
// shown already.
void ShowConfirmKokuban(QWidget* AOwner, const QImage& image, std::function<void(TConfirmKokubanForm2*, bool)> callback);
void CloseConfirmKokuban();
TConfirmKokubanForm2* CurrentConfirmKokuban();
