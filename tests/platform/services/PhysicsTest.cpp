/*
 * Covers the basic contact cycle and the basic motion of a rigid body, one physics step per frame.
 * Trigger and Ball attach a ContactLog that appends to triggerHeard or ballHeard, and the tests
 * compare those lists after moving the ball between calls of Frame. Because the fixed step equals
 * the frame time, each call of Frame adds at most one entry per contact and side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/Collider.h"
#include "platform/services/PhysicsSystem.h"
#include "platform/services/RigidBody.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Writes every contact its object hears as "<phase>:<other object's name or missing>".
class ContactLog : public Component {
  public:
    // Points at a list of the fixture, which the component does not own. It has to be set before a
    // contact is heard, as Note does not check it.
    std::vector<std::string>* out = nullptr;

  protected:
    void OnContactBegin(Ref<Collider> other) override { Note("begin", other); }
    void OnContactStay(Ref<Collider> other) override { Note("stay", other); }
    void OnContactEnd(Ref<Collider> other) override { Note("end", other); }

  private:
    void Note(const char* phase, const Ref<Collider>& other) {
        // An empty reference is written as "missing" instead of being followed to its object.
        out->push_back(std::string(phase) + ":" +
                       (other ? other->GetSceneObject().Name() : std::string("missing")));
    }
};

class Physics : public testing_support::WorldTest {
  protected:
    static constexpr float kStep = 0.02f;  // one physics step per frame

    void SetUp() override { world.SetFixedDeltaTime(kStep); }

    SceneObject& Trigger(Vector3 at) {
        SceneObject& o = world.CreateObject("Trigger");
        o.GetTransform().SetPosition(at);
        o.AddComponent<BoxCollider>([](BoxCollider& c) { c.isTrigger = true; });
        o.AddComponent<ContactLog>([this](ContactLog& l) { l.out = &triggerHeard; });
        return o;
    }
    SceneObject& Ball(Vector3 at) {
        SceneObject& o = world.CreateObject("Ball");
        o.GetTransform().SetPosition(at);
        o.AddComponent<SphereCollider>([](SphereCollider& c) { c.radius = 0.25f; });
        o.AddComponent<ContactLog>([this](ContactLog& l) { l.out = &ballHeard; });
        return o;
    }
    void Frame() { world.Step(kStep); }

    std::vector<std::string> triggerHeard;
    std::vector<std::string> ballHeard;
};

TEST_F(Physics, BeginStayEndAsABallPassesThroughATrigger) {
    Trigger({0, 0, 0});
    SceneObject& ball = Ball({-2, 0, 0});
    Frame();
    EXPECT_TRUE(triggerHeard.empty());
    ball.GetTransform().SetPosition({0.6f, 0, 0});  // touching: 0.5 + 0.25 > 0.6
    // The first frame at 0.6 gives the begin and the second the stay. After the move to 3, one
    // frame gives the end and the last shows that nothing comes after it.
    Frame();
    Frame();
    ball.GetTransform().SetPosition({3, 0, 0});
    Frame();
    Frame();
    std::vector<std::string> expected{"begin:Ball", "stay:Ball", "end:Ball"};
    EXPECT_EQ(triggerHeard, expected);
    std::vector<std::string> other{"begin:Trigger", "stay:Trigger", "end:Trigger"};
    EXPECT_EQ(ballHeard, other);
}

TEST_F(Physics, RigidBodyMovesByVelocityInThePhysicsStep) {
    SceneObject& o = world.CreateObject("Body");
    RigidBody& rb = o.AddComponent<RigidBody>();
    rb.SetLinearVelocity({1, 0, 0});
    rb.MoveRotation(Quaternion::Euler(0, 90, 0));
    // Setting a velocity or asking for a rotation leaves the transform alone. One step later the
    // body has moved 1 m/s * 0.02 s = 0.02 m and has turned.
    EXPECT_EQ(o.GetTransform().Position(), Vector3::Zero());
    Frame();
    EXPECT_NEAR(o.GetTransform().Position().x, kStep, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(o.GetTransform().Rotation(), Quaternion::Euler(0, 90, 0)), 0.0f,
                1e-3f);
}

}  // namespace
