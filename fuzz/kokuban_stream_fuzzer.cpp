// Reads arbitrary bytes as a blackboard data stream. Any input must end in an item or
// in the reader's own exception; an item that was read writes a stream that reads
// again, and a failed read leaves the item as it was.

#include "blackboard/KokubanDataItem.h"
#include "blackboard/KokubanTmpl.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/FileFunctions.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QByteArray Write(TKokubanDataItem& item)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    item.SaveToStream(buffer, 1.0);
    return bytes;
}

void Read(TKokubanDataItem& item, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    item.LoadFromStream(buffer);
}

}  // namespace

// Streams older than version 11 build their fields from the installed template: give
// them a store with the general-works template as type 1.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir root;
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    TRegistry reg(THive::LocalMachine);
    reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"), true);
    reg.WriteInteger(QStringLiteral("CuurentVersion"), 3);
    const QString dir = TKokubanTmpl::GetTmplDir(tatNormal, 1);
    QDir().mkpath(dir);
    SaveFileBytes(dir + QStringLiteral("/template.xml"),
                  LoadFileBytes(QStringLiteral(TC_FIXTURES_DIR "/blackboard/normal/1/template.xml")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TKokubanDataItem item(tatNormal);
    const QByteArray before = Write(item);
    try {
        Read(item, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
        if (Write(item) != before)
            __builtin_trap();  // a failed read changed the item
        return 0;
    }
    QByteArray written;
    try {
        written = Write(item);
    } catch (const EKokubanDataItemError&) {
        return 0;  // a text that grew beyond 65,535 UTF-8 bytes when decoded
    }
    TKokubanDataItem again(tatNormal);
    Read(again, written);  // what we write must read; an exception here is a finding
    return 0;
}
