/*
 * Finds the FileVersion text of a Windows executable by walking its bytes directly, so no Windows
 * API is called. FileVersion maps the file and hands the bytes to ReadPeFileVersion, which cuts
 * out the version resource with VersionResource, parses it into a tree of blocks with ReadBlock
 * and looks up the string by key. Offsets taken from the file go through TReader or an explicit
 * bounds check, and a malformed image ends in an empty string. Callers reach the reader through
 * Instance, which SetInstance can redirect to another source.
 */
#include "album/FileVersionSource.h"

#include "shell/Compat.h"

#include <QFile>
#include <atomic>
#include <optional>
#include <vector>

namespace {

std::atomic<const TFileVersionSource*> CurrentSource{nullptr};

// Executables larger than this are no album product program and are not read.
constexpr qint64 MaxImageSize = 256LL * 1024 * 1024;
constexpr quint32 ResourceTypeVersion = 16;
// Bounds the recursion of ReadBlock, since the nesting comes from the file: the root is depth 0
// and a block at depth 9 is refused.
constexpr int MaxBlockDepth = 8;

// Little-endian reads that refuse offsets outside the buffer.
class TReader {
public:
    // Keeps a reference, not a copy, so the array must outlive the reader.
    explicit TReader(const QByteArray& data) : FData(data) {}
    // Offsets are 64-bit, so a 32-bit field near its maximum plus a small displacement stays large
    // and is refused instead of wrapping round to a valid position.
    bool Has(qint64 offset, qint64 size) const { return offset >= 0 && size >= 0 && offset + size <= FData.size(); }
    std::optional<quint16> U16(qint64 offset) const
    {
        if (!Has(offset, 2))
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(FData.constData() + offset);
        return quint16(p[0] | (p[1] << 8));
    }
    std::optional<quint32> U32(qint64 offset) const
    {
        const auto lo = U16(offset);
        const auto hi = U16(offset + 2);
        if (!lo || !hi)
            return std::nullopt;
        return quint32(*lo) | (quint32(*hi) << 16);
    }
    const QByteArray& Data() const { return FData; }

private:
    const QByteArray& FData;
};

struct TSection {
    quint32 VirtualAddress;
    quint32 VirtualSize;
    quint32 RawSize;
    quint32 RawOffset;
};

// The file offset of an RVA, or -1 when no section holds it.
qint64 RvaToOffset(const std::vector<TSection>& sections, quint32 rva)
{
    for (const TSection& s : sections) {
        // The range test uses the larger size, but only the raw part has bytes in the file. With
        // address 0x1000, virtual size 0x300, raw size 0x200 and raw offset 0x400, RVA 0x1100
        // gives 0x500, while 0x1250 lies in the section's memory-only tail and gives -1.
        // Subtracting before comparing avoids overflow of address plus size.
        const quint32 size = qMax(s.VirtualSize, s.RawSize);
        if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size) {
            const quint32 delta = rva - s.VirtualAddress;
            return delta < s.RawSize ? qint64(s.RawOffset) + delta : -1;
        }
    }
    return -1;
}

// The first entry of a resource directory (for the type level the entry with id), as
// the entry's data field; nothing when there is none.
std::optional<quint32> ResourceEntry(const TReader& r, qint64 dir, std::optional<quint32> id)
{
    const auto named = r.U16(dir + 12);
    const auto ids = r.U16(dir + 14);
    if (!named || !ids)
        return std::nullopt;
    // Named and numbered entries share one array of 8-byte items behind the 16-byte directory
    // header, so both counts are added.
    const int count = *named + *ids;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = dir + 16 + qint64(i) * 8;
        const auto name = r.U32(entry);
        const auto data = r.U32(entry + 4);
        if (!name || !data)
            return std::nullopt;
        // A set high bit marks a name given as a string, whose remaining bits are an offset and
        // must not be compared with a numeric id.
        if (!id || (!(*name & 0x80000000u) && *name == *id))
            return *data;
    }
    return std::nullopt;
}

// The version resource's bytes, empty when there is none.
QByteArray VersionResource(const QByteArray& image)
{
    const TReader r(image);
    if (!r.Has(0, 64) || image[0] != 'M' || image[1] != 'Z')
        return {};
    const auto peOffset = r.U32(0x3C);
    // The 24 bytes cover the signature and the whole COFF header, which is what makes the
    // unchecked dereferences of the two COFF fields below valid.
    if (!peOffset || !r.Has(*peOffset, 24) || image.mid(*peOffset, 4) != QByteArray("PE\0\0", 4))
        return {};
    const qint64 coff = qint64(*peOffset) + 4;
    const quint16 sectionCount = *r.U16(coff + 2);
    const quint16 optionalSize = *r.U16(coff + 16);
    const qint64 optional = coff + 20;
    const auto magic = r.U16(optional);
    if (!magic)
        return {};
    qint64 directories;
    qint64 countOffset;
    // The 32-bit and 64-bit optional headers differ in length before the data directories, so the
    // magic number selects the offsets.
    if (*magic == 0x10B) {
        countOffset = optional + 92;
        directories = optional + 96;
    } else if (*magic == 0x20B) {
        countOffset = optional + 108;
        directories = optional + 112;
    } else {
        return {};
    }
    const auto directoryCount = r.U32(countOffset);
    // The resource directory is the third entry, index 2, so at least three must be declared and
    // their 24 bytes must fit inside the optional header.
    if (!directoryCount || *directoryCount < 3 || directories + 3 * 8 > optional + optionalSize)
        return {};
    const auto resourceRva = r.U32(directories + 2 * 8);
    if (!resourceRva || *resourceRva == 0)
        return {};

    std::vector<TSection> sections;
    const qint64 table = optional + optionalSize;
    for (int i = 0; i < sectionCount; ++i) {
        const qint64 s = table + qint64(i) * 40;
        if (!r.Has(s, 40))
            return {};
        sections.push_back({*r.U32(s + 12), *r.U32(s + 8), *r.U32(s + 16), *r.U32(s + 20)});
    }
    const qint64 base = RvaToOffset(sections, *resourceRva);
    if (base < 0)
        return {};
    // Three levels: type, name, language; the first of each below the version type.
    qint64 dir = base;
    std::optional<quint32> id = ResourceTypeVersion;
    for (int level = 0; level < 3; ++level) {
        const auto entry = ResourceEntry(r, dir, id);
        if (!entry)
            return {};
        const bool subdirectory = *entry & 0x80000000u;
        if (level < 2 && !subdirectory)
            return {};
        if (level == 2 && subdirectory)
            return {};
        // Offsets inside the resource tree count from its base, whereas the data entry reached
        // after the last level holds an RVA that needs the section table again.
        dir = base + (*entry & 0x7FFFFFFFu);
        id.reset();
    }
    const auto dataRva = r.U32(dir);
    const auto dataSize = r.U32(dir + 4);
    if (!dataRva || !dataSize)
        return {};
    const qint64 data = RvaToOffset(sections, *dataRva);
    if (data < 0 || !r.Has(data, *dataSize))
        return {};
    return image.mid(data, *dataSize);
}

// One block of the version resource: length, value length, type, key, value, children.
struct TVersionBlock {
    QString Key;
    QByteArray Value;
    bool Text = false;
    std::vector<TVersionBlock> Children;
};

qint64 Align4(qint64 offset)
{
    // Rounds up and leaves multiples of 4 alone: a 6-byte header and the 15-character key
    // VS_VERSION_INFO with its terminator end at 38, so the value starts at 40.
    return (offset + 3) & ~qint64(3);
}

// Reads the block at offset (offsets are relative to the resource's start, where
// every block is aligned to 4 bytes); nothing when it does not fit.
std::optional<TVersionBlock> ReadBlock(const TReader& r, qint64 offset, qint64 limit, int depth)
{
    const auto length = r.U16(offset);
    const auto valueLength = r.U16(offset + 2);
    const auto type = r.U16(offset + 4);
    if (!length || !valueLength || !type || *length < 6 || offset + *length > limit || depth > MaxBlockDepth)
        return std::nullopt;
    const qint64 end = offset + *length;
    TVersionBlock block;
    block.Text = *type == 1;
    qint64 p = offset + 6;
    while (true) {
        const auto c = r.U16(p);
        if (!c || p + 2 > end)
            return std::nullopt;
        p += 2;
        if (*c == 0)
            break;
        block.Key += QChar(*c);
    }
    p = Align4(p);
    // The value length of a text block counts UTF-16 units, that of a binary block bytes: a text
    // length of 8 means 16 bytes.
    const qint64 valueBytes = block.Text ? qint64(*valueLength) * 2 : *valueLength;
    if (valueBytes > 0) {
        if (p + valueBytes > end)
            return std::nullopt;
        block.Value = r.Data().mid(p, valueBytes);
        p += valueBytes;
    }
    p = Align4(p);
    while (p + 6 <= end) {
        auto child = ReadBlock(r, p, end, depth + 1);
        // A bad child ends the list but keeps the siblings already read. An accepted child is at
        // least 6 bytes long, so the loop always advances.
        if (!child)
            break;
        const qint64 childLength = *r.U16(p);
        block.Children.push_back(std::move(*child));
        p = Align4(p + childLength);
    }
    return block;
}

// The result points into the given block's children and is valid only while that tree lives.
const TVersionBlock* Child(const TVersionBlock& block, const QString& key)
{
    for (const TVersionBlock& child : block.Children) {
        if (SameText(child.Key, key))
            return &child;
    }
    return nullptr;
}

QString TextValue(const QByteArray& bytes)
{
    // The stored value may include its terminator and padding, so the text is cut at the first
    // zero unit.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const qsizetype zero = text.indexOf(QChar(0));
    return zero >= 0 ? text.left(zero) : text;
}

}  // namespace

TFileVersionSource::~TFileVersionSource() = default;

const TFileVersionSource& TFileVersionSource::Instance()
{
    static const TPeFileVersionSource peSource;
    const TFileVersionSource* source = CurrentSource.load();
    return source ? *source : peSource;
}

// Ownership stays with the caller: the source must outlive its use through Instance. Null brings
// back the built-in PE reader.
void TFileVersionSource::SetInstance(const TFileVersionSource* source)
{
    CurrentSource.store(source);
}

QString TPeFileVersionSource::FileVersion(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxImageSize || file.size() == 0)
        return QString();
    // Mapped, not read: the scan at start-up touches only the headers and the version
    // resource of each executable, not the whole file.
    const uchar* data = file.map(0, file.size());
    if (!data)
        return ReadPeFileVersion(file.readAll());
    // The array only wraps the mapping, so the file must stay open until parsing returns; the
    // resulting string holds its own copy.
    return ReadPeFileVersion(QByteArray::fromRawData(reinterpret_cast<const char*>(data), file.size()));
}

QString ReadPeFileVersion(const QByteArray& image)
{
    const QByteArray resource = VersionResource(image);
    const TReader r(resource);
    // A missing resource arrives here as an empty array, whose first length read fails, so it
    // needs no check of its own.
    const auto root = ReadBlock(r, 0, resource.size(), 0);
    if (!root || root->Key != QLatin1String("VS_VERSION_INFO"))
        return QString();
    const TVersionBlock* strings = Child(*root, QStringLiteral("StringFileInfo"));
    if (!strings || strings->Children.empty())
        return QString();
    // The first string table serves only when no translation is declared.
    const TVersionBlock* table = &strings->Children.front();
    if (const TVersionBlock* vars = Child(*root, QStringLiteral("VarFileInfo"))) {
        const TVersionBlock* translation = Child(*vars, QStringLiteral("Translation"));
        if (translation && translation->Value.size() >= 4) {
            const TReader t(translation->Value);
            // The table key is the language followed by the code page, four hex digits each: bytes
            // 09 04 52 03 give 04090352. Only the first pair is used, and when no table matches it
            // the result is empty, without falling back to the first table.
            const QString key = IntToHex(*t.U16(0), 4) + IntToHex(*t.U16(2), 4);
            table = Child(*strings, key);
            if (!table)
                return QString();
        }
    }
    const TVersionBlock* version = Child(*table, QStringLiteral("FileVersion"));
    return version ? TextValue(version->Value) : QString();
}
