#pragma once
// The two archive routines of the packages exchanged with the tablet apps: zip a whole
// folder tree into a password-protected zip file (traditional PKWARE encryption), and
// extract a password-protected zip file into a folder. Paths and passwords are
// Unicode texts; a password is used as its UTF-8 bytes (the packages' passwords are
// ASCII). Each call works on its own archive handle, so several workers may run the
// routines at once on different files. They run on the caller's thread, and so does
// the progress event; a zip compresses and enciphers its entries on worker threads of
// its own (the machine's cores, a bounded amount of memory), which end with the call.

#include "platform/Exception.h"

#include <QString>
#include <functional>

// A damaged, unreadable or unsafe archive, a wrong password, a file that cannot be
// written. The message names the cause and the entry (for the log).
TC_DECLARE_EXCEPTION(EArchiveError, Exception);

// Progress of one zip or extraction: the percentage done (0 to 100, reported when it
// changes). Setting abort stops the job, which then raises EAbort.
using TArchiveProgressEvent = std::function<void(int percent, bool& abort)>;

// Zips every file below srcDir, recursively, with its path relative to srcDir as the
// entry name ("/" between folders), each entry compressed and enciphered with
// password. An existing file at zipPath is replaced, never added to; zipPath's folder
// is created with its parents. Returns whether zipPath exists afterwards (a folder
// without files gives no zip file). A missing source folder, a file that cannot be
// read or an archive that cannot be written raise EArchiveError; an abort raises
// EAbort and leaves no zip file.
bool ZipFolderWithPassword(const QString& srcDir, const QString& zipPath, const QString& password,
                           const TArchiveProgressEvent& onProgress = {});

// Extracts every entry of the zip file archivePath (extension ".zip" in any case) into
// destDir, created with its parents, restoring the entries' folders and times; entries
// are deciphered with password where they are enciphered. Returns true; every failure
// raises. Before anything is written every entry's name is checked: a name that is
// absolute, holds a ".." step or a drive, or an entry that is a symbolic link, refuses
// the whole archive (EArchiveError), as does an existing symbolic link inside destDir
// on an entry's way. Any other extension raises EArchiveError (unknown archive type).
// A wrong password, a damaged entry or a checksum that does not match raise
// EArchiveError, and the entry's file is not left behind; an abort raises EAbort.
bool ExtractArchive(const QString& archivePath, const QString& destDir, const QString& password,
                    const TArchiveProgressEvent& onProgress = {});
