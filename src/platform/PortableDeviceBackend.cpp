#include "platform/PortableDeviceBackend.h"

#include "platform/GPhoto2Backend.h"
#include "platform/LogSink.h"

#include <QLibrary>
#include <map>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Stands in when the configured module cannot be loaded: no devices, every open
// failing with the reason. The real devices are never used in its place.
class TUnavailableBackend : public TPortableDeviceBackend {
public:
    explicit TUnavailableBackend(const QString& reason) : FReason(reason) {}
    QList<TPortableDeviceEntry> Devices() override { return {}; }
    std::unique_ptr<TPortableDevice> Open(const QString&, bool, QString& error) override
    {
        error = FReason;
        return nullptr;
    }
    QString DeviceIdForAutoPlay(const QString&) override { return QString(); }

private:
    QString FReason;
};

std::unique_ptr<TPortableDeviceBackend> LoadModule(const QString& path)
{
    // The module stays loaded until the process ends.
    auto* library = new QLibrary(path);
    auto create = library->load() ? reinterpret_cast<TCreatePortableDeviceBackendFn>(
                                        library->resolve(TC_PORTABLE_DEVICE_MODULE_ENTRY))
                                  : nullptr;
    TPortableDeviceBackend* backend = create ? create() : nullptr;
    if (backend)
        return std::unique_ptr<TPortableDeviceBackend>(backend);
    const QString reason = QStringLiteral("The device module %1 cannot be used: %2").arg(path, library->errorString());
    platform::Log(QStringLiteral("PortableDevice"), reason);
    delete library;
    return std::make_unique<TUnavailableBackend>(reason);
}

}  // namespace

TPortableDeviceBackend& PortableDeviceBackend()
{
    static QMutex lock;
    static std::map<QString, std::unique_ptr<TPortableDeviceBackend>> modules;
    const QString module = qEnvironmentVariable("TC_PORTABLE_DEVICE_MODULE");
    if (module.isEmpty()) {
        static TGPhoto2Backend gphoto2;
        return gphoto2;
    }
    QMutexLocker locker(&lock);
    auto& backend = modules[module];
    if (!backend)
        backend = LoadModule(module);
    return *backend;
}
