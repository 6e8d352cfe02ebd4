#pragma once
// The worker that lists the as-built packages the cloud holds for one tablet
// installation, as cloud constructions (name, download address, insert and expiry
// time in local time).

#include "asbuilt/CustomCloudKoujiThread.h"
#include "blackboard/DekigataCloudKouji.h"
#include "platform/Exception.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

using TDekigataCloudKoujiPtr = std::shared_ptr<TDekigataCloudKouji>;
using TDekigataCloudKoujiList = std::vector<TDekigataCloudKoujiPtr>;

// What a list result code tells the user: a network failure (12001 or above, the HTTP
// client's errorCode), a refusal of the service (another positive code), no readable
// answer (0 or less), or the list (200).
enum TCloudKoujiListResultKind {
    clrkSucceeded,
    clrkNetworkError,
    clrkServiceRefused,
    clrkNoAnswer,
};
TCloudKoujiListResultKind CloudKoujiListResultKind(int resultCode);

// The cloud constructions of an "s3item_list" array text, in its order. Items that are
// not objects are skipped; missing texts read as empty, missing or out-of-range times
// as 0. A name that cannot be decoded keeps its raw text and is added to undecodable.
TDekigataCloudKoujiList ParseCloudKoujiList(const QString& arrayText, QStringList* undecodable = nullptr);
// A construction name as the list gives it: "%..." URL-encoded UTF-8, else Base64 of
// UTF-8 (line breaks allowed); nothing when it is neither.
std::optional<QString> DecodeCloudKoujiName(const QString& encoded);

class TCloudKoujiListGetter : public TCustomCloudKoujiThread {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    explicit TCloudKoujiListGetter(QObject* owner);
    ~TCloudKoujiListGetter() override;

    const QString& SerialId() const { return FSerialId; }
    void SetSerialId(const QString& value) { FSerialId = value; }

    // The cloud call's result code (0 before it).
    int ResultCode() const { return FResultCode; }
    TCloudKoujiListResultKind ResultKind() const { return CloudKoujiListResultKind(FResultCode); }
    // The tablet app must be updated before its packages can be listed.
    bool NeedUpdate() const { return FNeedUpdate; }
    int KoujiCount() const { return int(FKoujiList.size()); }
    // Hands the constructions to the caller and empties the list.
    TDekigataCloudKoujiList ReleaseAllKouji();

protected:
    void DoExecute() override;
    QString LogTag() const override { return QStringLiteral("TCloudKoujiListGetter"); }

private:
    QString FSerialId;
    int FResultCode = 0;
    bool FNeedUpdate = false;
    TDekigataCloudKoujiList FKoujiList;
};
