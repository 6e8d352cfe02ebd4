#pragma once
// File helpers every unit uses: existence tests and folder creation, whole-file load
// and atomic save, file times, deletion of a file or folder, and the program's own
// file version. Stateless; callable from any thread.

#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "shell/Compat.h"

#include <QByteArray>
#include <QString>

TC_DECLARE_EXCEPTION(EFileFunctionsError, Exception);

// A file time as the album product and the tablet keep it: 100-nanosecond intervals
// since 1601-01-01 00:00 UTC.
using TFileTime = qint64;

// UTC file time -> local date-time, and back. The local offset is the one in force at
// that date (summer time included), not today's. Failures raise EFileFunctionsError.
TDateTime FileTimeToDateTimeEx(TFileTime fileTime);
TFileTime DateTimeToFileTimeEx(TDateTime dateTime);
// Sets the last-write and last-access times of an existing file to the local time and
// returns the time as converted back from the file time; a time of 0 or less touches
// nothing and returns 0. Failures raise EFileFunctionsError.
TDateTime SetFileUpdateDateTime(const QString& path, TDateTime dateTime);

// The path without a trailing separator.
QString GetLongFileName(const QString& path);

// The program's file version, four dotted numbers ("1.0.0.0").
QString GetAppFileVersion();

bool LongPathFileExists(const QString& path);       // a file (not a folder)
bool LongPathDirectoryExists(const QString& path);  // a folder
// Creates the folder with its missing parents; true when it exists afterwards.
bool LongPathForceDirectories(const QString& path);

// The largest file LoadFileBytes reads unless told otherwise.
constexpr qint64 LoadFileSizeLimit = 256 * 1024 * 1024;
// The whole file through ReadInputFile; raises EFileStreamError when it cannot be read,
// is no regular file or is larger than maxSize.
QByteArray LoadFileBytes(const QString& path, qint64 maxSize = LoadFileSizeLimit);
// Writes a temporary file beside path and renames it into place, so a failure leaves
// the old file; raises EFileStreamError when that fails. A stored file is synced to the
// disk before the rename (TAtomicFile); a work file thrown away after use need not be.
void SaveFileBytes(const QString& path, const QByteArray& bytes, TFileSync sync = TFileSync::Durable);

// Deletes a file, or a folder with everything in it, without asking; into the trash
// when toRecycleBin is set. Returns whether it succeeded.
bool DeletePathByShell(const QString& path, bool toRecycleBin);

// Opens a file, folder or web address with the user's desktop handler (browser,
// viewer); whether the handler then succeeds is not reported.
void ShellExecuteOpen(const QString& fileOrUrl);
