/*
 * Builds an XML document in a libxml2 memory buffer. The constructor opens the document, the
 * element and attribute methods add to it in call order, and Finish closes it and copies the bytes
 * out. Attributes must follow Start directly, before the element gets any content. The write calls
 * pass their status through Check, which turns a negative one into EXmlWriterError.
 */
#include "shell/XmlTextWriter.h"

#include "shell/XmlSafeText.h"

#include <QStringList>
#include <libxml/xmlwriter.h>

// The writer and its buffer, freed in every case (also when the constructor raises).
struct TXmlTextWriter::TState {
    xmlBufferPtr Buffer = nullptr;
    xmlTextWriterPtr Writer = nullptr;
    ~TState()
    {
        // The writer goes first, because freeing it still flushes into Buffer.
        if (Writer)
            xmlFreeTextWriter(Writer);
        if (Buffer)
            xmlBufferFree(Buffer);
    }
};

namespace {

void Check(int rc)
{
    if (rc < 0)
        throw EXmlWriterError(QStringLiteral("can not write xml."));
}

}  // namespace

TXmlTextWriter::TXmlTextWriter(bool standaloneNo) : FState(std::make_unique<TState>())
{
    FState->Buffer = xmlBufferCreate();
    FState->Writer = FState->Buffer ? xmlNewTextWriterMemory(FState->Buffer, 0) : nullptr;
    // Raising here leaks nothing: FState is already constructed, so its destructor frees a Buffer
    // that was created.
    if (!FState->Writer)
        throw EXmlWriterError(QStringLiteral("can not create xml writer."));
    Check(xmlTextWriterSetIndent(FState->Writer, 1));
    Check(xmlTextWriterSetIndentString(FState->Writer, BAD_CAST "  "));
    Check(xmlTextWriterStartDocument(FState->Writer, "1.0", "UTF-8", standaloneNo ? "no" : nullptr));
}

TXmlTextWriter::~TXmlTextWriter() = default;

void TXmlTextWriter::Start(const char* name) { Check(xmlTextWriterStartElement(FState->Writer, BAD_CAST name)); }

void TXmlTextWriter::End() { Check(xmlTextWriterEndElement(FState->Writer)); }

void TXmlTextWriter::Attr(const char* name, const QString& value)
{
    Check(xmlTextWriterWriteAttribute(FState->Writer, BAD_CAST name, BAD_CAST XmlSafeText(value).toUtf8().constData()));
}

void TXmlTextWriter::Text(const char* name, const QString& text)
{
    Start(name);
    const QStringList pieces = XmlSafeText(text).split(QStringLiteral("]]>"));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString piece = pieces.at(i);
        // The split removed each "]]>", so its characters are put back on both sides of the cut:
        // "a]]>b" becomes the sections "a]]" and ">b".
        if (i > 0)
            piece.prepend(QLatin1Char('>'));
        if (i + 1 < pieces.size())
            piece.append(QStringLiteral("]]"));
        Check(xmlTextWriterWriteCDATA(FState->Writer, BAD_CAST piece.toUtf8().constData()));
    }
    End();
}

void TXmlTextWriter::Plain(const char* name, const QString& text)
{
    Check(xmlTextWriterWriteElement(FState->Writer, BAD_CAST name, BAD_CAST XmlSafeText(text).toUtf8().constData()));
}

QByteArray TXmlTextWriter::Finish()
{
    Check(xmlTextWriterEndDocument(FState->Writer));
    xmlFreeTextWriter(FState->Writer);  // flushes into the buffer
    // Cleared so that ~TState does not free the writer a second time.
    FState->Writer = nullptr;
    // A deep copy, since Buffer is freed together with this object.
    return QByteArray(reinterpret_cast<const char*>(xmlBufferContent(FState->Buffer)), xmlBufferLength(FState->Buffer));
}
