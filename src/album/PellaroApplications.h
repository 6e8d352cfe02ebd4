#pragma once
// The older numbered releases of the album product (15 and later, before the 2019
// model), found once at start-up from the uninstall entries of the machine-wide
// settings, with each edition's data folder where it keeps its bookshelves. One
// edition, the use item, is the one the old-data readers work on.
//
// Scanning (Initialize): every subkey of
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall" whose name contains both
// "Tovelin" and "Pellaro" names an edition by its "DisplayName" and, through the
// folder of its "UninstallString", its executable "VORNALE.EXE"; an entry whose
// executable does not exist is skipped, and so is a release before 15. The editions
// are sorted by major version (newest first), then Professional, Standard, trial,
// then by version, compared number by number (18.10 before 18.9); the first becomes
// the use item.

#include <QMutex>
#include <QString>
#include <memory>
#include <vector>

enum TPellaroAppEdition { paePro, paeStd, paeTrial };

class TPellaroAppItem {
public:
    // Fills the item from the executable and the uninstall entry's display name;
    // nothing happens when the path equals the stored one (letter case ignored) or the
    // file does not exist. The version comes from TFileVersionSource.
    void SetupData(const QString& appExePath, const QString& title);

    TPellaroAppEdition Edition() const;
    QString AppTitle() const;
    QString AppExePath() const;
    QString AppDataPath() const;
    QString Version() const;
    int MajorVersion() const;

    // "体験版" in the lower-cased title gives the trial edition, else "professional"
    // Professional, else "standard" Standard, else the trial edition.
    static TPellaroAppEdition EditionOfTitle(const QString& title);
    // The number before the first "." (or, without one, the first ","); 0 when that is
    // empty or no number.
    static int MajorVersionOf(const QString& version);
    // The data folder of an edition whose executable lies in folder (see the .cpp).
    static QString DataFolderOf(const QString& folder, int majorVersion);
    // The folder as one file name: every character of "*?\/:<>| replaced by 0.
    static QString FolderNameOf(const QString& folder);

private:
    mutable QMutex FLock;
    TPellaroAppEdition FEdition = paeTrial;
    QString FAppTitle;
    QString FAppExePath;
    QString FAppDataPath;
    QString FAppVersion;
    int FAppMajorVersion = 0;
};

class TPellaroApplications {
public:
    // Scans the installed editions (see above), replacing the previous list.
    void Initialize();
    // The editions in list order (still owned by this object).
    void ListupItems(std::vector<TPellaroAppItem*>& items) const;
    TPellaroAppItem* UseItem() const;
    void SetUseItem(TPellaroAppItem* item);

    // The executable named by an uninstall string: the folder of its path (the quoted
    // part when it starts with a double quote, doubled quotes counting as one)
    // followed by "VORNALE.EXE".
    static QString ExePathOfUninstallString(const QString& uninstallString);
    // Versions compared number by number ("18.10" after "18.9"); parts that are no
    // numbers by text without regard to ASCII letter case, after every number; a
    // missing part counts as 0.
    static int CompareVersionText(const QString& a, const QString& b);

private:
    mutable QMutex FLock;
    std::vector<std::unique_ptr<TPellaroAppItem>> FItems;
    TPellaroAppItem* FUseItem = nullptr;
};

// The program's one list of older editions; empty until the start-up sequence runs
// Initialize.
TPellaroApplications& PellaroApplications();
