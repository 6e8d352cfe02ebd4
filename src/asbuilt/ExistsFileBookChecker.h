#pragma once
// Matches the documents of a downloaded cloud construction by name against the file
// books of an album construction: a document whose name is a book's name gets that
// book's document id as its merge target (the first book of a name wins). Every
// document's earlier merge target is cleared first, so a check of another album
// construction never leaves a target from the last one.

#include "asbuilt/DekigataArchiveImporter.h"
#include "blackboard/DekigataCloudKouji.h"

#include <memory>

class TExistsFileBookChecker : public TDekigataArchiveImporter {
public:
    explicit TExistsFileBookChecker(QObject* owner);
    ~TExistsFileBookChecker() override;

    const std::shared_ptr<TDekigataCloudKouji>& CloudKouji() const { return FClouDkouji; }
    void SetCloudKouji(std::shared_ptr<TDekigataCloudKouji> value) { FClouDkouji = std::move(value); }
    // At least one document has a file book of the same name.
    bool HasExistsFileBook() const { return FHasExistsFileBook; }

protected:
    void DoExecute() override;
    QString LogTag() const override { return QStringLiteral("TExistsFileBookChecker"); }

private:
    std::shared_ptr<TDekigataCloudKouji> FClouDkouji;
    bool FHasExistsFileBook = false;
};
