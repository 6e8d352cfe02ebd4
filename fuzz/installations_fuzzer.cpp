// Reads arbitrary bytes as the installations file. Listing gives unique serial ids and
// never changes the file, except that a carried-over mark it reports is cleared: then
// the file reads as before with that one member false, and a second listing reports
// no carry-over and the same installations.

#include "FuzzCheck.h"
#include "blackboard/InstallationSource.h"
#include "platform/Folders.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"

#include <QSet>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QStringList SerialIds(const TInstallationList& list)
{
    QStringList ids;
    for (const TPairingInfoPtr& info : list.Installations)
        ids.append(info->SerialId());
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir root;
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    ForceAppDataDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = TInstallationSource::FilePath();
    SaveFileBytes(path, bytes);
    for (TTargetAppType app : {tatNormal, tatDekigata}) {
        const QByteArray before = LoadFileBytes(path);
        const TInstallationList list = TInstallationSource::ListInstallations(app);
        const QStringList ids = SerialIds(list);
        FUZZ_CHECK(QSet<QString>(ids.begin(), ids.end()).size() == ids.size());
        if (!list.CarriedOver) {
            FUZZ_CHECK(LoadFileBytes(path) == before);
            continue;
        }
        TJsonReadOptions exact;
        exact.KeepRepeatedNames = true;
        exact.KeepNumberText = true;
        std::optional<TJson> model = ParseJson(before, exact);
        FUZZ_CHECK(model && model->is_object());
        (*model)[app == tatNormal ? "blackboard" : "asbuilt"]["carriedOver"] = false;
        FUZZ_CHECK(LoadFileBytes(path) == ToJsonBytes(*model));
        const TInstallationList again = TInstallationSource::ListInstallations(app);
        FUZZ_CHECK(!again.CarriedOver);
        FUZZ_CHECK(SerialIds(again) == ids);
    }
    return 0;
}
