/*
 * Turns each collider's local settings and its transform into a world-space volume, and tests two
 * such volumes for overlap. There are two forms of volume, an oriented box and a segment with a
 * radius, so spheres and capsules share one path and three pair tests cover all the shapes.
 * Volumes are computed afresh on each call, so a test sees the current pose and scale. Distances
 * are compared squared, which avoids square roots.
 */
#include "platform/services/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Settings.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/services/PhysicsSystem.h"

namespace platform {
namespace {
constexpr auto kColliderSettings =
    SettingsTable<ColliderSettings>(Setting<&ColliderSettings::isTrigger>("isTrigger"));
constexpr auto kBoxColliderSettings = SettingsTable<BoxColliderSettings>(
    Setting<&BoxColliderSettings::center>("center"), Setting<&BoxColliderSettings::size>("size"));
constexpr auto kSphereColliderSettings =
    SettingsTable<SphereColliderSettings>(Setting<&SphereColliderSettings::center>("center"),
                                          Setting<&SphereColliderSettings::radius>("radius"));
constexpr auto kCapsuleColliderSettings = SettingsTable<CapsuleColliderSettings>(
    Setting<&CapsuleColliderSettings::center>("center"),
    Setting<&CapsuleColliderSettings::radius>("radius"),
    Setting<&CapsuleColliderSettings::height>("height"),
    Setting<&CapsuleColliderSettings::direction>("direction"));
}  // namespace

std::span<const SettingInfo> Collider::EditorSettings() {
    return kColliderSettings;
}
std::span<const SettingInfo> BoxCollider::EditorSettings() {
    return kBoxColliderSettings;
}
std::span<const SettingInfo> SphereCollider::EditorSettings() {
    return kSphereColliderSettings;
}
std::span<const SettingInfo> CapsuleCollider::EditorSettings() {
    return kCapsuleColliderSettings;
}

namespace {

using Volume = Collider::WorldVolume;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float MaxComponent(Vector3 v) {
    return std::max(v.x, std::max(v.y, v.z));
}

float AxisValue(Vector3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Squared distance between segments p1..q1 and p2..q2.
float SegmentSegmentSqr(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    constexpr float kEps = 1e-12f;
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // Both segments are points, as with two spheres; dividing by a or e below would be a division
    // by about zero.
    if (a <= kEps && e <= kEps) return (p1 - p2).SqrMagnitude();
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments denom is about 0 and no single s is best, so the start of the
            // first is taken and t follows from it.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t falls outside the second segment it is clamped to that end, and s must be
            // worked out again for the end point. Example: (0,0,0)..(4,0,0) against
            // (1,3,0)..(1,1,0) gives s = 0.25 and t = 1.5; t becomes 1, s stays 0.25, and the
            // squared distance is 1.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).SqrMagnitude();
}

// Measures the offset along each box axis and sums the squares of what sticks out, so a point
// inside gives 0. With half extents of 1 and an offset of (3, 0.5, -2) along the axes, the
// excesses 2 and 1 give 5.
float PointBoxSqr(Vector3 p, const Volume& box) {
    Vector3 d = p - box.center;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float along = Vector3::Dot(d, box.axes[i]);
        float h = AxisValue(box.halfExtents, i);
        float excess = std::fabs(along) - h;
        if (excess > 0.0f) sum += excess * excess;
    }
    return sum;
}

// The squared distance from a point moving along a..b to a box is convex in the segment
// parameter, so a ternary search finds its least value.
float SegmentBoxSqr(Vector3 a, Vector3 b, const Volume& box) {
    float lo = 0.0f, hi = 1.0f;
    // Each step keeps two thirds of the range, so the width limit is reached after about 35 steps;
    // 60 is only an upper bound.
    for (int i = 0; i < 60 && hi - lo > 1e-6f; ++i) {
        float m1 = lo + (hi - lo) / 3.0f, m2 = hi - (hi - lo) / 3.0f;
        // On a tie the least value lies between the two probes, so dropping the outer third loses
        // nothing.
        if (PointBoxSqr(Vector3::LerpUnclamped(a, b, m1), box) <=
            PointBoxSqr(Vector3::LerpUnclamped(a, b, m2), box))
            hi = m2;
        else
            lo = m1;
    }
    float best = PointBoxSqr(Vector3::LerpUnclamped(a, b, 0.5f * (lo + hi)), box);
    // The search only closes in on an end of the segment without reaching it, so both ends are
    // tested exactly.
    return std::min({best, PointBoxSqr(a, box), PointBoxSqr(b, box)});
}

// Half the width of the box's shadow on the axis, multiplied by the axis's length. The axis need
// not be a unit vector, as long as the centre distance is projected on the same one.
float Projection(const Volume& box, Vector3 axis) {
    return box.halfExtents.x * std::fabs(Vector3::Dot(box.axes[0], axis)) +
           box.halfExtents.y * std::fabs(Vector3::Dot(box.axes[1], axis)) +
           box.halfExtents.z * std::fabs(Vector3::Dot(box.axes[2], axis));
}

// Separating-axis test over the faces of both boxes and the cross products of their edges.
bool BoxBox(const Volume& p, const Volume& q) {
    Vector3 d = q.center - p.center;
    auto separated = [&](Vector3 axis) {
        float len = axis.SqrMagnitude();
        if (len < 1e-10f) return false;  // parallel edges: covered by the face axes
        // The margin grows with the axis's length like both other terms. It keeps touching boxes
        // overlapping despite rounding: unit cubes with centres 1 apart compare 1 with 0.5 + 0.5
        // plus the margin and are not separated.
        return std::fabs(Vector3::Dot(d, axis)) >
               Projection(p, axis) + Projection(q, axis) + 1e-6f * std::sqrt(len);
    };
    // One separating axis proves the boxes apart; overlap is certain only once all fifteen have
    // failed to separate them.
    for (int i = 0; i < 3; ++i)
        if (separated(p.axes[i]) || separated(q.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(Vector3::Cross(p.axes[i], q.axes[j]))) return false;
    return true;
}

bool VolumesOverlap(const Volume& p, const Volume& q) {
    if (p.box && q.box) return BoxBox(p, q);
    if (p.box || q.box) {
        const Volume& box = p.box ? p : q;
        const Volume& swept = p.box ? q : p;
        float r = swept.radius;
        // The swept volume overlaps when its segment comes within its radius of the box; <= makes
        // touching count.
        return SegmentBoxSqr(swept.a, swept.b, box) <= r * r;
    }
    float r = p.radius + q.radius;
    return SegmentSegmentSqr(p.a, p.b, q.a, q.b) <= r * r;
}

bool Finite(const Volume& v) {
    auto ok = [](Vector3 x) {
        return std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z);
    };
    return ok(v.center) && ok(v.halfExtents) && ok(v.a) && ok(v.b) && std::isfinite(v.radius);
}

}  // namespace

bool Collider::Overlaps(const Collider& other) const {
    Volume p = GetWorldVolume(), q = other.GetWorldVolume();
    // Needed because comparisons with NaN are false: a NaN centre would separate the boxes on no
    // axis, and BoxBox would report an overlap.
    if (!Finite(p) || !Finite(q)) return false;
    return VolumesOverlap(p, q);
}

// An override in a derived collider must call this one, or the registration does not happen.
void Collider::OnEnable() {
    GetWorld().GetSystem<PhysicsSystem>().Register(*this);
}

Collider::WorldVolume BoxCollider::GetWorldVolume() const {
    const Transform& t = GetTransform();
    WorldVolume v;
    v.box = true;
    v.center = t.TransformPoint(center);
    Quaternion r = t.Rotation();
    // Axes take the rotation only and so keep unit length; scale goes into the half extents alone.
    // A size of (2, 1, 1) at scale (-3, 1, 1) gives (3, 0.5, 0.5).
    v.axes[0] = r * Vector3::Right();
    v.axes[1] = r * Vector3::Up();
    v.axes[2] = r * Vector3::Forward();
    v.halfExtents = Vector3::Scale(Abs(size), Abs(t.LossyScale())) * 0.5f;
    v.a = v.b = v.center;
    return v;
}

Collider::WorldVolume SphereCollider::GetWorldVolume() const {
    const Transform& t = GetTransform();
    WorldVolume v;
    // Equal ends make the segment a point, which the segment tests handle as a sphere.
    v.center = v.a = v.b = t.TransformPoint(center);
    v.radius = std::fabs(radius) * MaxComponent(Abs(t.LossyScale()));
    return v;
}

Collider::WorldVolume CapsuleCollider::GetWorldVolume() const {
    const Transform& t = GetTransform();
    int axis = direction == 0 || direction == 2 ? direction : 1;
    Vector3 scale = Abs(t.LossyScale());
    float across = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, AxisValue(scale, i));
    Vector3 local = axis == 0 ? Vector3::Right() : (axis == 1 ? Vector3::Up() : Vector3::Forward());
    WorldVolume v;
    v.center = t.TransformPoint(center);
    v.radius = std::fabs(radius) * across;
    // Height includes the caps, so the radius is taken off each half. With height 2, radius 0.5
    // and scale (3, 2, 1) along Y, the radius is 1.5 and half is 2 - 1.5 = 0.5. At a Y scale of 1
    // the difference is negative, and the clamp leaves a sphere of radius 1.5.
    float half = std::max(0.0f, 0.5f * std::fabs(height) * AxisValue(scale, axis) - v.radius);
    Vector3 dir = t.Rotation() * local;
    v.a = v.center - dir * half;
    v.b = v.center + dir * half;
    return v;
}

}  // namespace platform
