// Batch placement of wall eyes: the room-loaded step places every eye within one frame, each
// with up to `maxPlacementAttempts` tries that scan all earlier eyes. Reported per placement
// (placed or given up), so that later changes to the placement can be compared.
//
//   BM_BatchPlacement/12/0     the default 12 eyes in a 4 x 3 x 2.5 m room
//   BM_BatchPlacement/2000/1   2,000 eyes in a 20 x 15 x 6 m hall, default 200 attempts
//   BM_BatchPlacement/2000/0   2,000 eyes asked of the small room: it fills up, and most
//                              placements spend all 200 attempts before giving up

#include <benchmark/benchmark.h>

#include <chrono>

#include "WallEyeSpawner.h"

namespace {

void BM_BatchPlacement(benchmark::State& state) {
    const int eyes = static_cast<int>(state.range(0));
    const bool hall = state.range(1) != 0;
    // Warnings of given-up eyes would otherwise go to stderr.
    const int sink = platform::AddLogSink([](const platform::LogEntry&) {});
    double placed = 0.0;
    for (auto _ : state) {
        platform::World world(12345);
        platform::RoomModel& room =
            hall ? platform::RoomModel::CreateRectangular(world, 20.0f, 15.0f, 6.0f)
                 : platform::RoomModel::CreateRectangular(world, 4.0f, 3.0f, 2.5f);
        auto& kit = world.CreateObject("RoomKit").AddComponent<platform::RoomKit>();
        kit.FinishInitialising();
        kit.PublishRoom(room);
        platform::SceneObject& eye = world.CreateTemplate("Eye");
        auto& spawner =
            world.CreateObject("Spawner").AddComponent<WallEyeSpawner>([&](WallEyeSpawner& s) {
                s.eyePrefab = eye;
                s.maxSpawnCount = eyes;
                s.spawnGradually = false;
                s.debugLog = false;
            });

        // Start-up runs the whole wait and the batch when the kit is ready at once.
        const auto start = std::chrono::steady_clock::now();
        world.Step(1.0f / 72.0f);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        placed += static_cast<double>(spawner.SpawnedObjects().size());
    }
    platform::RemoveLogSink(sink);
    const double placements = static_cast<double>(state.iterations()) * eyes;
    state.counters["placed_share"] = placed / placements;
    state.counters["time_per_placement"] =
        benchmark::Counter(placements, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BatchPlacement)
    ->Args({12, 0})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
