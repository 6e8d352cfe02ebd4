#pragma once
// The as-built client jobs against the stand-ins: the album product stand-in with the
// as-built client stand-in beside it, a store of file books, and a runner that starts a
// job and collects its reports the way the wizards do.

#include "album/P2019.h"
#include "asbuilt/CustomPellaroCliThread.h"
#include "support/AlbumProductStandIn.h"
#include "support/PellaroCliStandIn.h"
#include "support/TestEnv.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

struct TCliReport {
    TPellaroCliCallbackType Type;
    int Progress;
    bool operator==(const TCliReport&) const = default;
};
inline void PrintTo(const TCliReport& r, std::ostream* os) { *os << "{" << int(r.Type) << "," << r.Progress << "}"; }

// What the owner saw of a job that ran to its end.
struct TCliRun {
    std::vector<TCliReport> Reports;
    QString ErrorMessage;
    int ResultCode = -1;
    bool NotInstalled = false;
    bool AlreadyRunning = false;
    bool Ended = false;
};

// started, interim reports rising through some of the steps (how many the runner sees
// depends on how the client's output arrives) up to the last one, then finished.
inline void ExpectProgressToEnd(const std::vector<TCliReport>& reports, const std::vector<int>& steps)
{
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), (TCliReport{pccStarted, 0}));
    EXPECT_EQ(reports.back(), (TCliReport{pccFinished, 0}));
    EXPECT_EQ(reports[reports.size() - 2], (TCliReport{pccInterim, steps.back()}));
    int last = -1;
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].Type, pccInterim);
        EXPECT_GT(reports[i].Progress, last);
        EXPECT_NE(std::find(steps.begin(), steps.end(), reports[i].Progress), steps.end()) << reports[i].Progress;
        last = reports[i].Progress;
    }
}

// A document of DekigataData.json: stations and exam symbols by name, each station
// measuring every exam point.
inline QByteArray DocumentJson(int documentId, const QString& name, const QStringList& stations,
                               const QStringList& symbols)
{
    QStringList st, ex, ms;
    for (int i = 0; i < stations.size(); ++i)
        st << QStringLiteral("{\"stationId\":%1,\"stationName\":\"%2\"}").arg(i + 1).arg(stations[i]);
    for (int j = 0; j < symbols.size(); ++j)
        ex << QStringLiteral("{\"examId\":%1,\"examName\":\"幅%2\",\"symbol\":\"%3\",\"unit\":\"mm\"}")
                  .arg(j + 1)
                  .arg(j + 1)
                  .arg(symbols[j]);
    for (int i = 0; i < stations.size(); ++i)
        for (int j = 0; j < symbols.size(); ++j)
            ms << QStringLiteral("{\"stationId\":%1,\"examId\":%2,\"plan\":%3,\"timeStamp\":\"\"}")
                      .arg(i + 1)
                      .arg(j + 1)
                      .arg(100 * (i + 1) + j);
    return QStringLiteral("{\"documentId\":%1,\"documentName\":\"%2\",\"contractor\":\"山陽建設\",\"dekigataID\":%3,"
                          "\"division1\":\"擁壁工\",\"division2\":\"場所打擁壁工\",\"stationPoints\":[%4],"
                          "\"examPoints\":[%5],\"measurements\":[%6]}")
        .arg(documentId)
        .arg(name)
        .arg(9000 + documentId)
        .arg(st.join(QLatin1Char(',')), ex.join(QLatin1Char(',')), ms.join(QLatin1Char(',')))
        .toUtf8();
}

// One book of the client stand-in's store.
inline QByteArray BookJson(int archiveId, int documentId, const QString& name, const QByteArray& document,
                           const QString& type = QStringLiteral("Book"))
{
    return QStringLiteral("{\"type\":\"%1\",\"archiveId\":%2,\"documentId\":%3,\"name\":\"%4\",\"thumbnail\":\"t%2.png\","
                          "\"document\":")
               .arg(type)
               .arg(archiveId)
               .arg(documentId)
               .arg(name)
               .toUtf8()
           + document + '}';
}

inline QByteArray StoreJson(const QString& constructionName, const QList<QByteArray>& books)
{
    QByteArray json = QStringLiteral("{\"constructionName\":\"%1\",\"books\":[").arg(constructionName).toUtf8();
    for (int i = 0; i < books.size(); ++i)
        json += (i ? "," : "") + books[i];
    return json + "]}";
}

class PellaroCliJobTest : public ::testing::Test {
protected:
    void SetUp() override { TP2019::InitializePellaroPath(); }

    // Starts the job, turns the event loop until it has freed itself and returns
    // what the owner saw; inspect(job) runs in the terminal report, where the wizards
    // read the results.
    template <typename TJob>
    TCliRun Run(TJob* job, const std::function<void(TJob*)>& inspect = {},
                const std::function<void(TJob*, const TCliReport&)>& onReport = {})
    {
        TCliRun run;
        job->SetCallback([&, job](TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            EXPECT_EQ(sender, job);
            run.Reports.push_back({type, progress});
            if (onReport)
                onReport(job, run.Reports.back());
            if (type == pccFailed || type == pccFinished || type == pccAborted) {
                run.ErrorMessage = job->ErrorMessage();
                run.ResultCode = job->ResultCode();
                run.NotInstalled = job->PellaroCliNotInstalled();
                run.AlreadyRunning = job->DekigataAlreadyRunning();
                if (inspect)
                    inspect(job);
            }
        });
        bool ended = false;
        job->SetOnTerminate([&](TWorker*) { ended = true; });
        job->Start();
        // The job frees itself after its termination report (skipped for a job that
        // was told to stop).
        EXPECT_TRUE(SpinUntil([&] { return TWorker::LiveCount() == 0; }));
        run.Ended = ended;
        return run;
    }

    TTestDataRoot FRoot;
    TAlbumProductStandIn FPellaro;
    TPellaroCliStandIn FCli{FPellaro.InstallDir()};
    QObject FOwner;
};
