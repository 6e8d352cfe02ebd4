#pragma once
// Helpers of the overlay tests: an owner window and a recorder of opened addresses.

#include "platform/ProcessStarter.h"

#include <QStringList>
#include <QWidget>
#include <memory>

// A shown top-level window of the given size to put overlays over.
std::unique_ptr<QWidget> MakeOverlayOwner(int width = 1024, int height = 700);

// Records what would be opened with the desktop's handler instead of opening it.
class TRecordingOpener : public TProcessStarter {
public:
    TRecordingOpener();
    ~TRecordingOpener() override;
    bool OpenWithDesktop(const QString& fileOrUrl) override;
    QStringList Opened;
};
