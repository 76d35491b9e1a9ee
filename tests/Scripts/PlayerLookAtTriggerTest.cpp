/*
 * Checks how a trigger volume turns the contacts of tagged colliders into calls on a look
 * controller: look at the main camera on entry, return to idling on exit. The fixture supplies a
 * camera and, on request, a character with the volume as its child. Contacts come either from
 * moving spheres through the volume or from being dispatched directly. The controller's recorded
 * calls are then compared in order. One world step after the character is made lets the trigger
 * start up before contacts reach it.
 */
#include <gtest/gtest.h>

#include "PlayerLookAtTrigger.h"
#include "platform/services/Collider.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using Mode = LookTargetController::Mode;

class LookAtTrigger : public testing_support::WorldTest {
  protected:
    void SetUp() override {
        auto& head = world.CreateObject("head");
        head.SetTag("MainCamera");
        head.AddComponent<Camera>();
        camera = &head.GetTransform();
    }

    // A character with its controller, and a trigger volume as a child of it.
    void MakeCharacter(std::function<void(PlayerLookAtTrigger&)> edit = {}) {
        auto& body = world.CreateObject("character");
        controller = &body.AddComponent<LookTargetController>();
        // A child of the character, which is how the trigger finds the controller when none is
        // set.
        volume = &world.CreateObject("volume", &body.GetTransform());
        volume->AddComponent<BoxCollider>([](BoxCollider& b) {
            b.isTrigger = true;
            // Reaches 1 unit from the centre on each side, so a sphere at x = 0.5 is inside and
            // one at x = 10 is well outside.
            b.size = {2, 2, 2};
        });
        trigger = &volume->AddComponent<PlayerLookAtTrigger>([&](PlayerLookAtTrigger& t) {
            if (edit) edit(t);
        });
    }

    SphereCollider& Part(const char* name, const char* tag, Transform* parent = nullptr) {
        auto& o = world.CreateObject(name, parent);
        o.SetTag(tag);
        // Starts clear of the volume, so no contact arises until a test moves the part or
        // dispatches one.
        o.GetTransform().SetPosition({10, 0, 0});
        return o.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.2f; });
    }
    // Delivers the contact at once, with no movement or world step needed.
    void Contact(ContactPhase phase, Collider& c) { world.DispatchContact(*volume, phase, &c); }

    std::vector<Mode> Modes() const {
        std::vector<Mode> out;
        for (const auto& c : controller->Calls()) out.push_back(c.mode);
        return out;
    }

    Transform* camera = nullptr;
    // Null until MakeCharacter has run; Modes() and Contact() need it to have been called.
    LookTargetController* controller = nullptr;
    SceneObject* volume = nullptr;
    PlayerLookAtTrigger* trigger = nullptr;
};

TEST_F(LookAtTrigger, TwoTaggedCollidersEachStartTheLookAndTheFirstToLeaveEndsIt) {
    MakeCharacter();
    SphereCollider& body = Part("body", "Player");
    SphereCollider& hand = Part("hand", "Player");
    world.Step(0.1f);
    body.GetTransform().SetPosition({0.5f, 0, 0});
    world.Step(0.1f);
    ASSERT_EQ(Modes(), (std::vector<Mode>{Mode::LookDirectlyAt}));
    EXPECT_EQ(controller->Calls()[0].target, Ref<Transform>(camera));
    hand.GetTransform().SetPosition({-0.5f, 0, 0});
    world.Step(0.1f);
    EXPECT_EQ(Modes(), (std::vector<Mode>{Mode::LookDirectlyAt, Mode::LookDirectlyAt}));
    // Exits are not weighed against colliders still inside: each one sends the controller to idle,
    // which is why the hand's later exit adds a second idle call.
    body.GetTransform().SetPosition({10, 0, 0});
    world.Step(0.1f);
    // Back to idle although the hand is still inside.
    EXPECT_EQ(controller->CurrentMode(), Mode::LookAroundIdly);
    hand.GetTransform().SetPosition({10, 0, 0});
    world.Step(0.1f);
    EXPECT_EQ(Modes(), (std::vector<Mode>{Mode::LookDirectlyAt, Mode::LookDirectlyAt,
                                          Mode::LookAroundIdly, Mode::LookAroundIdly}));
}

TEST_F(LookAtTrigger, OnlyTheTagOfTheCollidersOwnObjectCounts) {
    MakeCharacter([](PlayerLookAtTrigger& t) { t.playerTag = "Guest"; });
    world.Step(0.1f);
    SphereCollider& player = Part("player", "Player");
    SphereCollider& guest = Part("guest", "Guest");
    // Sits below an object with the right tag, which shows that parents are not consulted.
    SphereCollider& child = Part("child", "Untagged", &guest.GetTransform());
    for (Collider* c : {static_cast<Collider*>(&player), static_cast<Collider*>(&child)}) {
        Contact(ContactPhase::Begin, *c);
        Contact(ContactPhase::End, *c);
    }
    EXPECT_TRUE(Modes().empty());
    Contact(ContactPhase::Begin, guest);
    Contact(ContactPhase::End, guest);
    EXPECT_EQ(Modes(), (std::vector<Mode>{Mode::LookDirectlyAt, Mode::LookAroundIdly}));
    // A collider destroyed before its contact end was delivered carries no tag any more.
    Ref<Collider> gone(&guest);
    world.Destroy(&guest.GetSceneObject());
    world.Step(0.1f);
    // Sent through the reference, since by now there is no collider left to pass to Contact().
    world.DispatchContact(*volume, ContactPhase::End, gone);
    // Still the two calls from before; the late end adds none.
    EXPECT_EQ(Modes().size(), 2u);
}

TEST_F(LookAtTrigger, WithoutReturnToIdleTheLookOutlastsTheContact) {
    MakeCharacter([](PlayerLookAtTrigger& t) { t.returnToIdleOnExit = false; });
    world.Step(0.1f);
    SphereCollider& body = Part("body", "Player");
    Contact(ContactPhase::Begin, body);
    Contact(ContactPhase::End, body);
    // Five seconds, so a delayed return to idle would be noticed too.
    StepFrames(50, 0.1f);
    EXPECT_EQ(Modes(), (std::vector<Mode>{Mode::LookDirectlyAt}));
    EXPECT_EQ(controller->CurrentMode(), Mode::LookDirectlyAt);
}

TEST_F(LookAtTrigger, NoMainCameraAtStartUpStillSendsTheControllerBackToIdle) {
    // Has to come before the trigger is made, because the camera is looked up at start-up.
    camera->GetSceneObject().SetActive(false);
    MakeCharacter();
    world.Step(0.1f);
    camera->GetSceneObject().SetActive(true);  // too late: the camera is noted once
    SphereCollider& body = Part("body", "Player");
    Contact(ContactPhase::Begin, body);
    Contact(ContactPhase::End, body);
    // The contact's begin has no target and makes no call, while its end needs none and still goes
    // through.
    EXPECT_EQ(Modes(), (std::vector<Mode>{Mode::LookAroundIdly}));
}

TEST_F(LookAtTrigger, ControllerLookupAndMissingControllers) {
    // Found up the parents when none is set.
    MakeCharacter();
    world.Step(0.1f);
    SphereCollider& body = Part("body", "Player");
    Contact(ContactPhase::Begin, body);
    EXPECT_EQ(Modes().size(), 1u);

    // One set in the editor is kept, even with another up the parents.
    auto& elsewhere = world.CreateObject("elsewhere").AddComponent<LookTargetController>();
    // Placed below the first character, so a search up the parents would find that controller and
    // not the one set.
    auto& withSetting = world.CreateObject("set", &controller->GetTransform());
    withSetting.AddComponent<PlayerLookAtTrigger>(
        [&](PlayerLookAtTrigger& t) { t.lookTargetController = &elsewhere; });
    world.Step(0.1f);
    world.DispatchContact(withSetting, ContactPhase::Begin, &body);
    EXPECT_EQ(elsewhere.Calls().size(), 1u);
    // Still the single call from the first contact, so the parent's controller was left alone.
    EXPECT_EQ(Modes().size(), 1u);

    // None anywhere: contacts do nothing.
    auto& lonely = world.CreateObject("lonely");
    lonely.AddComponent<PlayerLookAtTrigger>();
    world.Step(0.1f);
    world.DispatchContact(lonely, ContactPhase::Begin, &body);
    world.DispatchContact(lonely, ContactPhase::End, &body);

    // A destroyed controller passes the plain test at contact end; the call must not fail.
    world.Destroy(controller);
    world.Step(0.1f);
    // `controller` now points to a destroyed component, so from here on Modes() must not be used;
    // the check below reads the other controller instead.
    Contact(ContactPhase::Begin, body);
    Contact(ContactPhase::End, body);
    EXPECT_EQ(elsewhere.Calls().size(), 1u);
}

}  // namespace
