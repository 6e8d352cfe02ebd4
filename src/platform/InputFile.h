#pragma once
// The one way files written outside the program are read whole (settings files,
// installation lists, templates, JSON files): a bounded size, only regular files, and
// no memory failure escaping.

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

// The whole content of a regular file of at most maxSize bytes. Raises EFileStreamError
// when the file cannot be opened or read, is no regular file (a folder, a FIFO, a
// device: refused before anything is read from it), is larger than maxSize, or when
// its content does not fit in memory.
QByteArray ReadInputFile(const QString& path, qint64 maxSize);
