// Reads arbitrary bytes as a DekigataData.json, as a file book and as a cloud
// construction, and generates the blackboards of every station from a small as-built
// template with measurement slots. Any input must end in loaded data or in the
// loaders' own error; every station gets at least one blackboard, and no blackboard's
// drawing leaves the data folder.

#include "blackboard/DekigataCloudKouji.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanTmpl.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/FileFunctions.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kTmplType = 7;
QString gJsonPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir root;
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    TRegistry reg(THive::LocalMachine);
    reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\DekigataTmpls"), true);
    reg.WriteInteger(QStringLiteral("CuurentVersion"), 2);
    const QString dir = TKokubanTmpl::GetTmplDir(tatDekigata, kTmplType);
    QDir().mkpath(dir);
    SaveFileBytes(dir + QStringLiteral("/template.xml"),
                  LoadFileBytes(QStringLiteral(TC_FIXTURES_DIR "/blackboard/dekigata/7/template.xml")));
    QDir().mkpath(root.filePath(QStringLiteral("data")));
    gJsonPath = root.filePath(QStringLiteral("data/DekigataData.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SaveFileBytes(gJsonPath, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    TDekigataFileBook book(1, 1, QStringLiteral("book"), QString());
    book.SetKokubanType(kTmplType);
    try {
        book.LoadDekigataJson(gJsonPath);
    } catch (const TDekigataFileBook::EInnerError&) {
        if (book.GetFirstKokubanDataItem() != nullptr)
            __builtin_trap();  // a failed load left stations behind
        return 0;
    }
    const auto stations = book.DekigataData()->StationItems();
    const auto all = book.GetAllKokubanDataItem();
    if (all.size() < stations.size())
        __builtin_trap();
    for (const TStationItem* station : stations) {
        if (station->KokubanCount() < 1)
            __builtin_trap();
    }
    const QString folder = book.DataFolderPath();
    for (const TKokubanDataItem* item : all) {
        const QString image = QDir::cleanPath(item->ExternalImageData().FilePath());
        if (!(image + QLatin1Char('/')).startsWith(folder))
            __builtin_trap();  // the drawing points outside the data folder
    }
    if (!stations.empty() && book.GetFirstKokubanDataItem() != stations.front()->GetKokubanDataItems().front())
        __builtin_trap();

    TDekigataCloudKouji kouji(QStringLiteral("kouji"), QString(), 0, 0);
    kouji.LoadDekigataJson(gJsonPath);  // the file loaded above: an error here is a finding
    for (const TDekigataData* document : kouji.DekigataDatas())
        (void)document->StationItems();
    return 0;
}
