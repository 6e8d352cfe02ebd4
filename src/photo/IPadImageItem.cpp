/*
 * Turns a photo listed on a tablet into a local copy, filed in folders named after the
 * construction job and album found in its EXIF comment. ReadFromDevice gathers the bytes, or the
 * error, in a TPhotoTransfer; CopyToLocal then parses them, writes a temporary file and gives it
 * to a batch that moves it to its final name. The outcome lives in FCopiedFilePath and
 * FCopiedSize, which Copied checks against the disk, or in FUnnecessary for a photo that needs no
 * copy. SaveToStream and LoadFromStream keep that state as a versioned cache entry and must agree
 * field by field.
 */
#include "photo/IPadImageItem.h"

#include "blackboard/MaxCountChecker.h"
#include "photo/ExifItemEx.h"
#include "photo/ImportFolderIndex.h"
#include "photo/PhotoCopyBatch.h"
#include "photo/RecoverGPS.h"
#include "photo/WPDStorage.h"
#include "platform/AtomicFile.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"
#include "shell/UrlDecode.h"
#include "shell/XmlDoc.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

const QString ItemTag = QStringLiteral("TIPadImageItem");

// ---------------------------------------------------------------------------------
// The cache entry's strings and numbers (the stream is little-endian).

void CheckStream(const QDataStream& ST)
{
    // QDataStream reports a short read only through its status and hands back zeros, so the status
    // is turned into an exception before a value is used.
    if (ST.status() != QDataStream::Ok)
        throw EFileStreamError(QStringLiteral("Stream read error"));
}

QString ReadString(QDataStream& ST, bool utf8)
{
    qint32 length = 0;
    ST >> length;
    CheckStream(ST);
    if (length <= 0)
        return QString();
    // The length is compared with what the device still holds before anything is allocated, so a
    // damaged prefix cannot demand up to 2 GB.
    if (!ST.device() || length > ST.device()->bytesAvailable())
        throw EFileStreamError(QStringLiteral("Stream read error"));
    QByteArray bytes(length, Qt::Uninitialized);
    if (ST.readRawData(bytes.data(), length) != length)
        throw EFileStreamError(QStringLiteral("Stream read error"));
    return utf8 ? QString::fromUtf8(bytes) : DecodeCp932(bytes);
}

void WriteString(QDataStream& ST, const QString& text)
{
    // The prefix counts UTF-8 bytes, not characters: two kanji of three bytes each are written
    // with length 6. An empty text is a bare 0, which ReadString turns back into an empty string.
    const QByteArray bytes = text.toUtf8();
    ST << qint32(bytes.size());
    if (!bytes.isEmpty())
        ST.writeRawData(bytes.constData(), int(bytes.size()));
}

template <typename T>
T ReadValue(QDataStream& ST)
{
    T value{};
    ST >> value;
    CheckStream(ST);
    return value;
}

bool ReadBool(QDataStream& ST) { return ReadValue<quint8>(ST) != 0; }

// ---------------------------------------------------------------------------------
// The photo information document.

// The decoded text as a document; null when it is no well-formed XML (or declares
// entities, which are never expanded).
TXmlDocPtr ParsePhotoInfo(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // libxml2 takes buffer sizes as int, so a longer text is refused instead of having its length
    // cut.
    if (utf8.size() > std::numeric_limits<int>::max())
        return nullptr;
    // The text is already decoded: whatever encoding the declaration names, it is read as
    // the UTF-8 it now is.
    TXmlDocPtr doc = ReadXmlDoc(utf8, "UTF-8");
    if (doc && XmlDocDeclaresEntities(doc.get()))
        return nullptr;
    return doc;
}

QString NodeName(const xmlNode* node) { return QString::fromUtf8(reinterpret_cast<const char*>(node->name)); }

bool IsElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

const xmlNode* Child(const xmlNode* parent, const char* name)
{
    // A null parent gives null, so lookups can be chained without a test in between. Only direct
    // children are searched, and the first match wins.
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (IsElement(c, name))
            return c;
    }
    return nullptr;
}

std::optional<QString> OptAttr(const xmlNode* node, const char* name)
{
    // A missing attribute yields null and becomes nullopt, while one that is present but empty
    // becomes an empty string; the callers treat the two differently. libxml2 returns an allocated
    // copy, which has to be freed here.
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

QString Attr(const xmlNode* node, const char* name)
{
    // Only absence raises. An empty value passes, and it is left to conversions such as ToInt to
    // reject it.
    const std::optional<QString> value = OptAttr(node, name);
    if (!value)
        throw TIPadImageItem::EIPadImageItemError(
            QStringLiteral("attribute %1 of %2 not found.").arg(QLatin1String(name), NodeName(node)));
    return *value;
}

int ToInt(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

bool ToBool(const QString& text)
{
    const QString t = Trim(text);
    if (SameText(t, QStringLiteral("true")))
        return true;
    if (SameText(t, QStringLiteral("false")))
        return false;
    // Other texts are read as numbers: "0" and "0.0" are false, "1" and "0.5" are true. Empty text
    // is no number and raises, so an empty flag element makes the whole photo information fail.
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return number != 0;
}

QString NodeText(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

// "createdAt": year at 1-4, month at 6-7, day at 9-10, hour at 12-13, minute at 15-16.
TDateTime CreatedAtToDateTime(const QString& text)
{
    // "2024-05-17T09:30:00" gives 2024, 5, 17, 9 and 30. The separators are not looked at, and
    // seconds or a zone after the minutes are dropped.
    const int year = ToInt(text.mid(0, 4));
    const int month = ToInt(text.mid(5, 2));
    const int day = ToInt(text.mid(8, 2));
    const int hour = ToInt(text.mid(11, 2));
    const int minute = ToInt(text.mid(14, 2));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return EncodeDateTime(year, month, day, hour, minute, 0, 0);
}

TKokubanFieldType FieldTypeOf(const QString& text)
{
    struct Name {
        const char* Text;
        TKokubanFieldType Type;
    };
    // Two spellings each lead to the company and the comment type. A name that is not listed
    // becomes plain text, so a new field type does not make the photo unreadable.
    static const Name names[] = {
        {"koujiName", kftKoujiName}, {"albumName", kftAlbumName}, {"koujiCompany", kftCompany},
        {"company", kftCompany},     {"date", kftDate},           {"koujiComment", kftComment},
        {"comment", kftComment},
    };
    for (const Name& n : names) {
        if (SameText(text, QLatin1String(n.Text)))
            return n.Type;
    }
    return kftText;
}

// ---------------------------------------------------------------------------------
// Placing the copy.

// Whether the file holds exactly data.
bool SameContent(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // The size is compared first, which settles most differing files without reading them. Equal
    // sizes are then compared in pieces of at most 1 MiB, so the file is never loaded whole, and a
    // read that returns nothing counts as different.
    if (!file.open(QIODevice::ReadOnly) || file.size() != data.size())
        return false;
    qint64 pos = 0;
    while (pos < data.size()) {
        const QByteArray piece = file.read(qMin<qint64>(1 << 20, data.size() - pos));
        if (piece.isEmpty() || QByteArrayView(data).sliced(pos, piece.size()) != piece)
            return false;
        pos += piece.size();
    }
    return true;
}

// ---------------------------------------------------------------------------------
// What the import reads of a photo's EXIF block.

struct TPhotoExif {
    TDateTime OriginalDT = 0;
    QString UserComment;
};

// False when the photo is no EXIF file.
bool ReadPhotoExif(const QByteArray& photo, TPhotoExif& exif)
{
    TExifItemEx reader;
    TByteReader bytes{QByteArrayView(photo)};
    // Damaged directories can raise here. That is not the same as returning false: CopyToLocal
    // logs such an error, whereas a photo without EXIF is taken as unnecessary.
    reader.LoadFromStream(bytes);
    if (!reader.IsExifFile())
        return false;
    exif.OriginalDT = reader.OriginalDT();
    exif.UserComment = reader.UserComment();
    return true;
}

// Repairs a broken GPS directory in place; false when it is broken and cannot be
// repaired (the bytes are then as they came).
bool RepairPhotoGPS(QIODevice& stream)
{
    // The repair runs only when an error was found, so a photo with a sound GPS directory is not
    // altered.
    return !TRecoverGPS::HasGPSTagError(stream) || TRecoverGPS::RecoverGPSTagError(stream);
}

// Cuts a text to at most maxBytes of UTF-8 without splitting a character.
QString CutToUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = text.at(i).unicode();
        // A surrogate pair is one character of 4 bytes and is kept or cut as a unit. With 3-byte
        // kana and a limit of 255, exactly 85 characters fit (85 * 3 = 255) and the 86th is cut.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int width = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// Whether path lies inside root (both absolute).
bool IsInside(const QString& root, const QString& path)
{
    // The added slash keeps a sibling out: "/data/photos2" starts with "/data/photos" but not with
    // "/data/photos/". cleanPath resolves ".." first, and the root itself does not count as
    // inside.
    const QString r = QDir::cleanPath(root) + QLatin1Char('/');
    return (QDir::cleanPath(path) + QLatin1Char('/')).startsWith(r) && QDir::cleanPath(path) != QDir::cleanPath(root);
}

}  // namespace

// ---------------------------------------------------------------------------------

QString DecodePhotoInfoText(const QString& AText)
{
    // The text may come scrambled or plain. It is descrambled first, and that result is accepted
    // only if it begins like an XML declaration; otherwise the text is decoded as it came.
    const QString decoded = URLDecode(DescrambleText(AText));
    if (decoded.left(5).compare(QLatin1String("<?XML"), Qt::CaseInsensitive) == 0)
        return decoded;
    return URLDecode(AText);
}

QString ImportFolderName(const QString& AName, bool AIsAlbum)
{
    QString name = AName;
    // Line breaks go and ideographic spaces become ordinary ones before the trim, so a name made
    // only of these ends up empty and is given the substitute name below.
    name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\b'));
    name.replace(QChar(0x3000), QLatin1Char(' '));
    name = Trim(name);
    // "." and ".." would name the folder itself or its parent: a name of dots only is
    // no name.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        name = QStringLiteral("NoName");
    // Replaced one for one, so the length does not change: "2024/05:A" becomes "2024-05-A". A
    // slash left in would open a further folder level.
    for (const char c : {'"', '*', '?', '\\', '/', ':', '<', '>', '|', '\0'})
        name.replace(QLatin1Char(c), QLatin1Char('-'));
    if (AIsAlbum)
        name = TMaxCountChecker::AdjustCharCount(name, TMaxCountChecker::MaxFolderNameCount);
    // A Linux file name holds at most 255 bytes.
    return CutToUtf8Bytes(name, 255);
}

QString ImportDestinationFolder(const QString& ARoot, const QString& AKoujiName, const QString& AAlbumName)
{
    QString folder = ARoot + QLatin1Char('/') + ImportFolderName(AKoujiName, false);
    // Without an album name the photos go straight into the job folder. An album name of blanks
    // only is not empty here and gets a "NoName" folder.
    if (!AAlbumName.isEmpty())
        folder += QLatin1Char('/') + ImportFolderName(AAlbumName, true);
    return folder;
}

// ---------------------------------------------------------------------------------
// TIPadImageItem

TIPadImageItem::TIPadImageItem(const QString& AObjectId, qint64 ASize, TDateTime ADate, const QString& AName,
                               const QString& AFolderPath)
    : FObjectID(AObjectId), FOriginalFolderPath(AFolderPath), FOriginalName(AName),
      FOriginalFolderPathLower(AFolderPath.toLower()), FOriginalNameLower(AName.toLower()), FOriginalModified(ADate),
      FOriginalSize(ASize)
{
}

// Raises for an unknown version or a stream that ends early, so no half-read item comes into
// being.
TIPadImageItem::TIPadImageItem(QDataStream& ST) { LoadFromStream(ST); }

// The order of the fields is the format: LoadFromStream reads them back in exactly this sequence.
// A new field belongs at the end, together with a higher CurrentItemVersion and a version test in
// the reader. The object id is not written, and neither are the reference number and the cals
// flag; those two are set again when GetKoujiInfoItem parses FKoujiXML.
void TIPadImageItem::SaveToStream(QDataStream& ST) const
{
    ST << CurrentItemVersion;
    WriteString(ST, FOriginalFolderPath);
    WriteString(ST, FOriginalName);
    ST << FOriginalModified << FOriginalSize;
    WriteString(ST, FCopiedFilePath);
    ST << FCopiedSize << quint8(FUnnecessary ? 1 : 0);
    WriteString(ST, FKoujiXML);
    WriteString(ST, FDeviceAppVersion);
    WriteString(ST, FDeviceUuid);
    WriteString(ST, FDeviceVender);
    WriteString(ST, FDeviceAppId);
    WriteString(ST, FKoujiContractor);
    WriteString(ST, FKoujiId);
    ST << FKoujiCreatedDate;
    WriteString(ST, FKoujiName);
    WriteString(ST, FTemplateVersion);
    ST << qint32(FTemplateRevision) << qint32(FTemplateId) << FExifDate;
    WriteString(ST, FDeviceAppName);
    WriteString(ST, FDeviceSerialId);
}

void TIPadImageItem::LoadFromStream(QDataStream& ST)
{
    const qint32 version = ReadValue<qint32>(ST);
    // Without knowing the layout the following bytes cannot be split into fields, so a newer entry
    // is refused whole.
    if (version < 1 || version > CurrentItemVersion)
        throw EIPadImageItemError(QStringLiteral("unknown data version."));
    // Entries before version 4 hold their strings in code page 932.
    const bool utf8 = version >= 4;
    FOriginalFolderPath = ReadString(ST, utf8);
    FOriginalName = ReadString(ST, utf8);
    // The lower-case forms are not in the stream and have to be derived again whenever the
    // originals change.
    FOriginalFolderPathLower = FOriginalFolderPath.toLower();
    FOriginalNameLower = FOriginalName.toLower();
    FOriginalModified = ReadValue<double>(ST);
    FOriginalSize = ReadValue<qint64>(ST);
    FCopiedFilePath = ReadString(ST, utf8);
    FCopiedSize = ReadValue<qint64>(ST);
    FUnnecessary = ReadBool(ST);
    FKoujiXML = ReadString(ST, utf8);
    // Fields that the entry's version lacks are not touched and keep what the item held before.
    if (version >= 2) {
        FDeviceAppVersion = ReadString(ST, utf8);
        FDeviceUuid = ReadString(ST, utf8);
        FDeviceVender = ReadString(ST, utf8);
        FDeviceAppId = ReadString(ST, utf8);
        FKoujiContractor = ReadString(ST, utf8);
        FKoujiId = ReadString(ST, utf8);
        FKoujiCreatedDate = ReadValue<double>(ST);
        FKoujiName = ReadString(ST, utf8);
        FTemplateVersion = ReadString(ST, utf8);
        FTemplateRevision = ReadValue<qint32>(ST);
        FTemplateId = ReadValue<qint32>(ST);
    }
    // A version 2 entry ends before this date, so reading it regardless would run into whatever
    // follows in the stream.
    if (version >= 3)
        FExifDate = ReadValue<double>(ST);
    if (version >= 5) {
        FDeviceAppName = ReadString(ST, utf8);
        FDeviceSerialId = ReadString(ST, utf8);
    }
}

bool TIPadImageItem::Copied() const
{
    // A remembered path is not enough: the file must still exist with the recorded size. One that
    // was deleted or cut short counts as not copied, but a change that keeps the size is not
    // noticed.
    if (FCopiedFilePath.isEmpty() || FCopiedSize <= 0)
        return false;
    const QFileInfo info(FCopiedFilePath);
    return info.isFile() && info.size() == FCopiedSize;
}

QString TIPadImageItem::InfoText() const
{
    // The size in KiB, rounded half up, with thousands separators.
    const QString digits = QString::number((qMax<qint64>(FOriginalSize, 0) + 512) / 1024);
    // A comma goes in wherever the digits still to come are a multiple of three. For "1234567"
    // that is at i = 1 (six left) and i = 4 (three left), giving "1,234,567".
    QString kb;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            kb += QLatin1Char(',');
        kb += digits.at(i);
    }
    // Joined, not formatted: a device's names may hold "%1".
    return FObjectID.rightJustified(6) + QStringLiteral(" : ") + FOriginalFolderPath + QStringLiteral(" : ") + FOriginalName +
           QStringLiteral(" : ") + kb.rightJustified(6) + QStringLiteral("(KB)");
}

// Parses the stored text anew at each call, which also refreshes the device and job members. The
// photo information knows nothing of the local copy, so path, size and dates are added from this
// item. Null when there is no text or it does not parse.
std::unique_ptr<TKoujiInfoItem> TIPadImageItem::GetKoujiInfoItem()
{
    std::unique_ptr<TKoujiInfoItem> item = CreateKoujiInfoItem(FKoujiXML);
    if (item) {
        item->SetPath(FCopiedFilePath);
        item->SetSize(FCopiedSize);
        item->SetDate(FOriginalModified);
        item->SetExifDate(FExifDate);
    }
    return item;
}

// Null means that the text describes no usable construction photo. Text that is no XML or has
// another root is turned down silently; an error further in is logged. Members are filled while
// parsing, so after a failure some may already hold values from the rejected document. CopyToLocal
// reaches this through DoCopyToLocal before it knows the destination folder.
std::unique_ptr<TKoujiInfoItem> TIPadImageItem::CreateKoujiInfoItem(const QString& AXMLData)
{
    if (AXMLData.isEmpty())
        return nullptr;
    const TXmlDocPtr doc = ParsePhotoInfo(DecodePhotoInfoText(AXMLData));
    if (!doc)
        return nullptr;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !SameText(NodeName(root), QStringLiteral("TovelinConnectPhotoInfo")))
        return nullptr;
    try {
        if (const std::optional<QString> version = OptAttr(root, "version")) {
            bool ok = false;
            const double v = Trim(*version).toDouble(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(*version));
            // A missing version is accepted, "1.0" passes and "1.1" is refused. The flag tells
            // CopyToLocal that the photo is merely too new to read, so it is not marked as
            // unnecessary.
            if (float(v) > 1.0f) {
                FNotSupportPhotoInfoVersion = true;
                throw EIPadImageItemError(QStringLiteral("not support photoInfo version(%1).").arg(v, 0, 'f', 2));
            }
        }

        const xmlNode* device = Child(root, "device");
        if (!device)
            throw EIPadImageItemError(QStringLiteral("device node not found."));
        FDeviceAppVersion = Attr(device, "appVersion");
        FDeviceUuid = Attr(device, "uuid");
        FDeviceVender = Attr(device, "vendor");
        // The sending app is identified either by appid or by appName together with serialId. The
        // members of the form not used are cleared, so an item that is parsed again does not mix
        // two identities.
        if (const std::optional<QString> appId = OptAttr(device, "appid")) {
            FDeviceAppId = *appId;
            FDeviceAppName.clear();
            FDeviceSerialId.clear();
        } else {
            FDeviceAppId.clear();
            const std::optional<QString> appName = OptAttr(device, "appName");
            if (!appName)
                throw EIPadImageItemError(QStringLiteral("appid is not supported."));
            const std::optional<QString> serialId = OptAttr(device, "serialId");
            if (!serialId)
                throw EIPadImageItemError(QStringLiteral("serialId is not supported."));
            FDeviceAppName = *appName;
            FDeviceSerialId = *serialId;
        }

        const xmlNode* kouji = Child(root, "kouji");
        if (!kouji)
            throw EIPadImageItemError(QStringLiteral("kouji node not found."));
        const std::optional<QString> company = OptAttr(kouji, "company");
        // "company" takes precedence and "contractor" is the fallback. If both are missing, Attr
        // raises and names "contractor".
        FKoujiContractor = company ? *company : Attr(kouji, "contractor");
        FKoujiId = Attr(kouji, "id");
        FKoujiCreatedDate = CreatedAtToDateTime(Attr(kouji, "createdAt"));
        FKoujiName = Attr(kouji, "name");
        const std::optional<QString> reference = OptAttr(kouji, "calsReferenceNumber");
        // A missing number counts as 0, but one that is present and not an integer fails the whole
        // document.
        FCalsReferenceNumber = reference ? ToInt(*reference) : 0;

        auto item = std::make_unique<TKoujiInfoItem>();
        item->SetDeviceAppId(FDeviceAppId);
        item->SetDeviceAppName(FDeviceAppName);
        item->SetDeviceSerialId(FDeviceSerialId);
        item->SetReferenceNumber(FCalsReferenceNumber);

        const xmlNode* kokuban = Child(root, "kokuban");
        if (!kokuban)
            throw EIPadImageItemError(QStringLiteral("kokuban node not found."));
        FTemplateVersion = Attr(kokuban, "templateVersion");
        FTemplateRevision = ToInt(Attr(kokuban, "templateRevision"));
        FTemplateId = ToInt(Attr(kokuban, "templateId"));
        const std::optional<QString> dataType = OptAttr(kokuban, "dataType");
        FIsCals = dataType && SameText(*dataType, QStringLiteral("cals"));
        item->SetKokubanType(FTemplateId);
        item->SetIsCals(FIsCals);

        // A document without "fields" is valid and simply has none. A field element lacking one of
        // its attributes, however, fails the document.
        for (const xmlNode* f = Child(kokuban, "fields") ? Child(kokuban, "fields")->children : nullptr; f; f = f->next) {
            if (!IsElement(f, "_"))
                continue;
            const int index = ToInt(Attr(f, "index"));
            const TKokubanFieldType type = FieldTypeOf(Attr(f, "type"));
            const QString name = Attr(f, "fieldname");
            const QString title = Attr(f, "fieldtitle");
            const QString value = Attr(f, "value");
            // The attributes are all read before the field is allocated, so a missing one raises
            // with nothing to release.
            item->AddField(new TKoujiInfoField(index, value, title, name, type));
        }

        const xmlNode* organize = Child(kokuban, "organizeInfo");
        for (const xmlNode* o = organize ? organize->children : nullptr; o; o = o->next) {
            if (!IsElement(o, "_"))
                continue;
            const QString name = Attr(o, "fieldname");
            QString value = Attr(o, "value");
            // The value was read before this test, so even the entry skipped here must carry one.
            if (name == QStringLiteral("工事名"))
                continue;
            const TOrganizeInfoType ot = TKoujiInfoItem::StringToOrganizeType(name);
            // Only the photo title keeps its line breaks and tabs.
            if (ot != oitPhotoTitle)
                value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t'));
            item->SetOrgnizeInfo(ot, value);
        }

        const xmlNode* representative = Child(kokuban, "isRepresentative");
        const xmlNode* frequency = Child(kokuban, "isFrequencyOfSubmission");
        // A missing element means false; one that is present must convert, or the document is
        // rejected.
        item->SetIsRepresentative(representative ? ToBool(NodeText(representative)) : false);
        item->SetIsFrequencyOfSubmission(frequency ? ToBool(NodeText(frequency)) : false);
        return item;
    } catch (...) {
        // Nothing escapes: the reason goes to the log and the caller sees null. DoCopyToLocal then
        // reports "not kouji photo", so unless the version was too new or a small transfer had the
        // wrong size, CopyToLocal marks the photo as unnecessary.
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(ItemTag,
                 QStringLiteral("CreateKoujiInfoItem failed. (%1 raised : %2)").arg(caught.ClassName, caught.Message));
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Copying

void TIPadImageItem::ReadFromDevice(TWPDStorage& AWPDStorage, TPhotoTransfer& ATransfer) const
{
    // Room for the listed size at once: growing piece by piece would copy the photo
    // over and over. A listed size beyond any photo is not trusted for it.
    QByteArray& data = ATransfer.Data;
    // Setting the size to 0 instead of clearing keeps the buffer, so a transfer object used for
    // several photos need not allocate each time.
    data.resize(0);
    ATransfer.Complete = false;
    ATransfer.Failure = nullptr;
    try {
        // A negative size reserves nothing, and a listed size of 3 GB reserves only 256 MiB and
        // lets the buffer grow. It stands inside the try so that a failed allocation is recorded
        // as well.
        data.reserve(qsizetype(std::clamp<qint64>(FOriginalSize, 0, 256 * 1024 * 1024)));
        QBuffer stream(&data);
        stream.open(QIODevice::ReadWrite);
        ATransfer.Complete = AWPDStorage.GetFile(FObjectID, stream);
    } catch (...) {
        // Kept instead of thrown: CopyToLocal rethrows it inside its own try, so transfer errors
        // and copy errors are handled in one place.
        ATransfer.Failure = std::current_exception();
    }
}

// What true means depends on the batch. Without ABatch the copy has been committed and checked on
// the disk. With ABatch it may still be waiting there, and it is up to the caller to commit the
// batch before relying on it.
bool TIPadImageItem::CopyToLocal(TPhotoTransfer& ATransfer, const QString& ARootFolderPath, bool AcceptDekigataPhoto,
                                 TImportFolderIndex* AFolders, TPhotoCopyBatch* ABatch)
{
    TImportFolderIndex ownFolders;
    // Index and batch can be shared across many photos; if not passed in, they live for this one
    // call. The index is declared before the batch that refers to it and so outlives it.
    TImportFolderIndex& folders = AFolders ? *AFolders : ownFolders;
    std::optional<TPhotoCopyBatch> ownBatch;
    if (!ABatch)
        ownBatch.emplace(ARootFolderPath, folders);
    TPhotoCopyBatch& batch = ABatch ? *ABatch : *ownBatch;
    FDeniedDekigataPhoto = false;
    // Chosen outside the try, so that the cleanup below knows the name however the copying ends.
    const QString tmpPath = TemporaryCopyPath(ARootFolderPath);
    bool sizeMismatch = false;
    qint64 streamSize = 0;
    bool placed = false;
    bool handedOver = false;
    try {
        if (ATransfer.Failure)
            std::rethrow_exception(ATransfer.Failure);
        handedOver = DoCopyToLocal(ATransfer, ARootFolderPath, AcceptDekigataPhoto, tmpPath, folders, batch,
                                   sizeMismatch, streamSize);
        // Every way but a refused as-built photo ends in a copy.
        placed = !FDeniedDekigataPhoto;
    } catch (const EUnnecessary& e) {
        // A small transfer of the wrong size may be no judgement on the photo itself. If 3,000,000
        // bytes are listed and 40,000 arrive without EXIF, that is only logged and FUnnecessary
        // stays as it was. A photo of the listed size without EXIF is marked.
        if (sizeMismatch && streamSize <= 65536)
            WriteLog(ItemTag, QStringLiteral("skip unnecessary photo.(%1)").arg(e.message()));
        else if (!FNotSupportPhotoInfoVersion)
            FUnnecessary = true;
    } catch (...) {
        // Other errors, such as a broken transfer or a full disk, leave FUnnecessary alone: they
        // say nothing about whether the photo is wanted.
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(ItemTag, QStringLiteral("%1 is raised in CopyToLocal.(%2)").arg(caught.ClassName, caught.Message));
    }
    // Once the batch has the temporary file it must stay until the move. In the other cases (an
    // error, a refused photo, an existing file taken as the copy) it is removed here, if it was
    // written at all.
    if (!handedOver)
        QFile::remove(tmpPath);
    if (!placed || ABatch)
        return placed;
    // Both calls return what failed, and the folders are synced only after a commit without
    // failures. In either case the path set in advance no longer counts, so it is dropped and
    // Copied gives false.
    if (!ownBatch->Commit().isEmpty() || !ownBatch->SyncFolders().isEmpty())
        ForgetCopy();
    return Copied();
}

void TIPadImageItem::ForgetCopy()
{
    FCopiedFilePath.clear();
    FCopiedSize = 0;
}

QString TIPadImageItem::TemporaryCopyPath(const QString& ARootFolderPath)
{
    // The time to the millisecond makes up the name, for example "20240517-093000-123.tmp", before
    // TAtomicFile derives the temporary path from it. "nn" stands for minutes, as "mm" is the
    // month.
    return TAtomicFile::TemporaryPathFor(ARootFolderPath + QLatin1Char('/')
                                         + FormatDateTime(QStringLiteral("yyyymmdd-hhnnss-zzz"), NowDateTime())
                                         + QStringLiteral(".tmp"));
}

QStringList TIPadImageItem::RemoveStaleTemporaryFiles(const QString& ARootFolderPath)
{
    QStringList removed = TAtomicFile::RemoveStaleTemporaryFiles({ARootFolderPath}, false);
    // Names of the bare time pattern are removed as well. The anchors at both ends leave something
    // like "notes.tmp" in the root untouched.
    static const QRegularExpression earlier(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}\\.tmp\\z"));
    const QDir root(ARootFolderPath);
    for (const QFileInfo& info : root.entryInfoList(QDir::Files | QDir::NoSymLinks))
        if (earlier.match(info.fileName()).hasMatch() && QFile::remove(info.filePath()))
            removed.append(info.filePath());
    return removed;
}

// Returns true only when the batch has taken over the temporary file; false stands for a refused
// photo or one whose copy already exists. sizeMismatch and streamSize are set before the steps
// that may raise, because the handler in CopyToLocal needs them to judge an EUnnecessary.
bool TIPadImageItem::DoCopyToLocal(TPhotoTransfer& ATransfer, const QString& ARootFolderPath, bool AcceptDekigataPhoto,
                                   const QString& tmpPath, TImportFolderIndex& folders, TPhotoCopyBatch& batch,
                                   bool& sizeMismatch, qint64& streamSize)
{
    QByteArray& data = ATransfer.Data;
    {
        // The buffer works on data itself, so a GPS repair changes the very bytes that are parsed,
        // compared and written afterwards. The block ends its use before that.
        QBuffer stream(&data);
        stream.open(QIODevice::ReadWrite);
        if (data.isEmpty())
            throw EIPadImageItemError(QStringLiteral("GetFile failed. (%1 : stream size 0)").arg(FOriginalName));
        // A transfer that broke off leaves the head of the photo, which may look whole:
        // it is never stored, and the photo is tried again.
        if (!ATransfer.Complete)
            throw EIPadImageItemError(
                QStringLiteral("GetFile failed. (%1 : transfer broken off after %2 bytes)")
                    .arg(FOriginalName, QString::number(data.size())));
        streamSize = data.size();
        // A differing size is not an error in itself, and the photo may still be copied. It only
        // changes how a failed GPS repair and an unnecessary verdict are treated.
        if (streamSize != FOriginalSize) {
            sizeMismatch = true;
            WriteLog(ItemTag,
                     QStringLiteral("stream size not equal. (original:%1; stream:%2)").arg(FOriginalSize).arg(streamSize));
        }
        if (!RepairPhotoGPS(stream)) {
            // A transfer of another size may have cut the GPS data off: tried again. A
            // photo that came whole comes the same way every time, so its GPS data is
            // left as the tablet wrote it and the photo is copied.
            if (sizeMismatch)
                throw EGPSTagError(QStringLiteral("recover gps tags failed. (%1)").arg(FOriginalName));
            WriteLog(ItemTag, QStringLiteral("recover gps tags failed, copied as it is. (%1)").arg(FOriginalName));
        }
    }

    // The photo information is read from the bytes in memory, and only a construction
    // photo that goes into the root is written.
    TPhotoExif exif;
    if (!ReadPhotoExif(data, exif))
        throw EUnnecessary(QStringLiteral("source is not EXIF."));
    // Taken over before the remaining checks, so the date is known even for a photo that is then
    // found unnecessary. It is 0 when the photo has none.
    FExifDate = exif.OriginalDT;
    if (exif.UserComment.isEmpty())
        throw EUnnecessary(QStringLiteral("UserComment is empty."));
    const std::unique_ptr<TKoujiInfoItem> info = CreateKoujiInfoItem(exif.UserComment);
    if (!info)
        throw EUnnecessary(QStringLiteral("not kouji photo."));
    // The text is stored as it came, still encoded, because GetKoujiInfoItem decodes it again.
    FKoujiXML = exif.UserComment;
    // A refusal is no EUnnecessary: the photo is flagged separately and FUnnecessary is not set,
    // so a later call that accepts such photos can still copy it.
    if (info->SourceAppType() == tatDekigata && !AcceptDekigataPhoto) {
        FDeniedDekigataPhoto = true;
        return false;
    }
    const QString folder = ImportDestinationFolder(ARootFolderPath, info->KoujiName(), info->AlbumName());
    // The names come from the photo, so the finished path is checked once more before a folder is
    // created.
    if (!IsInside(ARootFolderPath, folder))
        throw EIPadImageItemError(QStringLiteral("destination is outside the root. (%1)").arg(folder));
    if (!LongPathForceDirectories(folder))
        throw EIPadImageItemError(QStringLiteral("create directory failed."));
    // A write or close that failed leaves no copy: the photo is tried again.
    QString reason;
    if (!WriteWhole(tmpPath, data, &reason))
        throw EFileStreamError(QStringLiteral("Cannot write file \"%1\". (%2)").arg(tmpPath, reason));
    return PlaceCopy(tmpPath, data, folder, FExifDate, folders, batch);
}

bool TIPadImageItem::PlaceCopy(const QString& tmpPath, const QByteArray& data, const QString& folder, TDateTime ADate,
                               TImportFolderIndex& folders, TPhotoCopyBatch& batch)
{
    const QFileInfo tmpInfo(tmpPath);
    if (!tmpInfo.isFile())
        throw EIPadImageItemError(QStringLiteral("source file is not exists.(%1)").arg(tmpPath));
    const qint64 size = tmpInfo.size();
    // The EXIF date comes first, then the tablet's modification date, then the present time. 17
    // May 2024, 9:30:00 gives the base "20240517-093000".
    const TDateTime date = ADate > 0 ? ADate : FOriginalModified > 0 ? FOriginalModified : NowDateTime();
    const QString base = FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), date);

    const QDir dir(folder);
    const std::vector<TImportFolderIndex::TFile> found = folders.Find(folder, base);
    // A file of this name and the same bytes is this photo, copied before (the cache
    // was lost) or waiting in the batch as the copy of another photo of the same bytes:
    // it becomes the copy. One of equal size but other bytes is another photo taken in
    // the same second.
    for (const TImportFolderIndex::TFile& f : found) {
        const QString path = dir.filePath(f.Name);
        if (f.Size != size)
            continue;
        // A copy that waits in the batch is not yet at its final path, so its bytes are compared
        // where they lie now.
        const QString waiting = batch.Waiting(path);
        if (SameContent(waiting.isEmpty() ? path : waiting, data)) {
            // On the disk before the cache names it, as a copy made now.
            if (waiting.isEmpty())
                batch.AddExisting(path);
            FCopiedFilePath = path;
            FCopiedSize = size;
            // The temporary file is not needed, and false lets CopyToLocal remove it.
            return false;
        }
    }
    // The names of the copies waiting in the batch are in the index: two photos never
    // aim at one name.
    auto taken = [&](const QString& name) {
        for (const TImportFolderIndex::TFile& f : found) {
            if (SameText(f.Name, name))
                return true;
        }
        // The disk is asked too, for a name that the index did not return.
        return QFileInfo::exists(dir.filePath(name));
    };
    QString name = base + QStringLiteral(".jpg");
    // Three different photos of one second become "20240517-093000.jpg", "20240517-093000(1).jpg"
    // and "20240517-093000(2).jpg".
    for (int n = 1; taken(name); ++n)
        name = QStringLiteral("%1(%2).jpg").arg(base).arg(n);
    // Dated before it takes its name.
    try {
        SetFileUpdateDateTime(tmpPath, date);
    } catch (const Exception& e) {
        // A date that cannot be set is no reason to lose the photo, so the copy goes on.
        WriteLog(ItemTag, QStringLiteral("set file date failed.(%1)").arg(e.message()));
    }
    // The path is recorded ahead of the move, so Copied does not hold until the batch has carried
    // it out. If the move fails, the two fields have to be dropped with ForgetCopy, as CopyToLocal
    // does for its own batch.
    FCopiedFilePath = batch.AddMove(tmpPath, folder, name, size);
    FCopiedSize = size;
    return true;
}
