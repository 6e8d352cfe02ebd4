#pragma once
// Opens the wizards of the first menu. Each wizard registers how it is created and how
// its results are read.
// A wizard opens hidden at the menu's place, application-modal, without ending the
// program when it closes; its results are read when it closes and handed over from a
// queued call, after which the window is released.

#include "app/FirstMenuServices.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class TBaseForm;

struct TWizardEntry {
    std::function<TBaseForm*(QWidget* owner, const TWizardInputs& inputs)> Create;
    // Without it the results are NeedUpdateConnect of the common window.
    std::function<TWizardResults(TBaseForm* wizard)> Results;
};

class TWizardFactory : public IWizardFactory {
public:
    explicit TWizardFactory(QWidget* owner);

    void Register(TWizardKind kind, TWizardEntry entry);
    TWizardHandle Open(const TWizardInputs& inputs, TClosed closed) override;


private:
    QPointer<QWidget> FOwner;
    std::map<TWizardKind, TWizardEntry> FEntries;
};
