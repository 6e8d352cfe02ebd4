/*
 * Works out which device an AutoPlay start refers to and keeps the answer for the getters.
 * Initialize takes device and event from the arguments, looks up name and id in the machine-wide
 * store, and turns to the portable-device layer when the id is missing there. The lock is held
 * just for copying fields, so readers do not wait for these lookups, but may see a new device
 * before its name and id are stored.
 */
#include "shell/BootParams.h"

#include "platform/Locked.h"
#include "platform/PortableDeviceBackend.h"
#include "platform/Registry.h"
#include "shell/BootUtils.h"

#include <QMutexLocker>

namespace {

// The string value name of key in the machine-wide store; empty when the key or the
// value is missing or not a string.
QString ReadMachineString(const QString& key, const QString& name)
{
    try {
        TRegistry reg(THive::LocalMachine);
        // The type is checked first so that a value of another type counts as missing.
        if (!reg.OpenKeyReadOnly(key) || reg.GetDataType(name) != rdString)
            return QString();
        return reg.ReadString(name);
    } catch (const Exception&) {
        return QString();
    }
}

}  // namespace

TBootParams::TBootParams() = default;
TBootParams::~TBootParams() = default;

// ParseCommandLine must have run before this; until then the argument list is empty and no device
// is found.
void TBootParams::Initialize() { Initialize(ProgramArguments()); }

void TBootParams::Initialize(const QStringList& arguments)
{
    const QString devicePrefix = QStringLiteral("/StiDevice:");
    const QString eventPrefix = QStringLiteral("/StiEvent:");
    QString device;
    QString event;
    // Prefixes are matched case-sensitively, and when an argument is repeated the last one wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.startsWith(devicePrefix))
            device = arg.mid(devicePrefix.size());
        else if (arg.startsWith(eventPrefix))
            event = arg.mid(eventPrefix.size());
    }
    // Device and event are accepted as a pair; if either is missing or empty, both fields keep
    // their earlier values.
    if (!device.isEmpty() && !event.isEmpty()) {
        QMutexLocker lock(&FLock);
        FStiEvent = event;
        FStiDevice = device;
    }
    // StiDevice takes the lock itself and QMutex is not recursive, so the block above must have
    // released it. A device kept from an earlier call is looked up again here.
    const QString stiDevice = StiDevice();
    if (stiDevice.isEmpty())
        return;
    const QString key = DeviceKeyPath(stiDevice);
    QString friendlyName = ReadMachineString(key, QStringLiteral("FriendlyName"));
    QString pnpId = ReadMachineString(key + QStringLiteral("\\DeviceData"), QStringLiteral("WpdDevicePnPID"));
    if (pnpId.isEmpty()) {
        // The desktop's AutoPlay names the device by the address of its mount: the
        // portable-device layer turns that into the device's own id.
        TPortableDeviceBackend& backend = PortableDeviceBackend();
        pnpId = backend.DeviceIdForAutoPlay(stiDevice);
        // A name from the store takes precedence; the device list is searched just to fill an
        // empty one.
        if (!pnpId.isEmpty() && friendlyName.isEmpty()) {
            for (const TPortableDeviceEntry& entry : backend.Devices()) {
                if (entry.Id == pnpId)
                    friendlyName = entry.FriendlyName;
            }
        }
    }
    // Both fields are replaced even when the lookups found nothing, so a previous device's name or
    // id does not linger.
    QMutexLocker lock(&FLock);
    FDeviceFrendlyName = friendlyName;
    FDevicePnPID = pnpId;
}

QString TBootParams::DeviceKeyPath(const QString& stiDevice)
{
    return QStringLiteral("SYSTEM\\ControlSet001\\Control\\Class\\") + stiDevice;
}

QString TBootParams::StiDevice() const { return ReadLocked(FLock, FStiDevice); }

QString TBootParams::StiEvent() const { return ReadLocked(FLock, FStiEvent); }

QString TBootParams::DeviceFriendlyName() const { return ReadLocked(FLock, FDeviceFrendlyName); }

QString TBootParams::DevicePnpId() const { return ReadLocked(FLock, FDevicePnPID); }
