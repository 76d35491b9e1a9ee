#pragma once
// A value curve set in the editor: keys with tangents, evaluated by cubic Hermite segments and
// held flat before the first and after the last key.

#include <initializer_list>
#include <vector>

namespace platform {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

class ValueCurve {
  public:
    ValueCurve() = default;
    ValueCurve(std::initializer_list<Keyframe> keys);
    explicit ValueCurve(std::vector<Keyframe> keys);

    // Flat tangents at both ends: on 0..1 from 0 to 1 this is 3t^2 - 2t^3.
    static ValueCurve EaseInOut(float t0, float v0, float t1, float v1);
    static ValueCurve Linear(float t0, float v0, float t1, float v1);
    static ValueCurve Constant(float t0, float t1, float v);

    // 0 for a curve without keys; the first key's value for a NaN time.
    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void AddKey(Keyframe k);

  private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace platform
