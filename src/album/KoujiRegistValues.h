#pragma once
// What the user chose last time for a construction, kept in the per-user settings
// under "Software\Merdane\TovelinConnect2020_iOS", one value per construction in a
// subkey per choice. The value name is the construction name without line breaks and
// a number in brackets ("現場A(9)"). Failures of the settings store are silent: a write
// that cannot open its subkey does nothing, a read answers the default (0, false, "").
// A name that is empty without its line breaks is never written nor read.

#include <QString>
#include <QtGlobal>

class TRegistry;

// The text without any CR or LF.
QString RemoveLineBreaks(const QString& text);
// Construction names as keys: equal to RemoveLineBreaks.
QString NormalizeKoujiName(const QString& text);

// The name of the first value of the open key whose name without line breaks equals
// key (code units compared), in the store's order; empty when there is none.
QString FindRegistValueName(const TRegistry& registry, const QString& key);

// Blackboard type ("RegistKokuban\Types", integer) and colour ("RegistKokuban\Colors",
// one byte) by the construction's reference number. Read with the fallback match.
void WriteRegistKokubanTypes(const QString& koujiName, int number, int value);
int ReadRegistKokubanTypes(const QString& koujiName, int number);
void WriteRegistKokubanColors(const QString& koujiName, int number, quint8 value);
quint8 ReadRegistKokubanColors(const QString& koujiName, int number);

// Album registration kind ("AlbumRegistKind") and type ("AlbumRegistType2"), one byte
// each. Read with the fallback match.
void WriteAlbumRegistKind(const QString& koujiName, int number, quint8 value);
quint8 ReadAlbumRegistKind(const QString& koujiName, int number);
void WriteAlbumRegistType2(const QString& koujiName, int number, quint8 value);
quint8 ReadAlbumRegistType2(const QString& koujiName, int number);

// Whether the alert about a same-named construction of an older album product was
// shown ("AlertShown"). The number in the value name is the reference number for a
// CALS standard and 0 for every other, so all non-CALS constructions of one name share
// the flag.
void WriteAlertShown(const QString& koujiName, int number, bool value);
bool ReadAlertShown(const QString& koujiName, int number);

// Construction and bookshelf names of the album registration ("RegistKoujiName",
// "RegistBksName").
void WriteRegistKoujiName(const QString& koujiName, int number, const QString& value);
QString ReadRegistKoujiName(const QString& koujiName, int number);
void WriteRegistBksName(const QString& koujiName, int number, const QString& value);
QString ReadRegistBksName(const QString& koujiName, int number);
