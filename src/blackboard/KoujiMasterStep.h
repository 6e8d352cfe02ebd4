#pragma once
// The photo-organisation tree of a construction read from the album product, as the
// blackboard and measurement wizards read it: from the photo-organisation information
// first, and on request from the construction master when that holds no organisation.
// The wizard decides through the hook which page shows an organised tree.

#include "album/KoujiMasterImporter2.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class IKokubanStepView;
class TKokubanStepReports;
class TKoujiMasterItem;
class TKoujiStep;

class TKoujiMasterStep {
public:
    struct THooks {
        // A tree with organisation was read (more than one top node, or a grandchild).
        std::function<void()> Organised;
    };

    // Reads the construction of kouji; the workers are children of owner.
    TKoujiMasterStep(IKokubanStepView& view, TKokubanStepReports& reports, const TKoujiStep& kouji, QObject* owner,
                     THooks hooks);
    ~TKoujiMasterStep();

    TKoujiMasterItem* Root() const { return FKoujiMasterRoot.get(); }
    bool RootIsPellaroMaster() const { return FKoujiMasterRootIsPellaroMaster; }
    void FreeTree();
    TKoujiMasterImporter2* Importer() const { return FKoujiMasterImporter2; }

    // Reads the tree (nothing while a reading runs); the tree held is freed first.
    void Start(bool usePellaroMaster);
    // The window closes: the reading stops when stop, else it runs on and its reports
    // are ignored.
    void Close(bool stop);

private:
    void Finished(TKoujiMasterImporter2* sender);

    IKokubanStepView& FView;
    TKokubanStepReports& FReports;
    const TKoujiStep& FKouji;
    QObject* FOwner;
    THooks FHooks;
    std::unique_ptr<TKoujiMasterItem> FKoujiMasterRoot;
    bool FKoujiMasterRootIsPellaroMaster = false;
    QPointer<TKoujiMasterImporter2> FKoujiMasterImporter2;
};
