#pragma once
// Text made fit for an XML 1.0 document.

#include <QString>

// The text without the characters XML 1.0 does not allow: controls other than tab,
// LF and CR, lone surrogates, U+FFFE and U+FFFF. Surrogate pairs stay; a text without
// such characters is returned as it is.
QString XmlSafeText(const QString& text);
