#pragma once
// The pictures behind the overlays: a blurred or darkened snapshot of the owner
// window, and a blackboard picture fitted into the confirmation panel.

#include <QImage>
#include <QSize>

// Shrinks the snapshot to reduced and enlarges it back to its own size: a soft blur.
QImage BlurSnapshot(const QImage& image, const QSize& reduced);
// The overlay blur: down to an eighth of each side (at least 1 pixel) and back.
QImage BlurSnapshot(const QImage& image);
// Each colour channel at 30 %, rounded (the shadow backdrop).
QImage DarkenSnapshot(const QImage& image);
// The picture fitted into box with its aspect ratio kept, each side at least 1.
QImage FitImageInto(const QImage& image, const QSize& box);
