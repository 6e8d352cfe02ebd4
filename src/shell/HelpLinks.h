#pragma once
// Addresses of the maker's help pages that the help overlays open in the user's
// browser. The redirect pages carry the local wall-clock time as "T", so the server
// (and any cache between) sees a fresh address on every click.

#include <QDateTime>
#include <QString>

// The local date-time as whole seconds since 1970-01-01 00:00 read as if it were UTC
// (no conversion to UTC), as the redirect server expects.
qint64 LocalWallClockSeconds(const QDateTime& now);

// The maker's contact page: the web site with path "/all_contact/".
QString ContactPageUrl();
// The API host's redirect "/redirect/connect/koujikokuban/?type=<kind>&T=<seconds>",
// with the time of the program's clock.
QString HelpRedirectUrl(const QString& kind);
QString FaqPageUrl();        // type=faq
QString UsbFaqPageUrl();     // type=faq_usbconnection
QString PdfViewerPageUrl();  // type=adobe_acrobat_reader
