/*
 * Walks an object along corners planned by NavMesh::FindPath, with limits on acceleration and
 * turning. SetDestination fills corners_, and each Advance consumes the corners it passes, so an
 * empty list means there is no path. Enabling registers the agent with the NavigationSystem and
 * disabling removes it. currentSpeed_ carries over between frames, while velocity_ is worked out
 * anew from each frame's actual movement.
 */
#include "platform/services/NavigationAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Settings.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/services/NavigationSystem.h"

namespace platform {
namespace {
// The table has static storage, so the span returned by EditorSettings stays valid.
constexpr auto kNavigationAgentSettings = SettingsTable<NavigationAgentSettings>(
    Setting<&NavigationAgentSettings::speed>("speed"),
    Setting<&NavigationAgentSettings::angularSpeed>("angularSpeed"),
    Setting<&NavigationAgentSettings::acceleration>("acceleration"),
    Setting<&NavigationAgentSettings::stoppingDistance>("stoppingDistance"));
}  // namespace

std::span<const SettingInfo> NavigationAgent::EditorSettings() {
    return kNavigationAgentSettings;
}

namespace {
constexpr float kRestSlack = 1e-3f;  // metres
}  // namespace

void NavigationAgent::OnEnable() {
    GetWorld().GetSystem<NavigationSystem>().Add(*this);
}

// The corners are kept, so an agent enabled again goes on with its path, starting from zero speed.
void NavigationAgent::OnDisable() {
    if (auto* s = GetWorld().FindSystem<NavigationSystem>()) s->Remove(*this);
    velocity_ = Vector3::Zero();
    currentSpeed_ = 0.0f;
}

// The old path is dropped even when planning fails, but destination_ then keeps its former value.
// The current speed is left alone, so replanning on the move causes no halt. A stopped agent stays
// stopped with its new path.
bool NavigationAgent::SetDestination(Vector3 destination) {
    corners_.clear();
    const NavMesh* mesh = GetWorld().GetSystem<NavigationSystem>().Mesh();
    if (!mesh) return false;
    if (!mesh->FindPath(GetTransform().Position(), destination, corners_)) return false;
    destination_ = corners_.back();
    return true;
}

void NavigationAgent::ClearPath() {
    corners_.clear();
    velocity_ = Vector3::Zero();
    currentSpeed_ = 0.0f;
}

void NavigationAgent::SetStopped(bool stopped) {
    stopped_ = stopped;
    if (stopped) {
        velocity_ = Vector3::Zero();
        currentSpeed_ = 0.0f;
    }
}

// From (0, 0, 0) with corners (3, 0, 0) and (3, 0, 4) this gives 3 + 4 = 7.
float NavigationAgent::RemainingDistance() const {
    if (corners_.empty()) return 0.0f;
    float total = Vector3::Distance(GetTransform().Position(), corners_.front());
    for (std::size_t i = 1; i < corners_.size(); ++i)
        total += Vector3::Distance(corners_[i - 1], corners_[i]);
    return total;
}

void NavigationAgent::Advance(float deltaTime) {
    // Cleared first so that each early return below reports no movement.
    velocity_ = Vector3::Zero();
    if (corners_.empty() || stopped_ || !(deltaTime > 0.0f)) {
        currentSpeed_ = 0.0f;
        return;
    }
    Transform& t = GetTransform();
    const Vector3 start = t.Position();
    // A hair inside the stopping distance, so that rounding never leaves the agent just outside.
    const float rest = stoppingDistance > kRestSlack ? stoppingDistance - kRestSlack : 0.0f;
    // The distance to the resting point, not to the last corner: with a stopping distance of 0.5
    // and 2.499 of path left it is 2.
    const float toRest = RemainingDistance() - rest;
    if (!(toRest > 0.0f)) {
        corners_.clear();
        currentSpeed_ = 0.0f;
        return;
    }

    const float top = std::max(0.0f, speed);
    if (acceleration > 0.0f) {
        // Braking curve: the speed from which `acceleration` brings the agent to rest in time.
        float limit = std::min(top, std::sqrt(2.0f * acceleration * toRest));
        currentSpeed_ = std::min(limit, currentSpeed_ + acceleration * deltaTime);
    } else {
        currentSpeed_ = top;
    }
    float step = currentSpeed_ * deltaTime;
    const bool arrives = step >= toRest;
    // Cutting the step keeps a long frame from overshooting the resting point.
    if (arrives) step = toRest;

    Vector3 p = start;
    std::size_t reached = 0;
    while (step > 0.0f && reached < corners_.size()) {
        Vector3 d = corners_[reached] - p;
        float len = d.Magnitude();
        // One step may pass several corners. A corner at zero distance is taken here too, so the
        // division below has a length above zero.
        if (len <= step) {
            p = corners_[reached];
            step -= len;
            ++reached;
        } else {
            p += d * (step / len);
            step = 0.0f;
        }
    }
    // Corners passed are dropped; the last one stays until the agent comes to rest.
    if (reached >= corners_.size()) reached = corners_.size() - 1;
    corners_.erase(corners_.begin(), corners_.begin() + static_cast<std::ptrdiff_t>(reached));

    Vector3 moved = p - start;
    t.SetPosition(p);
    velocity_ = moved / deltaTime;

    float dx = moved.x, dz = moved.z;
    // Skipped for purely vertical or negligible movement, which has no heading. A yaw of 0 faces
    // +z and 90 faces +x; at 120 degrees per second a frame of 0.02 s turns by at most 2.4
    // degrees.
    if (angularSpeed > 0.0f && dx * dx + dz * dz > 1e-12f) {
        Vector3 e = t.EulerAngles();
        float want = std::atan2(dx, dz) * Rad2Deg;
        float turn =
            std::clamp(DeltaAngle(e.y, want), -angularSpeed * deltaTime, angularSpeed * deltaTime);
        t.SetEulerAngles(Vector3(e.x, e.y + turn, e.z));
    }

    // velocity_ still holds this last movement and drops to zero on the next Advance.
    if (arrives) {
        corners_.clear();
        currentSpeed_ = 0.0f;
    }
}

}  // namespace platform
