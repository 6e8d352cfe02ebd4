#pragma once
// Photos of an import for the registration tests: a photo information record with its
// blackboard fields and organisation values, and optionally a local file of a given size.

#include "album/KoujiInfoItem.h"
#include "album/KoujiItems.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

struct TPhotoField {
    int Index;
    TKokubanFieldType Type;
    QString Title;
    QString Value;
    QString Name = QString();
};

struct TPhotoSpec {
    // Organisation values 大分類 .. 細別 and the photo title.
    std::vector<QString> Organize;
    std::vector<TPhotoField> Fields;
    // The local copy (a file of Size bytes is written under the test's root); empty
    // for no path.
    QString File;
    qint64 Size = 1000;
    TDateTime ExifDate = 45296.5;
    bool Registered = false;
    bool Representative = false;
    bool Frequency = false;
};

inline TKoujiInfoItem* MakePhoto(const TPhotoSpec& shape, const QString& folder = QString())
{
    auto* photo = new TKoujiInfoItem;
    for (size_t i = 0; i < shape.Organize.size() && i < OrganizeInfoTypeCount; ++i)
        photo->SetOrgnizeInfo(TOrganizeInfoType(i), shape.Organize[i]);
    for (const TPhotoField& f : shape.Fields)
        photo->AddField(new TKoujiInfoField(f.Index, f.Value, f.Title, f.Name, f.Type));
    if (!shape.File.isEmpty()) {
        const QString path = folder + QLatin1Char('/') + shape.File;
        WriteTestFile(path, QByteArray(int(shape.Size), 'x'));
        photo->SetPath(path);
    }
    photo->SetSize(shape.Size);
    photo->SetExifDate(shape.ExifDate);
    photo->SetAlreadyRegisted(shape.Registered);
    photo->SetIsRepresentative(shape.Representative);
    photo->SetIsFrequencyOfSubmission(shape.Frequency);
    photo->SetDeviceAppId(QStringLiteral("app"));
    return photo;
}

// A construction of the standard holding the photos, owned by a shared pointer as the
// album creation wizard hands it to the workers.
inline std::shared_ptr<TKoujiItem> MakeKouji(int referenceNumber, const std::vector<TPhotoSpec>& photos,
                                             const QString& folder = QString(),
                                             const QString& name = QStringLiteral("県道改良工事"))
{
    auto kouji = std::make_shared<TKoujiItem>(QString(), referenceNumber, name);
    for (const TPhotoSpec& shape : photos)
        kouji->AddItem(MakePhoto(shape, folder));
    return kouji;
}

inline QList<TKoujiInfoItem*> PhotosOf(const TKoujiItem& kouji)
{
    QList<TKoujiInfoItem*> photos;
    kouji.GetAllItems(photos);
    return photos;
}
