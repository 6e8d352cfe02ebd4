#pragma once
// The bookshelves a construction of the album product offers for new albums: the
// names of its top-level bookracks in the album product's own order, without its
// system bookracks. The bookshelf page of the album creation wizard lists them.

#include <QString>
#include <QStringList>

// Raises the album product's errors (not installed, a failed command, a reply of the
// wrong shape). A negative reference number lists nothing. A construction id above 0
// is the construction, whatever its name. Without one, an empty name lists nothing;
// with a reference number above 0 the construction is the one of that standard with
// exactly that name, with 0 the general-works one whose trimmed name is equal; none or
// more than one such construction lists nothing.
QStringList ListupRegistBookShelfNames(int koujiId, const QString& koujiName, int referenceNumber);

// The rows of the bookshelf page: those names, or the single row "新しい本棚" when
// there is none. A failure to read the album product is logged and gives that single
// row as well: the page then still offers the bookshelf the registration creates.
QStringList RegistBookShelfRows(int koujiId, const QString& koujiName, int referenceNumber);
