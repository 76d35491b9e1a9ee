// Navigation costs on a room-sized mesh (8 m x 6 m, furniture boxes): baking the mesh, planning
// one path, and one frame of many agents walking (with re-planning whenever an agent arrives),
// reported per agent per frame.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/NavMesh.h"
#include "platform/services/NavigationAgent.h"
#include "platform/services/NavigationBox.h"
#include "platform/services/NavigationSystem.h"

using namespace platform;

namespace {

// The slab is 0.1 m thick and centred 0.05 m down, so its top lies at y = 0, the height
// RandomPoint uses.
const NavMesh::Box kFloor{{0, -0.05f, 0}, {8, 0.1f, 6}, {}};
// Each centre is half the box's height above zero (0.4 for 0.8, 0.45 for 0.9), so the furniture
// stands on the floor; keep that when a size changes.
const std::vector<NavMesh::Box> kFurniture{
    {{-2, 0.4f, 1}, {1.6f, 0.8f, 0.9f}, {}},                           // table
    {{2.5f, 0.5f, -2}, {2.0f, 1.0f, 0.9f}, {}},                        // sofa
    {{0.5f, 1.0f, 2.6f}, {1.2f, 2.0f, 0.5f}, {}},                      // cupboard
    {{1, 0.45f, 0}, {0.5f, 0.9f, 0.5f}, Quaternion::Euler(0, 30, 0)},  // chair
    {{-3, 0.3f, -2}, {0.8f, 0.6f, 0.8f}, {}},                          // box
};

// The ranges stop 0.2 m short of the floor's edges at x = ±4 and z = ±3. Points are not tested
// against the furniture, so one can fall inside a box: the table covers x from -2.8 to -1.2.
Vector3 RandomPoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> x(-3.8f, 3.8f), z(-2.8f, 2.8f);
    return {x(rng), 0, z(rng)};
}

void BM_BakeRoom(benchmark::State& state) {
    for (auto _ : state) {
        // The floor vector is built afresh in each pass, so its small cost is timed with the bake.
        auto mesh = NavMesh::Build(std::vector{kFloor}, kFurniture);
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_BakeRoom)->Unit(benchmark::kMicrosecond);

void BM_PlanPath(benchmark::State& state) {
    auto mesh = NavMesh::Build(std::vector{kFloor}, kFurniture);
    // A fixed seed and queries drawn before the loop keep the random generator out of the timing.
    std::mt19937 rng(7);
    std::vector<std::pair<Vector3, Vector3>> queries;
    for (int i = 0; i < 1024; ++i) queries.emplace_back(RandomPoint(rng), RandomPoint(rng));
    std::vector<Vector3> corners;
    std::size_t i = 0, found = 0, cornerCount = 0;
    for (auto _ : state) {
        // The mask wraps the index because 1024 is a power of two: pass 1024 reads query 0 again.
        // The unmasked i goes on counting and is the divisor of both averages.
        const auto& q = queries[i++ & 1023];
        found += mesh->FindPath(q.first, q.second, corners);
        cornerCount += corners.size();
    }
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(i);
    state.counters["corners"] = static_cast<double>(cornerCount) / static_cast<double>(i);
}
BENCHMARK(BM_PlanPath)->Unit(benchmark::kMicrosecond);

void BM_AgentsFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world(1);
    auto& floor = world.CreateObject("floor");
    floor.GetTransform().SetPosition(kFloor.center);
    floor.AddComponent<NavigationFloor>([](NavigationFloor& f) { f.size = kFloor.size; });
    for (const auto& b : kFurniture) {
        auto& o = world.CreateObject("furniture");
        o.GetTransform().SetPosition(b.center);
        o.GetTransform().SetRotation(b.rotation);
        o.AddComponent<NavigationObstacle>([&](NavigationObstacle& n) { n.size = b.size; });
    }
    std::mt19937 rng(11);
    std::vector<NavigationAgent*> agents;
    for (int i = 0; i < count; ++i) {
        auto& o = world.CreateObject("agent");
        o.GetTransform().SetPosition(RandomPoint(rng));
        agents.push_back(&o.AddComponent<NavigationAgent>());
    }
    long replans = 0;
    for (auto _ : state) {
        for (NavigationAgent* a : agents) {
            // Drawing the target and setting it happen inside the timed loop, so they count
            // towards the frame.
            if (!a->HasPath()) {
                a->SetDestination(RandomPoint(rng));
                ++replans;
            }
        }
        world.Step(1.0f / 60.0f);
    }
    // Rate and invert together give seconds per agent per frame: 100 agents in a 50 microsecond
    // frame show as 0.5 microseconds.
    state.counters["per_agent_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["replans_per_frame"] =
        static_cast<double>(replans) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AgentsFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
