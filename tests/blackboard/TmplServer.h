#pragma once
// Templates served by the cloud stand-in: a small template document with a green
// (black) board and a white one, its PNG images and its thumbnail, under
// /files/t<id>r<revision>/ so that each revision has its own files.

#include "blackboard/TmplStore.h"
#include "support/CloudStandIn.h"

#include <QColor>
#include <QImage>
#include <QString>

struct TServedTmpl {
    int Id = 0;
    int Revision = 0;
    QString Prefix;  // the stand-in's file name prefix
    QString XmlUrl;
    QString ThumbsUrl;
};

inline QByteArray ServedTmplXml(int id, bool whiteBackground)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<template version=\"3\" type=\"%1\">\n"
               "  <colors>\n"
               "    <_ type=\"black\" foreground=\"black.png\"/>\n"
               "    <_ type=\"white\" foreground=\"white.png\" background=\"%2\"/>\n"
               "  </colors>\n"
               "  <fields>\n"
               "    <_ index=\"1\" type=\"koujiName\" fieldname=\"KoujiName\" fieldtitle=\"工事名\">\n"
               "      <entrys><_ type=\"value\" editable=\"1\" left=\"10\" top=\"10\" width=\"300\" height=\"60\"/></entrys>\n"
               "    </_>\n"
               "  </fields>\n"
               "</template>\n")
        .arg(id)
        .arg(whiteBackground ? QStringLiteral("white_background.png") : QStringLiteral("default"))
        .toUtf8();
}

// A PNG of the given size in one colour.
inline QByteArray DrawPng(const QColor& color, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline TServedTmpl ServeTmpl(TCloudStandIn& cloud, int id, int revision, const QColor& mark = Qt::red,
                             bool whiteBackground = true)
{
    TServedTmpl t;
    t.Id = id;
    t.Revision = revision;
    t.Prefix = QStringLiteral("t%1r%2/").arg(id).arg(revision);
    cloud.PutFile(t.Prefix + QStringLiteral("template.xml"), ServedTmplXml(id, whiteBackground));
    cloud.PutFile(t.Prefix + QStringLiteral("black.png"), DrawPng(mark, 40, 30));
    cloud.PutFile(t.Prefix + QStringLiteral("white.png"), DrawPng(mark, 40, 30));
    if (whiteBackground)
        cloud.PutFile(t.Prefix + QStringLiteral("white_background.png"), DrawPng(Qt::gray, 40, 30));
    cloud.PutFile(t.Prefix + QStringLiteral("web.png"), DrawPng(mark, 20, 15));
    t.XmlUrl = cloud.Url(QStringLiteral("/files/") + t.Prefix + QStringLiteral("template.xml"));
    t.ThumbsUrl = cloud.Url(QStringLiteral("/files/") + t.Prefix + QStringLiteral("web.png"));
    return t;
}

// The files of a folder with their bytes, for "untouched" comparisons.
inline QMap<QString, QByteArray> FolderFiles(const QString& dir)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = ReadTestFile(QDir(dir).filePath(name));
    return files;
}
