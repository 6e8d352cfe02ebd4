/*
 * Keeps settings as a tree of keys with typed values, and turns the tree into line-based UTF-8
 * text and back. Names are found through hash indexes from the case-folded name to a position in
 * Keys or Values, so each insertion or removal has to keep index and list in step. ParseHive
 * rebuilds the tree through ChildOrCreate and SetValue, and collects errors instead of stopping at
 * the first. The escapes written by AppendKeyName and AppendQuoted must stay in step with
 * ParseKeyName and ParseQuoted. Walks over a whole tree use a list of pending nodes instead of
 * recursion, so its depth does not load the call stack.
 */
#include "platform/RegKey.h"

#include "platform/HexDigit.h"

#include <QStringDecoder>

#include <optional>
#include <utility>

namespace {

// Written as the first line and compared in full on reading: with another text here, files saved
// before would still be read, but with an error reported.
const QString kHeader = QStringLiteral("TovelinConnect2020 settings 1");

// Corrects the positions after an element was removed. With A, B, C and B removed, C moves from 2
// to 1 and its entry is overwritten with 1; entries before from stay right.
void Reindex(QHash<QString, qsizetype>& index, qsizetype from, qsizetype size, auto foldedAt)
{
    for (qsizetype i = from; i < size; ++i)
        index.insert(foldedAt(i), i);
}

}  // namespace

// ---------------------------------------------------------------------------
// The tree.

TRegKey::~TRegKey()
{
    // Each node is freed after its subkeys were moved to the list, so no destructor
    // runs deeper than one level.
    std::vector<std::unique_ptr<TRegKey>> pending = std::move(Keys);
    while (!pending.empty()) {
        std::unique_ptr<TRegKey> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Keys)
            pending.push_back(std::move(child));
        node->Keys.clear();
    }
}

// Expects a name that is already case-folded, unlike the value methods, which fold it themselves.
// The pointer stays good while siblings are added, because Keys moves only the owning pointers and
// not the nodes.
TRegKey* TRegKey::Child(const QString& folded) const
{
    const auto it = FKeyIndex.constFind(folded);
    return it == FKeyIndex.cend() ? nullptr : Keys[size_t(*it)].get();
}

TRegKey& TRegKey::ChildOrCreate(const QString& name)
{
    const QString folded = name.toCaseFolded();
    if (TRegKey* key = Child(folded))
        return *key;
    auto key = std::make_unique<TRegKey>();
    // The spelling of the first creation is kept; a later call with another case finds this key
    // and leaves Name alone.
    key->Name = name;
    key->Folded = folded;
    FKeyIndex.insert(folded, qsizetype(Keys.size()));
    Keys.push_back(std::move(key));
    return *Keys.back();
}

bool TRegKey::DeleteChild(const QString& folded)
{
    const auto it = FKeyIndex.constFind(folded);
    if (it == FKeyIndex.cend())
        return false;
    // Copied before the erase, which ends the iterator's validity.
    const qsizetype index = *it;
    FKeyIndex.erase(it);
    Keys.erase(Keys.begin() + index);
    Reindex(FKeyIndex, index, qsizetype(Keys.size()), [this](qsizetype i) { return Keys[size_t(i)]->Folded; });
    return true;
}

// FValueIndex holds the first position of each folded name. With "Path" at 0 and "PATH" at 1, a
// search for "PATH" gives 0 when exact is false; when it is true, the name at 0 differs and the
// scan from 1 on finds 1. Nothing before the indexed position can match.
qsizetype TRegKey::ValueIndex(const QString& name, bool exact) const
{
    const auto it = FValueIndex.constFind(name.toCaseFolded());
    if (it == FValueIndex.cend())
        return -1;
    if (!exact || Values[size_t(*it)].Name == name)
        return *it;
    // A case twin of the first value of that folded name: rare, so looked for in turn.
    for (size_t i = size_t(*it) + 1; i < Values.size(); ++i)
        if (Values[i].Name == name)
            return qsizetype(i);
    return -1;
}

// The result points into Values, so it must not be kept across a SetValue or DeleteValue on this
// key, which may move the elements.
const TRegValue* TRegKey::Value(const QString& name, bool exact) const
{
    const qsizetype index = ValueIndex(name, exact);
    return index < 0 ? nullptr : &Values[size_t(index)];
}

// True when the tree changed, false when the same data was there already. With exact set, a name
// that differs only in case is added as a value of its own.
bool TRegKey::SetValue(TRegValue value, bool exact)
{
    const qsizetype index = ValueIndex(value.Name, exact);
    if (index < 0) {
        const QString folded = value.Name.toCaseFolded();
        // A case twin must not take over the entry, which stands for the first value of that
        // folded name.
        if (!FValueIndex.contains(folded))
            FValueIndex.insert(folded, qsizetype(Values.size()));
        Values.push_back(std::move(value));
        return true;
    }
    TRegValue& existing = Values[size_t(index)];
    if (existing.SameData(value))
        return false;
    // An inexact match keeps its stored spelling: setting "PATH" over "Path" changes the data
    // only.
    value.Name = existing.Name;
    existing = std::move(value);
    return true;
}

bool TRegKey::DeleteValue(const QString& name, bool exact)
{
    const qsizetype index = ValueIndex(name, exact);
    if (index < 0)
        return false;
    // Read before the erase below, while the name is still there. The entry goes only if it points
    // at this value; when a later twin is deleted, the first one keeps it.
    const QString folded = Values[size_t(index)].Name.toCaseFolded();
    if (FValueIndex.value(folded) == index)
        FValueIndex.remove(folded);  // a later twin, if any, becomes the first below
    Values.erase(Values.begin() + index);
    // Positions from index on moved down by one; each folded name keeps its first.
    for (qsizetype i = index; i < qsizetype(Values.size()); ++i) {
        const QString f = Values[size_t(i)].Name.toCaseFolded();
        const auto it = FValueIndex.find(f);
        // Say Path, Other, PATH and the first is deleted: "other" goes from 1 to 0, and "path",
        // removed above, is entered again with 1 for PATH. An entry smaller than i belongs to an
        // earlier twin and stays.
        if (it == FValueIndex.end())
            FValueIndex.insert(f, i);
        else if (*it >= i)
            *it = i;
    }
    return true;
}

// Compares names with their case, and values and subkeys in their order, so two trees with the
// same content in another order differ. The roots' own names count too.
bool SameTree(const TRegKey& a, const TRegKey& b)
{
    std::vector<std::pair<const TRegKey*, const TRegKey*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        // The sizes come first because the loops below index both nodes with the same i.
        if (x->Name != y->Name || x->Values.size() != y->Values.size() || x->Keys.size() != y->Keys.size())
            return false;
        for (size_t i = 0; i < x->Values.size(); ++i)
            if (x->Values[i].Name != y->Values[i].Name || !x->Values[i].SameData(y->Values[i]))
                return false;
        for (size_t i = 0; i < x->Keys.size(); ++i)
            pending.emplace_back(x->Keys[i].get(), y->Keys[i].get());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

// A surrogate without its partner has no UTF-8 form and toUtf8() would replace it, so the writers
// escape it. In D83D D83D DE00 the first unit is alone and the other two are a pair.
bool IsLoneSurrogate(const QString& s, qsizetype i)
{
    const QChar c = s.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !s.at(i - 1).isHighSurrogate();
    return false;
}

bool IsControl(char16_t u) { return u < 0x20 || u == 0x7F; }

QString Hex(uint value, int width) { return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')); }

// "%" becomes "%25" and a backslash "%5c", which leaves the plain backslash free to separate the
// levels of a path. A lone surrogate gets the long form, such as "%ud83d"; as "u" is no hex digit,
// the reader can tell the two forms apart.
void AppendKeyName(QString& out, const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (u == u'%' || u == u'\\' || IsControl(u))
            out += QLatin1Char('%') + Hex(u, 2);
        else if (IsLoneSurrogate(name, i))
            out += QStringLiteral("%u") + Hex(u, 4);
        else
            out += QChar(u);
    }
}

// Line breaks have to be escaped, since ParseHive cuts the data at each '\n' before it looks at
// quotes.
void AppendQuoted(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (IsControl(u) || IsLoneSurrogate(text, i))
                out += QStringLiteral("\\u") + Hex(u, 4);
            else
                out += QChar(u);
        }
    }
    out += QLatin1Char('"');
}

void AppendValues(QString& out, const TRegKey& key)
{
    for (const TRegValue& value : key.Values) {
        if (value.Name.isEmpty())
            out += QLatin1Char('@');
        else
            AppendQuoted(out, value.Name);
        out += QLatin1Char('=');
        switch (value.Type) {
        // Goes through quint32 so that a negative number gets its eight digits: -1 is written as
        // dword:ffffffff.
        case rdInteger: out += QStringLiteral("dword:") + Hex(quint32(value.Number), 8); break;
        case rdBinary: out += QStringLiteral("hex:") + QString::fromLatin1(value.Bytes.toHex(',')); break;
        default: AppendQuoted(out, value.Text); break;
        }
        out += QLatin1Char('\n');
    }
}

}  // namespace

QByteArray SerializeHive(const TRegKey& root)
{
    QString out = kHeader + QLatin1Char('\n');
    AppendValues(out, root);
    // Depth-first without recursion; path holds the escaped path of the key on top.
    struct TFrame {
        const TRegKey* Key;
        size_t Next;
        qsizetype PathSize;  // of the parent's path
    };
    std::vector<TFrame> stack;
    QString path;
    stack.push_back({&root, 0, 0});
    while (!stack.empty()) {
        // This reference must not be used after the push_back at the end of the loop, which may
        // move the stack's frames; Next is therefore advanced before it.
        TFrame& frame = stack.back();
        if (frame.Next == frame.Key->Keys.size()) {
            // Cuts the path back to the parent's: under "A" (size 1) the child B makes "A\B", and
            // once B is done the path is "A" again.
            path.truncate(frame.PathSize);
            stack.pop_back();
            continue;
        }
        const TRegKey& child = *frame.Key->Keys[frame.Next++];
        const qsizetype parentSize = path.size();
        if (!path.isEmpty())
            path += QLatin1Char('\\');
        AppendKeyName(path, child.Name);
        // A key with subkeys but no values needs no header, as the paths of its subkeys create it
        // on reading: A holding only B gives just [A\B]. An empty key without subkeys does get
        // one, or it would be lost.
        if (!child.Values.empty() || child.Keys.empty()) {
            out += QStringLiteral("\n[") + path + QStringLiteral("]\n");
            AppendValues(out, child);
        }
        stack.push_back({&child, 0, parentSize});
    }
    return out.toUtf8();
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

// Reads count hexadecimal digits at pos.
std::optional<uint> ReadHex(QStringView text, qsizetype pos, int count)
{
    if (pos < 0 || pos + count > text.size())
        return std::nullopt;
    // At most eight digits are asked for, which just fit into 32 bits. "1f" gives 1 * 16 + 15 =
    // 31.
    uint value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = HexDigitValue(text.at(pos + i));
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + uint(digit);
    }
    return value;
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QStringView TrimBlanks(QStringView text)
{
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

std::optional<QString> ParseKeyName(QStringView text)
{
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            name += text.at(i);
            continue;
        }
        const bool wide = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('u');
        const auto code = ReadHex(text, i + (wide ? 2 : 1), wide ? 4 : 2);
        if (!code)
            return std::nullopt;
        name += QChar(char16_t(*code));
        // The loop's own ++i adds the last step: "%5c" takes 2 + 1 characters, "%ud83d" 5 + 1.
        i += wide ? 5 : 2;
    }
    return name;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<QString> ParseQuoted(QStringView text, qsizetype& pos)
{
    if (pos >= text.size() || text.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (++pos; pos < text.size();) {
        const QChar c = text.at(pos++);
        if (c == QLatin1Char('"'))
            return out;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= text.size())
            return std::nullopt;
        switch (text.at(pos++).unicode()) {
        case u'\\': out += QLatin1Char('\\'); break;
        case u'"': out += QLatin1Char('"'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'u': {
            const auto code = ReadHex(text, pos, 4);
            if (!code)
                return std::nullopt;
            out += QChar(char16_t(*code));
            pos += 4;
            break;
        }
        default: return std::nullopt;
        }
    }
    // The text ended before a closing quote.
    return std::nullopt;
}

// The data after "=": a quoted text, dword:<8 hex digits> or hex:<bytes>.
bool ParseData(QStringView data, TRegValue& value)
{
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype end = 0;
        auto text = ParseQuoted(data, end);
        // Anything left after the closing quote makes the whole value bad.
        if (!text || end != data.size())
            return false;
        value.Type = rdString;
        value.Text = std::move(*text);
        return true;
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        const QStringView digits = TrimBlanks(data.mid(6));
        const auto number = digits.size() == 8 ? ReadHex(digits, 0, 8) : std::nullopt;
        if (!number)
            return false;
        value.Type = rdInteger;
        // The way back from the writer's cast: ffffffff becomes -1.
        value.Number = qint32(quint32(*number));
        return true;
    }
    if (data.startsWith(QLatin1String("hex:"))) {
        const QStringView bytes = TrimBlanks(data.mid(4));
        value.Type = rdBinary;
        // "hex:" with nothing behind it is an empty binary value, not an error. In a list each
        // part needs two digits, so "01," fails at its empty last part.
        if (bytes.isEmpty())
            return true;
        for (const QStringView part : bytes.split(QLatin1Char(','))) {
            const QStringView digits = TrimBlanks(part);
            const auto byte = digits.size() == 2 ? ReadHex(digits, 0, 2) : std::nullopt;
            if (!byte)
                return false;
            value.Bytes += char(*byte);
        }
        return true;
    }
    return false;
}

std::optional<TRegValue> ParseValue(QStringView line)
{
    TRegValue value;
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else {
        // The name is read as a quoted text before "=" is looked for, so a name may hold "="
        // itself.
        auto name = ParseQuoted(line, pos);
        if (!name)
            return std::nullopt;
        value.Name = std::move(*name);
    }
    const QStringView rest = TrimBlanks(line.mid(pos));
    if (!rest.startsWith(QLatin1Char('=')))
        return std::nullopt;
    if (!ParseData(TrimBlanks(rest.mid(1)), value))
        return std::nullopt;
    return value;
}

// The names of a key header's path (between the brackets), or nothing when one cannot
// be read or there are more than MaxDepth.
std::optional<QStringList> ParseKeyPath(QStringView path)
{
    QStringList names;
    // Empty parts are skipped, so "[]" gives no names and stands for the root.
    for (const QStringView part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (names.size() == TRegKey::MaxDepth)
            return std::nullopt;
        auto name = ParseKeyName(part);
        if (!name)
            return std::nullopt;
        names += std::move(*name);
    }
    return names;
}

}  // namespace

THiveText ParseHive(const QByteArray& data)
{
    THiveText result;
    qsizetype badLines = 0;
    // Counts every bad line but keeps the text of the first MaxErrors only; the rest are summed up
    // in one entry at the end, so a badly damaged file cannot fill the list.
    const auto bad = [&](const QString& what) {
        if (++badLines <= THiveText::MaxErrors)
            result.Errors += what;
    };
    // Each line is decoded on its own, so one that is no UTF-8 spoils only itself; a
    // U+FEFF inside a line is text like any other.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    TRegKey* key = &result.Root;  // null below a header that could not be read
    qsizetype start = 0;
    for (qsizetype n = 1; start < data.size(); ++n) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArrayView bytes(data.constData() + start, end - start);
        // Moved on before any continue below. A last line without '\n' sets start past the end,
        // which stops the loop.
        start = end + 1;
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (n == 1 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        // Clears what the line before left in the decoder; its error state would otherwise make
        // good lines fail too.
        decoder.resetState();
        const QString text = decoder(bytes);
        if (decoder.hasError()) {
            bad(QStringLiteral("line %1 is no UTF-8 text").arg(n));
            continue;
        }
        const QStringView line = TrimBlanks(text);
        if (n == 1) {
            if (line == kHeader)
                continue;
            bad(QStringLiteral("unknown first line"));
            // A file without the first line may still hold readable lines; this
            // one is read as any other.
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const auto names = line.endsWith(QLatin1Char(']')) && line.size() >= 2
                                   ? ParseKeyPath(line.mid(1, line.size() - 2))
                                   : std::nullopt;
            if (!names) {
                bad(QStringLiteral("bad key header in line %1").arg(n));
                // With no key, the values below this header are reported instead of landing in the
                // key before it.
                key = nullptr;
                continue;
            }
            // Paths start at the root each time. A header that comes again, also in another case,
            // leads to the key already there and adds to its values.
            key = &result.Root;
            for (const QString& name : *names)
                key = &key->ChildOrCreate(name);
            continue;
        }
        auto value = ParseValue(line);
        if (!value) {
            bad(QStringLiteral("bad value in line %1").arg(n));
            continue;
        }
        if (key)
            key->SetValue(std::move(*value), /*exact=*/true);  // case twins stay apart
        else
            bad(QStringLiteral("value below a bad key header in line %1").arg(n));
    }
    if (badLines > THiveText::MaxErrors)
        result.Errors += QStringLiteral("%1 more bad lines").arg(badLines - THiveText::MaxErrors);
    return result;
}
