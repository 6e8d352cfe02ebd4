/*
 * Holds one cloud construction whose documents are filled by LoadDekigataJson and handed out as
 * raw pointers. One recursive mutex guards what a load can change, while the times and the address
 * are constant and need no lock. A load destroys the previous documents, so pointers obtained from
 * DekigataDatas must not be used after it. The comparer works on the insert time alone and needs
 * no load.
 */
#include "blackboard/DekigataCloudKouji.h"

#include "blackboard/DekigataJsonFile.h"
#include "platform/Locked.h"

#include <QMutexLocker>
#include <cmath>

TDekigataCloudKouji::TDekigataCloudKouji(const QString& AConstructionName, const QString& AUrl, TDateTime AInsertDT,
                                         TDateTime AExpiredDT)
    : FConstructionName(AConstructionName), FInsertDT(AInsertDT), FExpiredDT(AExpiredDT), FDownloadUrl(AUrl)
{
}

TDekigataCloudKouji::~TDekigataCloudKouji() = default;

int TDekigataCloudKouji::ConstructionId() const { return ReadLocked(FLock, FConstructionId); }

// The characters are removed from a copy at every read; the stored name keeps them.
QString TDekigataCloudKouji::ConstructionName() const
{
    QMutexLocker lock(&FLock);
    QString name = FConstructionName;
    name.remove(QChar(0x0D));
    name.remove(QChar(0x0A));
    name.remove(QChar(0x08));
    return name;
}

QString TDekigataCloudKouji::DataJsonPathPath() const { return ReadLocked(FLock, FDataJsonPath); }

QString TDekigataCloudKouji::DataFolderPath() const { return ReadLocked(FLock, FDataFolderPath); }

int TDekigataCloudKouji::DekigataDataCount() const
{
    QMutexLocker lock(&FLock);
    return int(FDekigataDic.size());
}

std::vector<TDekigataData*> TDekigataCloudKouji::DekigataDatas() const
{
    QMutexLocker lock(&FLock);
    std::vector<TDekigataData*> list;
    list.reserve(FDekigataDic.size());
    for (const auto& [id, data] : FDekigataDic)
        list.push_back(data.get());
    return list;
}

// The lock is held while the file is read, so other threads see either the state before the load
// or its result, and wait in between.
void TDekigataCloudKouji::LoadDekigataJson(const QString& AJsonPath)
{
    QMutexLocker lock(&FLock);
    // Clearing comes before Load, which can raise; that is why a failed load leaves no documents.
    // The path, folder and construction id are assigned only after Load returns and keep their
    // former values on failure.
    FDekigataDic.clear();
    const TDekigataJsonFile file = TDekigataJsonFile::Load<EInnerError>(AJsonPath);
    FDataJsonPath = file.Path;
    FDataFolderPath = file.FolderPath;
    FConstructionId = file.ConstructionId;
    // The list's name stays when the file names no construction.
    if (file.ConstructionName)
        FConstructionName = *file.ConstructionName;
    for (const TJson* document : file.Documents()) {
        auto data = std::make_unique<TDekigataData>();
        data->LoadFromJson(*document);
        // std::move only casts here, so DocumentId is still read from a live object. For an id
        // already present try_emplace takes nothing, and the later document is freed at the end of
        // the pass.
        FDekigataDic.try_emplace(data->DocumentId(), std::move(data));
    }
}

int TDekigataCloudKoujiInsertDTComparer::Compare(const TDekigataCloudKouji* Left, const TDekigataCloudKouji* Right)
{
    // Whole milliseconds, so that equal times read from the list compare equal and the
    // order stays a strict weak ordering.
    const auto ms = [](TDateTime dt) { return std::llround(dt * 86400000.0); };
    // A TDateTime counts days, hence the factor for milliseconds. With 2000 on the left and 1000
    // on the right the result is -1, which puts the newer left one first.
    const long long left = ms(Left->InsertDT());
    const long long right = ms(Right->InsertDT());
    return left < right ? 1 : (left > right ? -1 : 0);
}
