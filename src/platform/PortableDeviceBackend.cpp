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

// A loaded module and the backend it made. The module stays loaded until the process
// ends (QLibrary's destructor does not unload it).
struct TLoadedModule {
    std::unique_ptr<QLibrary> Library;
    std::unique_ptr<TPortableDeviceBackend> Backend;
};

TLoadedModule LoadModule(const QString& path)
{
    TLoadedModule module{std::make_unique<QLibrary>(path), nullptr};
    auto create = module.Library->load() ? reinterpret_cast<TCreatePortableDeviceBackendFn>(
                                               module.Library->resolve(TC_PORTABLE_DEVICE_MODULE_ENTRY))
                                         : nullptr;
    module.Backend.reset(create ? create() : nullptr);
    if (!module.Backend) {
        const QString reason =
            QStringLiteral("The device module %1 cannot be used: %2").arg(path, module.Library->errorString());
        platform::Log(QStringLiteral("PortableDevice"), reason);
        module.Backend = std::make_unique<TUnavailableBackend>(reason);
    }
    return module;
}

}  // namespace

TPortableDeviceBackend& PortableDeviceBackend()
{
    static QMutex lock;
    static std::map<QString, TLoadedModule> modules;
    const QString module = qEnvironmentVariable("TC_PORTABLE_DEVICE_MODULE");
    if (module.isEmpty()) {
        static TGPhoto2Backend gphoto2;
        return gphoto2;
    }
    QMutexLocker locker(&lock);
    auto it = modules.find(module);
    if (it == modules.end())
        it = modules.emplace(module, LoadModule(module)).first;
    return *it->second.Backend;
}
