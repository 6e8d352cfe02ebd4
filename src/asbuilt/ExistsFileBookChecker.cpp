/*
 * Runs the archive import of its base class, indexes the resulting books by name and writes their
 * ids into the cloud documents.
 */
#include "asbuilt/ExistsFileBookChecker.h"

#include <QHash>

TExistsFileBookChecker::TExistsFileBookChecker(QObject* owner) : TDekigataArchiveImporter(owner) {}

TExistsFileBookChecker::~TExistsFileBookChecker() = default;

void TExistsFileBookChecker::DoExecute()
{
    const std::vector<TDekigataData*> documents =
        FClouDkouji ? FClouDkouji->DekigataDatas() : std::vector<TDekigataData*>();
    for (TDekigataData* document : documents)
        document->SetMergeDocumentId(0);
    ImportArchives();
    if (FArchiveList.empty())
        return;
    // The map borrows its pointers from FArchiveList, so the list must not change while the map is
    // in use.
    QHash<QString, const TDekigataFileBook*> byName;
    // The test keeps the first book, because QHash::insert would replace it with a later one of
    // the same name.
    for (const auto& book : FArchiveList)
        if (!byName.contains(book->Name()))
            byName.insert(book->Name(), book.get());
    for (TDekigataData* document : documents) {
        const auto it = byName.constFind(document->Documentname());
        if (it == byName.constEnd())
            continue;
        document->SetMergeDocumentId((*it)->DocumentId());
        FHasExistsFileBook = true;
    }
}
