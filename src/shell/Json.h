#pragma once
// The program's JSON: reading, building and the one writer of every JSON file and
// request body the program produces.
//
// Reading: ParseJson gives the value of a whole JSON text, or nothing when the text is
// not JSON; whether the value is of the kind the caller expects (object, array) is the
// caller's test, so "not JSON" and "JSON of another kind" stay apart. Objects keep
// their members in document order; of duplicate member names the first is kept
// (TJsonReadOptions can keep them all); integers keep all 64 bits; a UTF-8 byte-order
// mark before the value is skipped, while text inside strings passes unchanged (a
// leading U+FEFF included). Reading takes time linear in the text and refuses values
// nested deeper than JsonMaxDepth levels. Under it runs RapidJSON's event reader; the
// tree it fills is nlohmann's.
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
// nlohmann's at()/get() raise its own exceptions on a wrong type. A number becomes an
// integer only through JsonToInt64 / JsonToInt, the one checked conversion.
//
// The model may hold one member name twice (AppendJsonMember); lookups find the first,
// the writer writes both.

#include "shell/JsonFwd.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QIODevice;

// The largest JSON file read (far beyond any file of the album product or the cloud).
constexpr qint64 JsonFileSizeLimit = 64 * 1024 * 1024;

// Text between Qt and the JSON model (which holds UTF-8 std::string). Every character
// passes, a leading U+FEFF included.
std::string ToUtf8Std(const QString& text);
QString FromUtf8Std(const std::string& text);

// Values nested deeper than this are refused when reading.
constexpr int JsonMaxDepth = 400;

struct TJsonReadOptions {
    // Keep every member of a repeated name, in document order (lookups still find the
    // first); without it the later ones are dropped.
    bool KeepRepeatedNames = false;
    // Keep every number as written, so that writing the model back gives the same
    // text: an integer within 64 bits is an integer (which writes back as written);
    // any other number (a fraction, an exponent, an integer beyond 64 bits, -0) is kept
    // as its text, whatever its range (1e400 is valid JSON). Such a number is no
    // is_number() value for nlohmann: read it through JsonToInt64, JsonToDouble or the
    // typed getters.
    bool KeepNumberText = false;
};

// The one reading of JSON that comes from a peer and may be passed on or rewritten:
// DekigataData.json, the as-built client's files and answers, the as-built cloud's
// replies. Every member and every number is kept as written, so a valid text is never
// refused for the range of a number (RFC 8259 sets none) and writing the value back
// gives each number's own text; lookups and the typed getters read it as any other.
inline constexpr TJsonReadOptions JsonAsWritten{.KeepRepeatedNames = true, .KeepNumberText = true};

// Conversions found by nlohmann for QString. from_json raises nlohmann's type_error
// when the value is not a string (as get<std::string>() does).
void to_json(TJson& json, const QString& text);
void from_json(const TJson& json, QString& text);

// The value of a whole JSON text (white space around it allowed); nothing when the text
// is not JSON. Bytes are read as UTF-8; invalid sequences stand for U+FFFD.
// With error, the reason when there is nothing (for a log line).
std::optional<TJson> ParseJson(const QByteArray& utf8, QString* error = nullptr);
std::optional<TJson> ParseJson(const QString& text, QString* error = nullptr);
std::optional<TJson> ParseJson(const QByteArray& utf8, const TJsonReadOptions& options, QString* error = nullptr);
std::optional<TJson> ParseJson(const QString& text, const TJsonReadOptions& options, QString* error = nullptr);
// The object of a whole JSON text; nothing when it is not JSON or not an object.
std::optional<TJson> ParseJsonObject(const QByteArray& utf8, const TJsonReadOptions& options = TJsonReadOptions());
std::optional<TJson> ParseJsonObject(const QString& text, const TJsonReadOptions& options = TJsonReadOptions());

// Appends a member at the end of an object even when the name is there already.
void AppendJsonMember(TJson& object, const QString& name, TJson value);

// Whether the value is a number, also one kept as its text (KeepNumberText).
bool IsJsonNumber(const TJson& value);
// The one conversion of a JSON number to an integer: nothing for no number, for a
// value out of range, and for a fraction unless truncateFraction (then its integer
// part counts).
std::optional<qint64> JsonToInt64(const TJson& value, bool truncateFraction = false);
std::optional<int> JsonToInt(const TJson& value, bool truncateFraction = false);
// A number as a double; nothing for no number. A number text beyond the range of a
// double gives infinity of its sign.
std::optional<double> JsonToDouble(const TJson& value);

// The compact ASCII text of the value (see above). Any depth is written.
QByteArray ToJsonBytes(const TJson& value);
QString ToJsonText(const TJson& value);

// Writes the value's text to the file through a temporary file renamed into place.
// Raises EFileStreamError when the file cannot be created; false when not all bytes
// could be written or the file could not be put in place (the old file then stays).
bool SaveJsonToFile(const TJson& value, const QString& fileName);

// The last line of the text (lines end at CR LF, CR or LF; one line break at the very
// end is no further line).
QString LastLineOf(const QString& text);
// The object on the last line of the text (lines end at CR LF, CR or LF; one line break
// at the very end is no further line); nothing when the text is empty or that line is
// not a JSON object.
std::optional<TJson> ParseLastLineJsonObject(const QString& text, const TJsonReadOptions& options = TJsonReadOptions());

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
// not exist or its content is not a JSON object. A file that cannot be opened or read,
// is no regular file or is larger than JsonFileSizeLimit raises EFileStreamError.
std::optional<TJson> LoadJsonObjectFromFile(const QString& fileName,
                                           const TJsonReadOptions& options = TJsonReadOptions());
// The same, reading through an opened device from its start.
std::optional<TJson> LoadJsonObjectFromFileStream(const QString& fileName,
                                                 const TJsonReadOptions& options = TJsonReadOptions());
// An open device from its start (what remains for a sequential one); nothing for null.
// More than JsonFileSizeLimit bytes raise EFileStreamError.
std::optional<TJson> LoadJsonObjectFromStream(QIODevice* stream);
