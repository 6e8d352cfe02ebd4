/*
 * Keeps the server's notices in memory and picks, against a JSON file of read dates, the next one
 * to show. UpdateFromApiJson fills the list, GetNextUnread hands out a copy of the first unread
 * item, and MarkAsRead records its date and erases it, so that the following GetNextUnread moves
 * on. gLock guards gItems and gNextSerial; the file work is done without holding it. Failures
 * around the file are caught and logged, and a list that cannot be read counts as nothing read.
 */
#include "shell/ConnectInfoList.h"

#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/Compat.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <QDir>
#include <QMutex>

namespace {

const QString kTag = QStringLiteral("TConnectInfoList");

QMutex gLock;
std::vector<TConnectInfoItem> gItems;
// Starts at 1 because an item that never entered the list carries serial 0. Neither Clear nor an
// update resets it, so a copy taken from an earlier list matches no item of a newer one.
quint64 gNextSerial = 1;

QString Text(const TJson& obj, const char* name)
{
    const TJson* v = FindJsonMember(obj, QString::fromLatin1(name));
    return v && v->is_string() ? v->get<QString>() : QString();
}

// A number, or a text holding a decimal number; otherwise 0.
int Number(const TJson& obj, const char* name)
{
    const TJson* v = FindJsonMember(obj, QString::fromLatin1(name));
    if (!v)
        return 0;
    // StrToIntDef also takes leading blanks and hexadecimal: " 320" and "$140" both give 320,
    // while "320px" gives 0.
    if (v->is_string())
        return StrToIntDef(v->get<QString>(), 0);
    return JsonToInt(*v, true).value_or(0);
}

// MarkAsRead stores this text and IsUnread compares it for equality, so with another pattern the
// daily notices already read today would come up again.
QString Today() { return TClock::Instance().Now().date().toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<TJson> LoadReadList()
{
    const QString path = TConnectInfoList::ReadListPath();
    // A missing file is the normal state before the first notice is marked, so it is not logged.
    if (!LongPathFileExists(path))
        return std::nullopt;
    try {
        return LoadJsonObjectFromFile(path);
    } catch (...) {
        QString className;
        QString message;
        DescribeException(std::current_exception(), className, message);
        WriteLog(kTag, QStringLiteral("%1 raised in LoadReadList. (%2)").arg(className, message));
        return std::nullopt;
    }
}

bool IsUnread(const TConnectInfoItem& item, const std::optional<TJson>& readList, const QString& today)
{
    // Without a read list even a once-only notice counts as unread.
    if (!readList)
        return true;
    const TJson* date = FindJsonMember(*readList, item.InfoId());
    if (!date)
        return true;
    // A daily notice is read only if its entry is exactly today's text; an older date or a value
    // that is no string leaves it unread.
    if (item.Frequency() == TConnectInfoList::FrequencyDaily)
        return !(date->is_string() && date->get<QString>() == today);
    // An entry exists at this point: whatever its date, it settles a once-only notice, while other
    // frequencies ignore it.
    return item.Frequency() != TConnectInfoList::FrequencyOnce;
}

}  // namespace

TConnectInfoItem TConnectInfoItem::FromJson(const TJson& obj)
{
    // Nothing is rejected here: missing or mistyped members become empty texts and zeros, which
    // UpdateFromApiJson then checks. FSerial stays 0 until the item is accepted.
    TConnectInfoItem item;
    item.FInfoId = Text(obj, "info_id");
    item.FInfoType = Text(obj, "type");
    item.FTitle = Text(obj, "title");
    item.FUrl = Text(obj, "url");
    item.FWidth = Number(obj, "width");
    item.FHeight = Number(obj, "height");
    item.FFrequency = Number(obj, "frequency");
    if (const TJson* list = FindJsonMember(obj, QStringLiteral("openurl_list")); list && list->is_array()) {
        for (const TJson& url : *list)
            if (url.is_string())
                item.FOpenUrlList << url.get<QString>();
    }
    return item;
}

QString TConnectInfoList::ReadListPath() { return QDir(GetAppDataDir()).filePath(QStringLiteral("InfoReadList.json")); }

void TConnectInfoList::UpdateFromApiJson(const TJson& ARootJson)
{
    QMutexLocker lock(&gLock);
    // Emptied before the reply is examined, so a reply without a usable "info_list" leaves no
    // notices of the previous one behind.
    gItems.clear();
    const TJson* list = FindJsonMember(ARootJson, QStringLiteral("info_list"));
    if (!list || !list->is_array())
        return;
    for (const TJson& element : *list) {
        if (!element.is_object())
            continue;
        TConnectInfoItem item = TConnectInfoItem::FromJson(element);
        if (item.FInfoId.isEmpty() || item.FUrl.isEmpty() || item.FWidth <= 0 || item.FHeight <= 0) {
            WriteLog(kTag, QStringLiteral("UpdateFromApiJson: invalid record skipped. (info_id=%1)").arg(item.FInfoId));
            continue;
        }
        item.FSerial = gNextSerial++;
        gItems.push_back(std::move(item));
    }
    WriteLog(kTag, QStringLiteral("info list updated from api. (count=%1)").arg(gItems.size()));
}

std::optional<TConnectInfoItem> TConnectInfoList::GetNextUnread()
{
    // Read before the lock is taken, so that file access does not hold up a thread waiting for the
    // list.
    const std::optional<TJson> readList = LoadReadList();
    const QString today = Today();
    QMutexLocker lock(&gLock);
    for (const TConnectInfoItem& item : gItems)
        if (IsUnread(item, readList, today))
            return item;
    return std::nullopt;
}

void TConnectInfoList::MarkAsRead(const TConnectInfoItem& AInfo)
{
    try {
        // The empty object lets the first notice ever marked create the file.
        TJson readList = LoadReadList().value_or(TJson::object());
        readList[ToUtf8Std(AInfo.InfoId())] = ToUtf8Std(Today());
        ForceAppDataDir();
        if (!SaveJsonToFile(readList, ReadListPath()))
            WriteLog(kTag, QStringLiteral("EFileStreamError raised in MarkAsRead. (%1 not written)").arg(ReadListPath()));
    } catch (...) {
        QString className;
        QString message;
        DescribeException(std::current_exception(), className, message);
        WriteLog(kTag, QStringLiteral("%1 raised in MarkAsRead. (%2)").arg(className, message));
    }
    // Runs even when the file could not be written; otherwise GetNextUnread would return the same
    // notice again in this run.
    QMutexLocker lock(&gLock);
    for (auto it = gItems.begin(); it != gItems.end(); ++it) {
        // Compared by serial, not by id: of two records with the same info_id only the one shown
        // goes, and if the list was replaced meanwhile nothing is erased.
        if (it->FSerial == AInfo.FSerial) {
            gItems.erase(it);
            break;
        }
    }
}

std::vector<TConnectInfoItem> TConnectInfoList::Items()
{
    QMutexLocker lock(&gLock);
    return gItems;
}

void TConnectInfoList::Clear()
{
    QMutexLocker lock(&gLock);
    gItems.clear();
}
