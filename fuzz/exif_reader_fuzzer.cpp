// Reads arbitrary bytes as a photo's EXIF block, from memory and through the file
// window: no read outside the data (the sanitizers watch), no allocation beyond what the
// data could hold, and the same answers both ways.

#include "FuzzCheck.h"
#include "photo/ExifItemEx.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace {

struct TAnswers {
    bool Exif = false;
    QString Texts;
    double Original = 0;
    bool Raised = false;
};

template <typename Load>
TAnswers Read(Load load)
{
    TAnswers answers;
    try {
        TExifItemEx exif;
        load(exif);
        answers.Exif = exif.IsExifFile();
        answers.Texts = exif.Maker() + u'\n' + exif.Model() + u'\n' + exif.SoftWare() + u'\n' + exif.UserComment();
        answers.Original = exif.OriginalDT();
    } catch (const Exception&) {
        answers.Raised = true;
    }
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TAnswers fromMemory = Read([&](TExifItemEx& exif) {
        TByteReader reader(bytes);
        exif.LoadFromStream(reader);
    });
    // A device that is no QBuffer goes through the reader's window.
    struct TPlainDevice : QIODevice {
        explicit TPlainDevice(const QByteArray& b) : FBytes(b) { open(ReadOnly); }
        qint64 size() const override { return FBytes.size(); }
        qint64 readData(char* d, qint64 n) override
        {
            n = std::min(n, FBytes.size() - pos());
            memcpy(d, FBytes.constData() + pos(), size_t(n));
            return n;
        }
        qint64 writeData(const char*, qint64) override { return -1; }
        const QByteArray& FBytes;
    } device(bytes);
    const TAnswers fromDevice = Read([&](TExifItemEx& exif) { exif.LoadFromStream(device); });
    FUZZ_CHECK(fromMemory.Exif == fromDevice.Exif && fromMemory.Raised == fromDevice.Raised);
    FUZZ_CHECK(fromMemory.Texts == fromDevice.Texts);
    FUZZ_CHECK(fromMemory.Original == fromDevice.Original);
    // Every text comes from the data (the four may share their bytes): at most one UTF-16
    // unit per byte each, and the line feeds.
    FUZZ_CHECK(fromMemory.Texts.size() <= 4 * bytes.size() + 3);
    return 0;
}
