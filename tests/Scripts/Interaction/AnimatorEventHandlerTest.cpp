/*
 * Drives AnimatorEventHandler against a door's Animator and reads the outcome in two places: the
 * machine's own values and its record of the calls that reached it. The fixture gives the door its
 * machine before a test adds a handler, because the handler looks for one on its own object at
 * creation. Tests that read the record clear it before the calls they judge, so an empty record
 * then means the handler stopped them. World steps move blends forward and carry out destruction.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "Interaction/AnimatorEventHandler.h"
#include "support/WorldFixture.h"

using namespace platform;
using Kind = AnimatorEvent::Kind;

namespace {

// A door prop: its machine declares a trigger, a bool, an integer and a float, an "Idle" state of
// 4 s, a "Slam" state of 0.4 s, and an "Aim" state that only its second layer has.
class AnimatorEventHandlerTest : public testing_support::WorldTest {
  protected:
    SceneObject& door = world.CreateObject("Door");
    Animator& animator = door.AddComponent<Animator>([](Animator& a) {
        a.AddParameter("Open", AnimatorParameterType::Trigger);
        a.AddParameter("Lit", AnimatorParameterType::Bool);
        a.AddParameter("Knocks", AnimatorParameterType::Int);
        a.AddParameter("Creak", AnimatorParameterType::Float);
        a.AddState("Idle", 4.0f);
        a.AddState("Slam", 0.4f);
        a.AddLayer("Upper");
        // The trailing 1 puts the state on the layer just added; the states above go to layer 0.
        a.AddState("Rest", 1.0f, 1);
        a.AddState("Aim", 1.0f, 1);
    });

    // A preset goes in through the settings callback and survives creation. An unset one leaves
    // the handler to take the machine on its own object.
    AnimatorEventHandler& AddHandler(SceneObject& on, Ref<Animator> preset = {}) {
        return on.AddComponent<AnimatorEventHandler>(
            [&](AnimatorEventHandler& h) { h.targetAnimator = preset; });
    }
    // Every name-taking operation, called with one name.
    static void CallAllNamed(AnimatorEventHandler& h, std::string_view name) {
        // SetSpeed is not in this list because it takes no name, so tests that need it call it
        // separately.
        h.FireTrigger(name);
        h.ResetTrigger(name);
        h.SetBoolTrue(name);
        h.SetBoolFalse(name);
        h.ToggleBool(name);
        h.SetInt(name, 3);
        h.IncrementInt(name);
        h.DecrementInt(name);
        h.SetFloat(name, 0.5f);
        h.PlayState(name);
        h.CrossFadeState(name);
    }
};

TEST_F(AnimatorEventHandlerTest, EachOperationRelaysToTheMachineByName) {
    AnimatorEventHandler& h = AddHandler(door);
    world.Step(0.02f);
    struct Case {
        const char* what;
        std::function<void()> call;
        Kind kind;
        const char* name;
        std::function<bool()> holds;
    };
    // The order matters, as all cases share one machine and build on each other: ResetTrigger
    // clears what FireTrigger set, and Knocks goes from -7 to -6 and back to -7. No world step
    // runs between cases, so the cross-fade is still under way when its check looks.
    const Case cases[] = {
        {"FireTrigger", [&] { h.FireTrigger("Open"); }, Kind::SetTrigger, "Open",
         [&] { return animator.IsTriggerSet("Open"); }},
        {"ResetTrigger", [&] { h.ResetTrigger("Open"); }, Kind::ResetTrigger, "Open",
         [&] { return !animator.IsTriggerSet("Open"); }},
        {"SetBoolTrue", [&] { h.SetBoolTrue("Lit"); }, Kind::SetBool, "Lit",
         [&] { return animator.GetBool("Lit"); }},
        {"SetBoolFalse", [&] { h.SetBoolFalse("Lit"); }, Kind::SetBool, "Lit",
         [&] { return !animator.GetBool("Lit"); }},
        {"SetInt", [&] { h.SetInt("Knocks", -7); }, Kind::SetInt, "Knocks",
         [&] { return animator.GetInteger("Knocks") == -7; }},
        {"IncrementInt", [&] { h.IncrementInt("Knocks"); }, Kind::SetInt, "Knocks",
         [&] { return animator.GetInteger("Knocks") == -6; }},
        {"DecrementInt", [&] { h.DecrementInt("Knocks"); }, Kind::SetInt, "Knocks",
         [&] { return animator.GetInteger("Knocks") == -7; }},
        {"SetFloat", [&] { h.SetFloat("Creak", 0.75f); }, Kind::SetFloat, "Creak",
         [&] { return animator.GetFloat("Creak") == 0.75f; }},  // at once, no damping
        {"PlayState", [&] { h.PlayState("Slam"); }, Kind::Play, "Slam",
         [&] { return animator.CurrentStateName() == "Slam"; }},
        {"PlayState on the first layer with it", [&] { h.PlayState("Aim"); }, Kind::Play, "Aim",
         [&] { return animator.CurrentStateName(1) == "Aim"; }},
        {"CrossFadeState", [&] { h.CrossFadeState("Idle"); }, Kind::CrossFade, "Idle",
         [&] { return animator.Record().front().value == 0.25f && animator.IsInTransition(); }},
        {"blank name passed on", [&] { h.SetBoolTrue(" "); }, Kind::SetBool, " ",
         [&] { return !animator.Record().front().known; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        animator.ClearRecord();
        c.call();
        // A fatal check, since front() on an empty record would be undefined.
        ASSERT_FALSE(animator.Record().empty());
        // With the record just cleared, its front is the first request of this call. For the blank
        // name it shows that the handler stops only empty names: the space reaches the machine,
        // which marks it as not known.
        EXPECT_EQ(animator.Record().front().kind, c.kind);
        EXPECT_EQ(animator.Record().front().name, c.name);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(AnimatorEventHandlerTest, EmptyOrAbsentNameDoesNothingWhileSetSpeedNeedsNoName) {
    AnimatorEventHandler& h = AddHandler(door);
    world.Step(0.02f);
    animator.ClearRecord();
    CallAllNamed(h, "");
    // A default string_view has a null data pointer, unlike the empty literal above, so a handler
    // that read the characters before the length would break here.
    CallAllNamed(h, std::string_view());
    EXPECT_TRUE(animator.Record().empty());
    // Zero and negative speeds must arrive unchanged, with no clamping.
    for (float speed : {0.0f, -2.0f, 3.5f}) {
        h.SetSpeed(speed);
        EXPECT_EQ(animator.Speed(), speed);
    }
    EXPECT_EQ(animator.Record().size(), 3u);
}

TEST_F(AnimatorEventHandlerTest, IntegersWrapAroundAndToggleTwiceRestores) {
    AnimatorEventHandler& h = AddHandler(door);
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    h.SetInt("Knocks", kMax);
    // Adding 1 to 2147483647 must give -2147483648. Signed overflow is undefined in C++, so the
    // handler cannot rely on a plain increment for this.
    h.IncrementInt("Knocks");
    EXPECT_EQ(animator.GetInteger("Knocks"), kMin);
    h.DecrementInt("Knocks");
    EXPECT_EQ(animator.GetInteger("Knocks"), kMax);

    // Lit starts out false, so the first toggle must read the machine's value and write its
    // opposite.
    h.ToggleBool("Lit");
    EXPECT_TRUE(animator.GetBool("Lit"));
    h.ToggleBool("Lit");
    EXPECT_FALSE(animator.GetBool("Lit"));
}

TEST_F(AnimatorEventHandlerTest, CrossFadeLastsAQuarterOfTheCurrentStateLength) {
    struct Case {
        const char* from;
        const char* to;
        float blendSeconds;
    };
    // The blend follows the state being left, not the target: a quarter of Idle's 4 s is 1 s, and
    // a quarter of Slam's 0.4 s is 0.1 s.
    const Case cases[] = {{"Idle", "Slam", 1.0f}, {"Slam", "Idle", 0.1f}};
    AnimatorEventHandler& h = AddHandler(door);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        h.PlayState(c.from);
        world.Step(0.01f);
        h.CrossFadeState(c.to);
        // Checking at 18 and 22 twentieths keeps clear of the exact end, where rounding could
        // decide. From Idle a step is 0.05 s, so the checks fall at 0.9 s and 1.1 s.
        const float dt = c.blendSeconds / 20.0f;
        for (int i = 0; i < 18; ++i) world.Step(dt);  // 90 % of the blend
        EXPECT_TRUE(animator.IsInTransition());
        for (int i = 0; i < 4; ++i) world.Step(dt);  // 110 %
        EXPECT_FALSE(animator.IsInTransition());
        EXPECT_EQ(animator.CurrentStateName(), c.to);
    }
}

TEST_F(AnimatorEventHandlerTest, CreationTakesOnlyTheMachineOnItsOwnObjectWhenNoneIsSet) {
    EXPECT_EQ(AddHandler(door).GetAnimator(), Ref<Animator>(&animator));

    SceneObject& child = world.CreateObject("Knob", &door.GetTransform());
    AnimatorEventHandler& onChild = AddHandler(child);
    EXPECT_FALSE(onChild.GetAnimator().IsSet());  // parents are not searched
    // Without a machine the calls must simply return; the door's speed below stays at 1, so
    // nothing leaked to the parent's machine.
    CallAllNamed(onChild, "Open");
    onChild.SetSpeed(2.0f);
    EXPECT_EQ(animator.Speed(), 1.0f);

    SceneObject& other = world.CreateObject("Other");
    Animator& otherAnimator = other.AddComponent<Animator>();
    // The door has a machine of its own, yet the preset one is kept.
    EXPECT_EQ(AddHandler(door, &otherAnimator).GetAnimator(), Ref<Animator>(&otherAnimator));
}

TEST_F(AnimatorEventHandlerTest, MissingMachineSilencesEveryOperationUntilAnotherIsSet) {
    AnimatorEventHandler& h = AddHandler(door);
    // Takes away the machine that creation found on the door.
    h.SetTargetAnimator({});
    world.Step(0.02f);
    animator.ClearRecord();
    CallAllNamed(h, "Open");
    h.SetSpeed(0.0f);
    EXPECT_TRUE(animator.Record().empty());  // creation does not run again to fill it in
    EXPECT_FALSE(h.GetAnimator().IsSet());

    SceneObject& other = world.CreateObject("Other");
    Ref<Animator> spare(other.AddComponent<Animator>(
        [](Animator& a) { a.AddParameter("Open", AnimatorParameterType::Trigger); }));
    h.SetTargetAnimator(spare);
    h.FireTrigger("Open");
    EXPECT_TRUE(spare->IsTriggerSet("Open"));

    world.Destroy(spare);
    // The step lets the destruction take effect before the handler is called again.
    world.Step(0.02f);
    CallAllNamed(h, "Open");  // destroyed: counts as missing
    h.SetSpeed(2.0f);
    EXPECT_TRUE(animator.Record().empty());
    // The reference still counts as set although its target is gone, unlike the cleared one above.
    // A handler that tested only IsSet would go on to use a destroyed machine.
    EXPECT_TRUE(h.GetAnimator().IsSet());
}

}  // namespace
