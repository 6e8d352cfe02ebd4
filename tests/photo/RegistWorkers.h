#pragma once
// Runs the registration workers to their end against the album product stand-in, as the
// album creation wizard does: reports recorded on the main thread, results read in the
// last report.

#include "album/P2019.h"
#include "photo/AlbumRegistor2.h"
#include "photo/RegistStateChecker.h"
#include "support/AlbumProductStandIn.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Type is a plain int so that the callback enums of both workers fit; a value has meaning only
// beside the enum of the worker that ran.
struct TWorkerReport {
    int Type;
    int Progress;
    bool operator==(const TWorkerReport&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a report in a failed comparison as
// {type,progress}.
inline void PrintTo(const TWorkerReport& r, std::ostream* os) { *os << "{" << r.Type << "," << r.Progress << "}"; }

struct TRegistRun {
    std::vector<TWorkerReport> Reports;
    QString ErrorMessage;
    int KoujiId = 0;
    // From here to PhotoJsonDir only RunRegistor fills the fields; a checker run leaves the
    // defaults.
    int RegistPhotoCount = 0;
    int FailedPhotoCount = 0;
    bool DiskSize = false;
    QString RegistedBookShelfId;
    QString PhotoJsonDir;
    // The photos left out for a connect hash sent already (the checker: whose hash went
    // with another file), and for each whether the album product took that file.
    QStringList SameHashPaths;
    // Parallel to SameHashPaths, index by index, after a RunRegistor run; RunChecker fills the
    // paths only.
    QList<bool> SameHashSentRegistered;
    bool HasRegistPhotos = false;
    // PellaroCommand, LockBusy, BoxTimeout, ProcessExists, CloudUpdated, CloudBusy, RenkeiVersion.
    std::vector<bool> Flags;

    // The -1 covers a run without reports, where back() on the empty vector would be undefined.
    int LastType() const { return Reports.empty() ? -1 : Reports.back().Type; }
};

// Tests compare by position, so the order here is fixed: {1,1,0,0,0,0,0} is a command error that
// is also a lock-busy error.
inline std::vector<bool> FlagsOf(const TPellaroErrorFlags& f)
{
    return {f.PellaroCommandErrorRaised(),      f.PellaroLockBusyErrorRaised(),    f.PellaroBoxTimeoutErrorRaised(),
            f.PellaroProcessExistsErrorRaised(), f.PellaroCloudUpdatedErrorRaised(), f.PellaroCloudBusyErrorRaised(),
            f.PellaroRenkeiVersionErrorRaised()};
}

struct TRegistorInput {
    TTargetAppType App = tatNormal;
    int KoujiId = 0;
    int ReferenceNumber = 9;
    TAlbumRegistKind Kind = arkOrganizeInfo;
    TAlbumRegistType2 Type = art2BookShelf;
};

inline TRegistRun RunRegistor(const TRegistorInput& in, std::shared_ptr<TAlbumRegistNode> root)
{
    TRegistRun run;
    QObject owner;
    auto* worker = new TAlbumRegistor2(&owner);
    // Nothing here deletes the worker; the QPointer turning null is what marks the end of the run.
    QPointer<TAlbumRegistor2> handle(worker);
    worker->SetTargetAppType(in.App);
    worker->SetKoujiId(in.KoujiId);
    worker->SetReferenceNumber(in.ReferenceNumber);
    worker->SetAlbumRegistKind(in.Kind);
    worker->SetAlbumRegistType(in.Type);
    worker->SetRootAlbumRegistNode(std::move(root));
    // The lambda holds references to locals, so no callback may come after this function has
    // returned.
    worker->SetCallback([&](TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct, int progress) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_EQ(sender, worker);
        run.Reports.push_back({arct, progress});
        run.KoujiId = sender->KoujiId();
        run.ErrorMessage = sender->ErrorMessage();
        run.RegistPhotoCount = sender->RegistPhotoCount();
        run.FailedPhotoCount = sender->FailedPhotoCount();
        run.DiskSize = sender->DiskSizeErrorRaised();
        run.RegistedBookShelfId = sender->RegistedBookShelfId();
        run.PhotoJsonDir = sender->PhotoJsonDir();
        // Each report carries the whole list, so without clearing, two reports of one photo would
        // leave two entries.
        run.SameHashPaths.clear();
        run.SameHashSentRegistered.clear();
        for (const TAlbumRegistPlan::TSameHashPhoto& photo : sender->SameHashPhotos()) {
            run.SameHashPaths << photo.Path;
            run.SameHashSentRegistered << photo.SentRegistered;
        }
        run.Flags = FlagsOf(sender->ErrorFlags());
    });
    worker->Start();
    EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    return run;
}

// The raw photo pointers own nothing; keeper goes to the worker with them as their type-erased
// shared owner.
inline TRegistRun RunChecker(int koujiId, const QString& koujiName, int referenceNumber,
                             const QList<TKoujiInfoItem*>& photos, std::shared_ptr<const void> keeper)
{
    TRegistRun run;
    QObject owner;
    auto* worker = new TRegistStateChecker(&owner);
    QPointer<TRegistStateChecker> handle(worker);
    worker->SetKoujiId(koujiId);
    worker->SetKoujiName(koujiName);
    worker->SetReferenceNmber(referenceNumber);
    worker->SetKoujiInfoItems(photos, std::move(keeper));
    worker->SetCallback([&](TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc, int progress) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_EQ(sender, worker);
        run.Reports.push_back({rsc, progress});
        run.KoujiId = sender->KoujiId();
        run.ErrorMessage = sender->ErrorMessage();
        run.HasRegistPhotos = sender->HasRegistPhotos();
        run.SameHashPaths = sender->SameHashPaths();
        run.Flags = FlagsOf(sender->ErrorFlags());
    });
    worker->Start();
    EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    return run;
}

// "word target" of every command the stand-in got, oldest first.
inline QStringList CommandsOf(const TAlbumProductStandIn& pellaro)
{
    QStringList commands;
    for (const auto& call : pellaro.Calls()) {
        const qsizetype word = call.Args.indexOf(QStringLiteral("--command"));
        const qsizetype target = call.Args.indexOf(QStringLiteral("--target"));
        // Without --target indexOf gives -1, and -1 + 1 would pick the first argument. The target
        // is left empty instead, which gives "get-constructions " with its trailing blank.
        commands << call.Args.value(word + 1) + QLatin1Char(' ') + (target < 0 ? QString() : call.Args.value(target + 1));
    }
    return commands;
}

// The exchange file the stand-in got with the command word (the last such call).
inline QByteArray ExchangeFileOf(const TAlbumProductStandIn& pellaro, const QString& word)
{
    // Later matches overwrite earlier ones; without a match the result stays empty.
    QByteArray bytes;
    for (const auto& call : pellaro.Calls())
        for (auto it = call.Files.cbegin(); it != call.Files.cend(); ++it)
            if (it.key().endsWith(QLatin1Char('_') + word + QStringLiteral(".json")))
                bytes = it.value();
    return bytes;
}
