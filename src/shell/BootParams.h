#pragma once
// The AutoPlay start: when a tablet is connected, the desktop may start the program
// with "/StiDevice:<device>" and "/StiEvent:<event>". Initialize reads both and the
// device's friendly name and portable-device id from the machine-wide store; without
// them there, the portable-device layer names the device that <device> addresses
// (the address of its mount, as the desktop's AutoPlay hands it over, or the
// device's own id). Every field is guarded by the object's own lock.

#include <QMutex>
#include <QString>
#include <QStringList>

class TBootParams {
public:
    TBootParams();
    ~TBootParams();
    TBootParams(const TBootParams&) = delete;
    TBootParams& operator=(const TBootParams&) = delete;

    // arguments: index 0 the program path (the program's arguments by default).
    void Initialize();
    void Initialize(const QStringList& arguments);

    QString StiDevice() const;
    QString StiEvent() const;
    QString DeviceFriendlyName() const;
    // The portable-device id of the device the program was started for, or empty.
    QString DevicePnpId() const;

    // The machine-wide key of the device's class data.
    static QString DeviceKeyPath(const QString& stiDevice);

private:
    mutable QMutex FLock;
    QString FStiDevice;
    QString FStiEvent;
    QString FDeviceFrendlyName;
    QString FDevicePnPID;
};
