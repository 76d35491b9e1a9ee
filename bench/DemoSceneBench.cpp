// Frame cost of the whole demo scene, and how it grows with the number of gazing wall eyes.
// Reported per frame and per eye; the eyes' share is the difference to the plain scene.
#include <benchmark/benchmark.h>

#include "DemoScene.h"
#include "platform/core/Log.h"

namespace {

// The scene's log lines are not part of the measurement.
struct QuietLog {
    int sink = platform::AddLogSink([](const platform::LogEntry&) {});
    ~QuietLog() { platform::RemoveLogSink(sink); }
};

void BM_DemoSceneFrame(benchmark::State& state) {
    QuietLog quiet;
    demo::DemoScene scene(1);
    scene.Run(20.0f);  // eyes placed, effect and character under way
    const int extra = static_cast<int>(state.range(0));
    scene.AddGazingEyes(extra);
    scene.StepFrame();
    for (auto _ : state) scene.StepFrame();
    state.counters["eyes"] = static_cast<double>(extra + scene.Summarise().wallEyes);
}
BENCHMARK(BM_DemoSceneFrame)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
