#pragma once
// The construction of the album creation wizard: the construction of the photos
// chosen, the album product's construction and bookshelf they go into (remembered per
// construction of the photos, found by name, taken from the start-up command or chosen
// on their pages), and the question about an older edition of the album product that
// holds a construction of the same name.

#include "album/KoujiItems.h"
#include "album/PellaroBookShelf.h"
#include "shell/AppTypes.h"

#include <QString>
#include <memory>

class IAlbumStepView;

class TAlbumKoujiStep {
public:
    // The album product's construction of the photos' name.
    enum TFind {
        fkFound,      // one, or none and the registration creates it
        fkSeveral,    // several: the user chooses on the construction list
        fkNotExists,  // none, and an electronic-delivery construction is not created
    };
    // What Next on a page of choices takes.
    enum TTake {
        tkNone,        // nothing chosen
        tkOtherKijun,  // an album product construction of another standard than the photos'
        tkSame,        // the choice made before
        tkChanged,     // a new choice
    };

    explicit TAlbumKoujiStep(IAlbumStepView& view);
    ~TAlbumKoujiStep();

    // The construction of the photos (nullptr: none chosen).
    TKoujiItem* KoujiItem() const { return FKoujiItem; }
    QString PhotosKoujiName() const { return FKoujiItem ? FKoujiItem->KoujiName() : QString(); }
    int PhotosReferenceNumber() const { return FKoujiItem ? FKoujiItem->ReferenceNumber() : 0; }
    // The photos are of an electronic-delivery construction.
    bool IsCals() const;
    // The standard groups of the album product construction list.
    TPellaroKijunGroups RegistKoujiGroups() const;

    // The album product's construction (id 0: not known yet) and bookshelf.
    int RegistKoujiId() const { return FRegistKoujiId; }
    void SetRegistKoujiId(int value) { FRegistKoujiId = value; }
    const QString& RegistKoujiName() const { return FRegistKoujiName; }
    int RegistReferenceNumber() const { return FRegistReferenceNumber; }
    const QString& RegistBookShelfName() const { return FRegistBookShelfName; }

    // Chooses the construction of the photos (none: all cleared) with the album
    // product's construction and bookshelf remembered for it.
    void Select(TKoujiItem* item);
    // Remembers the album product's construction and bookshelf for the photos'.
    void SaveRegistTarget() const;

    // The construction of the start-up command (koujiId 0: none), read when the import
    // starts; taken once.
    void LoadCommandBookShelf(int koujiId);
    std::unique_ptr<TPellaroBookShelf> TakeCommandBookShelf() { return std::move(FCommandBks); }
    // The construction of the photos that an album product construction names.
    static TKoujiItem* FindPhotosOf(TKoujiItems& items, const TPellaroBookShelf& bks);
    // The album product's construction taken as the target, with its bookshelf.
    void TakeRegistKouji(const TPellaroBookShelf& bks);
    // Looks the album product's construction up by the photos' name (once known, it
    // stays).
    TFind FindRegistKouji(TTargetAppType targetAppType);

    // The pages' choices: the album product's construction on its list, the bookshelf
    // on its list.
    void ClearPage();
    void RegistKoujiSelected(const TPellaroBookShelf* bks);
    bool RegistKoujiChosen() const { return FPageBks.Chosen; }
    void BookShelfSelected(const QString& name) { FPageBookShelfName = name; }
    TTake TakeChosenRegistKouji();
    TTake TakeChosenBookShelf();

    // The alert page's text when the album product holds no construction for the photos.
    QString NotExistsMessage() const;
    // An older edition of the album product holds a construction of the target's name,
    // and the question about it was not answered yes before; yes is remembered.
    bool OldEditionQuestionDue() const;
    void OldEditionAccepted() const;

private:
    // The bookshelf remembered for the photos when the target is the one remembered,
    // the one the album product showed last for an existing construction, the default
    // name otherwise.
    QString RegistBookShelfName(int koujiId, bool showProgress) const;

    IAlbumStepView& FView;
    TKoujiItem* FKoujiItem = nullptr;
    int FRegistKoujiId = 0;
    QString FRegistKoujiName;
    int FRegistReferenceNumber = 0;
    QString FRegistBookShelfName;
    std::unique_ptr<TPellaroBookShelf> FCommandBks;
    struct TChosenBks {
        bool Chosen = false;
        int Id = 0;
        QString Name;
        int KijunNo = 0;
    } FPageBks;
    QString FPageBookShelfName;
};
