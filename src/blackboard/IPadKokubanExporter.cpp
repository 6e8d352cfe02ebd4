/*
 * Builds a package of construction blackboards on a worker thread, then uploads it or wraps it for
 * a partner system. Execute frames the run and Run drives it: the data folder is filled with XML
 * files, images and templates, checked for space, zipped and delivered. Whatever belongs in the
 * package must therefore be written before CreateKipFile. Copying templates also gathers the field
 * titles that the partner-system file lists later. Stopped() is polled along the way, and a stop
 * makes loops and delivery steps end early instead of raising, so that Run can report kectAborted.
 * A failure that ends the run is kept in FResult.
 */
#include "blackboard/IPadKokubanExporter.h"

#include "album/KoujiMasterImporter2.h"
#include "album/PellaroBookShelf.h"
#include "blackboard/KokubanTmpl.h"
#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/AppServices.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"
#include "shell/HttpRetry.h"
#include "shell/Log.h"
#include "shell/XmlTextWriter.h"
#include "shell/ZipUtils.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <atomic>
#include <filesystem>
#include <functional>

namespace {

using EExporterError = TIPadKokubanExporter::EExporterError;

const QString kTag = QStringLiteral("TIPadKokubanExporter");

// The files of the work folder are temporary and go into the package only: written
// straight, without the atomic replace of stored files.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    // The flush is part of the test because QFile buffers: a full disk may show only when the
    // buffer is written out. A failed write can leave a partial file behind, which the caller or
    // the final clean-up has to remove.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw EExporterError(QStringLiteral("can not write %1.").arg(path));
}

// Tells whether the path is free afterwards, so a missing file counts as success. An empty path
// does too, which lets Run call this for a package that was not made.
bool RemoveFile(const QString& path) { return !QFileInfo::exists(path) || QFile::remove(path); }

// Names of the organisation kinds in the package.
QString KoujiMasterKindName(TKoujiMasterKind kind)
{
    switch (kind) {
    case kmkUnknown:
    case kmkRoot:
        return QStringLiteral("工事名");
    case kmkDaibunrui:
    case kmkPhotoTitle:
        return QStringLiteral("写真-大分類");
    case kmkKubun:
        return QStringLiteral("写真区分");
    case kmkKoushu:
        return QStringLiteral("工種");
    case kmkShubetu:
        return QStringLiteral("種別");
    case kmkSaibetu:
        return QStringLiteral("細別");
    }
    // Reached by a kind outside the cases above; it is named like the root.
    return QStringLiteral("工事名");
}

// The kinds that get an element of their own below the root in the construction file.
// kmkPhotoTitle has a name above but is no level here, so such a node is written only when it is
// the root itself.
bool IsOrganizeLevel(TKoujiMasterKind kind)
{
    return kind == kmkDaibunrui || kind == kmkKubun || kind == kmkKoushu || kind == kmkShubetu || kind == kmkSaibetu;
}

// Turns the size type into the number written as fontSizeType. A value outside the enumeration
// gets 34, the same as kfstMiddle.
int FontSizeValue(TKokubanFontSizeType type)
{
    switch (type) {
    case kfstSmall:
        return 24;
    case kfstMiddle:
        return 34;
    case kfstLarge:
        return 50;
    case kfstBig:
        return 97;
    }
    return 34;
}

QString HorzAlignName(TKokubanHorzAlign align)
{
    // Left is the fallback for whatever is neither centred nor right; VertAlignName falls back to
    // top in the same way.
    return align == khalCenter ? QStringLiteral("center") : align == khalRight ? QStringLiteral("right")
                                                                               : QStringLiteral("left");
}

QString VertAlignName(TKokubanVertAlign align)
{
    return align == kvalCenter ? QStringLiteral("center") : align == kvalBottom ? QStringLiteral("bottom")
                                                                                : QStringLiteral("top");
}

}  // namespace

// ---- copies handed over ----

TIPadKokubanExporter::TIPadKokubanExporter(QObject* owner) : TWorker(owner) {}

TIPadKokubanExporter::~TIPadKokubanExporter() = default;

void TIPadKokubanExporter::SetKokubanDatasCals(const TKoujiMasterItem* AKoujiMasterRoot)
{
    // Null drops an earlier copy, which switches the run back to the flat list: Run takes the tree
    // whenever there is one and then ignores FKokubanDatas.
    FKoujiMasterRoot = AKoujiMasterRoot ? CopyKokubanTree(*AKoujiMasterRoot) : nullptr;
}

void TIPadKokubanExporter::SetKokubanDatasNormal(const std::vector<const TKokubanData*>& AKokubanDatas)
{
    FKokubanDatas.clear();
    for (const TKokubanData* data : AKokubanDatas) {
        const TKokubanDataItem* item = data ? data->KokubanDataItem() : nullptr;
        // An entry without a blackboard stays in the list as null instead of being left out,
        // because the file number comes from the position. With the second of three entries empty,
        // the files are 100001.xml and 100003.xml.
        FKokubanDatas.push_back(item ? std::make_unique<TKokubanCopy>(*item) : nullptr);
    }
}

void TIPadKokubanExporter::SetKokubanDatasNormal(const std::vector<std::unique_ptr<TKokubanData>>& AKokubanDatas)
{
    // The borrowed pointers are needed only during this call, since the other overload copies the
    // blackboards. Null entries are passed on so that the positions hold.
    std::vector<const TKokubanData*> list;
    for (const auto& data : AKokubanDatas)
        list.push_back(data.get());
    SetKokubanDatasNormal(list);
}

QString TIPadKokubanExporter::NeedUpdateSerialIdsText() const
{
    // One serial id per line; empty when the server named none.
    return Trim(FResult.NeedUpdateSerialIds.join(QStringLiteral("\r\n")));
}

QString TIPadKokubanExporter::GetMD5Hash(const QString& AFilePath)
{
    QFile file(AFilePath);
    // The isFile test keeps a folder from being treated as a file. An empty result means that
    // nothing could be read, whereas a file of zero bytes still has a digest.
    if (!QFileInfo(AFilePath).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toBase64());
}

// ---- the run ----

void TIPadKokubanExporter::Execute()
{
    // The cloud requests of the upload: each retry of the HTTP client is told to the
    // owner with the progress last reported, so that its window says that it reconnects.
    TRetryNotice retries([this](int retry) {
        // The progress is captured by value now, on the worker, so the owner gets the figure that
        // was current when the retry was announced.
        if (FRetryCallback)
            SendToMain([this, retry, progress = FCallbackProgress] { FRetryCallback(this, retry, progress); });
    });
    try {
        Run();
    } catch (...) {
        // Catches what Run raises before its own try block, such as missing inputs, for which no
        // kectFailed report is sent. For a failure that Run has already recorded this call changes
        // nothing. The exception is passed on to the caller of Execute.
        RecordFailure(std::current_exception());
        throw;
    }
}

void TIPadKokubanExporter::RecordFailure(std::exception_ptr error)
{
    // The first failure wins. The same exception comes here twice when it passes through Run and
    // then Execute.
    if (FResult.Failed)
        return;
    const TExceptionInfo caught = DescribeException(error);
    FResult.Failed = true;
    FResult.FailedClassName = caught.ClassName;
    FResult.FailedMessage = caught.Message;
    try {
        // Rethrown only to sort it by type. The four kinds are siblings below EExporterError, so
        // the order of the handlers does not matter; a plain EExporterError or a foreign exception
        // leaves all four flags false and is known by its class name and message alone.
        std::rethrow_exception(error);
    } catch (const EServerAPIError&) {
        FResult.ServerAPIErrorRaised = true;
    } catch (const ENetworkError&) {
        FResult.NetworkErrorRaised = true;
    } catch (const EDiskFreeSpaceError&) {
        FResult.DiskFreeSpaceErrorRaised = true;
    } catch (const EDiskWorkSpaceError&) {
        FResult.DiskWorkSpaceErrorRaised = true;
    } catch (...) {
    }
}

// Logs the start and the three endings, and sends every report to the owner. The interim types are
// left out of the log because they can come once per percent.
void TIPadKokubanExporter::DoCallback(TIPadKokubanExporterCallbackType type, int progress)
{
    switch (type) {
    case kectStarted:
        WriteLog(kTag, QStringLiteral("started."));
        break;
    case kectFinished:
        WriteLog(kTag, QStringLiteral("finished."));
        break;
    case kectAborted:
        WriteLog(kTag, QStringLiteral("aborted."));
        break;
    case kectFailed:
        WriteLog(kTag, QStringLiteral("failed."));
        break;
    default:
        break;
    }
    // Kept even without a callback, because the retry notice in Execute reads it.
    FCallbackProgress = progress;
    if (FCallback)
        SendToMain([this, type, progress] { FCallback(this, type, progress); });
}

void TIPadKokubanExporter::Run()
{
    // The inputs are checked before any folder is made or any report is sent, so a failure here
    // needs no cleaning.
    if (FKoujiName.isEmpty())
        throw EExporterError(QStringLiteral("KoujiName is Empty."));
    // A list holding only null entries passes this test, as it is not empty; the count check after
    // the export catches it.
    if (!FKoujiMasterRoot && FKokubanDatas.empty())
        throw EExporterError(QStringLiteral("no Export data."));
    if (FPairingInfos.isEmpty())
        throw EExporterError(QStringLiteral("no Pairing key."));

    const QDateTime now = TClock::Instance().Now();
    // The milliseconds in the name keep runs started within the same second apart. The ".zip" and
    // ".kip" names are derived from this path, so they lie beside the folder and are not packed
    // into themselves.
    FWorkDir = GetAppTempDir() + QStringLiteral("/KE_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss_zzz"), now);
    if (!LongPathForceDirectories(FWorkDir))
        throw EExporterError(QStringLiteral("can not create work directory."));

    QString kipPath;
    QString wzbPath;
    // Nothing of the run survives it: the package, the partner-system file and the
    // work folder go in every case, before the last report.
    const auto cleanUp = [&] {
        if (!wzbPath.isEmpty())
            RemoveFile(wzbPath);
        if (!kipPath.isEmpty())
            RemoveFile(kipPath);
        if (LongPathDirectoryExists(FWorkDir))
            DeletePathByShell(FWorkDir, false);
    };
    // Covers an exception raised before the try block below, for instance when the data folder
    // cannot be made. On the other ways out cleanUp has already run, and the second pass finds
    // nothing because each step tests for existence first.
    auto guard = qScopeGuard(cleanUp);

    // The mode follows the reference number alone. Whether blackboards come from the tree or the
    // list is decided separately, by FKoujiMasterRoot.
    FIsCalsMode = TPellaroBookShelf::IsCals(FReferenceNumber);
    FDataDir = FWorkDir + QStringLiteral("/kokuban_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), now);
    if (!LongPathForceDirectories(FDataDir))
        throw EExporterError(QStringLiteral("can not create work directory."));

    DoCallback(kectStarted, 0);
    try {
        // Must come before the XML files: WriteKoujiInfoXml writes the substitute tree, and
        // WriteKokubanXml uses its first child for blackboards that have no node. The two kinds of
        // construction tested here go without organisation data when no tree was given.
        if (!FKoujiMasterRoot && !TPellaroBookShelf::IsNormalKentiku(FReferenceNumber)
            && !TPellaroBookShelf::IsEizen(FReferenceNumber))
            MakeDummyKoujiMaster();

        WriteKoujiInfoXml();
        const int count = FKoujiMasterRoot ? ExportKokubanTree() : ExportKokubanList();
        // A package without a single blackboard would be delivered as a success.
        if (count == 0 && !Stopped())
            throw EExporterError(QStringLiteral("no kokuban exported."));

        DoCallback(kectCheckSize, 0);
        try {
            CheckDiskWorkSpace(FDataDir);
        } catch (...) {
            // The report of 100 is sent on failure as well, so that the owner sees the check end
            // before kectFailed arrives.
            DoCallback(kectCheckSize, 100);
            throw;
        }
        DoCallback(kectCheckSize, 100);

        kipPath = CreateKipFile();
        // The path is empty when the run was stopped before or during zipping; delivery is then
        // skipped and the run ends as aborted.
        if (!kipPath.isEmpty() && LongPathFileExists(kipPath)) {
            if (FTCIMUse) {
                wzbPath = CreateWzbFile(kipPath);
                if (!wzbPath.isEmpty() && LongPathFileExists(wzbPath))
                    HandOverWzbFile(wzbPath);
                // Also called with an empty path after a stop, which RemoveFile takes as nothing
                // to do.
                RemoveFile(wzbPath);
            } else {
                UploadKipToTargets(kipPath, count);
            }
            RemoveFile(kipPath);
        }
        // Called by hand rather than left to the guard, which would fire only after the last
        // report had been sent.
        cleanUp();
        DoCallback(Stopped() ? kectAborted : kectFinished, 0);
    } catch (...) {
        cleanUp();
        // Recorded before the report, so that the owner finds the class name, message and flags in
        // place when kectFailed runs.
        RecordFailure(std::current_exception());
        DoCallback(kectFailed, 0);
        throw;
    }
}

void TIPadKokubanExporter::MakeDummyKoujiMaster()
{
    // Prefers the organisation stored for the construction. Without one, a bare root is made, and
    // a root without children gets one placeholder child, so that GetChild(0) below has something
    // to return.
    FDummyKoujiMasterRoot = LoadKoujiMasterFromConstruction(FKoujiId, FKoujiName);
    if (!FDummyKoujiMasterRoot)
        FDummyKoujiMasterRoot = std::make_unique<TKoujiMasterItem>(QStringLiteral("0"), FKoujiName, kmkUnknown);
    if (!FDummyKoujiMasterRoot->HasChild()) {
        auto child = std::make_unique<TKoujiMasterItem>(QStringLiteral("dummy"), QStringLiteral("工事"), kmkDaibunrui);
        FDummyKoujiMasterRoot->AddChild(child);
    }
    // Borrowed from FDummyKoujiMasterRoot, which owns it and must not be replaced while
    // blackboards are being written.
    FDummyKoujiMasterItem = FDummyKoujiMasterRoot->GetChild(0);
    // Only the root and its first child go into the construction file.
    FDummyKoujiMasterRoot->SetSelectedAll(false, true);
    // Overrides the caller's setting for this run. WriteKoujiInfoXml skips unselected nodes only
    // when this is set, so the selection made around it has no effect without it.
    FSelectedOrganizeInfoOnly = true;
    FDummyKoujiMasterRoot->SetSelected(true);
    FDummyKoujiMasterItem->SetSelected(true);
}

// ---- XML files ----

void TIPadKokubanExporter::WriteKoujiInfoXml()
{
    TXmlTextWriter xml;
    xml.Start("KoujiFromTovelinConnect");
    xml.Attr("version", QStringLiteral("1.0"));
    xml.Start("kouji");
    xml.Attr("dataType", FIsCalsMode ? QStringLiteral("cals") : QStringLiteral("normal"));
    xml.Text("name", FKoujiName);
    xml.Text("company", FCompanyName);
    xml.End();

    // The tree handed over goes first, then the substitute. With neither, the file holds just the
    // construction and no organizeInfo.
    const TKoujiMasterItem* root = FKoujiMasterRoot ? FKoujiMasterRoot.get() : FDummyKoujiMasterRoot.get();
    if (root) {
        xml.Start("organizeInfo");
        const std::function<void(const TKoujiMasterItem*)> walk = [&](const TKoujiMasterItem* node) {
            // Returning here drops the whole subtree: a selected node below an unselected one is
            // not written. After a stop the walk unwinds through the End calls of its callers, so
            // the elements stay balanced.
            if (Stopped() || (FSelectedOrganizeInfoOnly && !node->Selected()))
                return;
            // A node of another kind writes no element, but its children are still visited and
            // land in the nearest written ancestor.
            const bool adds = node == root || IsOrganizeLevel(node->KoujiMasterKind());
            if (adds) {
                xml.Start("_");
                xml.Attr("fieldname", KoujiMasterKindName(node->KoujiMasterKind()));
                xml.Text("value", node->Name());
            }
            for (const TKoujiMasterItem* child : node->ListupChilds())
                walk(child);
            if (adds)
                xml.End();
        };
        walk(root);
        xml.End();
    }
    xml.End();
    WriteFile(FDataDir + QStringLiteral("/koujiInfo.xml"), xml.Finish());
}

void TIPadKokubanExporter::WriteKokubanXml(const TKokubanCopy& item, int number, const TKoujiMasterItem* node,
                                           const QString& mamezuName)
{
    TXmlTextWriter xml;
    xml.Start("KoujiFromTovelinConnect");
    xml.Attr("version", QStringLiteral("1.0"));

    xml.Start("connect");
    xml.Attr("version", GetAppFileVersion());
    xml.End();
    xml.Start("device");
    xml.Attr("serialNo", FDeviceSerial);
    xml.End();
    xml.Start("kouji");
    xml.Attr("id", FKoujiId);
    xml.Text("name", FKoujiName);
    xml.Text("company", FCompanyName);
    xml.End();

    xml.Start("kokuban");
    xml.Attr("templateId", item.KokubanType);
    xml.Attr("templateVersion", item.TmplVersion);
    xml.Attr("tmplateRevision", item.TmplRevision);
    xml.Attr("color", KokubanColorName(item.KokubanColor));
    xml.Attr("calsReferenceNumber", FReferenceNumber);

    xml.Start("fields");
    for (const TKokubanFieldCopy& field : item.Fields) {
        xml.Start("_");
        xml.Attr("index", field.Index);
        xml.Attr("type", TKokubanField::FieldTypeToStr(field.FieldType));
        xml.Attr("fieldname", field.Key);
        xml.Text("fieldtitle", field.Title);
        // The company field takes the name set for this run, not the text stored in the
        // blackboard, so it agrees with the company element above.
        xml.Text("value", field.FieldType == kftCompany ? FCompanyName : field.Value);
        if (field.FieldType == kftComment) {
            // The size belongs to the blackboard, while the two alignments belong to the field.
            xml.Plain("fontSizeType", QString::number(FontSizeValue(item.FontSizeType)));
            xml.Plain("horizontalAlignmentType", HorzAlignName(field.ValueHAlign));
            xml.Plain("verticalAlignmentType", VertAlignName(field.ValueVAlign));
        }
        xml.End();
    }
    xml.End();

    // Blackboards from the flat list arrive with a null node and share the first child of the
    // substitute tree. When there is no such child either, organizeInfo is left out.
    if (!node)
        node = FDummyKoujiMasterItem;
    if (node) {
        const TKoujiMasterInfoArray kinds = GetKoujiMasterKindTexts(node);
        // The construction name comes from the blackboard itself, the five levels from the node's
        // kinds.
        const std::pair<const char*, QString> items[] = {
            {"工事名", item.KoujiName},
            {"写真-大分類", kinds[kmkDaibunrui]},
            {"写真区分", kinds[kmkKubun]},
            {"工種", kinds[kmkKoushu]},
            {"種別", kinds[kmkShubetu]},
            {"細別", kinds[kmkSaibetu]},
        };
        xml.Start("organizeInfo");
        for (const auto& [fieldName, value] : items) {
            xml.Start("_");
            xml.Attr("fieldname", QString::fromUtf8(fieldName));
            xml.Text("value", value);
            xml.End();
        }
        xml.End();
    }

    // Written even when there is no image; the filename is then empty.
    xml.Start("mamezu");
    xml.Attr("filename", mamezuName);
    xml.End();

    xml.End();  // kokuban
    xml.End();  // root
    WriteFile(KokubanDir() + QStringLiteral("/%1.xml").arg(number), xml.Finish());
}

void TIPadKokubanExporter::WriteKokubanFieldsXml(const QString& path)
{
    TXmlTextWriter xml(true);
    xml.Start("TovelinConnectKokubanFields");
    xml.Attr("version", QStringLiteral("1.0"));
    xml.Attr("connectVersion", GetAppFileVersion());
    xml.Attr("type", FIsCalsMode ? QStringLiteral("CALS3") : QStringLiteral("NORMAL"));
    // Works on a copy, so the titles gathered from the templates stay as they are. The remarks
    // title is added at the end unless a template has already supplied it.
    QStringList titles = FTCIMTitles;
    const QString remarks = QStringLiteral("備考");
    if (!titles.contains(remarks, Qt::CaseInsensitive))
        titles << remarks;
    for (const QString& title : titles) {
        xml.Start("field");
        xml.Attr("id", title);
        xml.Attr("value", QString());
        xml.End();
    }
    xml.End();
    WriteFile(path, xml.Finish());
}

// ---- blackboard files ----

QString TIPadKokubanExporter::KokubanDir() const { return FDataDir + QStringLiteral("/kokuban"); }

QString TIPadKokubanExporter::MamezuDir() const { return KokubanDir() + QStringLiteral("/mamezu"); }

void TIPadKokubanExporter::ForceKokubanDirs()
{
    if (!LongPathForceDirectories(KokubanDir()))
        throw EExporterError(QStringLiteral("can not create kokuban directory."));
    if (!LongPathForceDirectories(MamezuDir()))
        throw EExporterError(QStringLiteral("can not create mamezu directory."));
}

// Returns the number of blackboards written, which can be below the list size. Unlike in
// ExportKokubanTree, an exception here is not caught per blackboard but ends the run.
int TIPadKokubanExporter::ExportKokubanList()
{
    const int count = int(FKokubanDatas.size());
    int written = 0;
    for (int i = 0; i < count && !Stopped(); ++i) {
        // Measured again for each entry, because the files written so far use up the same volume.
        CheckDiskFreeSpace(FDataDir);
        // An entry without a blackboard writes nothing and is not counted.
        if (const TKokubanCopy* item = FKokubanDatas[size_t(i)].get()) {
            // Called per blackboard rather than once before the loop, so a list with nothing but
            // empty entries makes no folders.
            ForceKokubanDirs();
            const int number = FirstKokubanNumber + i;
            const QString mamezu = CopyMamezuFile(*item, number);
            WriteKokubanXml(*item, number, nullptr, mamezu);
            CopyKokubanTmpls(item->KokubanType);
            ++written;
        }
        // Empty entries count towards the progress too. With three entries the reports are 33, 67
        // and 100: for the second, 200 / 3 + 0.5 is 67.17, cut to 67.
        DoCallback(kectDataInterim, int((i * 100.0 + 100.0) / count + 0.5));
    }
    return written;
}

int TIPadKokubanExporter::ExportKokubanTree()
{
    ForceKokubanDirs();
    // The targets point into FKoujiMasterRoot and its blackboards, so the tree must stay unchanged
    // until the loop is done.
    const std::vector<TKokubanCopyTarget> targets = ListupKokubanCopies(*FKoujiMasterRoot);
    if (targets.empty())
        throw EExporterError(QStringLiteral("no Export data."));

    const int count = int(targets.size());
    int written = 0;
    int lastPercent = -1;
    for (int i = 0; i < count && !Stopped(); ++i) {
        // Stands outside the try block on purpose of control flow: a full disk ends the run,
        // whereas an error inside the block costs only the one blackboard.
        CheckDiskFreeSpace(FDataDir);
        const TKokubanCopyTarget& target = targets[size_t(i)];
        // The number comes from the position, so a blackboard that fails leaves a gap and the
        // later ones keep their numbers.
        const int number = FirstKokubanNumber + i;
        QStringList made;
        try {
            const QString mamezu = CopyMamezuFile(*target.KokubanDataItem, number);
            if (!mamezu.isEmpty())
                made << MamezuDir() + QLatin1Char('/') + mamezu;
            // Noted before the file is written, so that a half-written file is removed as well.
            made << KokubanDir() + QStringLiteral("/%1.xml").arg(number);
            WriteKokubanXml(*target.KokubanDataItem, number, target.KoujiMasterItem, mamezu);
            CopyKokubanTmpls(target.KokubanDataItem->KokubanType);
            const int percent = int((i + 1) * 100.0 / count + 0.5);
            // Each report makes the worker wait for the main thread, so equal figures are sent
            // once. With 1000 blackboards the first four all give 0, and the fifth gives 0.5 + 0.5
            // = 1 and is reported.
            if (percent != lastPercent) {
                lastPercent = percent;
                DoCallback(kectDataInterim, percent);
            }
            ++written;
        } catch (const Exception& e) {
            // The blackboard leaves the package whole, so that the package and the count
            // sent for the upload agree; the others follow.
            for (const QString& path : made)
                RemoveFile(path);
            WriteLogException(kTag + QStringLiteral(".ExportKokubanTree(%1)").arg(number), e);
        }
    }
    return written;
}

QString TIPadKokubanExporter::CopyMamezuFile(const TKokubanCopy& item, int number)
{
    // An empty name stands for no image, whether there is none, its file is gone or the copy below
    // failed. The blackboard is exported all the same.
    if (item.ImagePath.isEmpty() || !LongPathFileExists(item.ImagePath))
        return QString();
    const QString dir = MamezuDir();
    const QString stem = QString::number(number);
    const QString ext = QStringLiteral(".jpg");
    QString name = stem + ext;
    // Tries 100001.jpg, then 100001(1).jpg, 100001(2).jpg and so on until a name is free. The
    // extension is .jpg whatever the source file is called.
    for (int n = 1; QFileInfo::exists(dir + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(ext);
    // Copied by the kernel where it can (no read and write through this process); the
    // free name found above is never overwritten.
    std::error_code error;
    // With the error_code overload a file system error comes back as false instead of an
    // exception, and copy_options::none makes an existing target such an error.
    const bool copied = std::filesystem::copy_file(QFile::encodeName(item.ImagePath).toStdString(),
                                                   QFile::encodeName(dir + QLatin1Char('/') + name).toStdString(),
                                                   std::filesystem::copy_options::none, error);
    return copied ? name : QString();
}

void TIPadKokubanExporter::CopyKokubanTmpls(int kokubanType)
{
    const QString dir = FDataDir + QStringLiteral("/kokubanTmpl");
    if (!LongPathForceDirectories(dir))
        throw EExporterError(QStringLiteral("can not create kokubanTmpl directory."));
    // A type copied once in this run is in the package already; copying it again for
    // every blackboard of that type would only write the same files over themselves.
    if (FCopiedTmplTypes.contains(kokubanType))
        return;
    TKokubanTmpl::CopyTmplsFile(tatNormal, kokubanType, dir);
    if (FTCIMUse)
        CollectTCIMTitles(kokubanType);
    // Marked only after everything has succeeded. If copying fails in the tree export, the next
    // blackboard of the same type tries again.
    FCopiedTmplTypes.insert(kokubanType);
}

// Gathers the titles of a template's fields that the user can fill in, in order of first
// appearance across the types exported. It has to run before WriteKokubanFieldsXml, which reads
// the list.
void TIPadKokubanExporter::CollectTCIMTitles(int kokubanType)
{
    const TKokubanTmpl tmpl(tatNormal, kokubanType, false);
    for (int i = 0; i < tmpl.FieldCount(); ++i) {
        const TKokubanField* field = tmpl.GetField(i);
        if (field->FieldTitle().isEmpty() || !field->HasValueEntry())
            continue;
        if (field->FieldType() != kftAlbumName && field->FieldType() != kftText)
            continue;
        // Only the first value entry decides: when it is not editable the field is skipped, even
        // if a later one is.
        const TKokubanEntry* firstValue = nullptr;
        for (int e = 0; e < field->EntryCount() && !firstValue; ++e)
            if (field->Entrys(e)->EntryType() == ketValue)
                firstValue = field->Entrys(e);
        if (!firstValue || !firstValue->Editable())
            continue;
        // Compared without regard to case, so "Memo" and "MEMO" from two templates give one entry,
        // spelled as it was first met.
        if (!FTCIMTitles.contains(field->FieldTitle(), Qt::CaseInsensitive))
            FTCIMTitles << field->FieldTitle();
    }
}

// ---- disk space ----

qint64 TIPadKokubanExporter::ReadFreeSpace(const QString& path) const
{
    // Stays -1 when the volume cannot be read, the same value an injected source uses for that, so
    // both cases raise below. The exception is a plain EExporterError and sets neither disk flag.
    qint64 available = -1;
    if (FFreeSpaceSource) {
        available = FFreeSpaceSource(path);
    } else {
        const QStorageInfo storage(path);
        if (storage.isValid())
            available = storage.bytesAvailable();
    }
    if (available < 0)
        throw EExporterError(QStringLiteral("GetDiskFreeSpaceEx failed."));
    return available;
}

void TIPadKokubanExporter::CheckDiskFreeSpace(const QString& path)
{
    const qint64 available = ReadFreeSpace(path);
    // Exactly MinFreeSpace still passes. After a stop the shortage is ignored, so that the run
    // ends as aborted and not as failed.
    if (available < MinFreeSpace && !Stopped())
        throw EDiskFreeSpaceError(QStringLiteral("disk free space not enough."));
}

void TIPadKokubanExporter::CheckDiskWorkSpace(const QString& path)
{
    const qint64 available = ReadFreeSpace(path);
    qint64 size = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    // Asks for twice the size of the data files on top of the reserve. For 100,000,000 bytes of
    // data that is 200,000,000 + 524,288,000 = 724,288,000 bytes free.
    if (available < size * 2 + MinFreeSpace && !Stopped())
        throw EDiskWorkSpaceError(QStringLiteral("disk work space not enough."));
}

// ---- package and partner-system file ----

QString TIPadKokubanExporter::ZipFolder(const QString& srcDir, const QString& zipPath, const QString& password,
                                        const QString& targetPath, const QString& kind)
{
    // Starts at -1 so that a first figure of 0 is reported too.
    int lastPercent = -1;
    bool made = false;
    try {
        made = ZipFolderWithPassword(srcDir, zipPath, password, [this, &lastPercent](int percent, bool& abort) {
            if (percent != lastPercent) {
                lastPercent = percent;
                DoCallback(kectZipInterim, percent);
            }
            abort = Stopped();
        });
    } catch (const EAbort&) {
        return QString();  // stopped: no zip file, the run ends as aborted
    } catch (const EArchiveError& e) {
        // The details go to the log only; the owner gets the general message raised below, which
        // names the kind of file.
        WriteLogException(kTag + QStringLiteral(".Zip"), e);
        made = false;
    }
    if (!made)
        throw EExporterError(QStringLiteral("create %1 file failed.").arg(kind));
    // From here the ".zip" goes in every case; the finished file takes the target name.
    auto removeZip = qScopeGuard([&] { RemoveFile(zipPath); });
    // QFile::rename does not overwrite, so an old target has to go first.
    if (!RemoveFile(targetPath))
        throw EExporterError(QStringLiteral("can not delete %1 file.").arg(kind));
    if (!QFile::rename(zipPath, targetPath))
        throw EExporterError(QStringLiteral("can not rename to %1 ").arg(kind) + targetPath);
    return targetPath;
}

QString TIPadKokubanExporter::CreateKipFile()
{
    if (Stopped())
        return QString();
    const QString zipPath = FWorkDir + QStringLiteral(".zip");
    const QString kipPath = FWorkDir + QStringLiteral(".kip");
    return ZipFolder(FWorkDir, zipPath, KipPassword(), kipPath, QStringLiteral("kip"));
}

QString TIPadKokubanExporter::CreateWzbFile(const QString& kipPath)
{
    if (!LongPathDirectoryExists(FWorkDir) || Stopped())
        return QString();
    // Made inside the work folder after the ".kip" has been zipped, so it is not part of that
    // package and goes away together with the folder.
    const QString wzbDir = FWorkDir + QStringLiteral("/WZB");
    if (!LongPathForceDirectories(wzbDir))
        throw EExporterError(QStringLiteral("create directory failed.(%1)").arg(wzbDir));
    const QString copy = wzbDir + QStringLiteral("/templates.kip");
    if (!QFile::copy(kipPath, copy))
        throw EExporterError(QStringLiteral("copy kip file failed.(%1)").arg(copy));
    const QString fields = wzbDir + QStringLiteral("/kokubanFields.xml");
    WriteKokubanFieldsXml(fields);
    if (!LongPathFileExists(fields))
        throw EExporterError(QStringLiteral("create fields.xml failed.(%1)").arg(wzbDir));

    // Lies directly in the temporary folder, outside the work folder. Deleting the work folder
    // does not reach this file, which is why Run removes it by its own path.
    const QString stem = GetAppTempDir() + QStringLiteral("/kokuban_")
                         + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), TClock::Instance().Now());
    const QString zipPath = stem + QStringLiteral(".zip");
    const QString wzbPath = stem + QStringLiteral(".wzb");
    return ZipFolder(wzbDir, zipPath, QString(), wzbPath, QStringLiteral("wzb"));
}

void TIPadKokubanExporter::HandOverWzbFile(const QString& wzbPath)
{
    if (Stopped())
        return;
    // The answer lives in shared state: a hand-over given up on (window closed, job
    // terminated) must not leave the main thread writing into this stack frame.
    auto copied = std::make_shared<std::atomic<bool>>(false);
    const TIPadKokubanExporterWzbCallback handler = FWzbCallback;
    const bool ran = handler && SendToMain([this, handler, wzbPath, copied] {
        bool answer = false;
        handler(this, wzbPath, answer);
        copied->store(answer);
    });
    // A missing handler, a hand-over that did not run and an answer of false all count as a
    // refusal. Setting FSelfAborted makes Stopped() true, so Run ends with kectAborted and not
    // with an error.
    if (!ran || !copied->load())
        FSelfAborted = true;
}

void TIPadKokubanExporter::UploadKipToTargets(const QString& kipPath, int kokubanCount)
{
    if (!LongPathFileExists(kipPath) || Stopped())
        return;
    // The upload phase begins with the first cloud request: asking for the upload
    // addresses can take long on a slow line, and the window then names the network
    // wait instead of the finished conversion at 100 %.
    DoCallback(kectUploadInterim, 0);
    // Computed once from the finished package; the same digest goes with the request for addresses
    // and with each upload.
    const QString md5 = GetMD5Hash(kipPath);
    QStringList appIds;
    for (const TPairingInfoPtr& info : FPairingInfos)
        if (info)
            appIds << info->AppId();
    QStringList alertSerialIds;
    QStringList urls;
    const int code = TAppServices::GetUploadUrlList2(md5, kokubanCount, appIds, FIsCalsMode, alertSerialIds, urls);
    // A 500 is kept apart as a server error with its own flag; other codes than 200, and an empty
    // address list, count as network failures.
    if (code == 500)
        throw EServerAPIError(QStringLiteral("GetUploadUrlList API failed."));
    if (code != 200)
        throw ENetworkError(QStringLiteral("GetUploadUrlList Network failed."));
    if (urls.isEmpty())
        throw ENetworkError(QStringLiteral("UploadUrlList is empty."));
    // Stored before the uploads begin, so the owner can still show these ids when an upload fails.
    FResult.NeedUpdateSerialIds << alertSerialIds;

    // The signed URLs are credentials: they go to the upload and nowhere else.
    const int n = int(urls.size());
    for (int i = 0; i < n && !Stopped(); ++i) {
        // Each upload gets an equal share of the bar. For the second of four, base and delta are
        // both 25, so 50 percent of that file gives 12.5 + 25 + 0.5 = 38.
        const float base = float(i) * 100.0f / float(n);
        const float delta = 100.0f / float(n);
        int last = int(base);
        DoCallback(kectUploadInterim, last);
        const bool ok = TAppServices::UploadKipFileNew(urls.at(i), kipPath, md5, [&](int percent, bool& canContinue) {
            canContinue = !Stopped();
            const int progress = int(float(percent) * delta / 100.0f + base + 0.5f);
            if (progress != last) {
                last = progress;
                DoCallback(kectUploadInterim, progress);
            }
        });
        // A false result after a stop is the expected end of a cancelled transfer and raises
        // nothing. Otherwise the first failed upload ends the run, and the remaining addresses are
        // not tried.
        if (!ok) {
            if (Stopped())
                break;
            throw ENetworkError(QStringLiteral("upload kip file failed."));
        }
        // Counts completed uploads only, so after a stop or failure it tells how many
        // installations were served.
        ++FResult.UploadedCount;
    }
}
