#pragma once
// The PDF list of blackboards that the blackboard and measurement wizards write on
// request: the viewer check, the save dialog in the wizard's remembered folder with a
// name from the time, and the PDF creator with its reports.

#include "blackboard/PDFCreator.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class IKokubanStepView;
class TKokubanStepReports;
class TKokubanDataItem;

class TPdfStep {
public:
    // folder is the wizard's remembered folder of the last saved PDF, empty before the
    // first save, kept for the life of the process; the workers are children of owner.
    TPdfStep(IKokubanStepView& view, TKokubanStepReports& reports, QString& folder, QObject* owner);

    TPDFCreator* Creator() const { return FPDFCreator; }

    // Whether a PDF may be written now: a PDF viewer is registered (else its notice is
    // shown) and no PDF is being written.
    bool CanStart();
    // The save dialog for count blackboards; remembers the folder of the chosen path.
    std::optional<QString> ChoosePath(int count);
    // Writes the blackboards (empty places print nothing); nothing while a PDF is being
    // written or without an entry.
    void Start(const std::vector<const TKokubanDataItem*>& items, const QString& companyName, const QString& path);
    // The window closes: the output stops when stop, else it runs on unreported.
    void Close(bool stop);

    // The folder a save starts in: the remembered one, the Pictures folder at first.
    static QString StartFolder(const QString& remembered);
    // "黒板プレビュー_mmddhhnnss.pdf" of the time.
    static QString DefaultFileName(const QDateTime& now);

private:
    IKokubanStepView& FView;
    TKokubanStepReports& FReports;
    QString& FFolder;
    QObject* FOwner;
    QPointer<TPDFCreator> FPDFCreator;
};
