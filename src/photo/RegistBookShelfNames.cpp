/*
 * ListupRegistBookShelfNames narrows its arguments to one construction id, reads that
 * construction's folder tree and lets exceptions through; RegistBookShelfRows calls it and turns
 * both an exception and an empty list into one default row.
 */
#include "photo/RegistBookShelfNames.h"

#include "album/P2019.h"
#include "album/P2019Kouji.h"
#include "album/PellaroBookShelf.h"
#include "photo/AlbumRegistPlan.h"
#include "shell/Log.h"

QStringList ListupRegistBookShelfNames(int koujiId, const QString& koujiName, int referenceNumber)
{
    QStringList names;
    // A negative reference number ends the call even when the id is valid: (12, "", -1) lists
    // nothing, while (12, "", 0) goes on and needs no name search.
    if (referenceNumber < 0 || (koujiId <= 0 && koujiName.isEmpty()))
        return names;
    if (koujiId <= 0) {
        TPellaroBookShelfList constructions;
        if (referenceNumber > 0)
            TPellaroBookShelf::ListupBookShelfByKijunAndName(referenceNumber, koujiName, constructions);
        else
            TPellaroBookShelf::ListupBookShelfByGroupAndName(pkgNormal, koujiName, constructions);
        // The name must be unambiguous: with two hits, taking the first could list the shelves of
        // another construction.
        if (constructions.size() != 1)
            return names;
        koujiId = constructions.front()->KoiujiID();
    }
    const std::unique_ptr<TP2019Kouji> tree = TP2019::GetBookShelfTreeEx(koujiId);
    if (!tree)
        return names;
    TP2019FolderArray folders;
    tree->GetChildsSortedByPellaroIndex(folders);
    for (const TP2019Folder* folder : folders)
        if (!folder->IsSystem())
            names << folder->Name();
    return names;
}

QStringList RegistBookShelfRows(int koujiId, const QString& koujiName, int referenceNumber)
{
    QStringList rows;
    try {
        rows = ListupRegistBookShelfNames(koujiId, koujiName, referenceNumber);
    } catch (...) {
        WriteLogFailed(QStringLiteral("TSelectRegistBookShelfFrame.UpdateBookShelfList"), std::current_exception());
        rows.clear();
    }
    // An empty answer and a logged failure both end up here, so the caller cannot tell them apart
    // by the rows.
    if (rows.isEmpty())
        rows << TAlbumRegistPlan::DefaultBookShelfName();
    return rows;
}
