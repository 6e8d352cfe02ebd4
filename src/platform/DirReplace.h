#pragma once
// Putting a folder that was built beside its target into the target's place in one
// step, so that a reader (or the next run after a crash) sees either the old folder
// whole or the new one whole, never a mixture.

#include <QString>

// Moves the complete folder staging to target, both in the same parent folder.
// When target exists, the two are exchanged atomically and the old contents end up
// at staging, which the caller removes; otherwise staging is renamed. Where the file
// system cannot exchange, the old target is first renamed aside and removed after.
// False when nothing was moved (target is then as it was).
bool ReplaceDirWith(const QString& staging, const QString& target);
