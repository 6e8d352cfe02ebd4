/*
 * Builds the photo information in three steps: a TPhotoInfo is filled, PhotoInfoXml turns it into
 * a document, and EncodePhotoInfo percent-encodes that text and, if asked, scrambles it. The
 * scrambling searches the program's own descrambling tables backwards, so both sides stay in step
 * when a table changes. No state is kept between the calls.
 */
#include "support/PhotoInfoEncoder.h"

#include "shell/UrlDecode.h"

#include <QUrl>
#include <QXmlStreamWriter>

TPhotoInfo TPhotoInfo::Of(const QString& koujiName, const QString& albumName, const QString& koujiId)
{
    TPhotoInfo info;
    info.KoujiName = koujiName;
    info.KoujiId = koujiId;
    info.Fields.append({0, QStringLiteral("koujiName"), QStringLiteral("工事名"), QStringLiteral("工事名"), koujiName});
    if (!albumName.isEmpty())
        info.Fields.append({1, QStringLiteral("albumName"), QStringLiteral("工種"), QStringLiteral("工種"), albumName});
    // The index stays 2 when the album field is left out, so the indexes can have a gap: 0, 2.
    info.Fields.append({2, QStringLiteral("text"), QStringLiteral("測点"), QStringLiteral("測点"), QStringLiteral("No.12+5.0")});
    return info;
}

// Optional attributes and elements are left out when their value is empty. The others are written
// even then, so an empty Company gives company="" and a test can tell a missing value from an
// empty one.
QString PhotoInfoXml(const TPhotoInfo& info)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("TovelinConnectPhotoInfo"));
    if (!info.Version.isEmpty())
        w.writeAttribute(QStringLiteral("version"), info.Version);
    w.writeStartElement(QStringLiteral("device"));
    w.writeAttribute(QStringLiteral("appVersion"), info.AppVersion);
    w.writeAttribute(QStringLiteral("uuid"), info.Uuid);
    w.writeAttribute(QStringLiteral("vendor"), info.Vendor);
    // The two forms exclude each other: with an AppId set, AppName and SerialId are not written,
    // whatever they hold.
    if (!info.AppId.isEmpty()) {
        w.writeAttribute(QStringLiteral("appid"), info.AppId);
    } else {
        w.writeAttribute(QStringLiteral("appName"), info.AppName);
        w.writeAttribute(QStringLiteral("serialId"), info.SerialId);
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("kouji"));
    w.writeAttribute(QStringLiteral("company"), info.Company);
    w.writeAttribute(QStringLiteral("id"), info.KoujiId);
    w.writeAttribute(QStringLiteral("createdAt"), info.CreatedAt);
    w.writeAttribute(QStringLiteral("name"), info.KoujiName);
    if (!info.CalsReferenceNumber.isEmpty())
        w.writeAttribute(QStringLiteral("calsReferenceNumber"), info.CalsReferenceNumber);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("kokuban"));
    w.writeAttribute(QStringLiteral("templateVersion"), info.TemplateVersion);
    w.writeAttribute(QStringLiteral("templateRevision"), info.TemplateRevision);
    w.writeAttribute(QStringLiteral("templateId"), info.TemplateId);
    if (!info.DataType.isEmpty())
        w.writeAttribute(QStringLiteral("dataType"), info.DataType);
    if (!info.Fields.isEmpty()) {
        w.writeStartElement(QStringLiteral("fields"));
        for (const TPhotoInfoField& f : info.Fields) {
            w.writeStartElement(QStringLiteral("_"));
            w.writeAttribute(QStringLiteral("index"), QString::number(f.Index));
            w.writeAttribute(QStringLiteral("type"), f.Type);
            w.writeAttribute(QStringLiteral("fieldname"), f.Name);
            w.writeAttribute(QStringLiteral("fieldtitle"), f.Title);
            w.writeAttribute(QStringLiteral("value"), f.Value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!info.OrganizeInfo.isEmpty()) {
        w.writeStartElement(QStringLiteral("organizeInfo"));
        for (const auto& [name, value] : info.OrganizeInfo) {
            w.writeStartElement(QStringLiteral("_"));
            w.writeAttribute(QStringLiteral("fieldname"), name);
            w.writeAttribute(QStringLiteral("value"), value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!info.IsRepresentative.isEmpty())
        w.writeTextElement(QStringLiteral("isRepresentative"), info.IsRepresentative);
    if (!info.IsFrequencyOfSubmission.isEmpty())
        w.writeTextElement(QStringLiteral("isFrequencyOfSubmission"), info.IsFrequencyOfSubmission);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Works on text of any length, because the thirds need not be equal. The letter substitution does
// not depend on position, so it can follow the reordering.
QString ScrambleText(const QString& text)
{
    // DescrambleText cuts the substituted text into head (c + r), middle (c) and tail
    // (c) and gives tail, middle, head; so the text given is tail, middle, head, and
    // the scrambled text is the substitution's inverse of head, middle, tail.
    const QList<uint> cps = text.toUcs4();
    // The remainder of the division goes to the head. Seven characters "abcdefg" give c = 2, tail
    // "ab", middle "cd" and head "efg", so the order before substitution is "efgcdab".
    const qsizetype c = cps.size() / 3;
    const QList<uint> tail = cps.mid(0, c), middle = cps.mid(c, c), head = cps.mid(2 * c);
    const QList<uint> order = head + middle + tail;
    QString out = QString::fromUcs4(reinterpret_cast<const char32_t*>(order.constData()), order.size());
    // Going by UTF-16 units is enough: the halves of a surrogate pair are no ASCII letters and
    // stay as they are.
    for (QChar& ch : out) {
        const char16_t u = ch.unicode();
        const char16_t* table = u >= u'A' && u <= u'Z' ? DescrambleUpperTable
                                : u >= u'a' && u <= u'z' ? DescrambleLowerTable
                                                        : nullptr;
        if (!table)
            continue;
        const char16_t first = table == DescrambleUpperTable ? u'A' : u'a';
        // Finds the position k at which the table holds the letter, since descrambling replaces
        // letter number k by table[k]. If table[4] is 'q', a 'q' here becomes 'e', which
        // descrambling turns back into 'q'.
        for (int k = 0; k < 26; ++k) {
            if (table[k] == u) {
                ch = QChar(char16_t(first + k));
                break;
            }
        }
    }
    return out;
}

// The percent-encoded result is plain ASCII, so reading it as Latin-1 loses nothing.
QString URLEncode(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString EncodePhotoInfo(const QString& xml, bool scrambled)
{
    // Encoding comes first, so the letters in escapes such as "%E5" are scrambled too and the
    // escapes may be torn apart. A reader must descramble before it decodes.
    const QString encoded = URLEncode(xml);
    return scrambled ? ScrambleText(encoded) : encoded;
}
