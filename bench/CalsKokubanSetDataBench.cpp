// The tree editor's rebuild at the size of a large construction: a CALS tree of 2,000
// selected leaves (20 工種 of 10 種別 of 10 細別), each getting a new blackboard made
// from the base blackboard, into the editor's widgets offscreen. Prints the time of
// one SetData with the grid laid out and the process's peak resident memory (goals:
// below one second and 200 MB), and the time per leaf at 500 and 2,000 leaves (a
// rebuild slower than linear in rows is a fault). Run through scripts/bench.sh.

#include "BenchSupport.h"
#include "album/KoujiMasterItem.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/ui/CalsKokubanDataFrame.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/FileFunctions.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The folder, the file path and the SetData call all take this constant, while the type attribute
// in Template repeats it as a literal, so the two change together.
constexpr int kType = 301;

// The five cals fields carry the titles of the five levels that Tree builds below its root, from
// 大分類 down to 細別.
const char* Template = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="3" type="301">
  <colors><_ type="black" foreground="https://tmpl.example/301/black.png"/></colors>
  <fields>
    <_ index="1" type="koujiName" fieldname="KoujiName" fieldtitle="工事名"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="2" type="cals" fieldname="A" fieldtitle="写真-大分類"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="3" type="cals" fieldname="B" fieldtitle="写真区分"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="4" type="cals" fieldname="C" fieldtitle="工種"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="5" type="cals" fieldname="D" fieldtitle="種別"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="6" type="cals" fieldname="E" fieldtitle="細別"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="7" type="text" fieldname="locate" fieldtitle="測点"><entrys>
      <_ type="title" editable="true" left="0" top="0" width="10" height="10"/>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="8" type="comment" fieldname="KoujiComment" fieldtitle="備考"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
  </fields>
</template>)";

// Only leaves are counted; the upper levels are added as they are needed. 500 leaves give 5 工種 of
// 10 種別 of 10 細別, and 105 would give a second 工種 with a single 種別 of 5 leaves. A count of 0 stops
// at the 区分 node.
std::unique_ptr<TKoujiMasterItem> Tree(int leaves)
{
    // The root is made outside add, so it is the one node that this function does not select.
    auto root = std::make_unique<TKoujiMasterItem>("1", QStringLiteral("国道１２号線道路改良工事"), kmkUnknown);
    auto add = [](TKoujiMasterItem* parent, TKoujiMasterKind kind, const QString& name) {
        // The id is the child's position from 1, so it is unique among siblings only, and it must
        // be taken before AddChild raises the count.
        auto node = std::make_unique<TKoujiMasterItem>(QString::number(parent->ChildCount() + 1), name, kind);
        node->SetSelected(true);
        // AddChild gets the unique_ptr itself and can empty it, so the raw pointer is read first.
        TKoujiMasterItem* raw = node.get();
        parent->AddChild(node);
        return raw;
    };
    TKoujiMasterItem* top = add(root.get(), kmkDaibunrui, QStringLiteral("工事写真"));
    TKoujiMasterItem* kubun = add(top, kmkKubun, QStringLiteral("施工状況写真"));
    int made = 0;
    for (int k = 1; made < leaves; ++k) {
        TKoujiMasterItem* koushu = add(kubun, kmkKoushu, QStringLiteral("工種%1").arg(k));
        for (int s = 1; s <= 10 && made < leaves; ++s) {
            TKoujiMasterItem* shubetu = add(koushu, kmkShubetu, QStringLiteral("種別%1").arg(s));
            for (int d = 1; d <= 10 && made < leaves; ++d, ++made)
                add(shubetu, kmkSaibetu, QStringLiteral("細別%1の施工状況").arg(d));
        }
    }
    return root;
}

void BM_CalsSetData(benchmark::State& state)
{
    QTemporaryDir dir;
    // Set before the registry, the template folder and the editor are used, so that paths derived
    // from it point into this run's temporary folder.
    qputenv(TPlatformFolders::RootVariable(), QFile::encodeName(dir.path()));
    TRegistry reg(THive::LocalMachine);
    reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"), true);
    reg.WriteInteger(QStringLiteral("CuurentVersion"), 3);
    QDir().mkpath(TKokubanTmpl::GetTmplDir(tatNormal, kType));
    SaveFileBytes(TKokubanTmpl::GetTmplFilePath(tatNormal, kType), QByteArray(Template));

    const int leaves = int(state.range(0));
    auto root = Tree(leaves);
    qint64 peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets a new frame, so SetData never starts from the rows of the iteration
        // before.
        auto frame = std::make_unique<TCalsKokubanDataFrame>();
        frame->resize(1200, 800);
        frame->show();
        // Handles the events of showing the empty frame while the clock is stopped; otherwise
        // SetData would be charged for them.
        QApplication::processEvents();
        // The peak restarts from what is resident now, so the later reading still includes the
        // tree and Qt, not just SetData's growth.
        ResetPeak();
        state.ResumeTiming();
        frame->SetData(tatNormal, root.get(), kcGreen, kType, false, false);
        QApplication::processEvents();  // the grid laid out and painted once
        state.PauseTiming();
        // Read while the frame is alive. An unreadable status gives -1, which the maximum drops,
        // leaving 0.
        peakKb = std::max(peakKb, StatusKb("VmHWM:"));
        if (frame->KokubanCount() != leaves)
            state.SkipWithError("wrong number of blackboards");
        // The widgets are torn down with the clock stopped, and before root, which SetData was
        // given as a raw pointer.
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["leaves"] = leaves;
    state.counters["peak_MB"] = double(peakKb) / 1024;
    std::printf("SetData of %d leaves: peak resident memory %.1f MB (goal below 200 MB)\n", leaves,
                double(peakKb) / 1024);
}
// With a rebuild linear in rows, the time at 2,000 leaves is about four times that at 500.
BENCHMARK(BM_CalsSetData)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The frame is a widget and needs the QApplication made here, so the benchmark does not call
// EnsureApplication.
TC_BENCHMARK_MAIN_WITH_WIDGETS()
