#pragma once
// The worker that prepares the template folders of one tablet app: for each colour a
// template supports it composes the board image ("<Colour>.jpg"), a middle-size image
// fitting 500 x 500 ("_m.jpg") and a small one fitting 200 x 200 ("_s.jpg"), then
// marks the folder prepared ("tmpl.ini"). Folders prepared before are only listed.
// Images are QImage only: the worker never touches a QPixmap.

#include "blackboard/KokubanTypeList.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"
#include "shell/Worker.h"

#include <QString>
#include <functional>

enum TKokubanTmplInitializerState { ktisStarted, ktisInterim, ktisFinished, ktisFailed, ktisAborted };

class TKokubanTmplInitializer : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EInitalizerError, Exception);

    // Runs on the main thread while the worker waits.
    using TCallback = std::function<void(TKokubanTmplInitializer* Sender, TKokubanTmplInitializerState State, int Progress)>;

    // Boxes of the middle-size and small images.
    static constexpr int MiddleImageSize = 500;
    static constexpr int SmallImageSize = 200;

    explicit TKokubanTmplInitializer(QObject* owner);

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    void SetTargetAppType(TTargetAppType value) { FTargetAppType = value; }
    void SetCallback(const TCallback& value) { FCallback = value; }
    // The types whose folders are prepared (now or before), in the order found;
    // complete when ktisFinished is reported.
    TKokubanTypes InitializedTypes() const { return FInitializedTypes; }

    // Prepares one folder; a folder without "template.xml" is left alone. Raises on
    // any failure (the folder then stays unprepared).
    static void SetupKokubanTmpl(TTargetAppType tat, const QString& AFolderPath);
    // Puts back the template folders of a store root that an interrupted replacement
    // left parked aside (see ReplaceDirWith), naming each in the log under logTag. Runs
    // at start-up and before each preparation.
    static void RestoreParkedTmplDirs(const QString& logTag, const QString& root);

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TKokubanTmplInitializer"); }

private:
    void Report(TKokubanTmplInitializerState state, int progress);
    void Record(const QString& folder);

    TTargetAppType FTargetAppType = tatNone;
    TCallback FCallback;
    TKokubanTypes FInitializedTypes;
};
