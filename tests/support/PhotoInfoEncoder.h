#pragma once
// The tablet app's side of the photo information, for tests and demos: the XML
// document it writes into a photo's EXIF UserComment, and its encoding (URL encoding,
// then the scrambling that the program's DescrambleText undoes).

#include <QList>
#include <QString>

// One blackboard field: index, type text ("koujiName", "albumName", "date", ...),
// field name, title and value.
struct TPhotoInfoField {
    int Index = 0;
    QString Type;
    QString Name;
    QString Title;
    QString Value;
};

// What the document says. An empty AppId writes the as-built app's "appName" and
// "serialId" in its place.
struct TPhotoInfo {
    QString Version;  // the root's "version"; none when empty
    QString AppVersion = QStringLiteral("3.2.0");
    QString Uuid = QStringLiteral("5F1C2E6A-0D5B-4A7E-9C11-2B7F3A9E8D40");
    QString Vendor = QStringLiteral("tovelin");
    QString AppId = QStringLiteral("kokuban");
    QString AppName = QStringLiteral("dekigata");
    QString SerialId = QStringLiteral("DK-0001");
    QString Company = QStringLiteral("株式会社 現場建設");
    QString KoujiId = QStringLiteral("K-100");
    QString CreatedAt = QStringLiteral("2024-04-01T09:30:00+09:00");
    QString KoujiName = QStringLiteral("県道一号線改良工事");
    QString CalsReferenceNumber;  // none when empty
    QString TemplateVersion = QStringLiteral("1.0");
    QString TemplateRevision = QStringLiteral("3");
    QString TemplateId = QStringLiteral("12");
    QString DataType;  // none when empty
    QList<TPhotoInfoField> Fields;
    QList<QPair<QString, QString>> OrganizeInfo;  // field name, value
    QString IsRepresentative;                     // no element when empty
    QString IsFrequencyOfSubmission;              // no element when empty

    // Fields of a construction name and, when not empty, an album name.
    static TPhotoInfo Of(const QString& koujiName, const QString& albumName, const QString& koujiId);
};

// The document (with its XML declaration).
QString PhotoInfoXml(const TPhotoInfo& info);
// The inverse of DescrambleText: reordering of thirds, then letter substitution.
QString ScrambleText(const QString& text);
// Percent-encodes every byte of the UTF-8 text except letters, digits and "-._~".
QString URLEncode(const QString& text);
// As the tablet app stores it: URL-encoded, then scrambled (or only URL-encoded, as
// older apps did).
QString EncodePhotoInfo(const QString& xml, bool scrambled = true);
