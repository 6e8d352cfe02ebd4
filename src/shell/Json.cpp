#include "shell/Json.h"

#include "platform/Exception.h"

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

// Parses one JSON text, dropping every repeated member name of an object so that the
// first member of that name stays (nlohmann alone would keep the last value).
std::optional<TJson> ParseUtf8(std::string_view text)
{
    // Member names seen so far, by the depth at which their keys are reported.
    std::vector<std::unordered_set<std::string>> seen;
    auto filter = [&seen](int depth, TJson::parse_event_t event, TJson& parsed) {
        const auto level = static_cast<std::size_t>(depth);
        switch (event) {
        case TJson::parse_event_t::object_start:
            // The keys of this object are reported one level deeper.
            if (seen.size() < level + 2)
                seen.resize(level + 2);
            seen[level + 1].clear();
            return true;
        case TJson::parse_event_t::key:
            return seen[level].insert(parsed.get_ref<const std::string&>()).second;
        default:
            return true;
        }
    };
    TJson result = TJson::parse(text.begin(), text.end(), filter, /*allow_exceptions=*/false);
    if (result.is_discarded())
        return std::nullopt;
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
        const QString units = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        for (QChar unit : units)
            AppendUnit(out, unit.unicode());
    }
    out += '"';
}

void AppendValue(std::string& out, const TJson& value)
{
    switch (value.type()) {
    case TJson::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            AppendString(out, name);
            out += ':';
            AppendValue(out, member);
        }
        out += '}';
        return;
    }
    case TJson::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            AppendValue(out, element);
        }
        out += ']';
        return;
    }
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
    default:
        out += "null";
        return;
    }
}

// A number member as a whole value in [min, max]; nothing for anything else.
template <typename T>
std::optional<T> WholeNumber(const TJson* member)
{
    if (!member)
        return std::nullopt;
    constexpr auto min = std::numeric_limits<T>::min();
    constexpr auto max = std::numeric_limits<T>::max();
    switch (member->type()) {
    case TJson::value_t::number_integer: {
        const auto v = member->get<std::int64_t>();
        if (v < min || v > max)
            return std::nullopt;
        return static_cast<T>(v);
    }
    case TJson::value_t::number_unsigned: {
        const auto v = member->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(max))
            return std::nullopt;
        return static_cast<T>(v);
    }
    case TJson::value_t::number_float: {
        const double v = member->get<double>();
        // -min is max + 1, a power of two and exact as a double.
        if (!std::isfinite(v) || v != std::trunc(v) || v < static_cast<double>(min)
            || v >= -static_cast<double>(min))
            return std::nullopt;
        return static_cast<T>(v);
    }
    default:
        return std::nullopt;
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
    return QString::fromStdString(text);
}

void to_json(TJson& json, const QString& text)
{
    json = text.toStdString();
}

void from_json(const TJson& json, QString& text)
{
    text = QString::fromStdString(json.get_ref<const std::string&>());
}

std::optional<TJson> ParseJson(const QByteArray& utf8)
{
    if (utf8.isValidUtf8())
        return ParseUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    return ParseUtf8(QString::fromUtf8(utf8).toStdString());
}

std::optional<TJson> ParseJson(const QString& text)
{
    return ParseUtf8(text.toStdString());
}

std::optional<TJson> ParseJsonObject(const QByteArray& utf8) { return ObjectOnly(ParseJson(utf8)); }

std::optional<TJson> ParseJsonObject(const QString& text) { return ObjectOnly(ParseJson(text)); }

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

std::optional<TJson> ParseLastLineJsonObject(const QString& text)
{
    qsizetype end = text.size();
    if (text.endsWith(QLatin1String("\r\n")))
        end -= 2;
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        end -= 1;
    qsizetype start = end;
    while (start > 0 && text[start - 1] != u'\n' && text[start - 1] != u'\r')
        --start;
    if (start == end)
        return std::nullopt;
    return ParseJsonObject(text.mid(start, end - start));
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
    return QString::fromStdString(member->get_ref<const std::string&>());
}

qint64 GetJsonInt64(const TJson& obj, const QString& name, qint64 def)
{
    return WholeNumber<qint64>(FindJsonMember(obj, name)).value_or(def);
}

int GetJsonInteger(const TJson& obj, const QString& name, int def)
{
    return WholeNumber<int>(FindJsonMember(obj, name)).value_or(def);
}

double GetJsonDouble(const TJson& obj, const QString& name, double def)
{
    const TJson* member = FindJsonMember(obj, name);
    if (!member || !member->is_number())
        return def;
    return member->get<double>();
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return LoadJsonObjectFromStream(&file);
}

std::optional<TJson> LoadJsonObjectFromStream(QIODevice* stream)
{
    if (!stream)
        return std::nullopt;
    if (!stream->isSequential() && !stream->seek(0))
        throw EFileStreamError(QStringLiteral("Stream seek error. %1").arg(stream->errorString()));
    const QByteArray bytes = stream->readAll();
    if (auto* file = qobject_cast<QFileDevice*>(stream); file && file->error() != QFileDevice::NoError)
        throw EFileStreamError(QStringLiteral("Stream read error. %1").arg(file->errorString()));
    return ParseJsonObject(bytes);
}
