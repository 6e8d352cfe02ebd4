#pragma once
// One XML document written through libxml2's text writer into memory: UTF-8,
// indented by two blanks. Every text and attribute value goes through XmlSafeText
// first, so no character of the program's data can make the document unreadable.

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <memory>

TC_DECLARE_EXCEPTION(EXmlWriterError, Exception);

class TXmlTextWriter {
public:
    // With standaloneNo the declaration carries standalone="no".
    explicit TXmlTextWriter(bool standaloneNo = false);
    ~TXmlTextWriter();
    TXmlTextWriter(const TXmlTextWriter&) = delete;
    TXmlTextWriter& operator=(const TXmlTextWriter&) = delete;

    void Start(const char* name);
    void End();
    void Attr(const char* name, const QString& value);
    void Attr(const char* name, int value) { Attr(name, QString::number(value)); }
    // An element whose content is the text as CDATA. A "]]>" inside the text ends one
    // section after "]]" and the next one starts with ">".
    void Text(const char* name, const QString& text);
    // An element with the text as plain (escaped) content.
    void Plain(const char* name, const QString& text);
    // Ends the document and returns its bytes; the writer takes no more.
    QByteArray Finish();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
