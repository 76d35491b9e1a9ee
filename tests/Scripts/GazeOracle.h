#pragma once
// Independent rotation values for the gaze tests, computed with GLM in double precision.
// GLM's quaternions use the same Hamilton algebra; its left-handed look rotation puts +Z along
// the direction with +Y as near to up as it can be, as the engine's does.

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Math.h"

namespace gaze_oracle {

inline glm::dquat G(platform::Quaternion q) {
    return glm::dquat(q.w, q.x, q.y, q.z);
}
inline glm::dvec3 G(platform::Vector3 v) {
    return {v.x, v.y, v.z};
}

// z about Z, then x about X, then y about Y, all about fixed axes; degrees.
inline glm::dquat Euler(double x, double y, double z) {
    auto axis = [](double deg, glm::dvec3 a) { return glm::angleAxis(glm::radians(deg), a); };
    return axis(y, {0, 1, 0}) * axis(x, {1, 0, 0}) * axis(z, {0, 0, 1});
}

// Angle of the turn from a to b, degrees, precise also for small angles.
inline double AngleDeg(glm::dquat a, glm::dquat b) {
    glm::dquat d = glm::inverse(a) * b;
    double v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return glm::degrees(2.0 * std::atan2(v, std::fabs(d.w)));
}
inline double AngleDeg(platform::Quaternion a, platform::Quaternion b) {
    return AngleDeg(G(a), G(b));
}

// The wanted local rotation of an eye bone: look along the direction in the parent's axes,
// undo the forward-axis offset, add the saccade rotation in the bone's own axes, and limit the
// whole to `maxAngle` degrees from the identity along the same arc.
inline glm::dquat Wanted(glm::dvec3 worldDir, glm::dquat parentRot, glm::dvec3 offsetEuler,
                         glm::dvec2 saccade, double maxAngle) {
    glm::dvec3 d = glm::normalize(glm::inverse(parentRot) * worldDir);
    glm::dquat r = glm::quatLookAtLH(d, glm::dvec3(0, 1, 0)) *
                   glm::inverse(Euler(offsetEuler.x, offsetEuler.y, offsetEuler.z));
    if (saccade.x * saccade.x + saccade.y * saccade.y > 0.001)
        r = r * Euler(saccade.x, saccade.y, 0);
    double a = AngleDeg(glm::dquat(1, 0, 0, 0), r);
    if (a <= maxAngle) return r;
    if (maxAngle <= 0) return glm::dquat(1, 0, 0, 0);
    return glm::slerp(glm::dquat(1, 0, 0, 0), r, maxAngle / a);
}

// Same rotation (q and -q alike) within `tolDeg` degrees.
inline bool Same(glm::dquat a, glm::dquat b, double tolDeg) {
    return AngleDeg(a, b) <= tolDeg;
}

}  // namespace gaze_oracle
