#pragma once
// Readers of the cloud's JSON replies, as pure functions of the reply text: whatever
// the reply holds, they give a result code and what could be read.

#include "shell/JsonFwd.h"

#include <QString>
#include <QStringList>

struct TDekigataUploadUrlResult {
    int FResultCode = 0;
    QString FUploadUrl;
    QString FAccessUrl;
};

struct TDekigataGetDataResult {
    int FResultCode = 0;
    bool FIsNeedUpdate = false;
    QString FJsonArrayText;
};

// Reads the upload3 reply (see GetUploadUrlList2): the root's "code" with the URLs of
// "upload_url_set" and the serial ids of "alert_serial_id_list", else "errorCode", else 0.
// Only string and number members count as "code" and "errorCode" (a string as its
// decimal value, 0 when it is none; a number as its integer part); of "upload_url_set"
// only an object counts, each member with a non-empty name and a non-empty string or
// number value (its integer part; none beyond the 64-bit range) giving one URL in order; of "alert_serial_id_list" only an array, each
// string element giving one serial id. An empty reply or one that is no JSON object
// gives 0.
int ReadUploadUrlReply(const QString& reply, QStringList& alertSerialIds, QStringList& uploadUrls);

// Reads the createuploads3url reply: "code" (-1 when it is no whole number in range);
// for 200 the texts "upload_s3url" and "access_url"; below 0 "errorCode" instead. An
// empty reply or one that is no JSON object gives code 0.
TDekigataUploadUrlResult ReadDekigataUploadUrlReply(const QString& reply);

// Reads the getdekigatadata reply: "code" as above; for 200 "is_need_update" (only
// true counts) and the array "s3item_list" written back as compact JSON; below 0
// "errorCode". A reply that is no JSON object gives code 0 and is logged.
TDekigataGetDataResult ReadDekigataDataReply(const QString& reply);

// Typed members as the cloud readers take them: a text, else empty; a whole number in
// range, else -1.
QString GetJsonText(const TJson& obj, const QString& name);
int GetJsonInt(const TJson& obj, const QString& name);
