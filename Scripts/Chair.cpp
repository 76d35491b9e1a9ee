/*
 * Derives the seat pose from the chair's transform and keeps the static list that FindNearest
 * searches. Enabling and disabling maintain that list, and the search compares seat points, not
 * chair origins.
 */
#include "Chair.h"

#include <algorithm>
#include <limits>

using namespace platform;

std::vector<Ref<Chair>> Chair::allChairs;

namespace {
using S = ChairSettings;
constexpr auto kSettings =
    platform::SettingsTable<S>(platform::Setting<&S::sitPositionOffset>("sitPositionOffset"),
                               platform::Setting<&S::sitYRotationOffset>("sitYRotationOffset"));
}  // namespace

std::span<const platform::SettingInfo> Chair::EditorSettings() {
    return kSettings;
}

Vector3 Chair::SitPosition() const {
    return GetTransform().TransformPoint(sitPositionOffset);
}

float Chair::SitYRotation() const {
    // A chair at yaw 350 with an offset of 20 gives 370, so a caller that compares yaws must wrap
    // the difference itself.
    return GetTransform().EulerAngles().y + sitYRotationOffset;
}

Vector3 Chair::SitForward() const {
    return Quaternion::Euler(0.0f, SitYRotation(), 0.0f) * Vector3::Forward();
}

Ref<Chair> Chair::FindNearest(Vector3 position) {
    float best = std::numeric_limits<float>::max();
    Ref<Chair> result;
    for (const Ref<Chair>& chair : allChairs) {
        if (!chair) continue;
        float d = Vector3::Distance(position, chair->SitPosition());
        // The strict comparison keeps the earlier chair on a tie, and a NaN distance never wins.
        if (d < best) {
            best = d;
            result = chair;
        }
    }
    return result;
}

void Chair::OnEnable() {
    Ref<Chair> self(this);
    // Keeps each chair listed once even if it is enabled again while still in the list.
    if (std::find(allChairs.begin(), allChairs.end(), self) == allChairs.end())
        allChairs.push_back(self);
}

void Chair::OnDisable() {
    std::erase(allChairs, Ref<Chair>(this));
}

void Chair::OnDrawGizmosSelected(GizmoRecorder& gizmos) {
    gizmos.color = Color(0, 1, 0, 1);
    gizmos.DrawWireSphere(SitPosition(), 0.2f);
    gizmos.color = Color(0, 0, 1, 1);
    // The ray is half a metre long, as SitForward has unit length.
    gizmos.DrawRay(SitPosition(), SitForward() * 0.5f);
}
