#pragma once
// The user's own arrangement of the installation list, kept in the per-user settings
// store: a memo, a group and an order per installation (by serial id) and an order
// per group (by name). The stores never create an installation; they only decorate the
// ones the installation source lists.
//
// Keys below "\Software\Merdane\TovelinConnect_iOS" (blackboard app / as-built app):
//   memo                    "comment" / "DekigataComment"        string
//   group of installation   "group3" / "DekigataGroup3"          string
//   order of installation   "index3" (one key for both apps)     integer
//   order of group          "GroupIndex" / "DekigataGroupIndex"  integer
// Value names are the enciphered serial id or group name; memo and group name are
// stored enciphered (EncryptStoreText). For tatNone every write does nothing, every
// read gives its empty result and listing gives no names.
//
// Missing keys and values are no errors: reads give "" or -1. A stored value that is
// not what the store writes (no valid cipher text, another value type) counts as
// missing and is logged. A failed write raises ERegistryException. All operations,
// and the installation source's, are serialised by one recursive lock (Lock()).

#include "shell/AppTypes.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <optional>

class TInstallationStores {
public:
    TInstallationStores() = delete;

    static void WriteSerialIdComment(TTargetAppType app, const QString& serialId, const QString& comment);
    static QString ReadSerialIdComment(TTargetAppType app, const QString& serialId);
    // An empty group name is written as the enciphered empty text.
    static void WriteSerialIdGroupName(TTargetAppType app, const QString& serialId, const QString& groupName);
    static QString ReadSerialIdGroupName(TTargetAppType app, const QString& serialId);
    static void WriteSerialIdIndex(TTargetAppType app, const QString& serialId, int index);
    // -1 when never stored.
    static int ReadSerialIdIndex(TTargetAppType app, const QString& serialId);
    static void WriteGroupIndex(TTargetAppType app, const QString& groupName, int index);
    static int ReadGroupIndex(TTargetAppType app, const QString& groupName);
    // Whether a value was deleted; never creates the key.
    static bool DeleteGroupIndex(TTargetAppType app, const QString& groupName);
    // Clears names, then fills it with the group names that have a stored order, in the
    // store's order; returns their number.
    static int ListupGroupNames(TTargetAppType app, QStringList& names);
    // Makes the installation source forget the installation, then deletes its group,
    // order and memo values; the group orders stay. Returns the outcome of the last
    // deletion made (false when there was nothing to delete). A source file that cannot
    // be rewritten raises EFileStreamError before any value is deleted.
    static bool DeleteSerialId(TTargetAppType app, const QString& serialId);

    // The stored form of a text: its UTF-8 bytes enciphered with the settings cipher
    // under the stores' key; the same text always gives the same form, and texts that
    // differ give different forms.
    static QString EncryptStoreText(const QString& text);
    // The plain text; nothing (logged) for a form the stores cannot have written.
    static std::optional<QString> DecryptStoreText(const QString& text);

    // The lock of the installation stores and the installation source.
    static QRecursiveMutex& Lock();
};
