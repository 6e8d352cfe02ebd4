#include "shell/Json.h"

#include "platform/Exception.h"
#include "platform/InputFile.h"
#include "shell/CharUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include "platform/AtomicFile.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

using TObject = TJson::object_t;
using TArray = TJson::array_t;

// The subtype of a binary value that holds a number as the text it was written in.
constexpr std::uint8_t kNumberTextSubtype = 0x4E;

bool IsNumberText(const TJson& value)
{
    return value.is_binary() && value.get_binary().has_subtype()
           && value.get_binary().subtype() == kNumberTextSubtype;
}

// Builds the ordered tree in one pass: members are collected as they come (nlohmann's
// own parser looks every name up in the object built so far, which makes large
// objects quadratic), a repeated name is found through a set per open object, and
// nesting deeper than JsonMaxDepth stops the parse.
class TTreeBuilder {
public:
    TTreeBuilder(TJson& root, const TJsonReadOptions& options) : FRoot(root), FOptions(options) {}

    bool null() { return Put(TJson(nullptr)); }
    bool boolean(bool value) { return Put(TJson(value)); }
    bool number_integer(TJson::number_integer_t value) { return Put(TJson(value)); }
    bool number_unsigned(TJson::number_unsigned_t value) { return Put(TJson(value)); }
    bool number_float(TJson::number_float_t value, const std::string& text)
    {
        if (!FOptions.KeepNumberText)
            return Put(TJson(value));
        return Put(TJson::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kNumberTextSubtype));
    }
    bool string(std::string& value) { return Put(TJson(std::move(value))); }
    bool binary(TJson::binary_t& value) { return Put(TJson(std::move(value))); }

    bool start_object(std::size_t) { return Open(TJson::value_t::object); }
    bool start_array(std::size_t) { return Open(TJson::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& name)
    {
        if (FDropping == 0 && !FOptions.KeepRepeatedNames && !FOpen.back().Names.insert(name).second)
            FDropNext = true;
        FKey = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        FError = QString::fromUtf8(e.what());
        return false;
    }

    const QString& Error() const { return FError; }

private:
    // An open object or array: its members collected with movable names, so that a
    // growing list moves them instead of copying (the object's own list has constant
    // names and would copy each member, with everything inside it, on every growth).
    struct TOpen {
        bool Object = false;
        std::string Name;  // its member name in the enclosing object
        std::vector<std::pair<std::string, TJson>> Members;
        TArray Elements;
        std::unordered_set<std::string> Names;  // without KeepRepeatedNames
    };

    // Places a finished value: the root, an array element or an object member; a
    // value of a repeated name and everything inside it go nowhere.
    bool Put(TJson&& value)
    {
        if (FDropping > 0)
            return true;
        if (FDropNext) {
            FDropNext = false;
            return true;
        }
        Place(std::move(value));
        return true;
    }

    void Place(TJson&& value)
    {
        if (FOpen.empty()) {
            FRoot = std::move(value);
            return;
        }
        TOpen& parent = FOpen.back();
        if (parent.Object)
            parent.Members.emplace_back(std::move(FKey), std::move(value));
        else
            parent.Elements.push_back(std::move(value));
    }

    bool Open(TJson::value_t type)
    {
        if (++FDepth > JsonMaxDepth) {
            FError = QStringLiteral("JSON nested deeper than %1 levels").arg(JsonMaxDepth);
            return false;
        }
        if (FDropping > 0 || FDropNext) {
            FDropNext = false;
            ++FDropping;
            return true;
        }
        FOpen.emplace_back();
        FOpen.back().Object = type == TJson::value_t::object;
        FOpen.back().Name = std::move(FKey);
        return true;
    }

    bool Close()
    {
        --FDepth;
        if (FDropping > 0) {
            --FDropping;
            return true;
        }
        TOpen open = std::move(FOpen.back());
        FOpen.pop_back();
        FKey = std::move(open.Name);
        if (open.Object) {
            TJson object(TJson::value_t::object);
            auto& members = object.get_ref<TObject&>();
            members.reserve(open.Members.size());
            for (auto& [name, value] : open.Members)
                members.emplace_back(std::move(name), std::move(value));
            Place(std::move(object));
        } else {
            TJson array(TJson::value_t::array);
            array.get_ref<TArray&>() = std::move(open.Elements);
            Place(std::move(array));
        }
        return true;
    }

    TJson& FRoot;
    const TJsonReadOptions FOptions;
    std::vector<TOpen> FOpen;
    std::string FKey;
    int FDepth = 0;
    int FDropping = 0;  // levels open inside a dropped value
    bool FDropNext = false;
    QString FError;
};

std::optional<TJson> ParseUtf8(std::string_view text, const TJsonReadOptions& options, QString* error)
{
    TJson result;
    TTreeBuilder builder(result, options);
    bool ok = false;
    try {
        ok = TJson::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/false);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("not enough memory for the JSON value");
        return std::nullopt;
    }
    if (!ok) {
        if (error)
            *error = builder.Error().isEmpty() ? QStringLiteral("no JSON text") : builder.Error();
        return std::nullopt;
    }
    return result;
}

const char kHexDigits[] = "0123456789ABCDEF";

void AppendUnitEscape(std::string& out, char16_t unit)
{
    out += "\\u";
    out += kHexDigits[(unit >> 12) & 0xF];
    out += kHexDigits[(unit >> 8) & 0xF];
    out += kHexDigits[(unit >> 4) & 0xF];
    out += kHexDigits[unit & 0xF];
}

// One UTF-16 unit (or a byte below 128) of a string's content.
void AppendUnit(std::string& out, char16_t unit)
{
    switch (unit) {
    case u'"': out += "\\\""; return;
    case u'\\': out += "\\\\"; return;
    case u'\b': out += "\\b"; return;
    case u'\t': out += "\\t"; return;
    case u'\n': out += "\\n"; return;
    case u'\f': out += "\\f"; return;
    case u'\r': out += "\\r"; return;
    default:
        if (unit < 32 || unit > 127)
            AppendUnitEscape(out, unit);
        else
            out += static_cast<char>(unit);
    }
}

void AppendString(std::string& out, const std::string& text)
{
    out += '"';
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (char c : text)
            AppendUnit(out, static_cast<char16_t>(c));
    } else {
        // Through UTF-16, so that a character outside the BMP becomes its two surrogates
        // and a broken UTF-8 sequence U+FFFD.
        for (QChar unit : FromUtf8Std(text))
            AppendUnit(out, unit.unicode());
    }
    out += '"';
}

// A number kept as its text, written as it stands when it is one.
void AppendNumberText(std::string& out, const TJson::binary_t& text)
{
    const bool number = !text.empty() && std::all_of(text.begin(), text.end(), [](std::uint8_t c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    });
    if (number)
        out.append(text.begin(), text.end());
    else
        out += "null";
}

void AppendScalar(std::string& out, const TJson& value)
{
    switch (value.type()) {
    case TJson::value_t::string:
        AppendString(out, value.get_ref<const std::string&>());
        return;
    case TJson::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case TJson::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return;
    case TJson::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return;
    case TJson::value_t::number_float:
        // nlohmann's shortest round-trip form; NaN and infinities become null.
        out += value.dump();
        return;
    case TJson::value_t::binary:
        if (IsNumberText(value)) {
            AppendNumberText(out, value.get_binary());
            return;
        }
        out += "null";
        return;
    default:
        out += "null";
        return;
    }
}

// Writes with a stack of its own, so that no depth of the value can exhaust the
// caller's stack.
void AppendValue(std::string& out, const TJson& root)
{
    struct TFrame {
        const TJson* Container;
        std::size_t Next;
    };
    std::vector<TFrame> stack;
    auto enter = [&](const TJson& value) {
        if (value.is_object()) {
            out += '{';
            stack.push_back({&value, 0});
        } else if (value.is_array()) {
            out += '[';
            stack.push_back({&value, 0});
        } else {
            AppendScalar(out, value);
        }
    };
    enter(root);
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        const TJson& container = *frame.Container;
        const std::size_t index = frame.Next++;
        if (container.is_object()) {
            const auto& members = container.get_ref<const TObject&>();
            if (index == members.size()) {
                out += '}';
                stack.pop_back();
                continue;
            }
            if (index > 0)
                out += ',';
            const auto& member = *(members.begin() + static_cast<std::ptrdiff_t>(index));
            AppendString(out, member.first);
            out += ':';
            enter(member.second);
        } else {
            const auto& elements = container.get_ref<const TArray&>();
            if (index == elements.size()) {
                out += ']';
                stack.pop_back();
                continue;
            }
            if (index > 0)
                out += ',';
            enter(elements[index]);
        }
    }
}

// The value when it is an object.
std::optional<TJson> ObjectOnly(std::optional<TJson> value)
{
    if (value && !value->is_object())
        value.reset();
    return value;
}

}  // namespace

std::string ToUtf8Std(const QString& text)
{
    return text.toStdString();
}

QString FromUtf8Std(const std::string& text)
{
    return Utf8ToTextExact(QByteArrayView(text.data(), qsizetype(text.size())));
}

void to_json(TJson& json, const QString& text)
{
    json = text.toStdString();
}

void from_json(const TJson& json, QString& text)
{
    text = FromUtf8Std(json.get_ref<const std::string&>());
}

std::optional<TJson> ParseJson(const QByteArray& utf8, const TJsonReadOptions& options, QString* error)
{
    if (utf8.isValidUtf8())
        return ParseUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), options, error);
    // Invalid sequences stand for U+FFFD; a byte-order mark before the value goes.
    return ParseUtf8(QString::fromUtf8(utf8).toStdString(), options, error);
}

std::optional<TJson> ParseJson(const QByteArray& utf8, QString* error)
{
    return ParseJson(utf8, TJsonReadOptions(), error);
}

std::optional<TJson> ParseJson(const QString& text, QString* error)
{
    return ParseUtf8(text.toStdString(), TJsonReadOptions(), error);
}

std::optional<TJson> ParseJsonObject(const QByteArray& utf8) { return ObjectOnly(ParseJson(utf8)); }

std::optional<TJson> ParseJsonObject(const QString& text) { return ObjectOnly(ParseJson(text)); }

void AppendJsonMember(TJson& object, const QString& name, TJson value)
{
    object.get_ref<TObject&>().emplace_back(ToUtf8Std(name), std::move(value));
}

bool IsJsonNumber(const TJson& value)
{
    return value.is_number() || IsNumberText(value);
}

std::optional<double> JsonToDouble(const TJson& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!IsNumberText(value))
        return std::nullopt;
    const auto& text = value.get_binary();
    const TJson number = TJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    return number.is_number() ? std::optional<double>(number.get<double>()) : std::nullopt;
}

std::optional<qint64> JsonToInt64(const TJson& value, bool truncateFraction)
{
    switch (value.type()) {
    case TJson::value_t::number_integer:
        return value.get<std::int64_t>();
    case TJson::value_t::number_unsigned: {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(v);
    }
    default:
        break;
    }
    std::optional<double> number = JsonToDouble(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    double v = *number;
    if (v != std::trunc(v)) {
        if (!truncateFraction)
            return std::nullopt;
        v = std::trunc(v);
    }
    // 2^63 is exact as a double; anything at or above it, or below -2^63, is out of range.
    constexpr double limit = 9223372036854775808.0;
    if (v >= limit || v < -limit)
        return std::nullopt;
    return static_cast<qint64>(v);
}

std::optional<int> JsonToInt(const TJson& value, bool truncateFraction)
{
    const std::optional<qint64> v = JsonToInt64(value, truncateFraction);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

QByteArray ToJsonBytes(const TJson& value)
{
    std::string out;
    AppendValue(out, value);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QString ToJsonText(const TJson& value)
{
    return QString::fromLatin1(ToJsonBytes(value));
}

bool SaveJsonToFile(const TJson& value, const QString& fileName)
{
    TAtomicFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray bytes = ToJsonBytes(value);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString LastLineOf(const QString& text)
{
    qsizetype end = text.size();
    if (text.endsWith(QLatin1String("\r\n")))
        end -= 2;
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        end -= 1;
    qsizetype start = end;
    while (start > 0 && text[start - 1] != u'\n' && text[start - 1] != u'\r')
        --start;
    return text.mid(start, end - start);
}

std::optional<TJson> ParseLastLineJsonObject(const QString& text)
{
    const QString line = LastLineOf(text);
    if (line.isEmpty())
        return std::nullopt;
    return ParseJsonObject(line);
}

const TJson* FindJsonMember(const TJson& obj, const QString& name)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(name.toStdString());
    return it == obj.end() ? nullptr : &*it;
}

QString GetJsonString(const TJson& obj, const QString& name, const QString& def)
{
    const TJson* member = FindJsonMember(obj, name);
    if (!member || !member->is_string())
        return def;
    return FromUtf8Std(member->get_ref<const std::string&>());
}

qint64 GetJsonInt64(const TJson& obj, const QString& name, qint64 def)
{
    const TJson* member = FindJsonMember(obj, name);
    return member ? JsonToInt64(*member).value_or(def) : def;
}

int GetJsonInteger(const TJson& obj, const QString& name, int def)
{
    const TJson* member = FindJsonMember(obj, name);
    return member ? JsonToInt(*member).value_or(def) : def;
}

double GetJsonDouble(const TJson& obj, const QString& name, double def)
{
    const TJson* member = FindJsonMember(obj, name);
    return member ? JsonToDouble(*member).value_or(def) : def;
}

std::optional<TJson> LoadJsonObjectFromFile(const QString& fileName)
{
    return LoadJsonObjectFromFileStream(fileName);
}

std::optional<TJson> LoadJsonObjectFromFileStream(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return ParseJsonObject(ReadInputFile(fileName, JsonFileSizeLimit));
}

std::optional<TJson> LoadJsonObjectFromStream(QIODevice* stream)
{
    if (!stream)
        return std::nullopt;
    if (!stream->isSequential() && !stream->seek(0))
        throw EFileStreamError(QStringLiteral("Stream seek error. %1").arg(stream->errorString()));
    auto tooLarge = [] {
        return EFileStreamError(QStringLiteral("Stream read error. More than %1 bytes.").arg(JsonFileSizeLimit));
    };
    if (!stream->isSequential() && stream->size() > JsonFileSizeLimit)
        throw tooLarge();
    QByteArray bytes;
    try {
        for (;;) {
            const QByteArray chunk = stream->read(1 << 16);
            if (chunk.isEmpty())
                break;
            if (bytes.size() + chunk.size() > JsonFileSizeLimit)
                throw tooLarge();
            bytes.append(chunk);
        }
    } catch (const std::bad_alloc&) {
        throw EFileStreamError(QStringLiteral("Stream read error. Not enough memory."));
    }
    if (auto* file = qobject_cast<QFileDevice*>(stream); file && file->error() != QFileDevice::NoError)
        throw EFileStreamError(QStringLiteral("Stream read error. %1").arg(file->errorString()));
    return ParseJsonObject(bytes);
}
