#pragma once
// The registration-state check of the album creation wizard: the checker of which of
// the chosen construction's photos the album product holds already, with its progress
// and the reading of its end. The wizard decides what follows.

#include "photo/AlbumJob.h"
#include "photo/RegistStateChecker.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TRegistStateStep {
public:
    // The album product's construction the photos go into (id 0: looked up by name and
    // standard number).
    struct TTarget {
        int KoujiId = 0;
        QString KoujiName;
        int ReferenceNumber = 0;
    };

    // The checker is a child of owner; ended runs on its end.
    TRegistStateStep(IAlbumStepView& view, QObject* owner, std::function<void(TAlbumJobEnd end)> ended);

    TRegistStateChecker* Checker() const { return FJob.Worker(); }
    // The construction the last check asked about, and its failure.
    const QString& KoujiName() const { return FKoujiName; }
    const QString& ErrorMessage() const { return FErrorMessage; }
    // The last check that finished left photos to register.
    bool HasRegistPhotos() const { return FHasRegistPhotos; }
    // The photos of the last finished check that the album product cannot take because
    // it holds another file under their connect hash (local paths).
    const QStringList& SameHashPaths() const { return FSameHashPaths; }

    // Checks the photos (kept alive by keeper while the checker reads them); false when
    // a check runs or the window's job semaphore is taken.
    bool Start(const TTarget& target, const QList<TKoujiInfoItem*>& photos, std::shared_ptr<const void> keeper);
    // The window closes: the check is asked to stop and let go.
    void Close() { FJob.Close(); }

private:
    void Report(TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc, int progress);
    TAlbumJobEnd EndOf(TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc);

    IAlbumStepView& FView;
    QObject* FOwner;
    std::function<void(TAlbumJobEnd)> FEnded;
    TAlbumJob<TRegistStateChecker> FJob;
    QString FKoujiName;
    QString FErrorMessage;
    bool FHasRegistPhotos = false;
    QStringList FSameHashPaths;
};
