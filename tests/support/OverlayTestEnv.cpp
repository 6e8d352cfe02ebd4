/*
 * Makes the recorder the current process starter while it lives, so requests to open an address
 * land in its list, and builds the window that overlays cover.
 */
#include "support/OverlayTestEnv.h"

#include <QLabel>
#include <QVBoxLayout>

std::unique_ptr<QWidget> MakeOverlayOwner(int width, int height)
{
    auto owner = std::make_unique<QWidget>();
    owner->setStyleSheet(QStringLiteral("background: rgb(40, 41, 42); color: white;"));
    auto* layout = new QVBoxLayout(owner.get());
    layout->addWidget(new QLabel(QStringLiteral("工事黒板の登録"), owner.get()));
    owner->resize(width, height);
    owner->show();
    return owner;
}

TRecordingOpener::TRecordingOpener() { SetInstance(this); }
TRecordingOpener::~TRecordingOpener() { SetInstance(nullptr); }

bool TRecordingOpener::OpenWithDesktop(const QString& fileOrUrl)
{
    Opened << fileOrUrl;
    // Success is reported though nothing opens, so callers carry on normally.
    return true;
}
