#include "shell/Json.h"

#include "platform/Exception.h"
#include "platform/InputFile.h"
#include "shell/CharUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include "platform/AtomicFile.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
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

// The correctly rounded double of a valid JSON number's text. Below the smallest
// double it is 0 or the nearest subnormal, as nlohmann's reader gives it; above the
// largest, infinity of its sign.
double NumberTextToDouble(const char* text, std::size_t length)
{
    double value = 0;
    if (std::from_chars(text, text + length, value).ec != std::errc::result_out_of_range)
        return value;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(text, length);
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

// The number of members or elements of every object and array of a JSON text, in the
// order they open. A scan of the text's structure only: strings are passed over, and a
// container counts the commas at its own level (none and nothing inside when it is
// empty). For a valid text the counts are exact. For any other text they are only
// hints that the reader's failure makes void; a count more than the container's bytes
// could hold (a valid member takes at least five bytes with its comma, an element two)
// is left out, so that no such hint reserves more than a valid text of its size would.
// The text is only read up to its end, whatever it holds.
std::vector<std::uint32_t> ContainerSizes(const char* data, std::size_t size)
{
    // The bytes the scan stops at; every other byte is passed over.
    static constexpr auto kStops = [] {
        std::array<bool, 256> stops{};
        for (const unsigned char c : std::string_view("\"{}[],"))
            stops[c] = true;
        return stops;
    }();
    struct TOpenCount {
        std::size_t Index;
        const unsigned char* Start;
        std::size_t Count;
        bool Object;
    };
    std::vector<std::uint32_t> sizes;
    std::vector<TOpenCount> open;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* const end = p + size;
    for (;;) {
        while (p < end && !kStops[*p])
            ++p;
        if (p == end)
            break;
        switch (*p++) {
        case '"':
            // To the closing quote; an escaped character is passed over. Past a string
            // that does not close there is no structure.
            while (p < end && *p != '"') {
                if (*p == '\\' && ++p == end)
                    break;
                ++p;
            }
            if (p == end)
                return sizes;
            ++p;
            break;
        case '{':
        case '[': {
            // The reader refuses to nest deeper; the scan stops there, so that a long run
            // of openings holds no more than that many on the stack.
            if (open.size() >= std::size_t(JsonMaxDepth))
                return sizes;
            const bool object = p[-1] == '{';
            const unsigned char* next = p;
            while (next < end && (*next == ' ' || *next == '\t' || *next == '\n' || *next == '\r'))
                ++next;
            const bool empty = next < end && *next == (object ? '}' : ']');
            open.push_back({sizes.size(), p, empty ? 0u : 1u, object});
            sizes.push_back(0);
            break;
        }
        case '}':
        case ']':
            if (!open.empty()) {
                const TOpenCount closed = open.back();
                open.pop_back();
                const std::size_t bytes = std::size_t(p - 1 - closed.Start);
                const std::size_t most = (bytes + 1) / (closed.Object ? 5 : 2);
                if (closed.Count <= most)
                    sizes[closed.Index] = std::uint32_t(closed.Count);
            }
            break;
        case ',':
            if (!open.empty())
                ++open.back().Count;
            break;
        }
    }
    return sizes;
}

// Builds the ordered tree in one pass over the events of RapidJSON's reader (a SAX
// reader made for speed, run iteratively so that no nesting reaches the stack). Every
// object and array is made in its place in the tree when it opens, with room for
// exactly the members or elements it will hold (counted by ContainerSizes beforehand),
// and each member and element is made where it stays: a name in its member when the
// name is read, a value in its slot when the value is read. So a large document takes
// one allocation per container and moves nothing; nesting deeper than JsonMaxDepth
// stops the read. Numbers arrive as the text they were written in and are converted
// here exactly as nlohmann's reader converts them: an integer that fits 64 bits is an
// integer (unsigned unless negative), anything else a correctly rounded double, and a
// value beyond the double range is no JSON. With the number texts kept, every number
// that is no such integer keeps its text, -0 and values beyond the double range
// included.
class TTreeBuilder {
public:
    TTreeBuilder(TJson& root, const TJsonReadOptions& options, const std::vector<std::uint32_t>& sizes)
        : FRoot(root), FOptions(options), FSizes(sizes)
    {
    }

    bool Null() { return Put(TJson(nullptr)); }
    bool Bool(bool value) { return Put(TJson(value)); }
    // Only RawNumber is called (numbers are read as text); these satisfy the interface.
    bool Int(int value) { return Put(TJson(value)); }
    bool Uint(unsigned value) { return Put(TJson(value)); }
    bool Int64(std::int64_t value) { return Put(TJson(value)); }
    bool Uint64(std::uint64_t value) { return Put(TJson(value)); }
    bool Double(double value) { return Put(TJson(value)); }

    // Numbers of the text that stand for longer ones (see ParseUtf8), by their place
    // among the numbers of the document.
    void SetLongNumbers(std::map<std::size_t, std::string> numbers) { FLongNumbers = std::move(numbers); }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        if (!FLongNumbers.empty()) {
            if (const auto it = FLongNumbers.find(FNumberIndex++); it != FLongNumbers.end())
                return Put(TJson::binary(std::vector<std::uint8_t>(it->second.begin(), it->second.end()), kNumberTextSubtype));
        }
        const char* end = text + length;
        const bool integer = std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end;
        // An integer that fits 64 bits writes back as it was written, except -0, which
        // is kept as its text when the texts are kept.
        if (integer && !(FOptions.KeepNumberText && length == 2 && text[0] == '-' && text[1] == '0')) {
            if (*text == '-') {
                std::int64_t value = 0;
                if (const auto r = std::from_chars(text, end, value); r.ec == std::errc() && r.ptr == end)
                    return Put(TJson(value));
            } else {
                std::uint64_t value = 0;
                if (const auto r = std::from_chars(text, end, value); r.ec == std::errc() && r.ptr == end)
                    return Put(TJson(value));
            }
        }
        // A fraction, an exponent, an integer beyond 64 bits or -0. Kept as its text,
        // any valid number is taken, whatever its range.
        if (FOptions.KeepNumberText)
            return Put(TJson::binary(std::vector<std::uint8_t>(text, end), kNumberTextSubtype));
        const double value = NumberTextToDouble(text, length);
        if (!std::isfinite(value)) {
            FError = QStringLiteral("number overflow parsing '%1'").arg(QLatin1String(text, qsizetype(length)));
            return false;
        }
        return Put(TJson(value));
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (!SoundText(text, length))
            return false;
        return Put(TJson(std::string(text, length)));
    }

    // The member is made with its name at once; its value follows.
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (!SoundText(text, length))
            return false;
        FOpen.back().Members->emplace_back(std::piecewise_construct, std::forward_as_tuple(text, length),
                                           std::forward_as_tuple());
        return true;
    }

    bool StartObject() { return Open(TJson::value_t::object); }
    bool StartArray() { return Open(TJson::value_t::array); }

    bool EndObject(rapidjson::SizeType)
    {
        TObject& members = *FOpen.back().Members;
        FOpen.pop_back();
        if (!FOptions.KeepRepeatedNames)
            DropRepeatedNames(members);
        return true;
    }

    bool EndArray(rapidjson::SizeType)
    {
        FOpen.pop_back();
        return true;
    }

    const QString& Error() const { return FError; }

private:
    // An open object or array.
    struct TOpen {
        TObject* Members;
        TArray* Elements;
    };

    // Unescaped text is UTF-8 as the input was, except that a \u escape of a lone low
    // surrogate passes the reader as its three-byte form, which is no UTF-8: refused.
    bool SoundText(const char* text, std::size_t length)
    {
        const char* end = text + length;
        for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, 0xED, std::size_t(end - p)))); ++p) {
            if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0) {
                FError = QStringLiteral("invalid string: a surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF");
                return false;
            }
        }
        return true;
    }

    // Where the next value goes: the root, the value of the member just named, or a new
    // element.
    TJson* Place()
    {
        if (FOpen.empty())
            return &FRoot;
        const TOpen& open = FOpen.back();
        if (open.Members)
            return &open.Members->back().second;
        return &open.Elements->emplace_back();
    }

    bool Put(TJson&& value)
    {
        *Place() = std::move(value);
        return true;
    }

    // An object or array opens in its place, with room for its counted size; nesting
    // too deep ends the read.
    bool Open(TJson::value_t kind)
    {
        if (FOpen.size() >= std::size_t(JsonMaxDepth)) {
            FError = QStringLiteral("JSON nested deeper than %1 levels").arg(JsonMaxDepth);
            return false;
        }
        TJson& place = *Place();
        place = TJson(kind);
        TOpen open{nullptr, nullptr};
        if (kind == TJson::value_t::object) {
            open.Members = &place.get_ref<TObject&>();
            open.Members->reserve(NextSize());
        } else {
            open.Elements = &place.get_ref<TArray&>();
            open.Elements->reserve(NextSize());
        }
        FOpen.push_back(open);
        return true;
    }

    // The counted size of the container that opens now.
    std::size_t NextSize()
    {
        return FNextContainer < FSizes.size() ? FSizes[FNextContainer++] : 0;
    }

    // Keeps the first member of each name in document order.
    static void DropRepeatedNames(TObject& members)
    {
        const std::size_t count = members.size();
        if (count < 2)
            return;
        // The map's own [] looks a name up; these are positions.
        auto name = [&](std::size_t i) -> const std::string& { return (members.begin() + std::ptrdiff_t(i))->first; };
        // A member is dropped when an earlier one has its name.
        std::vector<bool> drop;
        bool any = false;
        if (count <= 16) {
            // A few members are compared pair by pair, and nothing is allocated unless a
            // name repeats.
            for (std::size_t i = 1; i < count; ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (name(j) == name(i)) {
                        if (!any)
                            drop.assign(count, false);
                        drop[i] = any = true;
                        break;
                    }
                }
            }
        } else {
            drop.assign(count, false);
            // An open-addressing table of member positions, twice as large as needed.
            std::size_t size = 32;
            while (size < count * 2)
                size *= 2;
            constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
            std::vector<std::uint32_t> table(size, kEmpty);
            const std::hash<std::string_view> hash;
            for (std::size_t i = 0; i < count; ++i) {
                const std::string_view text = name(i);
                for (std::size_t slot = hash(text) & (size - 1);; slot = (slot + 1) & (size - 1)) {
                    if (table[slot] == kEmpty) {
                        table[slot] = std::uint32_t(i);
                        break;
                    }
                    if (name(table[slot]) == text) {
                        drop[i] = any = true;
                        break;
                    }
                }
            }
        }
        if (!any)
            return;
        // Names are constant in place: the kept members go to a new list.
        TObject kept;
        kept.reserve(count - std::size_t(std::count(drop.begin(), drop.end(), true)));
        for (std::size_t i = 0; i < count; ++i)
            if (!drop[i]) {
                auto& member = *(members.begin() + std::ptrdiff_t(i));
                kept.emplace_back(member.first, std::move(member.second));
            }
        members = std::move(kept);
    }

    TJson& FRoot;
    const TJsonReadOptions FOptions;
    const std::vector<std::uint32_t>& FSizes;
    std::size_t FNextContainer = 0;
    std::vector<TOpen> FOpen;
    std::map<std::size_t, std::string> FLongNumbers;
    std::size_t FNumberIndex = 0;
    QString FError;
};

// Whether the text is a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumberText(std::string_view text)
{
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

// RapidJSON's reader refuses a number beyond the range of a double even when it hands
// numbers over as text. For a read that keeps the number texts, every number with an
// exponent or a long integer part is replaced by a 0 and blanks (the same length, so
// error offsets stay) and its text noted by its place among the document's numbers.
// Only runs that are JSON numbers are replaced, so a text that is no JSON stays so.
std::map<std::size_t, std::string> ReplaceLongNumbers(std::string& text)
{
    std::map<std::size_t, std::string> numbers;
    std::size_t index = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < size && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < size && (std::isdigit(static_cast<unsigned char>(text[end])) || std::strchr("+-.eE", text[end])))
            ++end;
        const std::string_view run(text.data() + i, end - i);
        const bool longNumber = run.find_first_of("eE") != std::string_view::npos || run.size() > 24;
        if (IsJsonNumberText(run) && longNumber) {
            numbers.emplace(index, std::string(run));
            text.replace(i, run.size(), "0" + std::string(run.size() - 1, ' '));
        }
        ++index;
        i = end;
    }
    return numbers;
}

// The value of the whole text at data, which holds size bytes of valid UTF-8 followed
// by a zero byte.
std::optional<TJson> ParseUtf8(const char* data, std::size_t size, const TJsonReadOptions& options, QString* error)
{
    auto fail = [&](const QString& reason) -> std::optional<TJson> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // A byte-order mark before the value is skipped.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    // The reader takes a zero byte for the end of the text; inside a JSON text it can
    // only be an error.
    if (const void* zero = std::memchr(data, 0, size))
        return fail(QStringLiteral("syntax error at byte %1: invalid character").arg(static_cast<const char*>(zero) - data));
    TJson result;
    // Numbers replaced below keep the structure, so these sizes serve both reads.
    const std::vector<std::uint32_t> sizes = ContainerSizes(data, size);
    TTreeBuilder builder(result, options, sizes);
    rapidjson::Reader reader;
    rapidjson::StringStream stream(data);
    try {
        constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        const TTreeBuilder* used = &builder;
        bool failed = reader.Parse<kFlags>(stream, builder).IsError();
        std::optional<TTreeBuilder> again;
        if (failed && options.KeepNumberText && builder.Error().isEmpty()
            && reader.GetParseErrorCode() == rapidjson::kParseErrorNumberTooBig) {
            std::string text(data, size);
            result = TJson();
            used = &again.emplace(result, options, sizes);
            again->SetLongNumbers(ReplaceLongNumbers(text));
            rapidjson::StringStream replaced(text.c_str());
            failed = reader.Parse<kFlags>(replaced, *again).IsError();
        }
        if (failed) {
            if (!used->Error().isEmpty())
                return fail(used->Error());
            if (size == 0 || reader.GetParseErrorCode() == rapidjson::kParseErrorDocumentEmpty)
                return fail(QStringLiteral("no JSON text"));
            return fail(QStringLiteral("syntax error at byte %1: %2")
                            .arg(reader.GetErrorOffset())
                            .arg(QString::fromLatin1(rapidjson::GetParseError_En(reader.GetParseErrorCode()))));
        }
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("not enough memory for the JSON value"));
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
    if (!utf8.isValidUtf8()) {
        // Invalid sequences stand for U+FFFD; a byte-order mark before the value goes.
        const std::string text = QString::fromUtf8(utf8).toStdString();
        return ParseUtf8(text.c_str(), text.size(), options, error);
    }
    // The reader needs the zero byte after the text that Qt keeps behind every array
    // it allocated; an array over raw data (no capacity of its own) may lack it.
    if (!utf8.isEmpty() && utf8.capacity() < utf8.size()) {
        const std::string text(utf8.constData(), std::size_t(utf8.size()));
        return ParseUtf8(text.c_str(), text.size(), options, error);
    }
    return ParseUtf8(utf8.constData(), std::size_t(utf8.size()), options, error);
}

std::optional<TJson> ParseJson(const QByteArray& utf8, QString* error)
{
    return ParseJson(utf8, TJsonReadOptions(), error);
}

std::optional<TJson> ParseJson(const QString& text, QString* error)
{
    return ParseJson(text, TJsonReadOptions(), error);
}

std::optional<TJson> ParseJson(const QString& text, const TJsonReadOptions& options, QString* error)
{
    const std::string utf8 = text.toStdString();
    return ParseUtf8(utf8.c_str(), utf8.size(), options, error);
}

std::optional<TJson> ParseJsonObject(const QByteArray& utf8, const TJsonReadOptions& options)
{
    return ObjectOnly(ParseJson(utf8, options));
}

std::optional<TJson> ParseJsonObject(const QString& text, const TJsonReadOptions& options)
{
    return ObjectOnly(ParseJson(text, options));
}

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
    return NumberTextToDouble(reinterpret_cast<const char*>(text.data()), text.size());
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

std::optional<TJson> ParseLastLineJsonObject(const QString& text, const TJsonReadOptions& options)
{
    const QString line = LastLineOf(text);
    if (line.isEmpty())
        return std::nullopt;
    return ParseJsonObject(line, options);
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

std::optional<TJson> LoadJsonObjectFromFile(const QString& fileName, const TJsonReadOptions& options)
{
    return LoadJsonObjectFromFileStream(fileName, options);
}

std::optional<TJson> LoadJsonObjectFromFileStream(const QString& fileName, const TJsonReadOptions& options)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return ParseJsonObject(ReadInputFile(fileName, JsonFileSizeLimit), options);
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
