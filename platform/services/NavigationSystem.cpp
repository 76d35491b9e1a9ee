/*
 * Keeps lists of floors, obstacles and agents, and turns the first two into a mesh on demand.
 * Changes to floors or obstacles only set dirty_, so enabling ten boxes in a row costs one bake,
 * paid by the next Mesh() call. Agents never affect the mesh.
 */
#include "platform/services/NavigationSystem.h"

#include <algorithm>

#include "platform/services/NavigationAgent.h"
#include "platform/services/NavigationBox.h"

namespace platform {

namespace {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
    Ref<T> r(item);
    if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

template <class T>
bool RemoveFrom(std::vector<Ref<T>>& list, T& item) {
    Ref<T> r(item);
    auto it = std::find(list.begin(), list.end(), r);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

const NavMesh* NavigationSystem::Mesh() {
    if (dirty_) {
        std::vector<NavMesh::Box> floors, obstacles;
        for (const auto& f : floors_)
            if (f) floors.push_back(f->WorldBox());
        for (const auto& o : obstacles_)
            if (o) obstacles.push_back(o->WorldBox());
        // Build may give null; dirty_ is cleared all the same, so a scene without walkable ground
        // is not baked again on every query. Replacing mesh_ destroys the previous mesh, which
        // ends the life of pointers returned earlier.
        mesh_ = NavMesh::Build(floors, obstacles, settings);
        dirty_ = false;
        ++bakes_;
    }
    return mesh_.get();
}

void NavigationSystem::FrameUpdate(float deltaTime) {
    // Agents do not add or remove agents while moving, but a missing one is dropped here.
    std::erase_if(agents_, [](const Ref<NavigationAgent>& a) { return !a; });
    for (std::size_t i = 0; i < agents_.size(); ++i)
        if (NavigationAgent* a = agents_[i].Get()) a->Advance(deltaTime);
}

void NavigationSystem::Add(NavigationFloor& floor) {
    AddOnce(floors_, floor);
    dirty_ = true;
}
void NavigationSystem::Remove(NavigationFloor& floor) {
    // The mesh goes stale only if the floor was listed; |= keeps a mark that was already set.
    dirty_ |= RemoveFrom(floors_, floor);
}
void NavigationSystem::Add(NavigationObstacle& obstacle) {
    AddOnce(obstacles_, obstacle);
    dirty_ = true;
}
void NavigationSystem::Remove(NavigationObstacle& obstacle) {
    dirty_ |= RemoveFrom(obstacles_, obstacle);
}
void NavigationSystem::Add(NavigationAgent& agent) {
    AddOnce(agents_, agent);
}
void NavigationSystem::Remove(NavigationAgent& agent) {
    RemoveFrom(agents_, agent);
}

}  // namespace platform
