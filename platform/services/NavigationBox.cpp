/*
 * Turns a box's local centre and size into the world-space box that the bake reads, and keeps
 * floors and obstacles listed with the NavigationSystem while they are enabled.
 */
#include "platform/services/NavigationBox.h"

#include "platform/core/Settings.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/services/NavigationSystem.h"

namespace platform {
namespace {
constexpr auto kNavigationBoxSettings =
    SettingsTable<NavigationBoxSettings>(Setting<&NavigationBoxSettings::center>("center"),
                                         Setting<&NavigationBoxSettings::size>("size"));
}  // namespace

std::span<const SettingInfo> NavigationBox::EditorSettings() {
    return kNavigationBoxSettings;
}

NavMesh::Box NavigationBox::WorldBox() const {
    const Transform& t = GetTransform();
    NavMesh::Box b;
    b.center = t.TransformPoint(center);
    // Size takes only the scale, as the rotation travels separately: size (2, 1, 4) under scale
    // (3, 1, 0.5) gives (6, 1, 2) along the box's own axes.
    b.size = Vector3::Scale(size, t.LossyScale());
    b.rotation = t.Rotation();
    return b;
}

void NavigationFloor::OnEnable() {
    GetWorld().GetSystem<NavigationSystem>().Add(*this);
}
void NavigationFloor::OnDisable() {
    // With no system found there is no list to leave.
    if (auto* s = GetWorld().FindSystem<NavigationSystem>()) s->Remove(*this);
}
void NavigationObstacle::OnEnable() {
    GetWorld().GetSystem<NavigationSystem>().Add(*this);
}
void NavigationObstacle::OnDisable() {
    if (auto* s = GetWorld().FindSystem<NavigationSystem>()) s->Remove(*this);
}

}  // namespace platform
