#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CharacterWalkController.h"
#include "platform/services/NavigationBox.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr float kDt = 0.1f;

class WalkController : public testing_support::WorldTest {
  protected:
    void SetUp() override {
        auto& floor = world.CreateObject("floor");
        floor.GetTransform().SetPosition({0, -0.05f, 0});
        floor.AddComponent<NavigationFloor>([](NavigationFloor& f) { f.size = {10, 0.1f, 10}; });
        MakeCharacter({-4, 0, 0});
    }

    void MakeCharacter(Vector3 at, std::function<void(CharacterWalkController&)> edit = {}) {
        character = &world.CreateObject("character");
        character->GetTransform().SetPosition(at);
        anim = &character->AddComponent<Animator>([](Animator& a) {
            a.AddParameter("speed", AnimatorParameterType::Float);
            a.AddParameter("sit", AnimatorParameterType::Bool);
        });
        walker = &character->AddComponent<CharacterWalkController>([&](auto& w) {
            if (edit) edit(w);
        });
        agent = character->GetComponent<NavigationAgent>();
        agent->stoppingDistance = 0.5f;
    }

    Chair& MakeChair(Vector3 at, float yaw, Vector3 offset = {}, float yawOffset = 0) {
        auto& o = world.CreateObject("chair");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetEulerAngles({0, yaw, 0});
        return o.AddComponent<Chair>([&](Chair& c) {
            c.sitPositionOffset = offset;
            c.sitYRotationOffset = yawOffset;
        });
    }

    Transform& Marker(Vector3 at) {
        auto& o = world.CreateObject("marker");
        o.GetTransform().SetPosition(at);
        return o.GetTransform();
    }

    Transform& T() { return character->GetTransform(); }
    Vector3 Pos() { return T().Position(); }
    float Yaw() { return T().EulerAngles().y; }
    float Speed() { return anim->GetFloat("speed"); }
    bool SitParam() { return anim->GetBool("sit"); }
    float Horizontal(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    // Steps until the condition holds; the number of frames, or -1 after `limit`.
    int StepUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            world.Step(kDt);
            if (done()) return i;
        }
        return -1;
    }
    // Warnings that a chair walk cannot end.
    std::size_t StallWarnings() const {
        std::size_t n = 0;
        for (const auto& t : log.Texts(LogLevel::Warning))
            n += t.starts_with(
                "[CharacterWalkController] 'character': the walk to 'chair' cannot "
                "end: ");
        return n;
    }
    // How many times the speed parameter was written at the given game time.
    int SpeedWritesAt(double time) {
        int n = 0;
        for (const auto& e : anim->Record())
            if (e.kind == AnimatorEvent::Kind::SetFloat && e.name == "speed" &&
                std::fabs(e.time - time) < 1e-6)
                ++n;
        return n;
    }

    SceneObject* character = nullptr;
    Animator* anim = nullptr;
    NavigationAgent* agent = nullptr;
    CharacterWalkController* walker = nullptr;
};

TEST_F(WalkController, WalkToAPointNeverEndsByItselfAndPassesTheAgentSpeedEveryFrame) {
    walker->WalkTo(Vector3{4, 0, 0});
    EXPECT_FALSE(walker->HasReachedDestination());
    float previousVelocity = 0;
    float top = 0;
    for (int i = 0; i < 60; ++i) {
        world.Step(kDt);
        // Written once a frame, in the frame update, from what the agent did last frame.
        EXPECT_EQ(SpeedWritesAt(world.GameTimeAsDouble()), 1);
        EXPECT_FLOAT_EQ(Speed(), previousVelocity);
        previousVelocity = agent->Velocity().Magnitude();
        top = std::fmax(top, Speed());
    }
    EXPECT_NEAR(top, agent->speed, 1e-3);
    // The agent halted at its stopping distance; the walk is still under way.
    EXPECT_FALSE(agent->HasPath());
    EXPECT_NEAR(Pos().x, 3.5f, 0.05f);
    EXPECT_FALSE(walker->HasReachedDestination());
    EXPECT_FLOAT_EQ(Speed(), 0);
    walker->Stop();
    EXPECT_TRUE(walker->HasReachedDestination());
}

TEST_F(WalkController, WalkToATransformEndsWithinTheStoppingDistanceMeasuredIn3D) {
    Transform& target = Marker({3, 0, 2});
    walker->WalkTo(&target);
    int frames = StepUntil([&] { return walker->HasReachedDestination(); });
    ASSERT_GT(frames, 0);
    EXPECT_LE(Vector3::Distance(Pos(), target.Position()), 0.5f);
    // The speed reads 0 in the frame in which the walk ends.
    EXPECT_FLOAT_EQ(Speed(), 0);
    EXPECT_FALSE(agent->HasPath());

    // A target already within the stopping distance ends at the next frame update; the test is
    // inclusive.
    Transform& near = Marker(Pos() + Vector3(0, 0.5f, 0));
    walker->WalkTo(&near);
    EXPECT_FALSE(walker->HasReachedDestination());
    world.Step(kDt);
    EXPECT_TRUE(walker->HasReachedDestination());

    // A target that moves away after the walk began stays unreached: the agent heads for where
    // the target was.
    Transform& runner = Marker({-3, 0, -3});
    walker->WalkTo(&runner);
    world.Step(kDt);
    runner.SetPosition({-3, 0, 3});
    StepFrames(100, kDt);
    EXPECT_FALSE(walker->HasReachedDestination());
    EXPECT_LT(Vector3::Distance(Pos(), {-3, 0, -3}), 0.55f);
}

TEST_F(WalkController, WalksAroundAnObstacleToTheNearestChairSitsStandsUpAndWalksOn) {
    auto& wall = world.CreateObject("wall");
    wall.GetTransform().SetPosition({0, 1, 1});
    wall.AddComponent<NavigationObstacle>([](NavigationObstacle& o) { o.size = {1, 2, 8}; });
    T().SetPosition({-3, 0, 2});
    Chair& nearChair = MakeChair({3, 0, 2}, 270, {0, 0, 0.2f});  // seat 0.2 m in front, to -x
    MakeChair({4, 0, -4}, 0);
    Transform& reference = Marker({3.5f, 0, 3});

    walker->WalkToNearestChair(&reference);
    EXPECT_TRUE(walker->HasReachedDestination());  // a chair walk is no walk to a point
    const Vector3 seat = nearChair.SitPosition();
    ASSERT_NEAR(seat.x, 2.8f, 1e-5);

    // Approach: around the wall's open end, at the agent's speed.
    float lowestZ = 0, top = 0;
    int frames = StepUntil([&] {
        lowestZ = std::fmin(lowestZ, Pos().z);
        top = std::fmax(top, Speed());
        EXPECT_FALSE(std::fabs(Pos().x) < 0.5f && Pos().z > -3);
        return agent->IsStopped();
    });
    ASSERT_GT(frames, 0) << Pos().x << " " << Pos().y << " " << Pos().z << " path "
                         << agent->HasPath();
    EXPECT_LT(lowestZ, -3);
    EXPECT_NEAR(top, agent->speed, 1e-3);
    EXPECT_LE(Vector3::Distance(Pos(), seat), 0.5f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(walker->IsSitting());

    // Alignment, frame by frame: slide 0.05 m a frame at the character's height, turn 20 % of
    // the remaining yaw difference, speed parameter 0; arrival snaps to the seat pose.
    const float height = Pos().y;
    int aligning = 0;
    while (!walker->IsSitting() && aligning < 100) {
        Vector3 before = Pos();
        float diffBefore = DeltaAngle(Yaw(), 270);
        world.Step(kDt);
        ++aligning;
        EXPECT_FLOAT_EQ(Speed(), 0);
        EXPECT_FLOAT_EQ(Pos().y, height);
        if (walker->IsSitting()) {
            EXPECT_LE(std::fabs(diffBefore), 10.0f);
            break;
        }
        float slid = Horizontal(before, Pos());
        EXPECT_NEAR(slid, std::fmin(0.05f, Horizontal(before, seat)), 1e-4);
        EXPECT_NEAR(DeltaAngle(Yaw(), 270), diffBefore * 0.8f, 1e-2);
        EXPECT_FALSE(SitParam());
    }
    ASSERT_TRUE(walker->IsSitting());
    EXPECT_TRUE(SitParam());
    EXPECT_TRUE(walker->HasReachedChair());
    EXPECT_FLOAT_EQ(Pos().x, seat.x);
    EXPECT_FLOAT_EQ(Pos().z, seat.z);
    EXPECT_NEAR(Yaw(), 270, 1e-3);
    EXPECT_TRUE(agent->IsStopped());

    // Seated: nothing moves, the speed stays 0.
    StepFrames(20, kDt);
    EXPECT_FLOAT_EQ(Pos().x, seat.x);
    EXPECT_FLOAT_EQ(Speed(), 0);

    // Stand up: sit parameter off at once, the walk starts standUpDelay seconds later.
    walker->WalkTo(Vector3{3, 0, -2});
    EXPECT_FALSE(SitParam());
    EXPECT_FALSE(walker->IsSitting());
    EXPECT_FALSE(walker->HasReachedChair());
    EXPECT_TRUE(walker->HasReachedDestination());
    EXPECT_FALSE(agent->IsStopped());
    const double stoodUp = world.GameTimeAsDouble();
    while (!agent->HasPath() && world.GameTimeAsDouble() < stoodUp + 10) {
        world.Step(kDt);
        EXPECT_FLOAT_EQ(Speed(), 0);
    }
    EXPECT_NEAR(world.GameTimeAsDouble() - stoodUp, 3.0, 1e-4);
    EXPECT_FALSE(walker->HasReachedDestination());
    StepFrames(60, kDt);
    EXPECT_NEAR(Horizontal(Pos(), {3, 0, -2}), 0.5f, 0.05f);
}

// One alignment set up directly: the character stands at `offset` from a seat at the origin
// with yaw `startYaw`, so the first frame starts the alignment without the agent moving.
struct AlignCase {
    const char* what;
    Vector3 offset;
    float startYaw;
    float seatYaw;
    float moveSpeed;
    float rotationSpeed;
    int arrivalFrame;  // align frames until seated; -1: not within 50 frames
    float secondYaw;   // yaw after the first align frame (NaN: not checked)
};

class Alignment : public WalkController, public testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, ArrivesExactlyWhenBothTestsHold) {
    const AlignCase& k = GetParam();
    world.Destroy(character);
    world.Step(kDt);
    MakeCharacter(k.offset, [&](CharacterWalkController& w) {
        w.alignMoveSpeed = k.moveSpeed;
        w.alignRotationSpeed = k.rotationSpeed;
    });
    T().SetEulerAngles({0, k.startYaw, 0});
    Chair& chair = MakeChair({0, 0, 0}, 0, {}, k.seatYaw);
    walker->WalkToChair(&chair);
    world.Step(kDt);  // approach test: within the stopping distance, aligning from now on
    ASSERT_TRUE(agent->IsStopped());
    int frames = 0;
    while (!walker->IsSitting() && frames < 50) {
        world.Step(kDt);
        ++frames;
        if (frames == 1 && !std::isnan(k.secondYaw)) {
            EXPECT_NEAR(Yaw(), k.secondYaw, 1e-3);
        }
    }
    EXPECT_EQ(walker->IsSitting() ? frames : -1, k.arrivalFrame);
    // An alignment that stands still without arriving says so, once.
    EXPECT_EQ(StallWarnings(), k.arrivalFrame < 0 ? 1u : 0u);
    EXPECT_FLOAT_EQ(Pos().y, k.offset.y);
    if (walker->IsSitting()) {
        EXPECT_FLOAT_EQ(Pos().x, 0);
        EXPECT_FLOAT_EQ(Pos().z, 0);
        float reported = std::fmod(std::fmod(k.seatYaw, 360) + 360, 360);
        EXPECT_NEAR(DeltaAngle(Yaw(), reported), 0, 1e-3);
    }
}

const float kNo = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    WalkController, Alignment,
    testing::Values(
        // 12 degrees turned to 9 on the first frame: no arrival then, the next frame arrives.
        AlignCase{"difference measured before the turn", {0, 0, 0}, 12, 0, 0.5f, 2.5f, 2, 9},
        AlignCase{"threshold itself arrives", {0, 0, 0}, 10, 0, 0.5f, 0, 1, 0},
        AlignCase{"no turning and too far off never arrives", {0, 0, 0}, 15, 0, 0.5f, 0, -1, 15},
        AlignCase{"exactly 180 turns toward increasing yaw", {0, 0, 0}, 0, 180, 0.5f, 5, 6, 90},
        AlignCase{"full share turns the whole difference", {0, 0, 0}, 90, 0, 0.5f, 20, 2, 0},
        AlignCase{"seat yaw 390 goes the short way to 30", {0, 0, 0}, 60, 390, 0.5f, 5, 3, 45},
        AlignCase{"exactly 0.1 m away does not arrive", {0.1f, 0, 0}, 0, 0, 0, 2, -1, kNo},
        AlignCase{"just inside 0.1 m arrives", {0.099f, 0, 0}, 0, 0, 0, 2, 1, kNo},
        AlignCase{"slides at its speed until inside 0.1 m", {0.42f, 0, 0}, 0, 0, 0.5f, 2, 7, kNo},
        AlignCase{"height is kept", {0.22f, 0.3f, 0}, 0, 0, 0.5f, 2, 3, kNo},
        AlignCase{"approach test is inclusive", {0.5f, 0, 0}, 0, 0, 0.45f, 2, 9, kNo}),
    [](const testing::TestParamInfo<AlignCase>& param) {
        std::string name;
        for (const char* c = param.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST_F(WalkController, SeatHigherThanTheStoppingDistanceIsNeverReached) {
    Chair& high = MakeChair(Pos() + Vector3(0.1f, 0, 0), 0, {0, 0.6f, 0});
    walker->WalkToChair(&high);
    StepFrames(50, kDt);
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_FALSE(walker->IsSitting());
    EXPECT_FLOAT_EQ(Pos().y, 0);
    // Once the agent is at rest short of it, the walk says that it cannot end.
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(StallWarnings(), 1u);
}

TEST_F(WalkController, StandUpWaitCanBeOverriddenOrDropped) {
    Chair& chair = MakeChair({-4, 0, 0}, 0);
    walker->WalkToChair(&chair);
    ASSERT_GT(StepUntil([&] { return walker->IsSitting(); }), 0);

    // A second walk during the wait cancels the pending one and walks at once.
    walker->WalkTo(Vector3{4, 0, 4});
    world.Step(kDt);
    walker->WalkTo(Vector3{-4, 0, 4});
    EXPECT_TRUE(agent->HasPath());
    EXPECT_NEAR(agent->Destination().x, -4, 1e-3);
    StepFrames(60, kDt);
    EXPECT_NEAR(agent->Destination().x, -4, 1e-3);

    // A chair walk during the wait heads for the chair at once.
    walker->WalkToChair(&chair);
    ASSERT_GT(StepUntil([&] { return walker->IsSitting(); }), 0);
    walker->WalkTo(Vector3{4, 0, 4});
    world.Step(kDt);
    walker->WalkToChair(&chair);
    EXPECT_TRUE(agent->HasPath());
    ASSERT_GT(StepUntil([&] { return walker->HasReachedChair(); }), 0);
    StepFrames(40, kDt);
    EXPECT_TRUE(walker->HasReachedChair());  // the cancelled stand-up never walks

    // A destination transform destroyed during the wait: no walk, standing, idle.
    Transform& target = Marker({4, 0, 4});
    walker->WalkTo(&target);
    world.Destroy(&target.GetSceneObject());
    StepFrames(40, kDt);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(walker->IsSitting());
    EXPECT_TRUE(walker->HasReachedDestination());
    EXPECT_FLOAT_EQ(Pos().x, chair.SitPosition().x);
}

TEST_F(WalkController, StopWhileSeatedKeepsTheCharacterSeated) {
    Chair& chair = MakeChair({-3, 0, 0}, 90);
    walker->WalkToChair(&chair);
    ASSERT_GT(StepUntil([&] { return walker->HasReachedChair(); }), 0);
    walker->Stop();
    EXPECT_TRUE(walker->IsSitting());
    EXPECT_TRUE(SitParam());
    EXPECT_FALSE(walker->HasReachedChair());
    EXPECT_FALSE(agent->IsStopped());  // chair released
    StepFrames(10, kDt);
    EXPECT_TRUE(walker->IsSitting());
    walker->WalkTo(Vector3{3, 0, 0});
    EXPECT_FALSE(SitParam());
    world.Step(kDt);
    EXPECT_FALSE(agent->HasPath());  // standing up first
}

TEST_F(WalkController, ChairWalkWhileSeatedStandsUpFirstAndWhileAligningRetargets) {
    Chair& first = MakeChair({-3, 0, 0}, 90);
    Chair& second = MakeChair({3, 0, 3}, 180);
    walker->WalkToChair(&first);
    ASSERT_GT(StepUntil([&] { return walker->HasReachedChair(); }), 0);

    // The very chair it sits on: stays seated, nothing else changes.
    walker->WalkToChair(&first);
    EXPECT_TRUE(walker->HasReachedChair());
    EXPECT_TRUE(SitParam());

    // Another chair: stands up at once, walks after standUpDelay, sits there.
    walker->WalkToChair(&second);
    EXPECT_FALSE(walker->IsSitting());
    EXPECT_FALSE(SitParam());
    EXPECT_FALSE(agent->IsStopped());
    StepFrames(29, kDt);
    EXPECT_FALSE(agent->HasPath());
    world.Step(kDt);
    EXPECT_TRUE(agent->HasPath());
    ASSERT_GT(StepUntil([&] { return walker->HasReachedChair(); }), 0);
    EXPECT_FLOAT_EQ(Pos().x, second.SitPosition().x);
    EXPECT_FLOAT_EQ(Pos().z, second.SitPosition().z);

    // While aligning with a chair: the agent is freed and heads for the new chair.
    walker->WalkTo(Vector3{-2, 0, -2});
    ASSERT_GT(StepUntil([&] { return !walker->HasReachedDestination() && !agent->HasPath(); }), 0);
    walker->Stop();
    Chair& third = MakeChair(Pos() + Vector3(0.2f, 0, 0), 0);
    walker->WalkToChair(&third);
    world.Step(kDt);
    ASSERT_TRUE(agent->IsStopped());  // aligning with the third chair
    walker->WalkToChair(&first);
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_TRUE(agent->HasPath());
    ASSERT_GT(StepUntil([&] { return walker->HasReachedChair(); }), 0);
    EXPECT_FLOAT_EQ(Pos().x, first.SitPosition().x);
}

TEST_F(WalkController, MissingChairsAndEmptyRegistry) {
    // No chair listed: nothing changes, not even a pending stand-up.
    Transform& reference = Marker({0, 0, 0});
    Chair& seat = MakeChair({-4, 0, 0}, 0);
    walker->WalkToChair(&seat);
    ASSERT_GT(StepUntil([&] { return walker->IsSitting(); }), 0);
    walker->WalkTo(Vector3{4, 0, 0});
    seat.SetEnabled(false);
    ASSERT_TRUE(Chair::AllChairs().empty());
    walker->WalkToNearestChair(&reference);
    ASSERT_GT(StepUntil([&] { return agent->HasPath(); }, 40), 0);  // the stand-up went on
    walker->Stop();

    // A disabled chair that is the target is still approached and sat on.
    walker->WalkToChair(&seat);
    ASSERT_GT(StepUntil([&] { return walker->HasReachedChair(); }), 0);

    // A chair destroyed during the approach: the agent halts at the seat point it was given and
    // the state stays approaching until the next command.
    Chair& doomed = MakeChair({3, 0, 3}, 0);
    walker->WalkToChair(&doomed);
    StepFrames(31, kDt);  // stand up, start walking
    ASSERT_TRUE(agent->HasPath());
    world.Destroy(&doomed.GetSceneObject());
    StepFrames(100, kDt);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_FALSE(walker->IsSitting());
    EXPECT_LT(Horizontal(Pos(), {3, 0, 3}), 0.55f);
    // Missing arguments do nothing.
    walker->WalkToChair(nullptr);
    walker->WalkTo(Ref<Transform>());
    walker->WalkToNearestChair(nullptr);
    EXPECT_TRUE(walker->HasReachedDestination());
}

TEST_F(WalkController, WithoutAnAnimatorTheWalksStillWork) {
    world.Destroy(character);
    world.Step(kDt);
    auto& bare = world.CreateObject("bare");
    bare.GetTransform().SetPosition({-4, 0, 0});
    auto& w = bare.AddComponent<CharacterWalkController>();
    Chair& chair = MakeChair({2, 0, 0}, 45);
    w.WalkToChair(&chair);
    ASSERT_GT(StepUntil([&] { return w.HasReachedChair(); }), 0);
    w.WalkTo(Vector3{-4, 0, 0});
    EXPECT_FALSE(w.IsSitting());

    // An animator set in the editor on another object receives the parameters.
    auto& puppeteer = world.CreateObject("puppeteer");
    auto& remote = puppeteer.AddComponent<Animator>(
        [](Animator& a) { a.AddParameter("pace", AnimatorParameterType::Float); });
    auto& other = world.CreateObject("other");
    auto& w2 = other.AddComponent<CharacterWalkController>([&](CharacterWalkController& c) {
        c.animator = &remote;
        c.speedParameterName = "pace";
    });
    w2.WalkTo(Vector3{3, 0, 3});
    StepFrames(5, kDt);
    EXPECT_GT(remote.GetFloat("pace"), 0);
}

}  // namespace
