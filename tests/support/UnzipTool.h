#pragma once
// Reads a zip with an independent tool: the system's "unzip" as a process, so a
// package the program wrote is checked by a reader that shares none of its code.

#include <QByteArray>
#include <QString>
#include <map>

// Relative path -> bytes of every file unzip extracts (with the password when one is
// given); a failure of unzip fails the running test (not fatally).
using TUnzippedFiles = std::map<QString, QByteArray>;
TUnzippedFiles UnzipWithTool(const QByteArray& zip, const QString& password);
