#pragma once
// The frame a wizard shows instead of its album product page when the album product
// of 2020 or later is not installed: what is missing, and buttons that open the
// download pages of the trial and of the full edition.

#include <QWidget>

class QLabel;
class QPushButton;

class TNoPellaroFrame : public QWidget {
    Q_OBJECT
public:
    explicit TNoPellaroFrame(QWidget* parent = nullptr);

    // The maker's redirect to the download page of the trial or of the full edition.
    static QString DownloadUrl(bool trial);

    QLabel* LBTitle = nullptr;
    QLabel* LBDownloadTrial = nullptr;
    QLabel* LBDownload = nullptr;
    QPushButton* BtnDownloadTrial = nullptr;
    QPushButton* BtnDownload = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FrameResize();
};
