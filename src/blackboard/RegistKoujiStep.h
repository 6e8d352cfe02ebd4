#pragma once
// The construction choice of the blackboard registration wizard: besides the album
// product's bookshelves, the constructions delivered before (the construction cache),
// the look-up of a cached construction's bookshelf, and the checks of the chosen
// construction before the template page.

#include "album/KoujiCache.h"
#include "blackboard/KoujiStep.h"

#include <functional>

class TKokubanStepReports;

class TRegistKoujiStep : public TKoujiStep {
public:
    TRegistKoujiStep(IPairingStepView& view, TKokubanStepReports& reports);

    // The construction is taken from the album product rather than from the cache.
    bool UsePellaroKouji() const { return FUsePellaroKouji; }
    void SetUsePellaroKouji(bool value) { FUsePellaroKouji = value; }
    // The start-up command's construction, taken as a bookshelf of the album product.
    bool TakeCommandKouji();

    // A construction of the cache page (none: all cleared); it has no bookshelf yet.
    void KoujiCacheSelected(const TKoujiCacheItem* item);
    // The constructions of the construction cache of the chosen kind's groups.
    TKoujiCacheItemList KoujiCacheItems() const;
    TKoujiCacheItem* SelectedKoujiCacheItem() const;
    // The album product's bookshelf of the cached construction gives its id and data
    // folder; none found leaves both.
    void LookupBookShelf();
    // The checks of the chosen construction; accepted runs when it may go on to the
    // template page (after a question where a construction of the other kind has the
    // same name).
    void Check(std::function<void()> accepted);

private:
    TKokubanStepReports& FReports;
    bool FUsePellaroKouji = false;
};
