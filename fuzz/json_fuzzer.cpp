// Reads arbitrary bytes as JSON in both reading modes. A value that was read writes
// pure ASCII that reads back to an equal value and writes the same bytes again; the
// typed getters agree with the one integer conversion; the last line of the text, when
// it is an object, writes and reads back as well.

#include "FuzzCheck.h"
#include "shell/Json.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

void CheckGetters(const TJson& object)
{
    for (const auto& [name, member] : object.items()) {
        const QString key = FromUtf8Std(name);
        // Lookups find the first member of a name.
        const TJson* found = FindJsonMember(object, key);
        FUZZ_CHECK(found);
        const QString text = GetJsonString(object, key, QStringLiteral("-"));
        FUZZ_CHECK(found->is_string() || text == QStringLiteral("-"));
        const std::optional<qint64> wide = JsonToInt64(*found);
        const std::optional<int> narrow = JsonToInt(*found);
        FUZZ_CHECK(!narrow || wide == qint64(*narrow));
        FUZZ_CHECK(GetJsonInt64(object, key, 42) == (wide ? *wide : 42));
        FUZZ_CHECK(GetJsonInteger(object, key, 42) == (narrow ? *narrow : 42));
        if (const std::optional<qint64> cut = JsonToInt64(*found, true); wide)
            FUZZ_CHECK(cut == wide);
        FUZZ_CHECK(IsJsonNumber(*found) == JsonToDouble(*found).has_value());
        (void)GetJsonDouble(object, key);
    }
}

void CheckRoundTrip(const TJson& value, const TJsonReadOptions& options)
{
    const QByteArray written = ToJsonBytes(value);
    for (char c : written)
        FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    QString error;
    const std::optional<TJson> again = ParseJson(written, options, &error);
    FUZZ_CHECK(again);
    FUZZ_CHECK(*again == value);
    FUZZ_CHECK(ToJsonBytes(*again) == written);
    if (value.is_object())
        CheckGetters(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TJsonReadOptions exact;
    exact.KeepNumberText = true;
    exact.KeepRepeatedNames = true;
    for (const TJsonReadOptions& options : {TJsonReadOptions(), exact}) {
        QString error;
        const std::optional<TJson> value = ParseJson(bytes, options, &error);
        FUZZ_CHECK(value.has_value() == error.isEmpty());
        if (value)
            CheckRoundTrip(*value, options);
    }
    if (const std::optional<TJson> last = ParseLastLineJsonObject(QString::fromUtf8(bytes))) {
        FUZZ_CHECK(last->is_object());
        CheckRoundTrip(*last, TJsonReadOptions());
    }
    return 0;
}
