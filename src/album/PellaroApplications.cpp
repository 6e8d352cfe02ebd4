/*
 * Finds the installed editions of the application in the machine-wide uninstall entries and picks
 * the one to use. Initialize turns each matching entry into an executable path, lets a
 * TPellaroAppItem derive edition, version and data folder from it, then sorts the items with the
 * preferred one first and selects that. UseItem is null when no edition qualifies. The list owns
 * the items, so pointers from ListupItems and UseItem are valid only until the next Initialize.
 * The list and each item have their own lock, taken in that order.
 */
#include "album/PellaroApplications.h"

#include "album/FileVersionSource.h"
#include "album/WindowsTextFile.h"
#include "platform/Folders.h"
#include "platform/Locked.h"
#include "platform/Registry.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString UninstallKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
const QString ExeName = QStringLiteral("VORNALE.EXE");
const QString ProfileName = QStringLiteral("Profile.dat");
// Compared with MajorVersionOf's result, so an edition whose version text cannot be read counts as
// 0 and is left out too.
constexpr int MinimumMajorVersion = 15;

bool IsDelimiter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The folder part of a path including its last delimiter ("" without one).
QString ExtractFilePath(const QString& path)
{
    // A colon also ends the folder part, so "C:x.exe" gives "C:".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (IsDelimiter(path[i]) || path[i] == QLatin1Char(':'))
            return path.left(i + 1);
    }
    return QString();
}

QString WithoutTrailingDelimiter(const QString& path)
{
    QString result = path;
    // The length test keeps a lone "/" from becoming an empty path.
    while (result.size() > 1 && IsDelimiter(result.back()))
        result.chop(1);
    return result;
}

QString ReadProfileCommon(const QString& folder, const QString& key)
{
    return ReadIniFileString(folder + QLatin1Char('/') + ProfileName, QStringLiteral("common"), key);
}

}  // namespace

// ---- TPellaroAppItem ----

TPellaroAppEdition TPellaroAppItem::EditionOfTitle(const QString& title)
{
    const QString lower = title.toLower();
    // Tested first, because a trial title may also name an edition: one with both "professional"
    // and this word is a trial. A title with none of the words counts as a trial as well.
    if (lower.contains(QStringLiteral("体験版")))
        return paeTrial;
    if (lower.contains(QStringLiteral("professional")))
        return paePro;
    if (lower.contains(QStringLiteral("standard")))
        return paeStd;
    return paeTrial;
}

// The comma is looked for only when there is no dot: "15.2.0" and "15,2,0" both give 15. Text that
// is not a number gives 0.
int TPellaroAppItem::MajorVersionOf(const QString& version)
{
    qsizetype end = version.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = version.indexOf(QLatin1Char(','));
    const QString major = end < 0 ? version : version.left(end);
    return StrToIntDef(major, 0);
}

QString TPellaroAppItem::FolderNameOf(const QString& folder)
{
    // Windows used the folder's short (8.3) form here; these file systems have none,
    // so the folder's own path stands in for it.
    QString name = WithoutTrailingDelimiter(folder);
    static const QString bad = QStringLiteral("\"*?\\/:<>|");
    // Makes one folder name out of a whole path by replacing characters that file names cannot
    // hold: "C:\Apps\Foo" becomes "C00Apps0Foo".
    for (QChar& c : name) {
        if (bad.contains(c))
            c = QLatin1Char('0');
    }
    return name;
}

// The data folder of the edition installed in folder: when "CHECKED" of section
// "common" of the folder's "Profile.dat" is "1", a folder below the user's application
// data named after the install folder, else the install folder itself; a "RootDir" in
// the data folder's own "Profile.dat" that names an existing folder takes its place.
QString TPellaroAppItem::DataFolderOf(const QString& folder, int majorVersion)
{
    const QString installFolder = WithoutTrailingDelimiter(folder);
    QString dataFolder = installFolder;
    if (ReadProfileCommon(installFolder, QStringLiteral("CHECKED")) == QLatin1String("1")) {
        const QString vendor = majorVersion > 14 ? QStringLiteral("Ostravel/Lumarde") : QStringLiteral("Quadrel/Lumarde");
        dataFolder = TPlatformFolders::UserAppData() + QLatin1Char('/') + vendor + QLatin1Char('/') +
                     FolderNameOf(installFolder);
    }
    // Read from the folder chosen above, so with "CHECKED" set it is the user's own profile that
    // decides, not the one in the install folder.
    const QString rootDir = ReadProfileCommon(dataFolder, QStringLiteral("RootDir"));
    if (!rootDir.isEmpty() && LongPathDirectoryExists(rootDir))
        dataFolder = GetLongFileName(rootDir);
    return dataFolder;
}

void TPellaroAppItem::SetupData(const QString& appExePath, const QString& title)
{
    QMutexLocker lock(&FLock);
    // The path already held, in any letter case, or a file that does not exist leaves all fields
    // as they are, the title included.
    if (appExePath.compare(FAppExePath, Qt::CaseInsensitive) == 0 || !LongPathFileExists(appExePath))
        return;
    FAppExePath = appExePath;
    FAppTitle = title;
    FEdition = EditionOfTitle(title);
    // The order matters from here: the major version is cut from the version text, and the data
    // folder depends on the major version.
    FAppVersion = TFileVersionSource::Instance().FileVersion(appExePath);
    FAppMajorVersion = MajorVersionOf(FAppVersion);
    FAppDataPath = DataFolderOf(ExtractFilePath(appExePath), FAppMajorVersion);
}

TPellaroAppEdition TPellaroAppItem::Edition() const { return ReadLocked(FLock, FEdition); }

QString TPellaroAppItem::AppTitle() const { return ReadLocked(FLock, FAppTitle); }

QString TPellaroAppItem::AppExePath() const { return ReadLocked(FLock, FAppExePath); }

QString TPellaroAppItem::AppDataPath() const { return ReadLocked(FLock, FAppDataPath); }

QString TPellaroAppItem::Version() const { return ReadLocked(FLock, FAppVersion); }

int TPellaroAppItem::MajorVersion() const { return ReadLocked(FLock, FAppMajorVersion); }

// ---- TPellaroApplications ----

QString TPellaroApplications::ExePathOfUninstallString(const QString& uninstallString)
{
    QString path = uninstallString;
    if (path.startsWith(QLatin1Char('"'))) {
        QString quoted;
        for (qsizetype i = 1; i < path.size(); ++i) {
            if (path[i] == QLatin1Char('"')) {
                if (i + 1 < path.size() && path[i + 1] == QLatin1Char('"')) {
                    quoted += QLatin1Char('"');
                    ++i;
                    continue;
                }
                break;
            }
            quoted += path[i];
        }
        path = quoted;
    }
    return ExtractFilePath(path) + ExeName;
}

int TPellaroApplications::CompareVersionText(const QString& a, const QString& b)
{
    static const QRegularExpression separators(QStringLiteral("[.,]"));
    const QStringList partsA = a.split(separators);
    const QStringList partsB = b.split(separators);
    const qsizetype count = qMax(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A missing part counts as 0, so "15" equals "15.0". Parts are compared as numbers where
        // both are numeric, which puts "15.2" before "15.10".
        const QString pa = i < partsA.size() ? Trim(partsA[i]) : QStringLiteral("0");
        const QString pb = i < partsB.size() ? Trim(partsB[i]) : QStringLiteral("0");
        qint64 na = 0;
        qint64 nb = 0;
        bool okA = false;
        bool okB = false;
        na = pa.toLongLong(&okA);
        nb = pb.toLongLong(&okB);
        int result;
        if (okA && okB)
            result = na < nb ? -1 : (na > nb ? 1 : 0);
        else if (okA != okB)
            result = okA ? -1 : 1;  // a number before a text, so the order stays consistent
        else
            result = CompareText(pa, pb);
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    return 0;
}

void TPellaroApplications::Initialize()
{
    QMutexLocker lock(&FLock);
    // Cleared before the items are destroyed, so the selection does not point to a freed item, and
    // it stays null if nothing is found.
    FUseItem = nullptr;
    FItems.clear();

    TRegistry registry(THive::LocalMachine);
    QStringList subKeys;
    try {
        if (registry.OpenKeyReadOnly(UninstallKey))
            subKeys = registry.GetKeyNames();
    } catch (const ERegistryException&) {
        // An unreadable uninstall key is treated like an empty one: the list ends up empty and no
        // error reaches the caller.
        subKeys.clear();
    }
    for (const QString& subKey : subKeys) {
        if (!subKey.contains(QStringLiteral("Tovelin")) || !subKey.contains(QStringLiteral("Pellaro")))
            continue;
        // The handler sits inside the loop, so a registry error in one entry skips that entry and
        // the scan goes on with the next.
        try {
            TRegistry entry(THive::LocalMachine);
            if (!entry.OpenKeyReadOnly(UninstallKey + QLatin1Char('\\') + subKey))
                continue;
            const QString title = entry.ReadString(QStringLiteral("DisplayName"));
            const QString exePath = ExePathOfUninstallString(entry.ReadString(QStringLiteral("UninstallString")));
            // Entries can outlive the program they describe. The test also matters because
            // SetupData returns without filling the item when the file is missing.
            if (!LongPathFileExists(exePath))
                continue;
            auto item = std::make_unique<TPellaroAppItem>();
            item->SetupData(exePath, title);
            if (item->MajorVersion() >= MinimumMajorVersion)
                FItems.push_back(std::move(item));
        } catch (const ERegistryException&) {
            // An entry of another shape ("DisplayName" not a text) is no edition.
        }
    }
    // Higher major version first, then the smaller edition value, then the higher full version:
    // 16.0 comes before 15.9 whatever their editions. Full ties keep the registry's order.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        if (a->MajorVersion() != b->MajorVersion())
            return a->MajorVersion() > b->MajorVersion();
        if (a->Edition() != b->Edition())
            return a->Edition() < b->Edition();
        return CompareVersionText(a->Version(), b->Version()) > 0;
    });
    if (!FItems.empty())
        FUseItem = FItems.front().get();
}

void TPellaroApplications::ListupItems(std::vector<TPellaroAppItem*>& items) const
{
    QMutexLocker lock(&FLock);
    items.clear();
    for (const auto& item : FItems)
        items.push_back(item.get());
}

TPellaroAppItem* TPellaroApplications::UseItem() const { return ReadLocked(FLock, FUseItem); }

// The pointer is stored as given, without a check against the list and without taking ownership.
// It must stay alive while selected, and the next Initialize replaces it.
void TPellaroApplications::SetUseItem(TPellaroAppItem* item)
{
    QMutexLocker lock(&FLock);
    FUseItem = item;
}

TPellaroApplications& PellaroApplications()
{
    // Constructed on the first call; the language guarantees that this happens once even when
    // several threads arrive together.
    static TPellaroApplications applications;
    return applications;
}
