#pragma once
// The desktop's hold on a portable device. Desktops (GVfs under GNOME and others) mount
// a camera or phone as soon as it is plugged in, and the mount's driver claims the USB
// device, so no other program can open it. Before the program opens a device it asks
// the desktop, through GIO, to unmount it, as photo managers on Linux do.

#include <QString>
#include <functional>

enum class TDesktopHold {
    None,      // no desktop mount named the device
    Released,  // every such mount was unmounted
    Kept,      // a mount stayed (detail says why)
};

// Unmounts every desktop mount whose root address names(uri) accepts, waiting at most
// timeoutMs for each. Runs on the calling thread with a main context of its own, so it
// may be called from any thread.
TDesktopHold ReleaseDesktopMounts(const std::function<bool(const QString& uri)>& names, QString& detail,
                                  int timeoutMs = 10000);
