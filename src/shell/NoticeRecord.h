#pragma once
// One server notice as the notice overlay shows it: the page to load, the size of its
// browser area and the addresses the page may ask to open in the user's browser.
// The update check fills these from the program information.

#include <QString>
#include <QStringList>

struct TNoticeRecord {
    QString Url;
    int Width = 0;
    int Height = 0;
    QStringList OpenUrlList;
};

// The pseudo-addresses agreed with the notice pages: navigating to the first closes
// the notice; the second (or "pellaro://openUrl") with "index=<n>" opens entry n of
// the notice's list.
inline const QString kNoticeCloseUrl = QStringLiteral("http://close/");
inline const QString kNoticeOpenUrl = QStringLiteral("http://openurl/");

enum class TNoticeNavigationKind { Load, Close, OpenUrl, Ignore };

struct TNoticeNavigation {
    TNoticeNavigationKind Kind = TNoticeNavigationKind::Load;
    int Index = -1;  // the entry to open (OpenUrl only)
};

// What the notice page does with a navigation to target while the notice has
// openUrlCount openable entries: close (the close address in any case), open an entry
// (an open-URL request whose index is a non-negative integer below the count), ignore
// (any other open-URL request: nothing is opened, the page stays), or load it.
TNoticeNavigation DecideNoticeNavigation(const QString& target, int openUrlCount);

// Only http and https entries are opened in the user's browser.
bool IsOpenableNoticeUrl(const QString& url);
