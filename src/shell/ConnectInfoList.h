#pragma once
// The server's notices of the run and which of them the user has read.
//
// The update check fills the list from the program information's "info_list"; the
// first menu shows the unread notices one after another. "InfoReadList.json" in the
// per-user data folder maps each notice id to the local date ("yyyy-mm-dd") it was
// last marked read. Frequency 2 shows a notice once a day, 3 once only, any other
// value at every start (once per run, since a notice marked read leaves the list).
//
// One process-wide list behind a lock: the update check thread writes it while the
// main thread may read it. Items leave the list as copies, never as pointers into it.

#include "shell/JsonFwd.h"
#include "shell/NoticeRecord.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TConnectInfoItem {
public:
    const QString& InfoId() const { return FInfoId; }
    const QString& InfoType() const { return FInfoType; }
    const QString& Title() const { return FTitle; }
    const QString& Url() const { return FUrl; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Frequency() const { return FFrequency; }
    const QStringList& OpenUrlList() const { return FOpenUrlList; }

    // What the notice overlay shows.
    TNoticeRecord ToNoticeRecord() const { return {FUrl, FWidth, FHeight, FOpenUrlList}; }

    // An item from one "info_list" element (an object).
    static TConnectInfoItem FromJson(const TJson& obj);

private:
    friend class TConnectInfoList;
    QString FInfoId;
    QString FInfoType;
    QString FTitle;
    QString FUrl;
    int FWidth = 0;
    int FHeight = 0;
    int FFrequency = 0;
    QStringList FOpenUrlList;
    quint64 FSerial = 0;  // identity within the run's list
};

class TConnectInfoList {
public:
    TConnectInfoList() = delete;

    static constexpr int FrequencyDaily = 2;
    static constexpr int FrequencyOnce = 3;

    // Replaces the list by the valid notices of the reply's "info_list" (id and url
    // not empty, width and height above 0); the others are logged and dropped.
    static void UpdateFromApiJson(const TJson& ARootJson);
    // The first unread notice in the reply's order; nothing when none is left.
    static std::optional<TConnectInfoItem> GetNextUnread();
    // Records today as the notice's read date and removes it from the list.
    static void MarkAsRead(const TConnectInfoItem& AInfo);
    // The notices kept, in order.
    static std::vector<TConnectInfoItem> Items();
    static void Clear();

    // "InfoReadList.json" in the per-user data folder.
    static QString ReadListPath();
};
