#pragma once
// The world's navigation service: bakes the navigation mesh from the enabled NavigationFloor and
// NavigationObstacle boxes of the scene, and moves every enabled NavigationAgent each frame
// (frame step 5, after the routines).
//
// The mesh is baked lazily, on the first query after the set of floors and obstacles changed
// (a box enabled or disabled) or after MarkDirty(), which a scene calls when it has moved boxes.
// Paths already planned keep the mesh they were planned on; new destinations use the new one.

#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/services/NavMesh.h"

namespace platform {

class NavigationAgent;
class NavigationFloor;
class NavigationObstacle;

class NavigationSystem final : public WorldSystem {
  public:
    explicit NavigationSystem(World&) {}

    // Baking settings; changing them takes effect at the next bake (call MarkDirty()).
    NavMesh::Settings settings;

    // The current mesh, baked now if needed; nullptr when nothing in the scene is walkable.
    const NavMesh* Mesh();
    void MarkDirty() { dirty_ = true; }
    // Number of bakes so far, for tests and the demo log.
    int BakeCount() const { return bakes_; }

    void FrameUpdate(float deltaTime) override;

    void Add(NavigationFloor& floor);
    void Remove(NavigationFloor& floor);
    void Add(NavigationObstacle& obstacle);
    void Remove(NavigationObstacle& obstacle);
    void Add(NavigationAgent& agent);
    void Remove(NavigationAgent& agent);

  private:
    std::vector<Ref<NavigationFloor>> floors_;
    std::vector<Ref<NavigationObstacle>> obstacles_;
    std::vector<Ref<NavigationAgent>> agents_;
    std::unique_ptr<NavMesh> mesh_;
    bool dirty_ = true;
    int bakes_ = 0;
};

}  // namespace platform
