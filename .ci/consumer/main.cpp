// Uses the included project from outside: a scene of its own with one component, then the demo
// scene, which reads its GIF from the included project's assets. Exits non-zero when either
// falls short (an eye missing, an error logged).
#include <cstdio>

#include "DemoScene.h"
#include "WallEyeSpawner.h"
#include "platform/core/Engine.h"
#include "platform/roomkit/RoomKit.h"
#include "platform/roomkit/RoomModel.h"

int main() {
    int errors = 0;
    const int sink = platform::AddLogSink([&errors](const platform::LogEntry& e) {
        if (e.level == platform::LogLevel::Error) {
            std::fprintf(stderr, "error: %s\n", e.text.c_str());
            ++errors;
        }
    });

    std::size_t eyes = 0;
    {
        platform::World world(7);
        auto& kit = world.CreateObject("RoomKit").AddComponent<platform::RoomKit>();
        kit.FinishInitialising();
        kit.PublishRoom(platform::RoomModel::CreateRectangular(world, 4.0f, 3.0f, 2.5f));
        platform::SceneObject& eye = world.CreateTemplate("Eye");
        auto& spawner =
            world.CreateObject("Spawner").AddComponent<WallEyeSpawner>([&](WallEyeSpawner& s) {
                s.eyePrefab = eye;
                s.maxSpawnCount = 3;
                s.spawnGradually = false;
            });
        world.Step(1.0f / 72.0f);
        eyes = spawner.SpawnedObjects().size();
    }
    {
        demo::DemoScene scene(1);
        scene.Run(1.0f);
    }
    platform::RemoveLogSink(sink);

    std::printf("consumer: %zu wall eyes, %d errors logged\n", eyes, errors);
    return eyes == 3 && errors == 0 ? 0 : 1;
}
