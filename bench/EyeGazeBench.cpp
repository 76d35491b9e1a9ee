// Many gazing, saccading eyes in one world: the late-update cost per eye per frame, and the heap
// allocations per frame once every eye has started (steady state).
//
// Scene: N heads spread over a grid, each with one eye bone as its child carrying an
// EyeGazeController with its defaults (saccades on, cone 60 degrees) and no target set, so each
// takes the main camera at start-up. The camera (the user's head) walks a circle, so every eye
// turns every frame. Two seconds of frames run before timing, past the start-ups and into the
// micro and large saccades.
//
// Benchmarks:
//   EyeGazeLateUpdate/N   the late updates alone, called eye after eye (the per-eye cost);
//   EyeGazeWorldStep/N    one whole World::Step at 72 frames per second (adds the frame loop).
// Counters: per_eye = seconds per eye per frame; allocs_per_frame = heap allocations per frame,
// counted by the replaced global operator new below.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "EyeGazeController.h"
#include "platform/core/Engine.h"

// ---- allocation counting ---------------------------------------------------------------------

namespace {
std::size_t g_allocations = 0;

void* CountedAlloc(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* CountedAlignedAlloc(std::size_t n, std::align_val_t a) {
    ++g_allocations;
    std::size_t align = static_cast<std::size_t>(a);
    std::size_t size = (n + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return CountedAlloc(n);
}
void* operator new[](std::size_t n) {
    return CountedAlloc(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return CountedAlignedAlloc(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return CountedAlignedAlloc(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

// ---- scene -----------------------------------------------------------------------------------

namespace {

constexpr float kDt = 1.0f / 72.0f;

// Gives the benchmark the late update that the world would call.
class BenchEye : public EyeGazeController {
  public:
    void LateUpdate() { OnLateUpdate(); }
};

struct Scene {
    std::unique_ptr<platform::World> world = std::make_unique<platform::World>(2024);
    platform::Transform* camera = nullptr;
    std::vector<BenchEye*> eyes;
    float angle = 0.0f;

    explicit Scene(int n) {
        platform::SceneObject& cam = world->CreateObject("Head Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<platform::Camera>();
        camera = &cam.GetTransform();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        eyes.reserve(n);
        for (int i = 0; i < n; ++i) {
            platform::SceneObject& head = world->CreateObject("Head");
            head.GetTransform().SetPosition({static_cast<float>(i % side) * 0.3f, 1.0f,
                                             3.0f + static_cast<float>(i / side) * 0.3f});
            head.GetTransform().SetRotation(platform::Quaternion::Euler(0, 180, 0));
            platform::SceneObject& eye = world->CreateObject("Eye", &head.GetTransform());
            eye.GetTransform().SetLocalPosition({0.03f, 0.05f, 0.08f});
            eyes.push_back(&eye.AddComponent<BenchEye>());
        }
        for (int f = 0; f < 144; ++f) Step();
    }
    void MoveCamera() {
        angle += 0.01f;
        camera->SetPosition({std::cos(angle) * 1.5f, 1.6f, std::sin(angle) * 1.5f});
    }
    void Step() {
        MoveCamera();
        world->Step(kDt);
    }
};

void Report(benchmark::State& state, int n, std::size_t allocations) {
    state.counters["per_eye"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void EyeGazeLateUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    const std::size_t before = g_allocations;
    for (auto _ : state) {
        scene.MoveCamera();
        for (BenchEye* e : scene.eyes) e->LateUpdate();
        benchmark::ClobberMemory();
    }
    Report(state, n, g_allocations - before);
}

void EyeGazeWorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    const std::size_t before = g_allocations;
    for (auto _ : state) scene.Step();
    Report(state, n, g_allocations - before);
}

}  // namespace

BENCHMARK(EyeGazeLateUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EyeGazeWorldStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
