/*
 * Builds two-line titles: the job's own title, a CR LF, then a Japanese line naming the retry or
 * the awaited product.
 */
#include "shell/WaitingTitle.h"

namespace {
QString WaitingTitle(const QString& title, const QString& line) { return title + QStringLiteral("\r\n") + line; }
}  // namespace

QString ReconnectingTitle(const QString& title, int retry)
{
    return WaitingTitle(title, QStringLiteral("再接続しています…（%1 回目）").arg(retry));
}

QString AlbumProductWaitingTitle(const QString& title)
{
    return WaitingTitle(title, QStringLiteral("Pellaroの応答を待っています…"));
}
