#pragma once
// The templates of a blackboard or measurement wizard: their preparation (once per
// window and again after a download), the download of further templates, and the
// template and colour chosen with the confirmation of the choice. Each wizard holds one
// and decides which page follows through the hooks.

#include "blackboard/KokubanTmplInitializer.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/TmplDownloader.h"
#include "shell/AppTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class IKokubanStepView;
class TKokubanStepReports;

class TKokubanTmplStep {
public:
    // Next on the template page while it offers no template to choose.
    inline static const QString kNoKokubanToSelect =
        QStringLiteral("選択できる黒板がありません。\r\n「黒板を追加」から\r\n黒板をダウンロードしてください。");

    struct THooks {
        // The templates are prepared: the template page follows.
        std::function<void()> Prepared;
        // The message of a finished download is closed: the template page follows
        // (which prepares the templates again first).
        std::function<void()> Downloaded;
    };

    // The workers are children of owner, so that they end with the wizard.
    TKokubanTmplStep(IKokubanStepView& view, TKokubanStepReports& reports, TTargetAppType app, QObject* owner,
                     THooks hooks);

    bool Initialized() const { return FKokubanInitialized; }
    const TKokubanTypes& InitializedKokubanTypes() const { return FInitializedKokubanTypes; }
    TKokubanTmplInitializer* Initializer() const { return FInitializer; }
    TTmplDownloader* TmplDownloader() const { return FTmplDownloader; }

    // Prepares the installed templates (nothing while a preparation runs).
    void StartInitializer();
    // Downloads the templates chosen on the download page (nothing while a download runs
    // or when none is chosen).
    void StartDownloader();
    // The window closes: the preparation stops; the download stops too when stopDownload,
    // else it runs on and its reports are ignored.
    void Close(bool stopDownload);

    int KokubanType() const { return FKokubanType; }
    TKokubanColor KokubanColor() const { return FKokubanColor; }
    // Stores type and colour without showing them.
    void StoreChoice(int type, TKokubanColor color);
    void SetKokubanType(int type) { FKokubanType = type; }
    // The colour chosen: the buttons show it, and the template page when onPage.
    void SetKokubanColor(TKokubanColor color, bool onPage);
    // Page reports: a template selected, templates chosen for download.
    void KokubanSelected(int kokubanType);
    void TmplsSelected(const TTmplCacheItemArray& tmpls);
    // Shows the chosen template's middle-size image to confirm; confirmed runs on Yes
    // while the wizard is open. Without a chosen template the user is told where
    // templates come from.
    void ConfirmChoice(std::function<void()> confirmed);

private:
    IKokubanStepView& FView;
    TKokubanStepReports& FReports;
    TTargetAppType FTargetAppType;
    QObject* FOwner;
    THooks FHooks;
    bool FKokubanInitialized = false;
    TKokubanTypes FInitializedKokubanTypes;
    int FKokubanType = -1;
    TKokubanColor FKokubanColor = kcGreen;
    QPointer<TKokubanTmplInitializer> FInitializer;
    QPointer<TTmplDownloader> FTmplDownloader;
};
