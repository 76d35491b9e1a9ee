// An eye bone looking at its target: where it points frame by frame, checked against rotations
// computed independently (GLM, double precision) and against the stated speeds and timings.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "EyeGazeController.h"
#include "GazeOracle.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace gaze_oracle;

namespace {

constexpr float kDt72 = 1.0f / 72.0f;
constexpr float kDt64 = 1.0f / 64.0f;  // exact in binary: creepy phases fall on exact frames

// The eye's parent rotation, the bone's rest rotation, and whether it has a parent at all.
struct Rig {
    Quaternion parentRot;
    Quaternion rest;
    bool parented = true;
};

class EyeGazeControllerTest : public testing_support::WorldTest {
  protected:
    // A head at (0, 1.5, 0) with the eye bone as its child, and a target object. The component
    // sits on the bone itself; saccades are off unless the settings turn them on.
    EyeGazeController& MakeEye(const std::function<void(EyeGazeController&)>& settings = {},
                               Rig rig = {}) {
        SceneObject& headObj = world.CreateObject("Head");
        head = &headObj.GetTransform();
        head->SetPosition({0, 1.5f, 0});
        head->SetRotation(rig.parentRot);
        SceneObject& eyeObj = world.CreateObject("Eye", rig.parented ? head : nullptr);
        eye = &eyeObj.GetTransform();
        if (!rig.parented) eye->SetPosition({0, 1.5f, 0});
        eye->SetLocalRotation(rig.rest);
        target = &world.CreateObject("Target").GetTransform();
        target->SetPosition(eye->Position() + Vector3{0, 0, 2});
        return eyeObj.AddComponent<EyeGazeController>([&](EyeGazeController& c) {
            c.gazeTarget = target;
            c.enableSaccade = false;
            if (settings) settings(c);
        });
    }
    void AimTarget(Vector3 worldDir) { target->SetPosition(eye->Position() + worldDir * 2.0f); }
    static Vector3 YawDir(float deg) {
        return {std::sin(deg * Deg2Rad), 0.0f, std::cos(deg * Deg2Rad)};
    }
    double AngleFromIdentity() const {
        return AngleDeg(Quaternion::Identity(), eye->LocalRotation());
    }

    Transform* head = nullptr;
    Transform* eye = nullptr;
    Transform* target = nullptr;
};

// With a tracking speed that reaches any rotation in one frame, the bone shows the wanted
// rotation itself.
TEST_F(EyeGazeControllerTest, WantedRotationLooksCorrectsAndStaysInTheCone) {
    struct Case {
        const char* name;
        Vector3 parentEuler;
        Vector3 dir;  // world direction to the target
        Vector3 offset;
        float maxAngle;
        bool parented;
    } cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, 60, true},
        {"90 to the side", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 60, true},
        {"along a 70 degree rest", {0, 0, 0}, YawDir(70), {0, 0, 0}, 60, true},
        {"offset 90 with cone 60", {0, 0, 0}, {0, 0, 1}, {0, 90, 0}, 60, true},
        {"offset 90 with cone 180", {0, 0, 0}, {0, 0, 1}, {0, 90, 0}, 180, true},
        {"turned parent", {10, -40, 25}, {0.3f, -0.2f, 1}, {5, -20, 10}, 45, true},
        {"turned parent, wide cone", {-20, 130, 5}, {0.5f, 0.4f, -0.3f}, {0, 0, 0}, 180, true},
        {"nearly behind", {0, 0, 0}, {0.1f, 0, -1}, {0, 0, 0}, 60, true},
        {"no parent", {0, 0, 0}, {-0.6f, 0.3f, 0.5f}, {0, 0, 0}, 60, false},
        {"cone 0", {0, 0, 0}, {0.4f, 0, 1}, {0, 0, 0}, 0, true},
        {"cone below 0", {0, 0, 0}, {0.4f, 0, 1}, {0, 0, 0}, -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig{Quaternion::Euler(c.parentEuler), Quaternion::Euler(0, 70, 0), c.parented};
        MakeEye(
            [&](EyeGazeController& e) {
                e.trackingSpeed = 1e7f;
                e.maxAngle = c.maxAngle;
                e.forwardAxisOffset = c.offset;
            },
            rig);
        AimTarget(c.dir.Normalized());
        world.Step(kDt72);
        glm::dquat parent = c.parented ? G(rig.parentRot) : glm::dquat(1, 0, 0, 0);
        glm::dquat want = Wanted(G(c.dir), parent, G(c.offset), {0, 0}, c.maxAngle);
        EXPECT_TRUE(Same(G(eye->LocalRotation()), want, 1e-3))
            << AngleDeg(G(eye->LocalRotation()), want);
        EXPECT_LE(AngleFromIdentity(), std::max(0.0f, c.maxAngle) + 1e-3);
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        if (!c.parented) world.Destroy(&eye->GetSceneObject());
        world.Step(kDt72);
    }
}

// One eye follows a target that jumps each frame to a new direction, near and far, including
// the axes and the back; the bone shows the independent look rotation each frame.
TEST_F(EyeGazeControllerTest, LookRotationMatchesTheOracleInEveryDirectionAndAtAnyDistance) {
    const Quaternion parentRot = Quaternion::Euler(15, -60, 8);
    MakeEye(
        [](EyeGazeController& e) {
            e.trackingSpeed = 1e7f;
            e.maxAngle = 180;
        },
        Rig{parentRot, {}, true});
    std::vector<Vector3> dirs = {{1, 0, 0},       {-1, 0, 0},        {0, 0, 1},          {0, 0, -1},
                                 {-1e-4f, 0, -1}, {1e-4f, 0.3f, -1}, {0.2f, -0.9f, 0.1f}};
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 300; ++i) dirs.push_back({u(gen), u(gen), u(gen)});
    int i = 0;
    for (Vector3 local : dirs) {
        for (float distance : {1e-4f, 1.0f, 1000.0f}) {
            // Directions are picked in the parent's axes, so the axes cases are the bone's own.
            const Vector3 dir = parentRot * local.Normalized();
            target->SetPosition(eye->Position() + dir * distance);
            world.Step(kDt72);
            // From the positions as stored: at 0.1 mm their float rounding is the larger error.
            glm::dvec3 v = G(target->Position()) - G(eye->Position());
            glm::dquat want = Wanted(v, G(parentRot), {0, 0, 0}, {0, 0}, 180);
            ASSERT_TRUE(Same(G(eye->LocalRotation()), want, 2e-3))
                << i << " at " << distance << ": " << AngleDeg(G(eye->LocalRotation()), want);
        }
        ++i;
    }
}

// Rotations swept across the cone's edge in small steps: inside they are kept, beyond it they
// stop at exactly the limit on their own arc.
TEST_F(EyeGazeControllerTest, ConeEdgeIsExactOnBothSides) {
    for (float limit : {60.0f, 10.0f, 170.0f}) {
        SCOPED_TRACE(limit);
        MakeEye([&](EyeGazeController& e) {
            e.trackingSpeed = 1e7f;
            e.maxAngle = limit;
        });
        for (float deg = limit - 1.0f; deg <= limit + 1.0f; deg += 0.01f) {
            // A pure yaw, and below 90 degrees a pure pitch: their look rotations turn by deg.
            const float sn = std::sin(deg * Deg2Rad), cs = std::cos(deg * Deg2Rad);
            for (Vector3 dir : {Vector3{sn, 0, cs}, Vector3{0, sn, cs}}) {
                if (dir.y != 0.0f && deg >= 90.0f) continue;
                AimTarget(dir);
                world.Step(kDt72);
                glm::dquat want = Wanted(G(dir), {1, 0, 0, 0}, {0, 0, 0}, {0, 0}, limit);
                ASSERT_TRUE(Same(G(eye->LocalRotation()), want, 1e-3)) << deg;
                ASSERT_NEAR(AngleFromIdentity(), std::min(deg, limit), 2e-3) << deg;
            }
        }
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt72);
    }
    // A limit of a full turn or more never clamps.
    for (float limit : {359.0f, 360.0f, 1000.0f}) {
        MakeEye([&](EyeGazeController& e) {
            e.trackingSpeed = 1e7f;
            e.maxAngle = limit;
        });
        AimTarget(Vector3{0.05f, 0, -1}.Normalized());
        world.Step(kDt72);
        EXPECT_GT(AngleFromIdentity(), 177.0) << limit;
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt72);
    }
}

// The target at the bone: the zero direction gives the identity look rotation, so the bone
// turns to the inverse of the forward-axis offset, inside the cone.
TEST_F(EyeGazeControllerTest, TargetAtTheBoneLooksAlongTheParentsAxes) {
    struct Case {
        Vector3 offset;
        float maxAngle;
    } cases[] = {{{0, 0, 0}, 60}, {{0, 30, 0}, 60}, {{0, 90, 0}, 60}};
    for (const Case& c : cases) {
        MakeEye(
            [&](EyeGazeController& e) {
                e.trackingSpeed = 1e7f;
                e.forwardAxisOffset = c.offset;
                e.maxAngle = c.maxAngle;
            },
            Rig{Quaternion::Euler(0, 40, 0), Quaternion::Euler(0, 20, 0), true});
        target->SetPosition(eye->Position() + Vector3{0, 0, 5e-6f});
        world.Step(kDt72);
        glm::dquat want = glm::inverse(Euler(c.offset.x, c.offset.y, c.offset.z));
        double a = AngleDeg(glm::dquat(1, 0, 0, 0), want);
        if (a > c.maxAngle) want = glm::slerp(glm::dquat(1, 0, 0, 0), want, c.maxAngle / a);
        EXPECT_TRUE(Same(G(eye->LocalRotation()), want, 1e-3)) << c.offset.y;
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt72);
    }
}

TEST_F(EyeGazeControllerTest, ReachesAndHoldsTheClampedDirection) {
    MakeEye();
    AimTarget({1, 0, 0});
    StepFrames(72, kDt72);
    const Vector3 f = eye->Forward();
    EXPECT_NEAR(f.x, std::sin(60 * Deg2Rad), 1e-4);
    EXPECT_NEAR(f.y, 0.0f, 1e-5);
    EXPECT_NEAR(f.z, std::cos(60 * Deg2Rad), 1e-4);
    const Quaternion held = eye->LocalRotation();
    StepFrames(72, kDt72);
    EXPECT_EQ(eye->LocalRotation(), held);
}

TEST_F(EyeGazeControllerTest, SaccadesNeverLeaveTheCone) {
    MakeEye([](EyeGazeController& e) { e.enableSaccade = true; });
    AimTarget({1, 0, 0});
    double largest = 0;
    for (int f = 0; f < 72 * 20; ++f) {
        world.Step(kDt72);
        largest = std::max(largest, AngleFromIdentity());
    }
    EXPECT_LE(largest, 60.0 + 1e-3);
    EXPECT_GT(largest, 59.0);
}

TEST_F(EyeGazeControllerTest, TurnsAtTheTrackingSpeedUntilItArrives) {
    MakeEye([](EyeGazeController& e) { e.maxAngle = 180; });
    AimTarget(YawDir(88));
    const glm::dquat want = Wanted(G(YawDir(88)), {1, 0, 0, 0}, {0, 0, 0}, {0, 0}, 180);
    // 120/72 degrees a frame: 52 steps make 86.67, the 53rd covers the last 1.33.
    for (int k = 1; k <= 52; ++k) {
        world.Step(kDt72);
        ASSERT_NEAR(AngleFromIdentity(), k * 120.0 / 72.0, 2e-3) << k;
        ASSERT_NEAR(AngleDeg(G(eye->LocalRotation()), want), 88.0 - k * 120.0 / 72.0, 2e-3);
    }
    world.Step(kDt72);
    EXPECT_TRUE(Same(G(eye->LocalRotation()), want, 1e-3));
}

// Within a dot product of 1e-6 of the wanted rotation (about 0.16 degrees) the angle counts as
// 0 and the bone takes the wanted rotation at once, however slow the tracking.
TEST_F(EyeGazeControllerTest, SnapsOntoAWantedRotationThatIsWithinTheAngleTolerance) {
    struct Case {
        float yaw;
        bool snaps;
    } cases[] = {{0.1f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        MakeEye([](EyeGazeController& e) { e.trackingSpeed = 1.0f; });
        AimTarget(YawDir(c.yaw));
        world.Step(kDt64);
        EXPECT_NEAR(AngleFromIdentity(), c.snaps ? c.yaw : 1.0 / 64, 1e-3) << c.yaw;
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt64);
    }
}

TEST_F(EyeGazeControllerTest, CreepyStartLooksUpWaitsThenRampsToTheTarget) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) { e.creepyStartEnabled = true; });
    // Delay phase, 2 s = 128 frames: toward the parent's up, as far as the cone allows, at
    // 120 degrees per second (1.875 a frame).
    for (int k = 1; k <= 127; ++k) {
        world.Step(kDt64);
        ASSERT_NEAR(AngleFromIdentity(), std::min(60.0, k * 1.875), 2e-3) << k;
    }
    Vector3 f = eye->Forward();
    EXPECT_NEAR(f.y, std::sin(60 * Deg2Rad), 1e-4);  // pointing up along the +Z to +Y arc
    EXPECT_NEAR(f.z, std::cos(60 * Deg2Rad), 1e-4);
    EXPECT_NEAR(f.x, 0.0f, 1e-5);

    // Ramp from 2 s: 15 degrees per second growing linearly to 120 over 2 s, toward the target
    // (the identity here).
    double remaining = 60.0;
    for (int k = 128; k <= 256; ++k) {
        const double elapsed = k / 64.0;
        const double speed = 15.0 + std::clamp((elapsed - 2.0) * 0.5, 0.0, 1.0) * 105.0;
        remaining = std::max(0.0, remaining - speed / 64.0);
        world.Step(kDt64);
        ASSERT_NEAR(AngleFromIdentity(), remaining, 5e-3) << k;
        ASSERT_EQ(c.IsCreepyComplete(), k >= 256) << k;
    }
    EXPECT_EQ(remaining, 0.0);  // arrived during the ramp, at about 3.25 s
    // Complete: following at the tracking speed.
    AimTarget(YawDir(30));
    for (int k = 1; k <= 10; ++k) {
        world.Step(kDt64);
        ASSERT_NEAR(AngleFromIdentity(), k * 1.875, 2e-3);
    }
    EXPECT_TRUE(c.creepyStartEnabled);
}

TEST_F(EyeGazeControllerTest, ReplayCreepyStartTurnsAwayAndRepeatsTheSequence) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) { e.creepyStartEnabled = true; });
    StepFrames(300, kDt64);
    ASSERT_TRUE(c.IsCreepyComplete());
    ASSERT_LT(AngleFromIdentity(), 1e-3);
    c.ReplayCreepyStart();
    EXPECT_FALSE(c.IsCreepyComplete());
    EXPECT_EQ(c.CreepyElapsed(), 0.0f);
    for (int k = 1; k <= 40; ++k) {
        world.Step(kDt64);
        ASSERT_NEAR(AngleFromIdentity(), std::min(60.0, k * 1.875), 2e-3) << k;
    }
    StepFrames(87, kDt64);  // 127 frames: still delayed
    EXPECT_NEAR(AngleFromIdentity(), 60.0, 2e-3);
    world.Step(kDt64);  // the ramp begins at 15 degrees per second
    EXPECT_NEAR(AngleFromIdentity(), 60.0 - 15.0 / 64, 2e-3);
    StepFrames(128, kDt64);
    EXPECT_TRUE(c.IsCreepyComplete());
}

TEST_F(EyeGazeControllerTest, CreepyDirectionIsMeantInTheParentsAxes) {
    MakeEye(
        [](EyeGazeController& e) {
            e.creepyStartEnabled = true;
            e.creepyStartDirection = {2, 0, 0};  // the parent's right, any length
            e.trackingSpeed = 1e7f;
            e.maxAngle = 180;
        },
        Rig{Quaternion::Euler(0, 90, 0), {}, true});
    world.Step(kDt64);
    const Vector3 local = eye->LocalRotation() * Vector3::Forward();
    EXPECT_NEAR(local.x, 1.0f, 1e-5);
    EXPECT_NEAR(eye->Forward().z, -1.0f, 1e-5);  // the parent's right, seen in world axes
}

TEST_F(EyeGazeControllerTest, CreepyClockRunsOnlyInGazeModeWithATarget) {
    struct Case {
        const char* name;
        bool saccadeOnly, withTarget;
        float expected;
    } cases[] = {
        {"gaze with target", false, true, 0.5f},
        {"gaze without target", false, false, 0.0f},
        {"saccade-only", true, true, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EyeGazeController& c = MakeEye([&](EyeGazeController& e) {
            e.creepyStartEnabled = true;
            e.saccadeOnly = k.saccadeOnly;
            if (!k.withTarget) e.gazeTarget = nullptr;
        });
        StepFrames(32, kDt64);
        EXPECT_EQ(c.CreepyElapsed(), k.expected);
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt64);
    }
}

TEST_F(EyeGazeControllerTest, SaccadeOnlyModeGoesBackToTheRestRotationAndIgnoresTheCone) {
    const Quaternion rest = Quaternion::Euler(0, 70, 0);  // beyond the 60 degree cone
    EyeGazeController& c = MakeEye({}, Rig{Quaternion::Identity(), rest, true});
    AimTarget({0, 0, 1});
    StepFrames(72, kDt72);
    ASSERT_LT(AngleFromIdentity(), 1e-3);
    c.saccadeOnly = true;
    for (int k = 1; k <= 41; ++k) {
        world.Step(kDt72);
        ASSERT_NEAR(AngleDeg(rest, eye->LocalRotation()), std::max(0.0, 70.0 - k * 120.0 / 72),
                    2e-3)
            << k;
    }
    world.Step(kDt72);
    EXPECT_TRUE(Same(G(eye->LocalRotation()), G(rest), 1e-4));
    StepFrames(72, kDt72);
    EXPECT_TRUE(Same(G(eye->LocalRotation()), G(rest), 1e-4));
}

// In saccade-only mode with instant tracking the bone shows rest × Euler(pitch, yaw, 0) of the
// current offset, unless the offset is too small to count.
TEST_F(EyeGazeControllerTest, SaccadeRotationActsInTheBonesOwnAxesAboveTheThreshold) {
    struct Case {
        float amplitude;
        bool applied;
    } cases[] = {{0.02f, false}, {0.04f, true}, {1.5f, true}};
    const Quaternion rest = Quaternion::Euler(10, 30, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.amplitude);
        EyeGazeController& c = MakeEye(
            [&](EyeGazeController& e) {
                e.saccadeOnly = true;
                e.enableSaccade = true;
                e.trackingSpeed = 1e7f;
                e.microSaccadeRange = {k.amplitude, k.amplitude};
                e.microSaccadeInterval = {0, 0};
                e.largeSaccadeInterval = {100, 100};
            },
            Rig{Quaternion::Identity(), rest, true});
        world.Step(kDt72);
        const Vector2 s = c.SaccadeOffset();
        ASSERT_NEAR(s.Magnitude(), k.amplitude, 1e-6);
        glm::dquat want = G(rest);
        if (k.applied) want = want * Euler(s.x, s.y, 0);
        EXPECT_TRUE(Same(G(eye->LocalRotation()), want, 1e-5))
            << AngleDeg(G(eye->LocalRotation()), want);
        if (!k.applied) {
            EXPECT_EQ(eye->LocalRotation(), rest);
        }
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt72);
    }
}

TEST_F(EyeGazeControllerTest, GazeModeAddsTheSaccadeBeforeTheClamp) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) {
        e.enableSaccade = true;
        e.trackingSpeed = 1e7f;
        e.maxAngle = 35;
        e.forwardAxisOffset = {0, 0, 20};
        e.microSaccadeRange = {3, 3};
        e.microSaccadeInterval = {0, 0};
        e.largeSaccadeInterval = {100, 100};
    });
    const Vector3 dir = Vector3{0.5f, 0.2f, 1}.Normalized();
    AimTarget(dir);
    for (int f = 0; f < 5; ++f) {
        world.Step(kDt72);
        const Vector2 s = c.SaccadeOffset();
        glm::dquat want = Wanted(G(dir), {1, 0, 0, 0}, {0, 0, 20}, {s.x, s.y}, 35);
        EXPECT_TRUE(Same(G(eye->LocalRotation()), want, 1e-3)) << f;
    }
}

TEST_F(EyeGazeControllerTest, MissingTargetHoldsTheBoneWhileSaccadesRunOn) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) { e.enableSaccade = true; });
    AimTarget(YawDir(30));
    StepFrames(10, kDt72);
    c.SetGazeTarget(nullptr);
    const Quaternion held = eye->LocalRotation();
    const auto draws = world.GetRandom().DrawCount();
    StepFrames(72, kDt72);
    EXPECT_EQ(eye->LocalRotation(), held);
    EXPECT_GT(world.GetRandom().DrawCount(), draws);  // micro saccades kept coming
    // A destroyed target is missing too; a new one is followed again.
    Transform& other = world.CreateObject("Other").GetTransform();
    other.SetPosition(eye->Position() + YawDir(-30) * 2.0f);
    c.SetGazeTarget(&other);
    StepFrames(72, kDt72);
    EXPECT_NEAR(eye->Forward().x, std::sin(-30 * Deg2Rad), 0.05);
    world.Destroy(&other.GetSceneObject());
    world.Step(kDt72);
    const Quaternion held2 = eye->LocalRotation();
    StepFrames(10, kDt72);
    EXPECT_EQ(eye->LocalRotation(), held2);
}

TEST_F(EyeGazeControllerTest, TakesTheMainCameraAtStartUpOnlyWhenNoTargetIsSet) {
    SceneObject& cam = world.CreateObject("Head Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.GetTransform().SetPosition(Vector3{0, 1.5f, 0} + YawDir(40) * 2.0f);
    for (bool preset : {false, true}) {
        SCOPED_TRACE(preset);
        MakeEye([&](EyeGazeController& e) {
            if (!preset) e.gazeTarget = nullptr;
            e.maxAngle = 90;
        });
        AimTarget(YawDir(-20));
        StepFrames(144, kDt72);
        EXPECT_NEAR(eye->Forward().x, std::sin((preset ? -20 : 40) * Deg2Rad), 1e-3);
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt72);
    }
    // Neither a target nor a camera: the bone stays put.
    world.Destroy(&cam);
    world.Step(kDt72);
    MakeEye([](EyeGazeController& e) { e.gazeTarget = nullptr; },
            Rig{{}, Quaternion::Euler(0, 10, 0)});
    StepFrames(20, kDt72);
    EXPECT_EQ(eye->LocalRotation(), Quaternion::Euler(0, 10, 0));
}

TEST_F(EyeGazeControllerTest, TurnsANamedBoneAndStopsWhenItIsDestroyed) {
    MakeEye();
    SceneObject& ctrlObj = world.CreateObject("Controller");
    Transform& bone = world.CreateObject("Bone", head).GetTransform();
    EyeGazeController& c = ctrlObj.AddComponent<EyeGazeController>([&](EyeGazeController& e) {
        e.gazeTarget = target;
        e.eyeBone = &bone;
    });
    AimTarget(YawDir(20));
    StepFrames(72, kDt72);
    EXPECT_GT(AngleDeg(Quaternion::Identity(), bone.LocalRotation()), 5.0);
    EXPECT_EQ(ctrlObj.GetTransform().LocalRotation(), Quaternion::Identity());
    world.Destroy(&bone.GetSceneObject());
    world.Step(kDt72);
    const auto draws = world.GetRandom().DrawCount();
    const Vector2 offset = c.SaccadeOffset();
    const float micro = c.MicroTimer();
    StepFrames(72 * 5, kDt72);
    // No frame work at all, the saccades included (the first eye has them off).
    EXPECT_EQ(world.GetRandom().DrawCount(), draws);
    EXPECT_EQ(c.SaccadeOffset(), offset);
    EXPECT_EQ(c.MicroTimer(), micro);
}

TEST_F(EyeGazeControllerTest, OwnsTheBoneAndResumesFromItsOwnRotationAfterADisable) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) { e.maxAngle = 180; });
    AimTarget(YawDir(60));
    StepFrames(18, kDt72);  // 30 degrees on the way
    const Quaternion mine = eye->LocalRotation();
    // Animation writes the bone: the late update overrides it, turning on from its own rotation.
    eye->SetLocalRotation(Quaternion::Euler(0, -50, 0));
    world.Step(kDt72);
    EXPECT_NEAR(AngleDeg(mine, eye->LocalRotation()), 120.0 / 72, 2e-3);
    c.SetEnabled(false);
    eye->SetLocalRotation(Quaternion::Euler(0, -50, 0));
    StepFrames(5, kDt72);
    EXPECT_EQ(eye->LocalRotation(), Quaternion::Euler(0, -50, 0));
    c.SetEnabled(true);
    world.Step(kDt72);
    EXPECT_NEAR(AngleFromIdentity(), 20 * 120.0 / 72, 2e-3);
}

TEST_F(EyeGazeControllerTest, EditorTextsAndDefaultsAreTheSystemsOwn) {
    auto s = EyeGazeController::EditorSettings();
    struct Row {
        const char* name;
        const char* heading;
        const char* tooltip;
    } rows[] = {
        {"gazeTarget", "=== ターゲット ===", "注視対象。未指定ならメインカメラを自動取得"},
        {"eyeBone",
         "=== 回転するTransform ===", "実際に回転させるボーン。未指定なら自身のTransformを使用"},
        {"saccadeOnly", "=== 追従設定 ===",
         "サッカードのみ行い、ターゲットへの注視を行わない（配置時の向きを維持）"},
        {"trackingSpeed", "", "視線がターゲットを追う速度 (度/秒)"},
        {"maxAngle", "", "注視方向の最大角度制限 (度)"},
        {"enableSaccade", "=== サッカード ===", "サッカードを有効にする"},
        {"microSaccadeRange", "", "微小サッカード (固視微動) の角度範囲"},
        {"microSaccadeInterval", "", "微小サッカードの発生間隔 (秒)"},
        {"largeSaccadeRange", "", "大サッカード (視線逸らし) の角度範囲"},
        {"largeSaccadeInterval", "", "大サッカードの発生間隔 (秒)"},
        {"largeSaccadeDwell", "", "大サッカード後にターゲットへ戻るまでの滞留時間 (秒)"},
        {"creepyStartEnabled", "=== ホラー演出 ===",
         "有効にすると、最初は別方向を向いていてゆっくりプレイヤーを見つめ始める"},
        {"creepyStartDelay", "", "じわじわプレイヤーを見つめ始めるまでの遅延 (秒)"},
        {"creepyStartSpeed", "", "じわじわ追従を始める速度 (度/秒)。低いほど不気味"},
        {"creepyStartDirection", "", "creepyStart中の初期視線方向 (ローカル)"},
    };
    for (const Row& r : rows) {
        const SettingInfo* info = FindSetting(s, r.name);
        ASSERT_NE(info, nullptr) << r.name;
        EXPECT_EQ(info->heading, r.heading) << r.name;
        EXPECT_EQ(info->tooltip, r.tooltip) << r.name;
        EXPECT_FALSE(info->range.has_value());
    }
    EXPECT_EQ(FindSetting(s, "forwardAxisOffset")->heading, "=== 正面軸の補正 ===");
    EyeGazeController d;
    EXPECT_EQ(d.trackingSpeed, 120.0f);
    EXPECT_EQ(d.maxAngle, 60.0f);
    EXPECT_TRUE(d.enableSaccade && !d.saccadeOnly && !d.creepyStartEnabled);
    EXPECT_EQ(d.microSaccadeRange, Vector2(0.5f, 2.0f));
    EXPECT_EQ(d.microSaccadeInterval, Vector2(0.15f, 0.5f));
    EXPECT_EQ(d.largeSaccadeRange, Vector2(8.0f, 25.0f));
    EXPECT_EQ(d.largeSaccadeInterval, Vector2(3.0f, 8.0f));
    EXPECT_EQ(d.largeSaccadeDwell, Vector2(0.1f, 0.4f));
    EXPECT_EQ(d.creepyStartDelay, 2.0f);
    EXPECT_EQ(d.creepyStartSpeed, 15.0f);
    EXPECT_EQ(d.creepyStartDirection, Vector3(0, 1, 0));
    EXPECT_EQ(d.forwardAxisOffset, Vector3(0, 0, 0));
}

}  // namespace

namespace {

// Settings that make no sense are used as they are; the eye may point anywhere, but the frames
// run without a crash or undefined behaviour.
TEST_F(EyeGazeControllerTest, NonsenseSettingsNeverCrash) {
    const float nan = std::nanf(""), inf = INFINITY;
    const std::function<void(EyeGazeController&)> cases[] = {
        [&](EyeGazeController& e) { e.trackingSpeed = nan; },
        [&](EyeGazeController& e) { e.trackingSpeed = inf; },
        [&](EyeGazeController& e) { e.trackingSpeed = -200; },
        [&](EyeGazeController& e) { e.maxAngle = nan; },
        [&](EyeGazeController& e) {
            e.forwardAxisOffset = {1e30f, -inf, nan};
        },
        [&](EyeGazeController& e) {
            e.microSaccadeInterval = {-1, -1};
            e.largeSaccadeInterval = {nan, nan};
            e.largeSaccadeDwell = {-inf, inf};
            e.microSaccadeRange = {inf, -inf};
        },
        [&](EyeGazeController& e) {
            e.creepyStartEnabled = true;
            e.creepyStartDelay = nan;
            e.creepyStartSpeed = -inf;
            e.creepyStartDirection = {nan, 0, 0};
        },
        [&](EyeGazeController& e) {
            e.saccadeOnly = true;
            e.largeSaccadeRange = {1e38f, 1e38f};
            e.largeSaccadeInterval = {0, 0};
        },
    };
    for (const auto& settings : cases) {
        MakeEye([&](EyeGazeController& e) {
            e.enableSaccade = true;
            settings(e);
        });
        StepFrames(200, kDt72);
        world.Step(0.0f);
        world.Destroy(&head->GetSceneObject());
        world.Destroy(&target->GetSceneObject());
        world.Step(kDt72);
    }
}

}  // namespace
