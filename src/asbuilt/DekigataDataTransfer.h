#pragma once
// The worker that sends file books to the as-built tablet app through the cloud.
//
// It gathers the books' data folders (in book order, a later file replacing one of the
// same relative path) in a work folder "Dekigata/Work/<yyyymmdd_hhnnss_zzz>-<pid>", writes
// the merged DekigataData.json when there are two or more books, and for a blackboard
// transfer the as-built templates under "kokubanTmpl/" and "DocumentsData.json". The
// folder is zipped with the package password into "<work folder>.zip" (compressed on
// all cores, like the blackboard package), renamed to ".dip", and that one package is
// uploaded once for every chosen installation: an upload address is asked for each
// with the package's MD5, then the file is PUT there. Progress: the package fills
// 0-50, the uploads 50-100 in equal shares, one per installation. The work folder, whose
// data is not encrypted, goes as soon as the package is made; the zip and the package
// never outlive the run (a killed run's are removed at the next start).
//
// The books are copied when they are handed over (paths, document id, template type,
// organisation path): the wizard may change its books at once. Reports run on the main
// thread while the worker waits; the last one is exactly one of dtctFinished,
// dtctAborted, dtctFailed. While the HTTP client waits to retry a request, dtctRetrying
// comes before each pause; once the retries are spent the failure follows at once.

#include "asbuilt/TransferDataType.h"
#include "album/KoujiMasterItem.h"
#include "blackboard/PairingInfo.h"
#include "platform/Exception.h"
#include "shell/JsonFwd.h"
#include "shell/Worker.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TDekigataFileBook;

enum TDekigataTransferCallbackType {
    dtctStarted,
    dtctInterim,
    dtctFailed,
    dtctAborted,
    dtctFinished,
    // The cloud is out of reach and the HTTP client waits to retry (Retry() tells which);
    // the progress is the one last reported.
    dtctRetrying,
};

class TDekigataDataTransfer : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    using TDekigataDataCallback =
        std::function<void(TDekigataDataTransfer* Sender, TDekigataTransferCallbackType CallbackType, int Progress)>;

    // What the transfer keeps of one book.
    struct TBook {
        QString DataJsonPath;
        QString DataFolderPath;
        int DocumentId = 0;
        int KokubanType = 0;
        TKoujiMasterInfoArray OrganizeInfos;
    };

    // The password of every ".dip" package (and of the cloud's as-built packages).
    static QString DipPassword() { return QStringLiteral("Wq#4Lm!x"); }

    explicit TDekigataDataTransfer(QObject* owner);
    ~TDekigataDataTransfer() override;

    // Inputs, set before Start().
    const QString& ConstructionName() const { return FConstructionName; }
    void SetConstructionName(const QString& value) { FConstructionName = value; }
    int ReferenceNumber() const { return FReferenceNumber; }
    void SetReferenceNumber(int value) { FReferenceNumber = value; }
    TTransferDataType TransferDataType() const { return FTransferDataType; }
    void SetTransferDataType(TTransferDataType value) { FTransferDataType = value; }
    const TPairingInfoArray& PairingInfos() const { return FPairingInfos; }
    void SetPairingInfos(const TPairingInfoArray& value) { FPairingInfos = value; }
    // Copies what the transfer needs of each book, in order.
    void SetFileBookArray(const std::vector<TDekigataFileBook*>& books);
    void SetBooks(const std::vector<TBook>& books) { FBooks = books; }
    const std::vector<TBook>& Books() const { return FBooks; }
    void SetCallback(const TDekigataDataCallback& value) { FCallback = value; }

    // Results, complete when the last report runs.
    TDekigataTransferCallbackType CallbackType() const { return FCallbackType; }
    int CallbackProgress() const { return FCallbackProgress; }
    // During a dtctRetrying report: the retry that follows the pause (1 to 4). The
    // report carries it to the main thread; only the main thread reads or writes it.
    int Retry() const { return FRetry; }
    // "<class> raised. (<message>)" after a failure.
    const QString& ErrorMessage() const { return FErrorMessage; }
    // The installations that received the package, in order.
    const QStringList& DeliveredSerialIds() const { return FDeliveredSerialIds; }

    // The blackboard description of the books ("DocumentsData.json").
    static TJson DocumentsJson(int referenceNumber, const std::vector<TBook>& books);
    // The merged DekigataData.json of two or more books: the first readable book file
    // with the document of every later book from another file appended to its
    // "dekigata". Nothing when no book file is readable; baseIndex is the base's book.
    // A "dekigata" that is not an array raises EInnerError.
    static std::optional<TJson> MergedDekigataJson(const std::vector<TBook>& books, int& baseIndex);

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TDekigataDataTransfer"); }

private:
    void Run();
    // retry: the retry that follows the pause, carried by a dtctRetrying report.
    void DoCallback(TDekigataTransferCallbackType type, int progress, int retry = 0);
    void LogState(TDekigataTransferCallbackType type);
    void SetStage(int base, int range, int preProgress);
    void StageProgress(int progress);

    void CreateWorkDirectory();
    void CopyDataFiles();
    void CopyKokubanTmpls(const TBook& book);
    void SaveMergedDekigataJson();
    void SaveDocumentsJson();
    void CreateDipFile();
    void UploadDipFile();

    QString FConstructionName;
    int FReferenceNumber = 0;
    TTransferDataType FTransferDataType = tdtData;
    TPairingInfoArray FPairingInfos;
    std::vector<TBook> FBooks;
    TDekigataDataCallback FCallback;

    TDekigataTransferCallbackType FCallbackType = dtctStarted;
    int FCallbackProgress = 0;
    int FRetry = 0;  // main thread only
    int FProgressBase = 0;
    int FProgressRange = 100;
    int FPreProgress = -1;
    QString FErrorMessage;
    QStringList FDeliveredSerialIds;

    QString FWorkDir;
    QString FDipPath;
};
