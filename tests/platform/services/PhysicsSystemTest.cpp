/*
 * Steps a small world frame by frame and checks which contact callbacks the physics system sends
 * and how it moves rigid bodies. Trigger and Ball build objects whose ContactLog appends to
 * triggerHeard or ballHeard, so comparing one of those lists checks the kind of contact and the
 * order together. A frame of kStep runs one physics step, which lets frame counts turn directly
 * into counts of stay entries. Positions changed between frames show up as contacts at the next
 * step.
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

// Writes every contact its object hears as "<phase>:<other object's name, or missing>".
class ContactLog : public Component {
  public:
    // Not owned. Note writes through it without a null check, so it must be set before the object
    // can have its first contact.
    std::vector<std::string>* out = nullptr;

  protected:
    void OnContactBegin(Ref<Collider> other) override { Note("begin", other); }
    void OnContactStay(Ref<Collider> other) override { Note("stay", other); }
    void OnContactEnd(Ref<Collider> other) override { Note("end", other); }

  private:
    void Note(const char* phase, const Ref<Collider>& other) {
        // The reference is tested first because an end can arrive after the other collider is
        // gone, and then there is no object to take a name from.
        out->push_back(std::string(phase) + ":" +
                       (other ? other->GetSceneObject().Name() : std::string("missing")));
    }
};

using Log = std::vector<std::string>;

class Physics : public testing_support::WorldTest {
  protected:
    static constexpr float kStep = 0.02f;  // one physics step per frame of kStep

    void SetUp() override { world.SetFixedDeltaTime(kStep); }

    // The name appears in the other side's log, so a test with two triggers gives them different
    // names to tell them apart.
    SceneObject& Trigger(Vector3 at, const char* name = "Trigger") {
        SceneObject& o = world.CreateObject(name);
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
    void Frames(int n) { StepFrames(n, kStep); }

    // Shared by all objects that Trigger makes in one test, so with two triggers the entries of
    // both interleave in the order they were heard.
    Log triggerHeard;
    Log ballHeard;
};

TEST_F(Physics, BothSidesHearBeginStayAndEndAsABallPassesThroughATrigger) {
    Trigger({0, 0, 0});
    SceneObject& ball = Ball({-2, 0, 0});
    Frames(1);
    EXPECT_TRUE(triggerHeard.empty());
    ball.GetTransform().SetPosition({0.74f, 0, 0});  // box half 0.5 + radius 0.25 reaches 0.75
    // At 0.74 the shapes overlap by 0.01, so three steps give one begin and two stays. At 0.76
    // they are apart: the first of the two later steps gives the end and the second adds nothing.
    Frames(3);
    ball.GetTransform().SetPosition({0.76f, 0, 0});
    Frames(2);
    EXPECT_EQ(triggerHeard, (Log{"begin:Ball", "stay:Ball", "stay:Ball", "end:Ball"}));
    EXPECT_EQ(ballHeard, (Log{"begin:Trigger", "stay:Trigger", "stay:Trigger", "end:Trigger"}));
}

TEST_F(Physics, StayComesOncePerPhysicsStepNotPerFrame) {
    Trigger({0, 0, 0});
    Ball({0, 0, 0});
    // The frame lasts 0.061 s, which holds three steps of 0.02 s. The extra 0.001 keeps float
    // rounding from losing the third.
    world.Step(3 * kStep + 0.001f);  // three physics steps in one frame
    EXPECT_EQ(triggerHeard, (Log{"begin:Ball", "stay:Ball", "stay:Ball"}));
}

TEST_F(Physics, ContactEndsWhenTheColliderInsideIsDisabledDeactivatedOrDestroyed) {
    struct Case {
        const char* what;
        // Called after the frame that begins the contact, with three more frames to follow. It
        // takes a plain function pointer, so the lambdas below cannot capture anything.
        void (*leave)(SceneObject& ball);
        Log triggerHears;
        Log ballHears;
    } cases[] = {
        {"collider disabled",
         [](SceneObject& b) { b.GetComponent<SphereCollider>()->SetEnabled(false); },
         {"begin:Ball", "end:Ball"},
         {"begin:Trigger", "end:Trigger"}},
        // An inactive object's components hear nothing.
        {"object deactivated",
         [](SceneObject& b) { b.SetActive(false); },
         {"begin:Ball", "end:Ball"},
         {"begin:Trigger"}},
        // Destruction comes at the end of the next frame, after its physics step; the end then
        // carries the destroyed collider, which reads as missing.
        {"object destroyed",
         [](SceneObject& b) { platform::Destroy(Ref<Object>(&b)); },
         {"begin:Ball", "stay:Ball", "end:missing"},
         {"begin:Trigger", "stay:Trigger"}},
        {"collider destroyed",
         [](SceneObject& b) { platform::Destroy(Ref<Object>(b.GetComponent<SphereCollider>())); },
         {"begin:Ball", "stay:Ball", "end:missing"},
         {"begin:Trigger", "stay:Trigger", "end:Trigger"}},
    };
    // The cases share one world, so each clears both logs at its start. This also drops whatever
    // the clean-up of the case before it wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerHeard.clear();
        ballHeard.clear();
        SceneObject& trigger = Trigger({0, 0, 0});
        SceneObject& ball = Ball({0, 0, 0});
        // Taken while the ball is alive. After the destroying case the plain reference `ball` no
        // longer names an object, while this one can still be handed to Destroy below.
        Ref<Object> ballRef(&ball);
        Frames(1);
        c.leave(ball);
        Frames(3);
        EXPECT_EQ(triggerHeard, c.triggerHears);
        EXPECT_EQ(ballHeard, c.ballHears);
        EXPECT_TRUE(world.GetSystem<PhysicsSystem>().Contacts().empty());
        platform::Destroy(Ref<Object>(&trigger));
        platform::Destroy(ballRef);
        // Destroy takes effect only when a frame runs. Without this one, the old trigger would
        // still sit at the origin when the next case builds its own there.
        Frames(1);
    }
}

TEST_F(Physics, AColliderDisabledBeforeItArrivesTakesNoPartUntilEnabled) {
    Trigger({0, 0, 0});
    SceneObject& ball = Ball({5, 0, 0});
    auto& sphere = *ball.GetComponent<SphereCollider>();
    sphere.SetEnabled(false);
    // The ball now lies inside the trigger but is disabled, so two steps pass in silence. Enabling
    // it later gives a begin without any further move.
    ball.GetTransform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_TRUE(triggerHeard.empty());
    sphere.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(triggerHeard, (Log{"begin:Ball"}));
}

TEST_F(Physics, DisablingTheTriggerEndsItsContacts) {
    SceneObject& trigger = Trigger({0, 0, 0});
    Ball({0, 0, 0});
    Frames(1);
    trigger.GetComponent<BoxCollider>()->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(triggerHeard, (Log{"begin:Ball", "end:Ball"}));
    EXPECT_EQ(ballHeard, (Log{"begin:Trigger", "end:Trigger"}));
}

TEST_F(Physics, OnlyPairsWithATriggerOnTwoObjectsMakeContacts) {
    SceneObject& a = Ball({0, 0, 0});
    Ball({0.1f, 0, 0});  // two solid colliders: no contact
    // A trigger on the ball's own object is no contact of the ball with itself.
    a.AddComponent<SphereCollider>([](SphereCollider& c) { c.isTrigger = true; });
    Frames(2);
    // Two triggers hear each other, once per step each.
    Trigger({10, 0, 0}, "T1");
    // The boxes reach 0.5 each way, so centres 0.5 apart overlap. Both logs write to triggerHeard:
    // "begin:T2" is what T1 hears, and "begin:T1" is what T2 hears.
    Trigger({10.5f, 0, 0}, "T2");
    Frames(2);
    EXPECT_EQ(triggerHeard, (Log{"begin:T2", "begin:T1", "stay:T2", "stay:T1"}));
}

TEST_F(Physics, ACallbackMayDestroyBothPartiesSafely) {
    // Asks for both objects to be destroyed from inside the callback. ContactLog still records the
    // begin, and no stay or end follows in the remaining frames.
    struct Destroyer : Component {
      protected:
        void OnContactBegin(Ref<Collider> other) override {
            platform::Destroy(Ref<Object>(&other->GetSceneObject()));
            platform::Destroy(Ref<Object>(&GetSceneObject()));
        }
    };
    SceneObject& t = Trigger({0, 0, 0});
    t.AddComponent<Destroyer>();
    Ball({0, 0, 0});
    Frames(3);
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_EQ(triggerHeard, (Log{"begin:Ball"}));
}

TEST_F(Physics, RigidBodyMovesAndTurnsOnlyInThePhysicsStep) {
    SceneObject& o = world.CreateObject("Body");
    RigidBody& rb = o.AddComponent<RigidBody>();
    rb.SetLinearVelocity({1, 0, 2});
    Quaternion turned = Quaternion::Euler(0, 90, 0);
    rb.MoveRotation(turned);
    EXPECT_EQ(o.GetTransform().Rotation(), Quaternion::Identity());
    // Five steps in one frame: 0.1 m along x at 1 m/s and 0.2 m along z at 2 m/s. The rotation set
    // before the frame was only pending until now.
    world.Step(kStep * 5 + 0.001f);
    Vector3 p = o.GetTransform().Position();
    EXPECT_NEAR(p.x, 5 * kStep, 1e-5f);
    EXPECT_NEAR(p.z, 10 * kStep, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(o.GetTransform().Rotation(), turned), 0.0f, 1e-3f);
    EXPECT_FALSE(rb.HasPendingRotation());

    // The velocity is still set, so an unchanged x shows that an inactive object's body is not
    // moved.
    o.SetActive(false);
    Frames(3);
    EXPECT_NEAR(o.GetTransform().Position().x, 5 * kStep, 1e-5f);
}

TEST_F(Physics, ABulletWithVelocityEntersATrigger) {
    Trigger({0, 0, 0});
    SceneObject& bullet = Ball({-3, 0, 0});
    bullet.AddComponent<RigidBody>().SetLinearVelocity({50, 0, 0});  // 1 m per step
    // The ball goes through -2, -1, 0, 1 and 2. Only at 0 is it within the 0.75 reach of the
    // trigger, so the end follows the begin with no stay between them.
    Frames(5);
    EXPECT_EQ(triggerHeard, (Log{"begin:Ball", "end:Ball"}));
}

}  // namespace
