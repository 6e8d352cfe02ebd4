#pragma once
// The road of a wizard: the program's first menu built in this process as the program
// builds it, offscreen, against the stand-ins of the outside world (the demo's world:
// the cloud stand-in with the demo's files, the album product stand-in with its
// scenario, on request its as-built client and the folder tablet with its photos), the
// data root moved to a temporary folder, the first instance's start-up and end, and the
// first menu walked to a wizard. The user is played through the widgets' own input;
// questions are answered Yes through the confirm asker and recorded in FAsked.
//
// TRoadFixture holds what every road shares; TWizardRoad<TForm> adds the wizard's
// window, its step and its pages. A road test derives from TWizardRoad, tells when its
// controller has no job running (Idle) and keeps only its own data, steps and checks.

#include "app/FirstMenuForm.h"
#include "shell/AppTypes.h"
#include "support/CloudStandIn.h"
#include "support/FolderTablet.h"
#include "support/RoadClock.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

class TAddKokubanFrame;
class TSelectBksFrame2;
class TSelectKokubanFrame;
class TSelectOrganizeInfoFrame;
class TSelectSerialIdFrame;

// What the demo's world holds beyond the cloud's files and the album product.
struct TRoadWorld {
    bool AsBuiltClient = false;  // the as-built client with the demo's file books
    bool Tablet = false;         // the folder tablet "ipad" with the demo's photos
};

class TRoadFixture : public ::testing::Test {
protected:
    // The demo's world served by the stand-ins (no server notice: the menu goes on to
    // its linkage page), then the first instance's start-up as the program runs it.
    // The first menu is not open yet.
    void SetUpRoad(const TRoadWorld& world = {});
    void TearDown() override;

    // The first menu, built and shown as the program's start shows it; a command line
    // given is parsed first (as the program parses its own).
    void OpenFirstMenu(const QStringList& commandLine = {});
    // The first menu closed once no wizard is open (the program's end).
    void EndProgram();
    // Closes the wizard's window and what stands over it (the tear-down's first step).
    virtual void CloseWizard() {}

    // The first menu passes its update check and shows the linkage page of the app
    // (for the as-built app after choosing it on the app page).
    void ReachLinkagePage(TTargetAppType app);
    // The same, then the linkage page's button and Next: the wizard opens.
    void OpenFromMenu(TTargetAppType app, int button);

    void Click(QWidget* widget, const QPoint& pos = QPoint());
    // Clicks where the window shows the widget, as a user's click does: it reaches
    // whatever lies on top at that point (a page or an overlay over the widget takes it).
    void ClickOnWindow(QWidget* widget, const QPoint& pos = QPoint());
    // Answers the blackboard confirmation overlay with its Yes button.
    void ConfirmKokubanYes();
    // Clicks the first most tablet tiles of the installation page (-1: every one).
    void ClickTablets(TSelectSerialIdFrame* tablets, int most = -1);
    // Clicks the row of the construction page whose cells hold the name.
    void ClickBookShelf(TSelectBksFrame2* page, const QString& name);
    // Clicks the catalogue's template of that type and answers the blackboard
    // confirmation Yes: the template is marked for download.
    void ClickCatalogueTemplate(TAddKokubanFrame* catalogue, int type);
    // Clicks the template page's template of that type.
    void ClickTemplate(TSelectKokubanFrame* templates, int type);
    // Ticks the organisation row of that name, opening rows until it shows.
    void TickOrganizeItem(TSelectOrganizeInfoFrame* organise, const QString& name);

    // The questions asked, the last lines of the program's log: for failure messages.
    std::string Diagnosis() const;

    TTestDataRoot FRoot;
    TRoadClock FClock;
    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TFolderTablets FTablets;
    TCloudStandIn FCloud;
    QTemporaryDir FCloudFiles;
    TPdfViewerAssoc FPdfViewer;
    QStringList FAsked;
    std::unique_ptr<TFirstMenuForm> FMenu;
};

template <typename TForm>
class TWizardRoad : public TRoadFixture {
protected:
    using TController = std::remove_reference_t<decltype(std::declval<TForm&>().Controller())>;
    using TMode = typename TController::TMainMode;

    // Whether the controller has no page change pending and no job running.
    virtual bool Idle(TController& controller) const = 0;

    void CloseWizard() override
    {
        if (TForm* wizard = Wizard())
            wizard->close();
    }

    TForm* Wizard() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TForm*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }
    TMode Mode() const
    {
        TForm* wizard = Wizard();
        return wizard ? wizard->Controller().MainMode() : TController::mmNone;
    }
    // Waits for the step, the page built for it and no job running.
    ::testing::AssertionResult ReachMode(TMode mode)
    {
        const bool reached = SpinUntil([&] {
            TForm* w = Wizard();
            return w && w->Controller().MainMode() == mode && !w->Progress() && Idle(w->Controller());
        });
        if (reached)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "step " << TController::ModeName(Mode()).toStdString() << " instead of "
                                             << TController::ModeName(mode).toStdString() << "; " << Diagnosis();
    }
    template <typename TPage>
    TPage* Page() const
    {
        TForm* wizard = Wizard();
        return wizard ? qobject_cast<TPage*>(wizard->MainFrame()) : nullptr;
    }
    void ClickNext()
    {
        TForm* wizard = Wizard();
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(wizard->BtnNextEnabled()) << TController::ModeName(Mode()).toStdString();
        Click(wizard->PBNext);
    }
};
