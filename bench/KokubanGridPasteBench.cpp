// Pasting spreadsheet rows into the blackboard grid editor: 8 columns of Japanese
// tab-separated text onto one selected cell, at 1,250 to 5,000 rows, through the
// paste planner alone and through the editor's widget (offscreen). Goal: 5,000 rows in
// under one second and below 200 MB peak, growing linearly with the rows.

#include "BenchSupport.h"
#include "blackboard/KokubanClipboard.h"
#include "blackboard/KokubanGridData.h"
#include "blackboard/ui/KokubanDataFrame.h"
#include "blackboard/ui/QuestionBox.h"

#include <QApplication>
#include <QClipboard>
#include <benchmark/benchmark.h>

namespace {

// Two benchmarks paste the same generated text, one straight through the planner and one from the
// clipboard through a shown widget, so their difference is what clipboard, widget and repaint add.
// Each iteration starts from a new grid, built and titled while timing is paused, because a paste
// changes the grid. Both answer every question with Yes, so no dialog can stall a run.
constexpr int kColumns = 8;

std::vector<TKokubanGridColumn> Columns()
{
    // Columns 1 to 7 are text and column 8 is a comment with the count limit of that type,
    // matching the long last cell of JapaneseTsv.
    std::vector<TKokubanGridColumn> columns;
    for (int i = 1; i <= kColumns; ++i) {
        const TKokubanFieldType type = i == kColumns ? kftComment : kftText;
        columns.push_back({QStringLiteral("第%1項").arg(i),
                           std::make_unique<TMaxCountChecker>(i, TMaxCountChecker::MaxCountOf(type), ketValue, type,
                                                              QStringLiteral("f%1").arg(i))});
    }
    return columns;
}

QString JapaneseTsv(int rows)
{
    // The fourth cell is quoted and holds a line break, so rows can't be found by splitting at
    // newlines. Row 7 gets 工事件名7, No.7+5.0 and 7mm, since arg fills all three %1.
    QString text;
    for (int r = 1; r <= rows; ++r) {
        text += QStringLiteral("工事件名%1\t護岸工\tNo.%1+5.0\t\"設計寸法\n%1mm\"\t実測寸法\t立会者　山田\t上流側\t"
                               "基礎コンクリート打設前の状況、鉄筋かぶり確認\r\n")
                    .arg(r);
    }
    return text;
}

void ReportPeak(benchmark::State& state)
{
    // VmHWM is the high-water mark of the whole process in KiB, so the source text and the program
    // itself count towards it.
    state.counters["peak_MB"] = double(StatusKb("VmHWM:")) / 1024.0;
}

void BM_PastePlanner(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString text = JapaneseTsv(rows);
    ResetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<TKokubanGridData>();
        data->SetTitles(Columns());
        state.ResumeTiming();
        auto planner = std::make_unique<TKokubanPastePlanner>(
            *data, [](TPasteQuestion, const TGridRect&) { return TPasteAnswer::Yes; });
        benchmark::DoNotOptimize(planner->Paste(text, {1, 1, 1, 1}, TPasteMode::Replace));
        // The planner and the pasted rows are freed outside the timing.
        state.PauseTiming();
        // The planner goes before the grid it was given, so it never outlives it.
        planner.reset();
        data.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(rows);
    ReportPeak(state);
}

void BM_PasteIntoGridEditor(benchmark::State& state)
{
    SetQuestionAsker([](const TQuestionRequest&) { return std::optional<TQuestionAnswer>(TQuestionAnswer::Yes); });
    const int rows = int(state.range(0));
    QApplication::clipboard()->setText(JapaneseTsv(rows));
    ResetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<TKokubanDataFrame>();
        frame->resize(1000, 600);
        frame->show();
        frame->SetTitles(Columns());
        frame->SetEditing(false);
        frame->SelectCells({1, 1, 1, 1});
        // Settles the first layout and paint before the clock starts; the later call then times
        // the repaint after the paste.
        QApplication::processEvents();
        state.ResumeTiming();
        frame->PasteCells(TPasteMode::Replace);
        QApplication::processEvents();  // the repaint
        state.PauseTiming();
        // The paste begins at row 1 and row 0 stays above it, so 1,250 pasted rows make 1,251.
        if (frame->GridData().RowCount() != rows + 1)
            state.SkipWithError("rows not pasted");
        frame.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(rows);
    ReportPeak(state);
}

}  // namespace

// Rows double at each step, so linear growth shows as doubled times. Complexity() fits the curve
// to the n given to SetComplexityN.
BENCHMARK(BM_PastePlanner)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PasteIntoGridEditor)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

TC_BENCHMARK_MAIN_WITH_WIDGETS()
