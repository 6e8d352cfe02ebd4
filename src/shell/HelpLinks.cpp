/*
 * Builds the help addresses from the base URLs of TAppServices; the named redirect pages all go
 * through HelpRedirectUrl, which adds the kind and the time.
 */
#include "shell/HelpLinks.h"

#include "platform/Clock.h"
#include "shell/AppServices.h"

qint64 LocalWallClockSeconds(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    // Relabels the local reading as UTC without shifting it: at 1970-01-01 09:00 in a zone nine
    // hours ahead the result is 32400, not 0.
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

QString ContactPageUrl() { return TAppServices::MakerWebBaseUrl() + QStringLiteral("/all_contact/"); }

QString HelpRedirectUrl(const QString& kind)
{
    return TAppServices::MakerApiBaseUrl() + QStringLiteral("/redirect/connect/koujikokuban/?type=%1&T=%2")
                                                 .arg(kind)
                                                 .arg(LocalWallClockSeconds(TClock::Instance().Now()));
}

QString FaqPageUrl() { return HelpRedirectUrl(QStringLiteral("faq")); }
QString UsbFaqPageUrl() { return HelpRedirectUrl(QStringLiteral("faq_usbconnection")); }
QString PdfViewerPageUrl() { return HelpRedirectUrl(QStringLiteral("adobe_acrobat_reader")); }
