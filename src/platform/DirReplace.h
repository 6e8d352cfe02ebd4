#pragma once
// Putting a folder that was built beside its target into the target's place in one
// step, so that a reader (or the next run after a crash) sees either the old folder
// whole or the new one whole, never a mixture.

#include <QString>
#include <QStringList>

// Moves the complete folder staging to target, both in the same parent folder.
// When target exists, the two are exchanged atomically and the old contents end up
// at staging, which the caller removes; otherwise staging is renamed. Where the file
// system cannot exchange, the old target is first renamed aside and removed after.
// The new folder's contents are synced to the disk before the swap and the parent's
// entries after it. False when nothing was moved (target is then as it was).
bool ReplaceDirWith(const QString& staging, const QString& target);

// The suffix of a folder put aside by ReplaceDirWith on a file system that cannot
// exchange: "<target>.~old" lives only between two renames.
bool IsParkedDirName(const QString& name);

// Puts back what a swap cut short (a crash or a power cut between its renames) left in
// the folder parent: "<name>.~old" becomes <name> again when <name> is missing, and is
// removed when <name> is there (the swap had finished). Returns the paths of the
// folders restored; a parked folder that can be neither restored nor removed stays
// and is returned in failed.
QStringList RestoreParkedDirs(const QString& parent, QStringList* failed = nullptr);
