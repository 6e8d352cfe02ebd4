// TWinInetUtils: the parts of a URL and the client's settings. The transfers are in
// WinInetPost.cpp, WinInetPut.cpp and WinInetDownload.cpp, over CurlEasy and HttpRetry.

#include "shell/WinInetUtils.h"

#include "shell/CurlEasy.h"

#include <QUrl>

void TWinInetUtils::SetReceiveTimeoutForTesting(int ms) { SetReceiveTimeoutMs(ms); }

QString TWinInetUtils::LoggableUrl(const QString& AUrl) { return AUrl.section(QLatin1Char('?'), 0, 0); }

bool TWinInetUtils::CrackUrl(const QString& AUrl, TUrlInfo& info)
{
    info = TUrlInfo();
    const int question = AUrl.indexOf(QLatin1Char('?'));
    const QString base = question < 0 ? AUrl : AUrl.left(question);
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    info.Scheme = url.scheme();
    info.HostName = url.host();
    info.UrlPath = url.path(QUrl::FullyEncoded);
    info.Param = question < 0 ? QString() : AUrl.mid(question);
    info.Port = url.port(info.Scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    return true;
}
