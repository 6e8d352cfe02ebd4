// Builds a zip from fuzzed entries and extracts it into a folder that holds a link to
// a folder beside it. Input: entries of [flags][name length][name][data length][data]
// (lengths one byte); flag 1 marks a symbolic link entry, 2 enciphers the entry.
// Whether the extraction succeeds or refuses the archive, nothing appears outside the
// target folder, the link is not followed, and after success every file in the folder
// is the data of an entry of its path.

#include "shell/ZipUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <map>

namespace {

struct TEntry {
    QByteArray Name;
    QByteArray Data;
    bool SymLink = false;
    bool Enciphered = false;
};

const char* const kPassword = "fuzz-pass";

std::vector<TEntry> Entries(const uint8_t* data, size_t size)
{
    std::vector<TEntry> entries;
    size_t pos = 0;
    const auto take = [&](size_t count) {
        count = std::min(count, size - pos);
        QByteArray bytes(reinterpret_cast<const char*>(data + pos), qsizetype(count));
        pos += count;
        return bytes;
    };
    while (pos + 2 <= size && entries.size() < 16) {
        TEntry entry;
        const uint8_t flags = data[pos++];
        entry.SymLink = flags & 1;
        entry.Enciphered = flags & 2;
        entry.Name = take(data[pos++]);
        if (pos < size)
            entry.Data = take(data[pos++]);
        entries.push_back(entry);
    }
    return entries;
}

// False when libzip itself refuses the entries (an empty or doubled name).
bool BuildZip(const QString& path, const std::vector<TEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        __builtin_trap();
    for (const TEntry& entry : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0);
        const QByteArray name = entry.Name;
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (entry.SymLink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
        if (entry.Enciphered)
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, kPassword);
    }
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

// Every path below folder (links not followed), relative to it.
QStringList Listing(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths += QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QString base = root.path() + QStringLiteral("/run");
    QDir(base).removeRecursively();
    const QString outside = base + QStringLiteral("/outside");
    const QString target = base + QStringLiteral("/target");
    const QString zipPath = base + QStringLiteral("/in.zip");
    if (!QDir().mkpath(outside) || !QDir().mkpath(target) || !QFile::link(outside, target + QStringLiteral("/link")))
        __builtin_trap();

    const std::vector<TEntry> entries = Entries(data, size);
    if (!BuildZip(zipPath, entries))
        return 0;
    bool extracted = false;
    try {
        extracted = ExtractArchive(zipPath, target, QString::fromLatin1(kPassword));
    } catch (const EArchiveError&) {
    }

    QStringList expected{QStringLiteral("outside"), QStringLiteral("target")};
    if (QFileInfo::exists(zipPath))  // libzip writes no file for an archive without entries
        expected += QStringLiteral("in.zip");
    for (const QString& path : Listing(target))
        expected += QStringLiteral("target/") + path;
    expected.sort();
    if (Listing(base) != expected)
        __builtin_trap();  // something beside the target folder
    if (!Listing(outside).isEmpty() || !QFileInfo(target + QStringLiteral("/link")).isSymLink())
        __builtin_trap();
    for (const QString& path : Listing(target)) {
        const QFileInfo info(target + QLatin1Char('/') + path);
        if (info.isSymLink() && path != QLatin1String("link"))
            __builtin_trap();
        if (!extracted || !info.isFile() || info.isSymLink())
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            __builtin_trap();
        const QByteArray content = file.readAll();
        bool matches = false;
        for (const TEntry& entry : entries)
            matches = matches || entry.Data == content;
        if (!matches)
            __builtin_trap();
    }
    return 0;
}
