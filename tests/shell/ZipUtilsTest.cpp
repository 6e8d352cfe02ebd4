/*
 * Packs folders with ZipFolderWithPassword, unpacks them with ExtractArchive and compares the
 * trees before and after as maps from relative path to bytes. Archives are also read by unzip and
 * libzip, so the two functions are not checked against each other alone; the bad ones are built by
 * CraftZip or byte by byte. Each test works in its own temporary folder. The step hook and the
 * working folder outlive a test, so the tests that change them put them back.
 */
#include "shell/ZipUtils.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Reaches unzip as an argument of its own through QProcess, with no shell between, so the
// punctuation needs no quoting.
const QString Password = QStringLiteral("Wq#4Lm!x");

using TTree = QMap<QString, QByteArray>;

// Creates missing parent folders first. A failed ASSERT leaves only this helper, not the calling
// test, which goes on with the file missing.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file below dir with its relative path.
TTree ReadTree(const QString& dir)
{
    TTree tree;
    // Hidden is needed to find ".hidden" in the sample tree. Folders are not listed themselves, so
    // an empty folder leaves no trace in the result, and a missing dir gives an empty tree; the
    // tests use that to show that nothing was extracted.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        tree.insert(QDir(dir).relativeFilePath(path), file.readAll());
    }
    return tree;
}

// One entry for each case that can go wrong on the way: a hidden name, a line end that must not be
// converted, nested folders, names outside ASCII, a large binary and an empty file.
TTree SampleTree()
{
    QByteArray big;
    // The product reaches 299999 * 7919 = 2375692081, more than a 32-bit int holds, hence the
    // qint64. The bytes run through all values from 0 to 250 and repeat after 251 of them.
    for (int i = 0; i < 300000; ++i)
        big.append(char((qint64(i) * 7919) % 251));
    return {
        {QStringLiteral("root.txt"), "top"},
        {QStringLiteral(".hidden"), "h"},
        {QStringLiteral("sub/a.txt"), "alpha\r\n"},
        {QStringLiteral("sub/deep/b.bin"), big},
        {QStringLiteral("写真/黒板 1.txt"), QStringLiteral("工事黒板").toUtf8()},
        {QStringLiteral("empty.dat"), QByteArray()},
    };
}

void WriteTree(const QString& dir, const TTree& tree)
{
    for (auto it = tree.begin(); it != tree.end(); ++it)
        WriteFile(dir + QLatin1Char('/') + it.key(), it.value());
}

// Returns unzip's exit code, or -1 when it does not start, crashes or runs longer than a minute.
// The UTF-8 locale lets it write the Japanese names of the sample tree unchanged.
int RunUnzip(const QStringList& args)
{
    QProcess unzip;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    unzip.setProcessEnvironment(env);
    unzip.start(QStringLiteral("unzip"), args);
    if (!unzip.waitForFinished(60000))
        return -1;
    return unzip.exitStatus() == QProcess::NormalExit ? unzip.exitCode() : -1;
}

// For a symbolic link, Data holds the link's target, as zip archives store it.
struct TCraftedEntry {
    QString Name;
    QByteArray Data;
    bool SymLink = false;
};

// Writes a zip with libzip itself, names as given (no checks), optionally stored
// without compression and enciphered.
void CraftZip(const QString& path, const QList<TCraftedEntry>& entries, const QByteArray& password = {},
              bool store = false)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const TCraftedEntry& entry : entries) {
        // The last argument 0 leaves the bytes with the caller. libzip reads them only in
        // zip_close, so entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.Name.toStdString();
        // A Unix mode sits in the upper 16 bits of the external attributes; 0120777 is the link
        // type with all permissions.
        if (entry.SymLink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
        if (store)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        if (!password.isEmpty())
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password.constData());
    }
    // Nothing is written to the path before this call, so an error in the data or the encryption
    // can also show up here.
    ASSERT_EQ(zip_close(archive), 0);
}

// Names come back sorted to match the key order of a TTree, but methods stay in archive order, so
// the two lists do not pair up by index. Callers therefore expect one and the same method for all
// entries. An archive that does not open gives an empty list.
QStringList EntryNames(const QString& path, QList<int>* methods = nullptr)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    QStringList names;
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        names.append(QString::fromUtf8(stat.name));
        if (methods)
            methods->append(stat.encryption_method);
    }
    zip_discard(archive);
    names.sort();
    return names;
}

TEST(ZipUtils, ZipsATreeThatAnIndependentReaderOpensWithThePassword)
{
    QTemporaryDir tmp;
    const TTree tree = SampleTree();
    WriteTree(tmp.filePath("src"), tree);
    // Neither "out" nor "out/deeper" exists yet; zipping has to create them.
    const QString zipPath = tmp.filePath("out/deeper/pkg.zip");

    QList<int> percents;
    ASSERT_TRUE(ZipFolderWithPassword(tmp.filePath("src"), zipPath, Password,
                                      [&](int percent, bool&) { percents.append(percent); }));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    QList<int> methods;
    EXPECT_EQ(EntryNames(zipPath, &methods), QStringList(tree.keys()));
    EXPECT_EQ(methods, QList<int>(tree.size(), ZIP_EM_TRAD_PKWARE));

    EXPECT_EQ(RunUnzip({QStringLiteral("-q"), QStringLiteral("-P"), Password, zipPath, QStringLiteral("-d"), tmp.filePath("unzip")}), 0);
    EXPECT_EQ(ReadTree(tmp.filePath("unzip")), tree);
    // Any result but 0 will do here, as the call above has already shown that unzip runs and reads
    // this archive.
    EXPECT_NE(RunUnzip({QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("wrong"), zipPath, QStringLiteral("-d"), tmp.filePath("wrong")}), 0);

    // Our own extraction restores the same tree; the extension is compared without case.
    QFile::rename(zipPath, tmp.filePath("pkg.Zip"));
    QList<int> extractPercents;
    EXPECT_TRUE(ExtractArchive(tmp.filePath("pkg.Zip"), tmp.filePath("dest/new"), Password,
                               [&](int percent, bool&) { extractPercents.append(percent); }));
    EXPECT_EQ(ReadTree(tmp.filePath("dest/new")), tree);
    ASSERT_FALSE(extractPercents.isEmpty());
    EXPECT_EQ(extractPercents.first(), 0);
    EXPECT_EQ(extractPercents.last(), 100);
}

// The extraction is on the disk when it returns: each extracted file, then each folder
// that holds one (the deepest first) up to the target folder and the folder holding it,
// every one once. Nothing else is synced, and no file system as a whole.
TEST(ZipUtils, ExtractionSyncsItsFilesAndTheirFolders)
{
    QTemporaryDir tmp;
    WriteTree(tmp.filePath("src"), SampleTree());
    const QString zipPath = tmp.filePath("pkg.zip");
    ASSERT_TRUE(ZipFolderWithPassword(tmp.filePath("src"), zipPath, Password));

    // The zip is made before the hook is set, so that only steps of the extraction are recorded.
    QStringList synced;
    TAtomicFile::SetStepHookForTesting([&](const QString& step, const QString& path) { synced << step + u' ' + path; });
    const QString dest = QDir(tmp.filePath("data/new")).absolutePath();
    const bool extracted = ExtractArchive(zipPath, dest, Password);
    // Cleared before the assertion: a failed ASSERT returns at once, and the hook would keep a
    // reference to the destroyed list.
    TAtomicFile::SetStepHookForTesting({});
    ASSERT_TRUE(extracted);

    const QStringList files = SampleTree().keys();
    QStringList expectedFiles;
    for (const QString& file : files)
        expectedFiles << QStringLiteral("sync path ") + dest + u'/' + file;
    // The five extra steps are the folders sub/deep, sub, 写真, the target itself and its parent
    // "data". With six files that makes 11.
    ASSERT_EQ(synced.size(), files.size() + 5) << synced.join(u'\n').toStdString();
    QStringList syncedFiles = synced.mid(0, files.size());
    // The order among the files is left open, so both lists are sorted; only the order of the
    // folders is checked.
    syncedFiles.sort();
    expectedFiles.sort();
    EXPECT_EQ(syncedFiles, expectedFiles);
    const QStringList folders = synced.mid(files.size());
    for (const QString& folder : {QStringLiteral("/sub/deep"), QStringLiteral("/sub"), QStringLiteral("/写真"), QString()})
        EXPECT_TRUE(folders.contains(QStringLiteral("sync path ") + dest + folder)) << folder.toStdString();
    EXPECT_EQ(folders.last(), QStringLiteral("sync path ") + QFileInfo(dest).path());
    EXPECT_LT(folders.indexOf(QStringLiteral("sync path ") + dest + QStringLiteral("/sub/deep")),
              folders.indexOf(QStringLiteral("sync path ") + dest + QStringLiteral("/sub")));
}

// Entries are compressed and enciphered on worker threads: many entries of mixed sizes
// (empty, tiny, incompressible, compressible, one large enough to go through a temporary
// file) read back byte for byte by unzip and by our own extraction, with and without a
// password, with their times and permissions.
TEST(ZipUtils, ManyEntriesOfMixedSizesReadBackByteForByte)
{
    QTemporaryDir tmp;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(13);
    auto noise = [&](qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        return bytes;
    };
    TTree tree;
    for (int i = 0; i < 160; ++i) {
        const QString name = QStringLiteral("d%1/e%2.bin").arg(i % 7).arg(i);
        // Sizes by example: i = 1 gives 2 bytes of noise, i = 2 gives 20000 + 1994 = 21994, and i
        // = 3 repeats a 7-byte text 3150 times, 22050 bytes. Each of the four kinds gets 40
        // entries, spread over seven folders.
        switch (i % 4) {
        case 0: tree.insert(name, QByteArray()); break;
        case 1: tree.insert(name, noise(1 + i % 5)); break;
        case 2: tree.insert(name, noise(20000 + 997 * i)); break;
        default: tree.insert(name, QByteArray("黒板 ").repeated(3000 + 50 * i)); break;
        }
    }
    // 5242880 bytes that hardly compress, followed by 300000 lines of 16 bytes that compress well:
    // 10042880 bytes in one entry that changes its character half-way.
    QByteArray large = noise(5 * 1024 * 1024);
    large += QByteArray("測点 No.1+20\r\n").repeated(300000);
    tree.insert(QStringLiteral("large.bin"), large);
    WriteTree(tmp.filePath("src"), tree);
    QFile::setPermissions(tmp.filePath("src/d0/e0.bin"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // An even number of seconds, because the basic time field of a zip counts in steps of two and
    // would round an odd one.
    const QDateTime then = QDateTime::fromSecsSinceEpoch(1600000000);
    {
        QFile f(tmp.filePath("src/large.bin"));
        // Setting the time needs an open file, and Append opens it without emptying it. It comes
        // after all writing, which would change the time again.
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.setFileTime(then, QFileDevice::FileModificationTime);
    }

    for (const QString& password : {Password, QString()}) {
        SCOPED_TRACE(password.toStdString());
        const QString zipPath = tmp.filePath("pkg.zip");
        QList<int> percents;
        ASSERT_TRUE(ZipFolderWithPassword(tmp.filePath("src"), zipPath, password,
                                          [&](int percent, bool&) { percents.append(percent); }));
        // value() gives 0 for an empty list, so a run without any progress report fails here
        // instead of reading out of bounds.
        EXPECT_EQ(percents.value(percents.size() - 1), 100);
        QList<int> methods;
        EXPECT_EQ(EntryNames(zipPath, &methods), QStringList(tree.keys()));
        EXPECT_EQ(methods, QList<int>(tree.size(), password.isEmpty() ? ZIP_EM_NONE : ZIP_EM_TRAD_PKWARE));
        // Nothing of the work is left beside the package.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pkg.zip")});

        const QString unzipped = tmp.filePath("unzip");
        // The second round uses the same folder; files left from the first would hide entries that
        // were not extracted.
        QDir(unzipped).removeRecursively();
        EXPECT_EQ(RunUnzip({QStringLiteral("-q"), QStringLiteral("-P"), password, zipPath, QStringLiteral("-d"), unzipped}), 0);
        EXPECT_EQ(ReadTree(unzipped), tree);
        EXPECT_EQ(QFileInfo(unzipped + QStringLiteral("/large.bin")).lastModified(), then);
        // The mask keeps the owner's read, write and execute bits. Group and other bits, and Qt's
        // separate bits for the current user, are left out of the comparison.
        EXPECT_EQ(QFileInfo(unzipped + QStringLiteral("/d0/e0.bin")).permissions() & 0x7000,
                  QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        const QString extracted = tmp.filePath("ours");
        QDir(extracted).removeRecursively();
        EXPECT_TRUE(ExtractArchive(zipPath, extracted, password));
        EXPECT_EQ(ReadTree(extracted), tree);
        QFile::remove(zipPath);
    }
}

TEST(ZipUtils, ZippingReplacesAnExistingZip)
{
    QTemporaryDir tmp;
    WriteFile(tmp.filePath("src/new.txt"), "new");
    const QString zipPath = tmp.filePath("pkg.zip");
    // The old archive is a valid one, so a zip that was added to instead of replaced would still
    // list stale.txt.
    CraftZip(zipPath, {{QStringLiteral("stale.txt"), "old"}});
    ASSERT_TRUE(ZipFolderWithPassword(tmp.filePath("src"), zipPath, Password));
    EXPECT_EQ(EntryNames(zipPath), QStringList{QStringLiteral("new.txt")});
}

// Entry names are relative to the source folder however it is written: relative to the
// working folder, or with a trailing separator.
TEST(ZipUtils, EntryNamesAreRelativeToARelativeOrSlashEndedSource)
{
    QTemporaryDir tmp;
    WriteFile(tmp.filePath("src/sub/a.txt"), "a");
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    const bool zipped = ZipFolderWithPassword(QStringLiteral("src"), QStringLiteral("rel.zip"), Password);
    // The working folder belongs to the whole process, so it is restored before the assertion can
    // leave the test.
    QDir::setCurrent(oldCurrent);
    ASSERT_TRUE(zipped);
    EXPECT_EQ(EntryNames(tmp.filePath("rel.zip")), QStringList{QStringLiteral("sub/a.txt")});

    ASSERT_TRUE(ZipFolderWithPassword(tmp.filePath("src") + QLatin1Char('/'), tmp.filePath("slash.zip"), Password));
    EXPECT_EQ(EntryNames(tmp.filePath("slash.zip")), QStringList{QStringLiteral("sub/a.txt")});
}

TEST(ZipUtils, ZipFailuresAndAbort)
{
    QTemporaryDir tmp;
    EXPECT_THROW(ZipFolderWithPassword(tmp.filePath("missing"), tmp.filePath("a.zip"), Password), EArchiveError);

    QDir().mkpath(tmp.filePath("empty/sub"));
    // A folder that holds only folders is no error: the result is false, while the missing source
    // above throws.
    EXPECT_FALSE(ZipFolderWithPassword(tmp.filePath("empty"), tmp.filePath("b.zip"), Password));

    WriteTree(tmp.filePath("src"), SampleTree());
    // The callback asks for the stop through its reference parameter, at the first report of 1
    // percent or more. It ends in EAbort, which callers can tell from a real failure.
    EXPECT_THROW(ZipFolderWithPassword(tmp.filePath("src"), tmp.filePath("c.zip"), Password,
                                       [](int percent, bool& abort) { abort = percent >= 1; }),
                 EAbort);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("c.zip")));
    // Lists the whole temporary folder, so this covers the two earlier attempts and any working
    // file with another name as well.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(ZipUtils, WrongPasswordFailsAndLeavesNoFile)
{
    QTemporaryDir tmp;
    WriteTree(tmp.filePath("src"), SampleTree());
    ASSERT_TRUE(ZipFolderWithPassword(tmp.filePath("src"), tmp.filePath("pkg.zip"), Password));
    // A missing password must fail just like a wrong one, not give out enciphered bytes as
    // content.
    for (const QString& password : {QStringLiteral("wrong"), QString()})
        EXPECT_THROW(ExtractArchive(tmp.filePath("pkg.zip"), tmp.filePath("dest"), password), EArchiveError);
    EXPECT_EQ(ReadTree(tmp.filePath("dest")), TTree());
}

TEST(ZipUtils, WrongPasswordPassingTheCheckByteFailsOnTheChecksum)
{
    // A stored entry deciphered with a wrong key gives bytes of the right length; only
    // the checksum tells them apart. About one wrong password in 256 passes the
    // header's check byte: find one for this archive.
    QTemporaryDir tmp;
    const QString zipPath = tmp.filePath("stored.zip");
    // Stored without compression, because a wrong key would otherwise mostly yield a broken
    // deflate stream and fail before the checksum is reached.
    CraftZip(zipPath, {{QStringLiteral("data.txt"), QByteArray(4000, 'k')}}, Password.toUtf8(), true);

    QString passing;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    // At one in 256, about 78 of the 20000 candidates would pass, so finding none is practically
    // ruled out. The loop stops at the first.
    for (int i = 0; i < 20000 && passing.isEmpty(); ++i) {
        const QByteArray candidate = "guess" + QByteArray::number(i);
        // Opening reads only the enciphered header and compares its check byte; the data and its
        // checksum are not looked at yet.
        zip_file_t* file = zip_fopen_index_encrypted(archive, 0, 0, candidate.constData());
        if (file) {
            passing = QString::fromLatin1(candidate);
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    ASSERT_FALSE(passing.isEmpty());

    EXPECT_THROW(ExtractArchive(zipPath, tmp.filePath("dest"), passing), EArchiveError);
    EXPECT_EQ(ReadTree(tmp.filePath("dest")), TTree());
    // The same archive and target work with the right password, so the failure above came from the
    // password alone.
    EXPECT_TRUE(ExtractArchive(zipPath, tmp.filePath("dest"), Password));
    EXPECT_EQ(ReadTree(tmp.filePath("dest")), TTree({{QStringLiteral("data.txt"), QByteArray(4000, 'k')}}));
}

TEST(ZipUtils, EntriesLeavingTheTargetFolderRefuseTheWholeArchive)
{
    QTemporaryDir tmp;
    // A sibling of the target folders, so the crafted paths really lead here:
    // "../outside/evil.txt" seen from dest1 is this folder's evil.txt.
    const QString outside = tmp.filePath("outside");
    QDir().mkpath(outside);
    struct Case {
        const char* label;
        TCraftedEntry bad;
    };
    const Case cases[] = {
        {"parent step", {QStringLiteral("../outside/evil.txt"), "x"}},
        {"parent step inside", {QStringLiteral("sub/../../outside/evil.txt"), "x"}},
        {"backslash parent step", {QStringLiteral("..\\outside\\evil.txt"), "x"}},
        {"absolute", {outside + QStringLiteral("/evil.txt"), "x"}},
        {"drive", {QStringLiteral("C:/evil.txt"), "x"}},
        {"symbolic link", {QStringLiteral("link"), "../outside", true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString zipPath = tmp.filePath(QStringLiteral("bad%1.zip").arg(++n));
        // The harmless entry comes first. Were entries checked one by one while writing, good.txt
        // would already be in the target when the bad one is met.
        CraftZip(zipPath, {{QStringLiteral("good.txt"), "fine"}, c.bad}, Password.toUtf8());
        const QString dest = tmp.filePath(QStringLiteral("dest%1").arg(n));
        EXPECT_THROW(ExtractArchive(zipPath, dest, Password), EArchiveError) << c.label;
        EXPECT_EQ(ReadTree(dest), TTree()) << c.label;
        // Needs its own check: the link would point to a folder, and ReadTree lists files only.
        EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/link")).isSymLink()) << c.label;
    }
    EXPECT_EQ(ReadTree(outside), TTree());

    // An existing link inside the target folder is not followed, and is found before
    // the entries ahead of it are written.
    const QString dest = tmp.filePath("linked");
    QDir().mkpath(dest);
    // Here the entry name itself is harmless; only the link on the disk would carry "sub/evil.txt"
    // into the outside folder.
    ASSERT_TRUE(QFile::link(outside, dest + QStringLiteral("/sub")));
    CraftZip(tmp.filePath("through.zip"), {{QStringLiteral("first.txt"), "1"}, {QStringLiteral("sub/evil.txt"), "x"}});
    EXPECT_THROW(ExtractArchive(tmp.filePath("through.zip"), dest, QString()), EArchiveError);
    EXPECT_EQ(ReadTree(outside), TTree());
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/first.txt")));

    // Harmless oddities stay allowed: "./" steps, doubled separators, folder entries.
    CraftZip(tmp.filePath("odd.zip"), {{QStringLiteral("./a//b.txt"), "b"}, {QStringLiteral("dir/"), ""}});
    EXPECT_TRUE(ExtractArchive(tmp.filePath("odd.zip"), tmp.filePath("odd"), QString()));
    EXPECT_EQ(ReadTree(tmp.filePath("odd")), TTree({{QStringLiteral("a/b.txt"), "b"}}));
    // ReadTree does not show folders, so the one made from the "dir/" entry is checked by itself.
    EXPECT_TRUE(QFileInfo(tmp.filePath("odd/dir")).isDir());
}

// A zip of stored entries written byte by byte, each entry's stated size given in a
// zip64 extra field whatever its data.
QByteArray Zip64WithStatedSizes(const QList<std::pair<QByteArray, quint64>>& entries)
{
    QByteArray out;
    QByteArray central;
    // Appends the lowest byte first, as zip headers require: 0x04034b50 in 4 bytes becomes 50 4B
    // 03 04, the "PK" mark of a local header.
    const auto le = [](QByteArray& to, quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to += char((value >> (8 * i)) & 0xFF);
    };
    for (const auto& [name, stated] : entries) {
        // Taken before the local header is added, for the central record to point back to. With
        // "a.txt" first, the second entry starts at 30 + 5 + 20 = 55.
        const quint64 offset = quint64(out.size());
        QByteArray extra;
        // The tag of a zip64 field, then the length of what follows: two sizes of 8 bytes each.
        le(extra, 0x0001, 2);
        le(extra, 16, 2);
        le(extra, stated, 8);  // uncompressed
        le(extra, 0, 8);       // compressed: no data
        // From "version needed" to "extra field length", alike in both headers: stored,
        // no time, sizes in the zip64 field.
        const auto common = [&](QByteArray& to) {
            // 45 stands for version 4.5, the first with zip64. 0xFFFFFFFF in both 4-byte size
            // fields tells a reader to take the sizes from the extra field instead.
            for (const auto& [value, bytes] : {std::pair<quint64, int>{45, 2}, {0, 2}, {0, 2}, {0, 2}, {0x21, 2},
                                               {0, 4}, {0xFFFFFFFF, 4}, {0xFFFFFFFF, 4}})
                le(to, value, bytes);
            le(to, quint64(name.size()), 2);
            le(to, quint64(extra.size()), 2);
        };
        le(out, 0x04034b50, 4);
        common(out);
        out += name + extra;
        le(central, 0x02014b50, 4);
        le(central, 45, 2);  // made by
        common(central);
        // Comment length, disk number and internal attributes, then 4 bytes of external
        // attributes, all zero. The central record has these fields beyond the local header.
        le(central, 0, 2);
        le(central, 0, 2);
        le(central, 0, 2);
        le(central, 0, 4);
        le(central, offset, 4);
        central += name + extra;
    }
    // Must be read before the central directory is appended, since the end record states where
    // that directory begins.
    const quint64 centralOffset = quint64(out.size());
    out += central;
    le(out, 0x06054b50, 4);
    le(out, 0, 2);
    le(out, 0, 2);
    // The count appears twice, for this disk and for the whole archive; with a single disk they
    // are equal.
    le(out, quint64(entries.size()), 2);
    le(out, quint64(entries.size()), 2);
    le(out, quint64(central.size()), 4);
    le(out, centralOffset, 4);
    le(out, 0, 2);
    return out;
}

// Stated sizes whose sum leaves the 64-bit range refuse the archive before anything
// is written.
TEST(ZipUtils, StatedSizesBeyondRangeRefuseTheArchive)
{
    QTemporaryDir tmp;
    // Fits a signed 64-bit number alone, but two of them add up to 0xE000000000000000, beyond its
    // maximum. The second case exceeds that maximum with a single entry.
    const quint64 huge = 0x7000000000000000ULL;
    const QList<QList<std::pair<QByteArray, quint64>>> cases = {
        {{"a.txt", huge}, {"b.txt", huge}},
        {{"c.txt", ~quint64(0) - 1}},
    };
    int n = 0;
    for (const auto& entries : cases) {
        const QString zipPath = tmp.filePath(QStringLiteral("big%1.zip").arg(++n));
        WriteFile(zipPath, Zip64WithStatedSizes(entries));
        const QString dest = tmp.filePath(QStringLiteral("dest%1").arg(n));
        // Caught by hand to read the message: the same exception type also reports damaged
        // archives, and only the text shows that the sizes were the reason.
        try {
            ExtractArchive(zipPath, dest, QString());
            ADD_FAILURE() << "extracted";
        } catch (const EArchiveError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("stated sizes too large."))) << e.message().toStdString();
        }
        EXPECT_EQ(ReadTree(dest), TTree());
    }
}

TEST(ZipUtils, ExtractionRefusesUnknownTypesAndDamageAndStopsOnAbort)
{
    QTemporaryDir tmp;
    WriteTree(tmp.filePath("src"), SampleTree());
    ASSERT_TRUE(ZipFolderWithPassword(tmp.filePath("src"), tmp.filePath("pkg.zip"), Password));
    // The contents are a valid zip with the right password each time, so only the ending of the
    // name can cause the refusal.
    for (const char* name : {"pkg.tar", "pkg.gz", "pkg.bz2", "pkg"}) {
        QFile::copy(tmp.filePath("pkg.zip"), tmp.filePath(name));
        EXPECT_THROW(ExtractArchive(tmp.filePath(name), tmp.filePath("dest"), Password), EArchiveError) << name;
    }
    // The reverse case: the name is accepted and the contents are not.
    WriteFile(tmp.filePath("junk.zip"), "this is no zip file");
    EXPECT_THROW(ExtractArchive(tmp.filePath("junk.zip"), tmp.filePath("dest"), Password), EArchiveError);
    EXPECT_THROW(ExtractArchive(tmp.filePath("missing.zip"), tmp.filePath("dest"), Password), EArchiveError);

    EXPECT_THROW(ExtractArchive(tmp.filePath("pkg.zip"), tmp.filePath("dest"), Password,
                                [](int percent, bool& abort) { abort = percent >= 1; }),
                 EAbort);
}

}  // namespace
