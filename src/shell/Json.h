#pragma once
// The program's JSON: reading, building and the one writer of every JSON file and
// request body the program produces.
//
// Reading: ParseJson gives the value of a whole JSON text, or nothing when the text is
// not JSON; whether the value is of the kind the caller expects (object, array) is the
// caller's test, so "not JSON" and "JSON of another kind" stay apart. Objects keep
// their members in document order; of duplicate member names the first is kept;
// integers keep all 64 bits; a UTF-8 byte-order mark at the start is skipped.
//
// Building: TJson (nlohmann ordered_json) keeps members in the order they are added.
// QString values convert both ways: obj["name"] = text; value.get<QString>().
//
// Writing: ToJsonBytes is the only writer. It writes compact JSON in pure ASCII: every
// character below 32 or above 127 as \uXXXX with upper-case hexadecimal digits (a
// character outside the BMP as its two surrogates), except \b \t \n \f \r; \" and
// \\ escaped; "/" as it stands. Never use nlohmann's dump() or Qt's JSON classes for
// output: the peers read these exact bytes.
//
// Reading outside input: use FindJsonMember and the typed getters, which never throw;
// nlohmann's at()/get() raise its own exceptions on a wrong type.

#include "shell/JsonFwd.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QIODevice;

// Text between Qt and the JSON model (which holds UTF-8 std::string).
std::string ToUtf8Std(const QString& text);
QString FromUtf8Std(const std::string& text);

// Conversions found by nlohmann for QString. from_json raises nlohmann's type_error
// when the value is not a string (as get<std::string>() does).
void to_json(TJson& json, const QString& text);
void from_json(const TJson& json, QString& text);

// The value of a whole JSON text (white space around it allowed); nothing when the text
// is not JSON. Bytes are read as UTF-8; invalid sequences stand for U+FFFD.
std::optional<TJson> ParseJson(const QByteArray& utf8);
std::optional<TJson> ParseJson(const QString& text);
// The object of a whole JSON text; nothing when it is not JSON or not an object.
std::optional<TJson> ParseJsonObject(const QByteArray& utf8);
std::optional<TJson> ParseJsonObject(const QString& text);

// The compact ASCII text of the value (see above).
QByteArray ToJsonBytes(const TJson& value);
QString ToJsonText(const TJson& value);

// Writes the value's text to the file through a temporary file renamed into place.
// Raises EFileStreamError when the file cannot be created; false when not all bytes
// could be written or the file could not be put in place (the old file then stays).
bool SaveJsonToFile(const TJson& value, const QString& fileName);

// The object on the last line of the text (lines end at CR LF, CR or LF; one line break
// at the very end is no further line); nothing when the text is empty or that line is
// not a JSON object.
std::optional<TJson> ParseLastLineJsonObject(const QString& text);

// The member of an object, nullptr when obj is no object or has no such member.
const TJson* FindJsonMember(const TJson& obj, const QString& name);

// Typed members: the value when the member exists with that JSON type, else def. The
// integer getters take a number that is a whole value in their range (1, 1.0, 1e3) and
// give def for a fraction or a value out of range. A string of digits is no number.
QString GetJsonString(const TJson& obj, const QString& name, const QString& def = QString());
qint64 GetJsonInt64(const TJson& obj, const QString& name, qint64 def = 0);
int GetJsonInteger(const TJson& obj, const QString& name, int def = 0);
double GetJsonDouble(const TJson& obj, const QString& name, double def = 0);

// A JSON object from a file (its whole content as UTF-8): nothing when the file does
// not exist or its content is not a JSON object. A file that cannot be opened or read
// raises EFileStreamError.
std::optional<TJson> LoadJsonObjectFromFile(const QString& fileName);
// The same, reading through an opened device from its start.
std::optional<TJson> LoadJsonObjectFromFileStream(const QString& fileName);
// An open device from its start (what remains for a sequential one); nothing for null.
std::optional<TJson> LoadJsonObjectFromStream(QIODevice* stream);
