#pragma once
// A libxml2 document owned by a smart pointer, and the one safe way the program parses
// outside XML: no network, no error output, and a test for documents that declare
// entities (which callers refuse, so reading an attribute never expands them).

#include <QByteArray>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

struct TXmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocDeleter>;

// Parses bytes no longer than INT_MAX (the caller checks); encoding null reads the
// encoding the document declares. Null when the document is not well-formed.
inline TXmlDocPtr ReadXmlDoc(const QByteArray& xml, const char* encoding)
{
    static const bool initialized = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialized;
    return TXmlDocPtr(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, encoding,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

inline bool XmlDocDeclaresEntities(const xmlDoc* doc)
{
    return (doc->intSubset && doc->intSubset->entities) || (doc->extSubset && doc->extSubset->entities);
}
