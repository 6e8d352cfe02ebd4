#include "blackboard/TmplCacheItem.h"

#include <QRegularExpression>

TTmplCacheItem::TTmplCacheItem(int id, int revision, const QString& xmlUrl, const QString& thumbsUrl)
    : FId(id), FRevision(revision), FXmlUrl(xmlUrl), FThumbsUrl(thumbsUrl)
{
}

QString TTmplCacheItem::BaseUrl() const
{
    const qsizetype slash = FXmlUrl.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : FXmlUrl.left(slash + 1);
}

QString TTmplCacheItem::ServerUrl() const
{
    const qsizetype scheme = FXmlUrl.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return QString();
    const qsizetype slash = FXmlUrl.indexOf(QLatin1Char('/'), scheme + 3);
    return slash < 0 ? QString() : FXmlUrl.left(slash + 1);
}

QString TTmplCacheItem::ExpandRelatedUrl(const QString& url) const
{
    static const QRegularExpression absolute(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (absolute.match(url).hasMatch())
        return url;
    if (!url.contains(QLatin1Char('/')))
        return BaseUrl() + url;
    // ServerUrl ends with the "/" after the host; a path's own leading "/" stays, as
    // "//a" and "/a" are different objects on the template store.
    return ServerUrl() + url;
}
