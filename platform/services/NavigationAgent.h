#pragma once
// A navigation agent: moves its object over the world's navigation mesh toward a destination.
//
// SetDestination plans a path at once, from the object's current position to the reachable
// point of the mesh nearest to the destination (an unreachable or off-mesh destination is
// walked to as near as the mesh allows). Each frame (frame step 5) the agent then
//   - speeds up by `acceleration` toward `speed`, and brakes so that it comes to rest where the
//     remaining path is `stoppingDistance` long (1 mm less, so it ends up within it),
//   - moves its object along the path corners (the height follows the mesh surface),
//   - turns its object's yaw toward the direction of travel by at most `angularSpeed`.
// Once at rest at the end the path is done (HasPath() false). The stop flag holds the agent in
// place with its path kept; ClearPath() drops the path. Either halts the agent at once, and
// Velocity() then reads zero.
//
// The agent reads its object's position every frame, so code that moves the object meanwhile
// (a slide into a seat) is respected: the remaining path is walked from wherever it stands.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Settings.h"

namespace platform {

struct NavigationAgentSettings {
    float speed = 3.5f;             // metres per second, top speed
    float angularSpeed = 120.0f;    // degrees per second of yaw
    float acceleration = 8.0f;      // metres per second squared; 0 or less: no limit, no braking
    float stoppingDistance = 0.0f;  // metres of path left when the agent comes to rest
};

class NavigationAgent final : public Behaviour, public NavigationAgentSettings {
  public:
    using Settings = NavigationAgentSettings;
    static std::span<const SettingInfo> EditorSettings();

    // Plans a path to the destination; false when no mesh is baked or no path exists (the agent
    // then has no path).
    bool SetDestination(Vector3 destination);
    void ClearPath();
    bool IsStopped() const { return stopped_; }
    void SetStopped(bool stopped);

    // Metres per second, world space; zero while at rest.
    Vector3 Velocity() const { return velocity_; }
    bool HasPath() const { return !corners_.empty(); }
    // The end of the planned path: the reachable point nearest to the requested destination.
    Vector3 Destination() const { return destination_; }
    // Metres of path left from the object's position; 0 without a path.
    float RemainingDistance() const;
    // Corners still ahead, the last one being the destination.
    const std::vector<Vector3>& PathCorners() const { return corners_; }

    // One frame of movement; the navigation system calls it.
    void Advance(float deltaTime);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<Vector3> corners_;  // ahead of the agent, in order
    Vector3 destination_;
    Vector3 velocity_;
    float currentSpeed_ = 0.0f;  // metres per second along the path
    bool stopped_ = false;
};

}  // namespace platform
