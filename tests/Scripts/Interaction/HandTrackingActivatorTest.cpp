/*
 * Steps a world in which hand tracking is lost and found, and checks which renderers and colliders
 * HandTrackingActivator switches. The activator begins as if the hand were tracked and writes the
 * flags only when the state it sees differs from the last one it saw. Flags reads the outcome in
 * one go. Collecting the lists from a model root is a separate call that needs no step.
 */
#include <gtest/gtest.h>

#include "Interaction/HandTrackingActivator.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// A tracked hand and a virtual hand model with two renderers and a collider; the scene starts
// with the second renderer off.
class HandTrackingActivatorTest : public testing_support::WorldTest {
  protected:
    TrackedHand& tracked = world.CreateObject("TrackedHand").AddComponent<TrackedHand>();
    SceneObject& model = world.CreateObject("VirtualHand");
    Renderer& skin = world.CreateObject("Skin", &model.GetTransform()).AddComponent<Renderer>();
    Renderer& nails = world.CreateObject("Nails", &model.GetTransform()).AddComponent<Renderer>();
    Collider& palm = world.CreateObject("Palm", &model.GetTransform()).AddComponent<BoxCollider>();

    // With one renderer off, "left alone" gives {true, false, true} while "switched on" gives
    // {true, true, true}, so an unwanted write at start-up would show.
    HandTrackingActivatorTest() { nails.SetEnabled(false); }

    HandTrackingActivator& AddActivator() {
        return world.CreateObject("Activator")
            .AddComponent<HandTrackingActivator>([&](HandTrackingActivator& a) {
                a.ovrHand = &tracked;
                a.renderers = {&skin, &nails};
                a.colliders = {&palm};
            });
    }
    // Flags of skin, nails and palm.
    std::vector<bool> Flags() const {
        return {skin.IsEnabled(), nails.IsEnabled(), palm.IsEnabled()};
    }
};

TEST_F(HandTrackingActivatorTest, TrackedFromTheStartSwitchesNothingUntilTheStateChanges) {
    AddActivator();
    // Steps of 0.25 s land exactly on both scheduled times, so each change is seen in the step
    // that reaches it.
    tracked.ScheduleTracked(0.5f, false);
    tracked.ScheduleTracked(1.0f, true);
    world.Step(0.25f);
    EXPECT_EQ(Flags(), (std::vector<bool>{true, false, true}));  // the scene's own states
    world.Step(0.25f);                                           // 0.5: lost
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
    skin.SetEnabled(true);  // a change made elsewhere is left alone while the state holds
    world.Step(0.25f);
    EXPECT_TRUE(skin.IsEnabled());
    world.Step(0.25f);  // 1.0: found again
    // The nails come on although the scene started with them off: earlier states are not
    // remembered, and the whole list gets the same value.
    EXPECT_EQ(Flags(), (std::vector<bool>{true, true, true}));
}

TEST_F(HandTrackingActivatorTest, NotTrackedAtTheFirstFrameSwitchesEverythingOffInThatFrame) {
    tracked.trackedAtStart = false;
    AddActivator();
    world.Step(0.02f);
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
}

TEST_F(HandTrackingActivatorTest, MissingHandKeepsTheLastSeenStateAndMissingEntriesAreSkipped) {
    HandTrackingActivator& activator = AddActivator();
    // With no hand to ask, the loss of tracking set on the next line goes unseen and the flags
    // stay as they are.
    activator.ovrHand = {};
    tracked.SetTracked(false);
    world.Step(0.02f);
    EXPECT_EQ(Flags(), (std::vector<bool>{true, false, true}));

    // Seen for the first time: still differs from the initial "tracked".
    activator.ovrHand = &tracked;
    // The empty entry goes in front of skin, so skin is reached only if the loop carries on past
    // it.
    activator.renderers.insert(activator.renderers.begin(), Ref<Renderer>());
    world.Destroy(&nails.GetSceneObject());
    world.Step(0.02f);
    // Flags() would read nails, whose object was just destroyed, so the two survivors are checked
    // one by one.
    EXPECT_FALSE(skin.IsEnabled());
    EXPECT_FALSE(palm.IsEnabled());
}

TEST_F(HandTrackingActivatorTest, AutoCollectReplacesBothListsIncludingInactiveChildren) {
    SceneObject& hidden = world.CreateObject("Hidden", &model.GetTransform());
    Renderer& ghost = world.CreateObject("Ghost", &hidden.GetTransform()).AddComponent<Renderer>();
    hidden.SetActive(false);
    SceneObject& stray = world.CreateObject("Stray");
    Renderer& outside = stray.AddComponent<Renderer>();

    HandTrackingActivator& activator = AddActivator();
    activator.renderers = {&outside};
    activator.AutoCollectComponents();  // no root: nothing changes
    EXPECT_EQ(activator.renderers, (std::vector<Ref<Renderer>>{&outside}));

    activator.virtualHandRoot = &model;
    activator.AutoCollectComponents();
    // The list holds the renderers under the root, the one below the inactive object included, and
    // drops the stray one assigned by hand.
    EXPECT_EQ(activator.renderers, (std::vector<Ref<Renderer>>{&skin, &nails, &ghost}));
    EXPECT_EQ(activator.colliders, (std::vector<Ref<Collider>>{&palm}));
    activator.AutoCollectComponents();  // replaced, not extended
    EXPECT_EQ(activator.renderers.size(), 3u);
}

}  // namespace
