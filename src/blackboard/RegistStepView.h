#pragma once
// What the blackboard registration wizard's own phases (the editors' blackboards and
// their count questions, the export) ask of its window, besides the shared phases'.

#include "blackboard/KokubanData.h"
#include "blackboard/KokubanStepReports.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TKokubanDataItem;

class IRegistStepView : public virtual IKokubanStepView {
public:
    virtual TKokubanColor PageKokubanColor() const = 0;
    // Hides the page frame (the export has finished; the next step replaces it).
    virtual void HidePage() = 0;

    // The grid editor (mmNormalData).
    virtual int GridModifiedCount() const = 0;
    virtual void GridListupModified(std::vector<std::unique_ptr<TKokubanData>>* list) = 0;
    // The tree editor (mmCalsData).
    virtual int TreeKokubanCount() const = 0;
    virtual int TreeNewKokubanCount() const = 0;
    virtual void TreeRegistKokubanData() = 0;
    virtual std::vector<const TKokubanDataItem*> TreeKokubanItems() = 0;

    // The save of the partner-system file: the chosen path, nullopt when cancelled.
    virtual std::optional<QString> ChooseWzbPath(const QString& folder, const QString& fileName) = 0;
};
