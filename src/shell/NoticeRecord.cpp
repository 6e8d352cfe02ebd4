/*
 * Sorts addresses into what a notice may do with them: a navigation is classed as close, open-URL,
 * ignored or ordinary page, and list entries are checked for a web scheme and a host. Both
 * functions only judge text and open nothing themselves.
 */
#include "shell/NoticeRecord.h"

#include <QUrl>

TNoticeNavigation DecideNoticeNavigation(const QString& target, int openUrlCount)
{
    if (target.compare(kNoticeCloseUrl, Qt::CaseInsensitive) == 0)
        return {TNoticeNavigationKind::Close, -1};
    if (!target.startsWith(kNoticeOpenUrl, Qt::CaseInsensitive)
        && !target.startsWith(QStringLiteral("pellaro://openUrl"), Qt::CaseInsensitive))
        return {TNoticeNavigationKind::Load, -1};
    const qsizetype at = target.indexOf(QStringLiteral("index="));
    if (at < 0)
        return {TNoticeNavigationKind::Ignore, -1};
    // Skips the six characters of "index="; "index=2&x=1" leaves "2".
    QString text = target.mid(at + 6);
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.truncate(amp);
    // Decimal digits only: "-1", "+1", " 1" and "1x" open nothing.
    bool digits = !text.isEmpty() && text.size() <= 9;
    for (const QChar c : text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Nine digits reach at most 999999999, which fits an int, so the conversion cannot overflow.
    const int index = digits ? text.toInt() : -1;
    if (index < 0 || index >= openUrlCount)
        return {TNoticeNavigationKind::Ignore, -1};
    return {TNoticeNavigationKind::OpenUrl, index};
}

bool IsOpenableNoticeUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}
