// Rotations against GLM as an independent oracle. GLM's quaternion algebra is the same
// Hamilton algebra; only its handedness convention differs, which does not affect products,
// vector rotation, slerp or angles.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Math.h"
#include "support/VectorExpect.h"

using namespace platform;

namespace {

// GLM's constructor takes w first, so the components are reordered here.
glm::quat G(Quaternion q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

// The rightmost factor acts on a vector first, so this turns about Z, then X, then Y, each about a
// fixed axis.
glm::quat GlmEuler(float x, float y, float z) {
    auto axis = [](float deg, glm::vec3 a) { return glm::angleAxis(glm::radians(deg), a); };
    return axis(y, {0, 1, 0}) * axis(x, {1, 0, 0}) * axis(z, {0, 0, 1});
}

void ExpectSameRotation(Quaternion a, glm::quat b, float tol = 1e-5f) {
    // q and -q are the same rotation.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // For unit quaternions the absolute dot product is the cosine of half the angle between them.
    // A tolerance of 1e-5 therefore admits about half a degree, and 1e-4 about 1.6 degrees. A
    // result that is not of unit length can fail as well.
    EXPECT_NEAR(d, 1.0f, tol) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

using testing_support::ExpectNear;

// Besides plain angles these hold pitches close to 90 degrees either way, pitches beyond 90,
// negative angles and angles near a full turn.
const Vector3 kEulerCases[] = {{0, 0, 0},      {30, 0, 0},     {0, 45, 0},   {0, 0, 60},
                               {10, 20, 30},   {-35, 170, 5},  {89, 10, 20}, {120, -45, 270},
                               {0, 359, 0.5f}, {-89.5f, 0, 0}, {45, 45, 45}, {180, 90, -90}};

TEST(Quaternion, EulerComposesZThenXThenYAboutFixedAxes) {
    for (Vector3 e : kEulerCases) ExpectSameRotation(Quaternion::Euler(e), GlmEuler(e.x, e.y, e.z));
    // About +Y, +Z turns toward +X.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    // About +X, +Y turns toward +Z; about +Z, +X turns toward +Y.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Up(), Vector3::Forward());
    // The three axis checks use literal directions, so they pin the sense of each turn without
    // relying on GLM.
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360AndRebuildTheRotation) {
    for (Vector3 e : kEulerCases) {
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.EulerAngles();
        for (float c : {back.x, back.y, back.z}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 360.0f);
        }
        // The angles themselves may differ from the input, since one rotation has several triples:
        // 120, -45, 270 is the same as 60, 135, 90. Hence the rebuilt rotations are compared.
        ExpectSameRotation(Quaternion::Euler(back), G(q), 1e-4f);
    }
    // Negative angles come back with a full turn added: -30 as 330 and -90 as 270.
    ExpectNear(Quaternion::Euler(-30, -90, 10).EulerAngles(), {330, 270, 10}, 1e-3f);
}

TEST(Quaternion, ProductInverseAndVectorRotationMatchOracle) {
    Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-50, 5, 70);
    ExpectSameRotation(a * b, G(a) * G(b));
    ExpectSameRotation(Quaternion::Inverse(a), glm::inverse(G(a)));
    Vector3 v(0.3f, -1.2f, 2.0f);
    glm::vec3 gv = G(a) * glm::vec3(v.x, v.y, v.z);
    ExpectNear(a * v, {gv.x, gv.y, gv.z});
}

TEST(Quaternion, SlerpTakesTheShorterArcAndUnclampedOvershoots) {
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 350, 0);
    // Yaws 10 and 350 are 20 degrees apart through 0, so halfway faces forward; the long way round
    // would face backward.
    ExpectNear(Quaternion::Slerp(a, b, 0.5f) * Vector3::Forward(), Vector3::Forward());
    Quaternion c = Quaternion::Euler(20, 40, 60);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
        ExpectSameRotation(Quaternion::Slerp(a, c, t), glm::slerp(G(a), G(c), t));
    // Slerp clamps t, so 1.7 ends at c.
    ExpectSameRotation(Quaternion::Slerp(a, c, 1.7f), G(c));
    // Without the clamp, t = 2 carries a 30 degree turn on to 60.
    ExpectSameRotation(
        Quaternion::SlerpUnclamped(Quaternion::Identity(), Quaternion::Euler(0, 30, 0), 2.0f),
        G(Quaternion::Euler(0, 60, 0)));
}

TEST(Quaternion, AngleBetweenRotations) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f,
                1e-3f);
    Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-50, 5, 70);
    float oracle = glm::degrees(glm::angle(glm::inverse(G(a)) * G(b)));
    // The GLM angle comes from w alone and can reach 360 when w is negative. Folding it gives the
    // shorter turn, for example 340 becomes 20.
    if (oracle > 180.0f) oracle = 360.0f - oracle;
    EXPECT_NEAR(Quaternion::Angle(a, b), oracle, 1e-2f);
    // Exact equality is a real demand: a dot product one float step below 1 would already give
    // about 0.04 degrees through the arc cosine.
    EXPECT_EQ(Quaternion::Angle(a, a), 0.0f);
}

TEST(Quaternion, LookRotationPointsForwardWithUpNearestUp) {
    // The directions include one almost straight down, but none is parallel to an up vector below;
    // for such a pair the strict check on the up side could not hold.
    const Vector3 dirs[] = {{0, 0, 1},      {1, 0, 0},       {0, 0, -1},          {1, 2, 3},
                            {-1, 0.5f, -2}, {0, -1, -1e-3f}, {-0.2f, -0.9f, 0.1f}};
    // The world up takes its own path; a longer up and tilted ups go through the basis.
    const Vector3 ups[] = {Vector3::Up(), {0, 2, 0}, {1, 1, 0}, {0.3f, 0.2f, -0.9f}};
    for (Vector3 upAxis : ups) {
        for (Vector3 d : dirs) {
            SCOPED_TRACE(testing::Message()
                         << "up " << upAxis.x << " " << upAxis.y << " " << upAxis.z << ", forward "
                         << d.x << " " << d.y << " " << d.z);
            Quaternion q = Quaternion::LookRotation(d, upAxis);
            ExpectNear(q * Vector3::Forward(), d.Normalized());
            Vector3 up = q * Vector3::Up();
            EXPECT_NEAR(Vector3::Dot(up, d.Normalized()), 0.0f, 1e-4f);
            EXPECT_GT(Vector3::Dot(up, upAxis), 0.0f);  // as near to up as the direction allows
            // A right axis perpendicular to upAxis means that the rotation adds no roll.
            EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), upAxis), 0.0f, 1e-4f);
            // Only the direction counts, and the world up agrees with the basis.
            for (float length : {1e-3f, 1e3f, 1e12f})
                ExpectSameRotation(Quaternion::LookRotation(d * length, upAxis), G(q));
            // The direction is normalised first so that each case has a length of 5e-6, whatever
            // the length of d.
            EXPECT_EQ(Quaternion::LookRotation(d.Normalized() * 5e-6f, upAxis),
                      Quaternion::Identity())
                << "shorter than the normalising epsilon";
            // An up of twice the length names the same axis, so the two paths must give the same
            // rotation.
            if (upAxis == Vector3::Up())
                ExpectSameRotation(Quaternion::LookRotation(d, {0, 2, 0}), G(q));
        }
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Straight up: still a valid rotation with +Z along the direction.
    ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
}

TEST(MathHelpers, ClampLerpAndAngles) {
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
    // The result is the signed shortest turn from the first angle to the second: 350 to 10 crosses
    // zero and gives 20, not -340.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20.0f);
    EXPECT_EQ(MoveTowards(0, 1, 0.25f), 0.25f);
    // A full step would reach 1.15, so the move stops at the target.
    EXPECT_EQ(MoveTowards(0.9f, 1, 0.25f), 1.0f);
    EXPECT_EQ(Vector3(3, 4, 0).Normalized(), Vector3(0.6f, 0.8f, 0));
    // A vector this short normalises to zero rather than to a unit vector.
    EXPECT_EQ(Vector3(1e-7f, 0, 0).Normalized(), Vector3::Zero());
}

}  // namespace
