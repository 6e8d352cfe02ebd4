/*
 * Turns a template.xml into typed objects and manages the store folders that hold such files.
 * Attribute helpers convert text and throw on what does not convert; the entry and field
 * constructors build on them, and ReadXml assembles a whole template aside before it replaces the
 * current content. The static methods derive store paths from app and type, so loading and copying
 * agree on where a template lives. SetInitializedFolder notes the folder's revision in the ini and
 * IsInitializedFolder compares it with the revision file, so a new revision makes a prepared
 * folder count as unprepared again.
 */
#include "blackboard/KokubanTmpl.h"

#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"
#include "shell/IniText.h"
#include "shell/XmlDoc.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Far beyond any real template document.
constexpr qint64 TmplXmlSizeLimit = 16 * 1024 * 1024;

const QString kTemplateFile = QStringLiteral("template.xml");
const QString kRevisionFile = QStringLiteral("revision");
const QString kIniFile = QStringLiteral("tmpl.ini");
const QString kWebImage = QStringLiteral("web.png");

// ---- Attribute conversions of the template document ----
// An attribute reads like a variant: a missing one is Null, which no conversion
// accepts; texts convert leniently to integers and Booleans.

std::optional<QString> Attr(const xmlNode* node, const char* name)
{
    // libxml2 returns an allocated copy that must be freed here. Only an attribute without a
    // namespace matches, so a prefixed one of the same local name counts as missing.
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    // An attribute that is present but empty gives an empty string, not nullopt; the required and
    // default readers below depend on that difference.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

[[noreturn]] void CastError(const char* from, const char* to)
{
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(QLatin1String(from), QLatin1String(to)));
}

std::optional<double> TextToFloat(const QString& text)
{
    bool ok = false;
    const double value = Trim(text).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tries an integer, then a rounded float, then the Boolean words, and throws when none fits. "2.5"
// gives 2, "3.5" gives 4 and "1e3" gives 1000.
int TextToInt(const QString& text)
{
    int value = 0;
    if (TryStrToInt(text, value))
        return value;
    if (const auto f = TextToFloat(text)) {
        const double rounded = std::nearbyint(*f);  // half to even
        // The range is tested after rounding and before the cast, because casting a double outside
        // the int range is undefined. "2147483647.5" rounds to 2147483648, fails here and ends in
        // CastError.
        if (rounded >= double(std::numeric_limits<int>::min()) && rounded <= double(std::numeric_limits<int>::max()))
            return int(rounded);
    }
    // True becomes -1, the integer value of a variant True, so a caller must test for nonzero and
    // not for 1.
    if (SameText(Trim(text), QStringLiteral("true")))
        return -1;
    if (SameText(Trim(text), QStringLiteral("false")))
        return 0;
    CastError("String", "Integer");
}

// The words are tried before the number; any nonzero number is true, so "-1" is true and "0.0" is
// false. Text that is neither gives nullopt, which leaves it to the caller whether that is an
// error.
std::optional<bool> TryTextToBool(const QString& text)
{
    const QString t = Trim(text);
    if (SameText(t, QStringLiteral("true")))
        return true;
    if (SameText(t, QStringLiteral("false")))
        return false;
    if (const auto f = TextToFloat(t))
        return *f != 0;
    return std::nullopt;
}

int IntAttr(const xmlNode* node, const char* name)
{
    const auto text = Attr(node, name);
    if (!text)
        CastError("Null", "Integer");
    return TextToInt(*text);
}

// The default stands in only for a missing attribute. One that is present with text like "abc"
// still throws, as it does in IntAttr.
int IntAttrDef(const xmlNode* node, const char* name, int def)
{
    const auto text = Attr(node, name);
    return text ? TextToInt(*text) : def;
}

bool TextToBool(const QString& text)
{
    const auto value = TryTextToBool(text);
    if (!value)
        CastError("String", "Boolean");
    return *value;
}

bool BoolAttr(const xmlNode* node, const char* name)
{
    const auto text = Attr(node, name);
    if (!text)
        CastError("Null", "Boolean");
    return TextToBool(*text);
}

bool BoolAttrDef(const xmlNode* node, const char* name, bool def)
{
    const auto text = Attr(node, name);
    return text ? TextToBool(*text) : def;
}

QString TextAttr(const xmlNode* node, const char* name)
{
    const auto text = Attr(node, name);
    if (!text)
        CastError("Null", "String");
    return *text;
}

// A missing and an empty attribute look the same to the caller; use Attr where the difference
// matters.
QString TextAttrDef(const xmlNode* node, const char* name)
{
    return Attr(node, name).value_or(QString());
}

bool IsElement(const xmlNode* node, const char* name)
{
    // The node type is compared first because whitespace and comments between elements are nodes
    // too, and libxml2 gives a text node the name "text".
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// The first child element of that name (compared with case), or null.
const xmlNode* ChildElement(const xmlNode* parent, const char* name)
{
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (IsElement(child, name))
            return child;
    }
    return nullptr;
}

// The "_" elements of a list element.
template <typename F>
void ForEachItem(const xmlNode* list, F&& f)
{
    // Accepting null lets callers pass the result of ChildElement straight in, so an absent list
    // reads as an empty one.
    if (!list)
        return;
    for (const xmlNode* child = list->children; child; child = child->next) {
        if (IsElement(child, "_"))
            f(child);
    }
}

// Parses the document in the encoding it declares. No network, no external entities;
// a document that declares entities of its own is refused, so reading an attribute
// can never expand them without bound.
TXmlDocPtr ParseXml(const QByteArray& xml)
{
    // libxml2's memory parsers take the length as an int. ReadXml is public and can be called with
    // bytes that never passed the file size limit above.
    if (xml.size() > std::numeric_limits<int>::max())
        throw EXmlParseError(QStringLiteral("template.xml is too large."));
    TXmlDocPtr doc = ReadXmlDoc(xml, nullptr);
    if (!doc) {
        const xmlError* error = xmlGetLastError();
        throw EXmlParseError(QStringLiteral("template.xml is not well-formed. (line %1: %2)")
                                 .arg(error ? error->line : 0)
                                 .arg(error && error->message ? Trim(QString::fromUtf8(error->message)) : QString()));
    }
    if (XmlDocDeclaresEntities(doc.get()))
        throw EXmlParseError(QStringLiteral("template.xml declares entities."));
    // ReadXml follows the root's children without a null test and relies on this check.
    if (!xmlDocGetRootElement(doc.get()))
        throw EXmlParseError(QStringLiteral("template.xml has no document element."));
    return doc;
}

// On failure color keeps its old value, so the result must be tested before color is used.
bool ColorFromName(const QString& name, TKokubanColor& color)
{
    for (TKokubanColor c : AllKokubanColors) {
        if (SameText(name, KokubanColorName(c))) {
            color = c;
            return true;
        }
    }
    return false;
}

QString JoinPath(const QString& dir, const QString& name)
{
    return QDir(dir).filePath(name);
}

void CopyStoreFile(const QString& srcDir, const QString& destDir, const QString& name)
{
    // Whatever goes wrong in reading or writing comes out as one EKokubanTmplError that names the
    // file; the underlying cause is not passed on.
    try {
        // A copy into a package's work folder, packed and thrown away: not synced.
        SaveFileBytes(JoinPath(destDir, name), LoadFileBytes(JoinPath(srcDir, name)), TFileSync::None);
    } catch (const Exception&) {
        throw EKokubanTmplError(name + QStringLiteral(" copy failed."));
    }
}

void CopyRequiredFile(const QString& srcDir, const QString& destDir, const QString& name)
{
    if (!LongPathFileExists(JoinPath(srcDir, name)))
        throw EKokubanTmplError(name + QStringLiteral(" is not exists."));
    CopyStoreFile(srcDir, destDir, name);
}

// False means only that the source is absent. A file that exists but cannot be copied throws, so a
// caller never falls back to another image because of a failed copy.
bool CopyFileIfExists(const QString& srcDir, const QString& destDir, const QString& name)
{
    if (!LongPathFileExists(JoinPath(srcDir, name)))
        return false;
    CopyStoreFile(srcDir, destDir, name);
    return true;
}

// "tmpl.ini" is read and written by the rules of Windows profile files (IniText.h),
// in UTF-8 with CR LF line breaks.
TIniText LoadIni(const QString& path)
{
    // A missing file reads as an empty ini, which lets SetInitializedFolder create the first one
    // by the same path as an update.
    if (!LongPathFileExists(path))
        return TIniText();
    return TIniText(QString::fromUtf8(LoadFileBytes(path)));
}

QImage LoadStoreImage(const QString& path)
{
    if (!LongPathFileExists(path))
        return {};
    QImageReader reader(path);
    QImage image = reader.read();
    // A null image is reserved for a missing file, so a file that exists but does not decode has
    // to throw to stay distinguishable.
    if (image.isNull())
        throw EKokubanTmplError(QStringLiteral("%1 could not be decoded. (%2)").arg(path, reader.errorString()));
    return image;
}

}  // namespace

// ---- TKokubanEntry ----

TKokubanEntry::TKokubanEntry(const xmlNode* node)
{
    // Anything but "title" becomes a value box, so ketUnknow does not outlast this constructor.
    // The type, the editable flag and the four coordinates are required and throw when missing;
    // the rest have defaults.
    FEntryType = SameText(TextAttr(node, "type"), QStringLiteral("title")) ? ketTitle : ketValue;
    FEditable = BoolAttr(node, "editable");
    FLeft = IntAttr(node, "left");
    FTop = IntAttr(node, "top");
    FWidth = IntAttr(node, "width");
    FHeight = IntAttr(node, "height");
    FMaxSize = IntAttrDef(node, "maxsize", 0);
    FMlutiLine = BoolAttrDef(node, "multiline", false);
    FMaxLines = IntAttrDef(node, "maxlines", 0);
    // Absent and unknown both end at left, because left is also the member's initial value.
    if (const auto h = Attr(node, "horzalign")) {
        if (SameText(*h, QStringLiteral("center")))
            FHorzAlign = khalCenter;
        else if (SameText(*h, QStringLiteral("right")))
            FHorzAlign = khalRight;
        else
            FHorzAlign = khalLeft;
    }
    // Absent: centre; present but unknown: top.
    if (const auto v = Attr(node, "vertalign")) {
        if (SameText(*v, QStringLiteral("center")))
            FVertAlign = kvalCenter;
        else if (SameText(*v, QStringLiteral("bottom")))
            FVertAlign = kvalBottom;
        else
            FVertAlign = kvalTop;
    }
    // "ture" is accepted as written by some templates.
    if (const auto a = Attr(node, "adjustwidthbydate")) {
        // Unlike BoolAttrDef this does not throw on bad text: "ture" fails the conversion and is
        // matched by the comparison, while "abc" simply gives false.
        const auto value = TryTextToBool(*a);
        FAdjustWidthByDate = value ? *value : SameText(*a, QStringLiteral("ture")) || SameText(*a, QStringLiteral("true"));
    }
}

// ---- TKokubanField ----

TKokubanField::TKokubanField(const xmlNode* node)
{
    // Index, type and fieldname are required. An exception here or in one of the boxes passes
    // through ReadXml and rejects the whole template.
    FFieldIndex = IntAttr(node, "index");
    FFieldType = StrToFieldType(TextAttr(node, "type"));
    FFieldName = TextAttr(node, "fieldname");
    FFieldTitle = TextAttrDef(node, "fieldtitle");
    FFieldValue = TextAttrDef(node, "value");
    ForEachItem(ChildElement(node, "entrys"),
                [this](const xmlNode* item) { FEntrys.push_back(std::make_unique<TKokubanEntry>(item)); });
    // The sort follows the order of the enum values and, being stable, keeps document order within
    // a type: value A, title B, value C becomes B, A, C.
    std::stable_sort(FEntrys.begin(), FEntrys.end(),
                     [](const auto& a, const auto& b) { return a->EntryType() < b->EntryType(); });
    for (const auto& entry : FEntrys) {
        FHasTitleEntry = FHasTitleEntry || entry->EntryType() == ketTitle;
        FHasValueEntry = FHasValueEntry || entry->EntryType() == ketValue;
    }
}

namespace {
// Indexed by TKokubanFieldType, so the names must stay in the order of the enum; a new type needs
// its name at the same position.
const char* const kFieldTypeNames[] = {"unknown", "koujiName", "albumName", "company", "date", "text", "comment", "cals"};
}

TKokubanFieldType TKokubanField::StrToFieldType(const QString& text)
{
    // The search starts after "unknown", so that text is not recognised and reads back as kftText,
    // not kftUnknow.
    for (int ft = kftKoujiName; ft <= kftCals; ++ft) {
        if (SameText(text, QLatin1String(kFieldTypeNames[ft])))
            return TKokubanFieldType(ft);
    }
    return kftText;
}

QString TKokubanField::FieldTypeToStr(TKokubanFieldType ft)
{
    // A value outside the enum is brought back to kftUnknow before it indexes the table.
    if (ft < kftUnknow || ft > kftCals)
        ft = kftUnknow;
    return QLatin1String(kFieldTypeNames[ft]);
}

// ---- TKokubanTmpl ----

TKokubanTmpl::TKokubanTmpl(TTargetAppType tat) : FTargetAppType(tat) {}

TKokubanTmpl::TKokubanTmpl(TTargetAppType tat, const QString& XMLPath) : FTargetAppType(tat)
{
    QByteArray xml;
    try {
        xml = LoadFileBytes(XMLPath, TmplXmlSizeLimit);
    } catch (const Exception& e) {
        // Only the reading is wrapped; parse and conversion errors from ReadXml keep their own
        // types.
        throw EKokubanTmplError(QStringLiteral("%1 can not be read. (%2)").arg(XMLPath, e.message()));
    }
    ReadXml(xml);
    // The document carries no revision and ReadXml leaves the member alone, so it is taken from
    // the folder of XMLPath.
    FRevision = ReadFolderRevision(QFileInfo(XMLPath).path());
}

TKokubanTmpl::TKokubanTmpl(TTargetAppType tat, int KokubanType, bool /*IsPad3*/) : FTargetAppType(tat)
{
    const QString path = GetTmplFilePath(tat, KokubanType);
    if (LongPathFileExists(path))
        *this = TKokubanTmpl(tat, path);
    else
        FType = KokubanType;
}

void TKokubanTmpl::ReadXml(const QByteArray& xml)
{
    const TXmlDocPtr doc = ParseXml(xml);
    const xmlNode* root = xmlDocGetRootElement(doc.get());

    // Everything is read into a local template and moved over at the end, so an exception on the
    // way leaves this object unchanged. The revision is carried across because the move replaces
    // all members.
    TKokubanTmpl t(FTargetAppType);
    t.FRevision = FRevision;
    t.FVersion = IntAttrDef(root, "version", 1);
    t.FType = IntAttr(root, "type");
    ForEachItem(ChildElement(root, "colors"), [&t](const xmlNode* item) {
        TKokubanColor color = kcGreen;
        const auto name = Attr(item, "type");
        // An item with no colour name or an unknown one is skipped, whereas a bad field rejects
        // the document. If a colour is listed twice, the later item's images win.
        if (!name || !ColorFromName(*name, color))
            return;
        t.FSupportColors.Include(color);
        t.FFrontImageUrl[size_t(color)] = TextAttrDef(item, "foreground");
        const QString background = TextAttrDef(item, "background");
        // "default" is stored as empty text, so callers see the same value as for a missing
        // background.
        t.FBackImageUrl[size_t(color)] = SameText(background, QStringLiteral("default")) ? QString() : background;
    });
    ForEachItem(ChildElement(root, "fields"),
                [&t](const xmlNode* item) { t.FFields.push_back(std::make_unique<TKokubanField>(item)); });
    // GetField takes a position in this sorted list, not the index attribute: fields with indexes
    // 5, 2, 2 become 2, 2, 5, the equal ones in document order.
    std::stable_sort(t.FFields.begin(), t.FFields.end(),
                     [](const auto& a, const auto& b) { return a->FieldIndex() < b->FieldIndex(); });
    // The element is optional, but once it is there all four numbers are required.
    if (const xmlNode* mamezu = ChildElement(root, "mamezu")) {
        t.FMamezuLeft = IntAttr(mamezu, "left");
        t.FMamezuTop = IntAttr(mamezu, "top");
        t.FMamezuWidth = IntAttr(mamezu, "width");
        t.FMamezuHeight = IntAttr(mamezu, "height");
        t.FMamezuExists = true;
    }
    *this = std::move(t);
}

QString TKokubanTmpl::GetTmplsRootDir(TTargetAppType tat)
{
    return tat == tatDekigata ? GetDekigataTmplsDir() : GetKokubanTmplsDir();
}

QString TKokubanTmpl::GetTmplDir(TTargetAppType tat, int KokubanType)
{
    // The folder name is the plain decimal type; TKokubanTmplInitializer::Record turns it back
    // into a number.
    return JoinPath(GetTmplsRootDir(tat), QString::number(KokubanType));
}

QString TKokubanTmpl::GetTmplFilePath(TTargetAppType tat, int KokubanType)
{
    return JoinPath(GetTmplDir(tat, KokubanType), kTemplateFile);
}

int TKokubanTmpl::ReadFolderRevision(const QString& AFolderPath)
{
    const QString path = JoinPath(AFolderPath, kRevisionFile);
    if (!LongPathFileExists(path))
        return 0;
    try {
        // Decimal digits and nothing else; a sign, a blank, a hexadecimal form or a
        // value beyond the integer range counts as no revision.
        const QByteArray text = LoadFileBytes(path);
        // A trailing line break is enough to fail this test: "12" gives 12, but "12" followed by a
        // line feed gives 0.
        if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        bool ok = false;
        const int revision = text.toInt(&ok, 10);
        return ok ? revision : 0;
    } catch (const Exception&) {
        return 0;
    }
}

QString TKokubanTmpl::CompositeImageName(TKokubanColor color)
{
    return KokubanColorJpegStem(color) + QStringLiteral(".jpg");
}

QString TKokubanTmpl::MiddleImageName(TKokubanColor color)
{
    return KokubanColorJpegStem(color) + QStringLiteral("_m.jpg");
}

QString TKokubanTmpl::ThumbnailImageName(TKokubanColor color)
{
    return KokubanColorJpegStem(color) + QStringLiteral("_s.jpg");
}

QImage TKokubanTmpl::GetKokubanMiddleImage(TTargetAppType tat, int KokubanType, TKokubanColor KokubanColor)
{
    return LoadStoreImage(JoinPath(GetTmplDir(tat, KokubanType), MiddleImageName(KokubanColor)));
}

QImage TKokubanTmpl::GetKokubanThumbsnail(TTargetAppType tat, int KokubanType, TKokubanColor KokubanColor)
{
    return LoadStoreImage(JoinPath(GetTmplDir(tat, KokubanType), ThumbnailImageName(KokubanColor)));
}

void TKokubanTmpl::CopyTmplsFile(TTargetAppType tat, int KokubanType, const QString& DestDirPath)
{
    const QString src = GetTmplDir(tat, KokubanType);
    if (!LongPathDirectoryExists(src))
        throw EKokubanTmplError(QStringLiteral("tmpl dir is not exists."));
    if (!LongPathFileExists(JoinPath(src, kTemplateFile)))
        throw EKokubanTmplError(QStringLiteral("tmpl file is not exists."));

    // Parsed before anything is written, so a bad template throws with the destination untouched.
    // The target path uses the version and type of the document, not the argument: version 2 and
    // type 15 give DestDirPath/2/15, staged in DestDirPath/2/15.part.
    const TKokubanTmpl tmpl(tat, JoinPath(src, kTemplateFile));
    const QString dest = JoinPath(DestDirPath, QStringLiteral("%1/%2").arg(tmpl.TmplVersion()).arg(tmpl.KokubanType()));
    // The files go into a staging folder beside the target, moved into place only when
    // every one of them is there: a copy that fails half-way leaves no template folder
    // that would ship incomplete, and an earlier complete copy stays as it was.
    const QString staging = dest + QStringLiteral(".part");
    // Files left by an earlier run would otherwise be moved into place with the new ones.
    QDir(staging).removeRecursively();
    if (!LongPathForceDirectories(staging))
        throw EKokubanTmplError(QStringLiteral("can not create dest dir."));
    auto dropStaging = qScopeGuard([&] { QDir(staging).removeRecursively(); });

    CopyRequiredFile(src, staging, kTemplateFile);
    // The revision may be absent; the copy then reads as revision 0, just like its source.
    CopyFileIfExists(src, staging, kRevisionFile);
    CopyRequiredFile(src, staging, kWebImage);
    for (TKokubanColor color : AllKokubanColors) {
        const QString name = KokubanColorName(color);
        // All colours are visited, not only the supported ones, and a colour without its own image
        // needs the plain board of its shade. ForegroundPath in the initializer makes the same
        // choice and must stay in step.
        if (!CopyFileIfExists(src, staging, name + QStringLiteral(".png"))) {
            const bool dark = color == kcGreen || color == kcJetBlack;
            CopyRequiredFile(src, staging, dark ? QStringLiteral("black.png") : QStringLiteral("white.png"));
        }
        CopyFileIfExists(src, staging, name + QStringLiteral("_background.png"));
    }

    const QFileInfo old(dest);
    // exists() follows links and is false for a dangling one, which would still occupy the name,
    // so links are tested separately.
    const bool oldGone = !old.exists() && !old.isSymLink();
    // Only a real folder is removed recursively. A link or a plain file is removed itself, which
    // leaves the contents of a linked folder alone.
    if (!oldGone && !(old.isDir() && !old.isSymLink() ? QDir(dest).removeRecursively() : QFile::remove(dest)))
        throw EKokubanTmplError(QStringLiteral("can not replace dest dir."));
    if (!QDir().rename(staging, dest))
        throw EKokubanTmplError(QStringLiteral("can not replace dest dir."));
    // The staging name no longer exists after the move, so the cleanup is called off; every
    // earlier exit by exception still runs it.
    dropStaging.dismiss();
}

bool TKokubanTmpl::IsInitializedFolder(const QString& AFolderPath)
{
    try {
        const QString path = JoinPath(AFolderPath, kIniFile);
        if (!LongPathFileExists(path))
            return false;
        const TIniText ini = LoadIni(path);
        const QString section = QStringLiteral("initialize");
        const bool initialized = StrToIntDef(ini.Value(section, QStringLiteral("initialized")), 0) != 0;
        const int revision = StrToIntDef(ini.Value(section, QStringLiteral("revision")), 0);
        // With 3 in the ini, a revision file that says 3 gives true, and one raised to 4 gives
        // false. A missing ini value counts as 0.
        return initialized && revision == ReadFolderRevision(AFolderPath);
    } catch (const Exception& e) {
        qDebug().noquote() << QStringLiteral("GetInitialized(%1) is failed. (%2)").arg(AFolderPath, e.message());
        // A failed check counts as not prepared, so the folder is set up again rather than
        // skipped.
        return false;
    }
}

void TKokubanTmpl::SetInitializedFolder(const QString& AFolderPath)
{
    const QString path = JoinPath(AFolderPath, kIniFile);
    // The existing ini is loaded first so that its other entries survive the rewrite.
    TIniText ini = LoadIni(path);
    const QString section = QStringLiteral("initialize");
    ini.SetValue(section, QStringLiteral("initialized"), QStringLiteral("1"));
    ini.SetValue(section, QStringLiteral("date"), FormatDateTime(QStringLiteral("ddddd"), NowDateTime()));
    // Read by the same function as in the check: a revision file it rejects is noted as 0 and
    // still compares equal later. The date above is not part of that check.
    ini.SetValue(section, QStringLiteral("revision"), QString::number(ReadFolderRevision(AFolderPath)));
    SaveFileBytes(path, ini.Text(QStringLiteral("\r\n")).toUtf8());
}
