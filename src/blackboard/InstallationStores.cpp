/*
 * Stores and reads the memo, group and order values of installations and groups in the current
 * user's registry. StorePath picks the key for a store and app, and the plain serial id or group
 * name is enciphered to find the value in it. Public writes go through WriteValue, reads through
 * ReadText or ReadIndex, and these take the lock themselves. Deletions go through
 * DeleteStoredValue, which relies on its caller to hold the lock. DeleteSerialId joins the
 * installation file and the registry values under one lock.
 */
#include "blackboard/InstallationStores.h"

#include "blackboard/InstallationSource.h"
#include "platform/Registry.h"
#include "shell/Log.h"
#include "shell/SettingsCipher.h"

#include <QMutexLocker>

namespace {

const QString LogTag = QStringLiteral("InstallationStores");
// Used for value names as well as texts. Under another key, existing values would no longer be
// found, because each lookup enciphers the plain name and searches for the result.
const QString StoreKey = QStringLiteral("Qemblorix");

enum class TStore { Comment, Group, Index, GroupIndex };

// Key path of a store for the app; empty for tatNone.
QString StorePath(TStore store, TTargetAppType app)
{
    // The empty path is what callers test before they open a key, so no registry access happens
    // for such an app.
    if (app != tatNormal && app != tatDekigata)
        return QString();
    const bool normal = app == tatNormal;
    QString name;
    switch (store) {
    case TStore::Comment: name = normal ? QStringLiteral("comment") : QStringLiteral("DekigataComment"); break;
    case TStore::Group: name = normal ? QStringLiteral("group3") : QStringLiteral("DekigataGroup3"); break;
    // With one key for both apps, an order written for a serial id in one app is also the order
    // the other app reads for that id.
    case TStore::Index: name = QStringLiteral("index3"); break;
    case TStore::GroupIndex: name = normal ? QStringLiteral("GroupIndex") : QStringLiteral("DekigataGroupIndex"); break;
    }
    return QStringLiteral("\\Software\\Merdane\\TovelinConnect_iOS\\") + name;
}

// The stores' value names are cipher texts (Base64): two names that differ only in case
// belong to two installations or groups.
struct TStoreRegistry : TRegistry {
    TStoreRegistry() : TRegistry(THive::CurrentUser) { SetExactValueNames(true); }
};

void Invalid(TStore store, TTargetAppType app, const QString& what)
{
    // Only logs; the caller returns its own empty result or skips the value.
    WriteLog(LogTag, QStringLiteral("%1 in %2 read as missing.").arg(what, StorePath(store, app)));
}

// Writes under the lock, creating the key; nothing for tatNone.
template <typename TWrite>
void WriteValue(TStore store, TTargetAppType app, const QString& plainName, TWrite write)
{
    // The callback gets the opened key and the already enciphered value name, so it only has to
    // choose the value's type and encipher its content where needed.
    const QString path = StorePath(store, app);
    if (path.isEmpty())
        return;
    QMutexLocker lock(&TInstallationStores::Lock());
    TStoreRegistry reg;
    // Passing true creates a missing key. Failure is raised, not logged, so that a caller does not
    // take the value for stored.
    if (!reg.OpenKey(path, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1.").arg(path));
    write(reg, TInstallationStores::EncryptStoreText(plainName));
}

QString ReadText(TStore store, TTargetAppType app, const QString& plainName)
{
    const QString path = StorePath(store, app);
    if (path.isEmpty())
        return QString();
    QMutexLocker lock(&TInstallationStores::Lock());
    TStoreRegistry reg;
    const QString name = TInstallationStores::EncryptStoreText(plainName);
    // A missing key and a missing value are the normal state before the first write, so they
    // return without a log line.
    if (!reg.OpenKeyReadOnly(path) || !reg.ValueExists(name))
        return QString();
    if (reg.GetDataType(name) != rdString) {
        Invalid(store, app, QStringLiteral("value of another type"));
        return QString();
    }
    const std::optional<QString> text = TInstallationStores::DecryptStoreText(reg.ReadString(name));
    if (!text) {
        Invalid(store, app, QStringLiteral("value that is no cipher text"));
        return QString();
    }
    // A stored empty text and a missing value both read as "", so callers cannot tell them apart.
    return *text;
}

int ReadIndex(TStore store, TTargetAppType app, const QString& plainName)
{
    const QString path = StorePath(store, app);
    if (path.isEmpty())
        return -1;
    QMutexLocker lock(&TInstallationStores::Lock());
    TStoreRegistry reg;
    const QString name = TInstallationStores::EncryptStoreText(plainName);
    if (!reg.OpenKeyReadOnly(path) || !reg.ValueExists(name))
        return -1;
    if (reg.GetDataType(name) != rdInteger) {
        Invalid(store, app, QStringLiteral("value of another type"));
        return -1;
    }
    // Whatever integer is stored is returned unchecked; a stored -1 therefore looks the same as no
    // value.
    return reg.ReadInteger(name);
}

// Deletes the value where key and value exist; nothing when there is none.
std::optional<bool> DeleteStoredValue(TStore store, TTargetAppType app, const QString& name)
{
    // Takes no lock, so callers hold it and have also ruled out an empty path. No value means
    // there was nothing to delete; true or false is the outcome of a deletion that was tried.
    TStoreRegistry reg;
    if (!reg.OpenKey(StorePath(store, app), false) || !reg.ValueExists(name))
        return std::nullopt;
    return reg.DeleteValue(name);
}

}  // namespace

QRecursiveMutex& TInstallationStores::Lock()
{
    // A local static is created on first use, and C++11 makes that thread-safe, so the lock is
    // ready whichever thread or static initialiser asks first.
    static QRecursiveMutex lock;
    return lock;
}

QString TInstallationStores::EncryptStoreText(const QString& text)
{
    return EncryptSettingText(text, StoreKey);
}

std::optional<QString> TInstallationStores::DecryptStoreText(const QString& text)
{
    return DecryptSettingText(text, StoreKey);
}

void TInstallationStores::WriteSerialIdComment(TTargetAppType app, const QString& serialId, const QString& comment)
{
    // WriteValue enciphers the serial id and the lambda the comment; enciphering the name again
    // here would store it where no read looks.
    WriteValue(TStore::Comment, app, serialId,
               [&](TRegistry& reg, const QString& name) { reg.WriteString(name, EncryptStoreText(comment)); });
}

QString TInstallationStores::ReadSerialIdComment(TTargetAppType app, const QString& serialId)
{
    return ReadText(TStore::Comment, app, serialId);
}

void TInstallationStores::WriteSerialIdGroupName(TTargetAppType app, const QString& serialId, const QString& groupName)
{
    WriteValue(TStore::Group, app, serialId,
               [&](TRegistry& reg, const QString& name) { reg.WriteString(name, EncryptStoreText(groupName)); });
}

QString TInstallationStores::ReadSerialIdGroupName(TTargetAppType app, const QString& serialId)
{
    return ReadText(TStore::Group, app, serialId);
}

void TInstallationStores::WriteSerialIdIndex(TTargetAppType app, const QString& serialId, int index)
{
    // Only the value name is enciphered; the order itself is a plain integer, as ReadIndex
    // expects.
    WriteValue(TStore::Index, app, serialId, [&](TRegistry& reg, const QString& name) { reg.WriteInteger(name, index); });
}

int TInstallationStores::ReadSerialIdIndex(TTargetAppType app, const QString& serialId)
{
    return ReadIndex(TStore::Index, app, serialId);
}

void TInstallationStores::WriteGroupIndex(TTargetAppType app, const QString& groupName, int index)
{
    WriteValue(TStore::GroupIndex, app, groupName,
               [&](TRegistry& reg, const QString& name) { reg.WriteInteger(name, index); });
}

int TInstallationStores::ReadGroupIndex(TTargetAppType app, const QString& groupName)
{
    return ReadIndex(TStore::GroupIndex, app, groupName);
}

bool TInstallationStores::DeleteGroupIndex(TTargetAppType app, const QString& groupName)
{
    if (StorePath(TStore::GroupIndex, app).isEmpty())
        return false;
    QMutexLocker lock(&Lock());
    // Nothing to delete and a failed deletion both come back as false.
    return DeleteStoredValue(TStore::GroupIndex, app, EncryptStoreText(groupName)).value_or(false);
}

int TInstallationStores::ListupGroupNames(TTargetAppType app, QStringList& names)
{
    // Cleared before the early returns, so the caller's old names do not survive when the app has
    // no store or the key is missing.
    names.clear();
    const QString path = StorePath(TStore::GroupIndex, app);
    if (path.isEmpty())
        return 0;
    QMutexLocker lock(&Lock());
    TStoreRegistry reg;
    if (!reg.OpenKeyReadOnly(path))
        return 0;
    for (const QString& stored : reg.GetValueNames()) {
        const std::optional<QString> name = DecryptStoreText(stored);
        // Names that cannot be deciphered are logged and not counted: three values with one
        // foreign name give two names and the result 2.
        if (name)
            names.append(*name);
        else
            Invalid(TStore::GroupIndex, app, QStringLiteral("value name that is no cipher text"));
    }
    return int(names.size());
}

bool TInstallationStores::DeleteSerialId(TTargetAppType app, const QString& serialId)
{
    // One store's path is enough to test, since StorePath rejects the same apps for each store.
    if (StorePath(TStore::Index, app).isEmpty())
        return false;
    // The source takes this lock too; it is recursive, so holding it here keeps the
    // whole deletion in one piece without a deadlock.
    QMutexLocker lock(&Lock());
    bool result = TInstallationSource::ForgetInstallation(app, serialId);
    const QString name = EncryptStoreText(serialId);
    // A store without the value leaves the result alone. If the file entry went (true), the group
    // was deleted (true), no order existed and the memo's deletion failed, the result is false.
    // The order of this list thus decides which outcome is returned.
    for (TStore store : {TStore::Group, TStore::Index, TStore::Comment}) {
        if (const std::optional<bool> deleted = DeleteStoredValue(store, app, name))
            result = *deleted;
    }
    return result;
}
