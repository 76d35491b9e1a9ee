/*
 * Builds keyframe curves and evaluates them between neighbouring keys. The constructors sort the
 * keys and AddKey inserts in place, which keeps the time order that the binary search in Evaluate
 * depends on.
 */
#include "platform/core/ValueCurve.h"

#include <algorithm>
#include <cmath>

namespace platform {

ValueCurve::ValueCurve(std::initializer_list<Keyframe> keys) : ValueCurve(std::vector(keys)) {}

ValueCurve::ValueCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys that share a time keep their given order.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

ValueCurve ValueCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return ValueCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

ValueCurve ValueCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at one time would divide by zero; the slope is 0 then.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return ValueCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

ValueCurve ValueCurve::Constant(float t0, float t1, float v) {
    return ValueCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

void ValueCurve::AddKey(Keyframe k) {
    // Goes after existing keys of the same time, matching the stable sort.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    keys_.insert(it, k);
}

float ValueCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN fails every comparison, so without this test the search below would return end().
    if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The time now lies strictly between the first and last key, so both hi and hi - 1 exist.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1;
    float h10 = t3 - 2 * t2 + t;
    float h01 = -2 * t3 + 3 * t2;
    float h11 = t3 - t2;
    // Tangents are slopes per unit of time while t runs 0..1, hence the factor dt. Linear(0, 0, 2,
    // 4) at time 1 gives 0.5 + 0.5 - 0.5 of slope and value terms: 2 + 0.5 - 0.5 = 2.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace platform
