#pragma once
// The program's own key in the per-user settings store: the cloud services' choices,
// the proxy credentials and the per-construction choices are kept below it.

#include <QString>

inline QString ProgramKeyPath() { return QStringLiteral("Software\\Merdane\\TovelinConnect2020_iOS"); }
