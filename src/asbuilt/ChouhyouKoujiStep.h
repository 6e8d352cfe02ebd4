#pragma once
// The album construction that receives the report: found by the cloud construction's
// name among the album product's constructions, chosen from their list, or a new one of
// that name (id 0) that the report creation registers.

#include "album/PellaroBookShelf.h"

#include <QString>

class ICreateChouhyouView;

class TChouhyouKoujiStep {
public:
    // What the search by name found.
    enum TFound { kfOne, kfNone, kfSeveral };

    explicit TChouhyouKoujiStep(ICreateChouhyouView& view);

    int KoujiId() const { return FKoujiId; }
    const QString& KoujiName() const { return FKoujiName; }
    // Another cloud construction: the album construction is looked up again by name.
    void Reset(const QString& name);
    // The construction the report creation registered (kept also when it failed later,
    // so that a retry updates it).
    void SetKoujiId(int value) { FKoujiId = value; }

    // Looks the name up among the album product's constructions (trimmed names) behind
    // the ticking progress; exactly one is taken. What the album product raises passes on
    // after the progress is hidden.
    TFound Find();

    // The list page is entered: nothing chosen on it yet.
    void EnterListPage();
    // A bookshelf row of the list (none: cleared); whether one is chosen.
    bool BookShelfSelected(const TPellaroBookShelf* bks);
    // Next on the list page: the row becomes the construction; false without one.
    bool TakePageChoice();

private:
    ICreateChouhyouView& FView;
    int FKoujiId = 0;
    QString FKoujiName;
    // The construction chosen on the album product's list, until Next takes it.
    int FPageKoujiId = 0;
    QString FPageKoujiName;
};
