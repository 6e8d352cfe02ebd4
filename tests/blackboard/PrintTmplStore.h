#pragma once
// Two small installed templates for printing blackboards, with their images drawn here:
// type 50 landscape (400 x 300, with a small-diagram box) and type 51 portrait
// (300 x 400, without one). Each has a construction name (title and value), a text
// field, remarks, a date and a company value that widens by the date.

#include "TmplStore.h"
#include "blackboard/KokubanDataItem.h"

#include <QPainter>

class TPrintTmplStore : public TTestTmplStore {
public:
    static constexpr int Landscape = 50;
    static constexpr int Portrait = 51;
    // The background colour of each blackboard colour, in the order of TKokubanColor.
    static QColor BackColor(TKokubanColor c)
    {
        static const QColor colors[] = {QColor(0, 100, 0), Qt::white, QColor(20, 20, 20), QColor(250, 220, 0)};
        return colors[c];
    }

    TPrintTmplStore()
    {
        WriteTemplate(Landscape, QSize(400, 300),
                      "<mamezu left=\"250\" top=\"110\" width=\"140\" height=\"100\"/>");
        WriteTemplate(Portrait, QSize(300, 400), "");
    }

    // A blackboard of the type and colour with its texts.
    static std::unique_ptr<TKokubanDataItem> Item(int type, TKokubanColor color, const QString& name,
                                                  const QString& locate = QString())
    {
        auto item = std::make_unique<TKokubanDataItem>(tatNormal);
        item->SetKokubanType(type);
        item->SetKokubanColor(color);
        item->SetKoujiName(name);
        item->SetValue(QStringLiteral("locate"), locate);
        return item;
    }

private:
    void WriteTemplate(int type, const QSize& size, const char* mamezu)
    {
        const bool landscape = size.width() >= size.height();
        const int w = size.width();
        const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="3" type="%1">
  <colors><_ type="black" foreground="x"/><_ type="white" foreground="x"/></colors>
  <fields>
    <_ index="1" type="koujiName" fieldname="KoujiName" fieldtitle="工事名">
      <entrys>
        <_ type="title" editable="false" left="10" top="10" width="90" height="40"/>
        <_ type="value" editable="true" left="100" top="10" width="%2" height="40"/>
      </entrys>
    </_>
    <_ index="2" type="text" fieldname="locate" fieldtitle="測点">
      <entrys>
        <_ type="title" editable="false" left="10" top="60" width="90" height="40"/>
        <_ type="value" editable="true" left="100" top="60" width="%2" height="40"/>
      </entrys>
    </_>
    <_ index="3" type="comment" fieldname="KoujiComment" fieldtitle="備考">
      <entrys><_ type="value" editable="true" left="10" top="110" width="%3" height="100" multiline="true"/></entrys>
    </_>
    <_ index="4" type="date" fieldname="KoujiDate" fieldtitle="撮影日">
      <entrys><_ type="value" editable="true" left="10" top="%4" width="150" height="30"/></entrys>
    </_>
    <_ index="5" type="company" fieldname="Company">
      <entrys><_ type="value" editable="true" left="160" top="%4" width="100" height="30" adjustwidthbydate="true"/></entrys>
    </_>
  </fields>
  %5
</template>)")
                                .arg(type)
                                .arg(w - 110)
                                .arg(landscape ? 230 : w - 20)
                                .arg(size.height() - 50)
                                .arg(QString::fromLatin1(mamezu));
        const QString dir = TKokubanTmpl::GetTmplDir(tatNormal, type);
        WriteTestFile(dir + QStringLiteral("/template.xml"), xml.toUtf8());
        for (TKokubanColor c : AllKokubanColors) {
            WriteTestFile(dir + QStringLiteral("/%1.png").arg(KokubanColorName(c)), Foreground(size));
            WriteTestFile(dir + QStringLiteral("/%1_background.png").arg(KokubanColorName(c)),
                          DrawImage(BackColor(c)));
        }
    }

    // Transparent but for a magenta band three pixels high along the top.
    static QByteArray Foreground(const QSize& size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.fillRect(QRect(0, 0, size.width(), 3), Qt::magenta);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};
