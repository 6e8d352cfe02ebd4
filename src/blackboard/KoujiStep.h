#pragma once
// The construction a blackboard or measurement wizard works on: the standard chosen,
// the album construction taken from a bookshelf row or from the start-up command, and
// what is kept per construction (the template type and colour chosen last, the record
// in the construction cache). Both wizards hold one; the registration wizard's
// construction cache page and checks build on it.

#include "album/PellaroBookShelf.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/PairingInfo.h"

#include <QString>
#include <memory>

class IPairingStepView;

class TKoujiStep {
public:
    explicit TKoujiStep(IPairingStepView& view);
    virtual ~TKoujiStep();

    TPellaroKijunKind KijunKind() const { return FKijunKind; }
    TPellaroKijunGroups KijunGroups() const { return KijunKindToGroups(FKijunKind); }
    int KoujiId() const { return FKoujiId; }
    const QString& KoujiName() const { return FKoujiName; }
    const QString& CompanyName() const { return FCompanyName; }
    const QString& BookShelfDirectory() const { return FBookShelfDirectory; }
    int CalsReferenceNumber() const { return FCalsReferenceNumber; }

    // The standard page: it starts without a standard number; its choice enables Next
    // unless it is unknown.
    void EnterKijunPage() { FCalsReferenceNumber = 0; }
    void SelectKijun(TPellaroKijunKind value);
    // A bookshelf row of the album product (none: all cleared), the contractor as the
    // company; Next while the construction has a name.
    void BookShelfSelected(const TPellaroBookShelf* bks);

    // The construction of the start-up command, read when the wizard starts (what the
    // reading raises passes on and leaves none).
    void LoadCommandBookShelf(int koujiId);
    bool HasCommandBookShelf() const { return bool(FCommandBks); }
    // Takes it as the chosen construction, once: the standard by its number, the
    // orderer as the company. False when there is none.
    bool TakeCommandBookShelf();

    // Starts the album product without a construction, for the user to add one there;
    // false when the album product 2020 or later is not installed.
    static bool BootPellaro();

    // The template type and colour chosen last for this construction.
    int SavedKokubanType() const;
    int SavedKokubanColor() const;
    void SaveKokubanChoice(int type, TKokubanColor color) const;
    // Records the construction in the construction cache for every installation, now,
    // and writes the cache file at once.
    void RecordInKoujiCache(const TPairingInfoArray& infos) const;

protected:
    IPairingStepView& FView;
    TPellaroKijunKind FKijunKind = pkkUnknown;
    int FKoujiId = 0;
    QString FKoujiName;
    QString FCompanyName;
    QString FBookShelfDirectory;
    int FCalsReferenceNumber = 0;
    std::unique_ptr<TPellaroBookShelf> FCommandBks;
};
