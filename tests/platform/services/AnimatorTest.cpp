/*
 * Tests the animator as it plays: parameters, transitions, direct plays, cross fades, state
 * callbacks and copying. A test declares a small machine in the component's setup callback, then
 * sets parameters and steps the world; transitions are evaluated in those steps, while Play and
 * CrossFade act at once. Results are read in two ways, from the animator's own record of events
 * and from a list of strings that logging behaviours write on entering and leaving states. That
 * list is shared by the animators of a test, so it also shows the order of events between them.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/Animator.h"
#include "platform/services/StateBehaviour.h"
#include "support/WorldFixture.h"

using namespace platform;
using Kind = AnimatorEvent::Kind;
using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

namespace {

// Notes "enter:<state>" / "exit:<state>" with the animator's object name, and may play another
// state from inside its enter.
struct StateLogSettings {
    // Points to a list owned by the test. Both callbacks use it unchecked, so it must be set
    // before the animator enters the state.
    std::vector<std::string>* out = nullptr;
    // When empty, entering the state plays nothing further.
    std::string playOnEnter;
};

class StateLog : public StateBehaviour, public StateLogSettings {
  public:
    using Settings = StateLogSettings;
    static std::span<const SettingInfo> EditorSettings() {
        using S = StateLogSettings;
        // Both settings are in the table, so a copied animator's behaviours write to the same list
        // as the original's.
        static constexpr auto kTable =
            SettingsTable<S>(Setting<&S::out>("out"), Setting<&S::playOnEnter>("playOnEnter"));
        return kTable;
    }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override {
        // The line is written before Play is called, so it comes ahead of whatever that call
        // causes. Entering Idle on layer 0 of "Character" gives "enter:Idle@Character/0".
        out->push_back("enter:" + state.name + "@" + animator.GetSceneObject().Name() + "/" +
                       std::to_string(layer));
        if (!playOnEnter.empty()) animator.Play(playOnEnter);
    }
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) override {
        out->push_back("exit:" + state.name + "@" + animator.GetSceneObject().Name() + "/" +
                       std::to_string(layer));
    }
};

using Log = std::vector<std::string>;

class Animation : public testing_support::WorldTest {
  protected:
    // A character: Idle (default, 4 s), Walk (0.4 s), Sit (2 s, once); Idle -> Sit on trigger
    // "sit", Idle <-> Walk on bool "walking", Sit -> Idle at the end of Sit.
    Animator& Character(bool transitions = true) {
        SceneObject& o = world.CreateObject("Character");
        return o.AddComponent<Animator>([this, transitions](Animator& a) {
            a.AddParameter("speed", Type::Float);
            a.AddParameter("walking", Type::Bool);
            a.AddParameter("count", Type::Int);
            a.AddParameter("sit", Type::Trigger);
            a.AddState("Idle", 4.0f);
            a.AddState("Walk", 0.4f);
            // The last two arguments are the layer and whether the state loops; Sit plays once.
            a.AddState("Sit", 2.0f, 0, false);
            if (transitions) {
                a.AddTransition({"Idle", "Sit", {{Mode::If, "sit"}}});
                a.AddTransition({"Idle", "Walk", {{Mode::If, "walking"}}});
                a.AddTransition({"Walk", "Idle", {{Mode::IfNot, "walking"}}});
                // Has no condition: the end of Sit alone triggers it.
                a.AddTransition({.from = "Sit", .to = "Idle", .hasExitTime = true});
            }
            // All three states log to the one list, so a switch shows up as an exit line followed
            // by an enter line.
            for (const char* s : {"Idle", "Walk", "Sit"})
                a.AddStateBehaviour<StateLog>(s, [this](StateLog& l) { l.out = &heard; });
        });
    }
    void Frames(int n, float dt = 0.1f) { StepFrames(n, dt); }
    // Picks the events of one kind, in recorded order. The pointers refer to entries of the
    // animator's record rather than copies, so fetch them again after calls that may add events.
    static std::vector<const AnimatorEvent*> Of(const Animator& a, Kind kind) {
        std::vector<const AnimatorEvent*> out;
        for (const AnimatorEvent& e : a.Record())
            if (e.kind == kind) out.push_back(&e);
        return out;
    }

    Log heard;
};

TEST_F(Animation, ParametersReadBackByNameAndTypeAndUnknownWritesAreRecordedOnly) {
    Animator& a = Character();
    a.SetFloat("speed", 1.5f);
    a.SetBool("walking", true);
    a.SetInteger("count", -7);
    EXPECT_EQ(a.GetFloat("speed"), 1.5f);
    EXPECT_TRUE(a.GetBool("walking"));
    EXPECT_EQ(a.GetInteger("count"), -7);

    // The name exists but with another type. Such a write changes no value and is recorded with
    // known set to false.
    a.SetFloat("walking", 3.0f);  // declared as a bool
    a.SetInteger("nothing", 1);
    EXPECT_TRUE(a.GetBool("walking"));
    EXPECT_EQ(a.GetInteger("nothing"), 0);
    const auto& r = a.Record();
    // Five writes give five entries; reading values adds none.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(r[0].known);
    EXPECT_EQ(r[0].value, 1.5f);
    EXPECT_EQ(r[2].intValue, -7);
    EXPECT_FALSE(r[3].known);
    EXPECT_EQ(r[4].name, "nothing");
    EXPECT_FALSE(r[4].known);
}

TEST_F(Animation, DefaultStateEntersInTheFirstUpdateAndBoolTransitionsFollow) {
    Animator& a = Character();
    // Declaring states does not enter one: the name stays empty until the first update.
    EXPECT_EQ(a.CurrentStateName(), "");
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    a.SetBool("walking", true);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Walk");
    a.SetBool("walking", false);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    // A transition without a blend switches as Play does: exit, then enter.
    EXPECT_EQ(heard,
              (Log{"enter:Idle@Character/0", "exit:Idle@Character/0", "enter:Walk@Character/0",
                   "exit:Walk@Character/0", "enter:Idle@Character/0"}));
}

TEST_F(Animation, ATriggerStaysSetUntilATransitionConsumesItOrItIsReset) {
    Animator& a = Character();
    a.SetBool("walking", true);
    // The first frame enters Idle and the second takes the transition to Walk.
    Frames(2);
    ASSERT_EQ(a.CurrentStateName(), "Walk");
    a.SetTrigger("sit");  // Walk has no transition on "sit": the trigger waits
    Frames(3);
    EXPECT_TRUE(a.IsTriggerSet("sit"));
    a.SetBool("walking", false);
    // One update takes one transition, although the waiting trigger would allow Idle -> Sit right
    // away. That follows in the next frame.
    Frames(1);  // back to Idle
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    Frames(1);  // Idle -> Sit takes the waiting trigger
    EXPECT_EQ(a.CurrentStateName(), "Sit");
    EXPECT_FALSE(a.IsTriggerSet("sit"));

    // 21 frames of 0.1 s make 2.1 s, just past the 2 s length of Sit.
    Frames(21);  // Sit ends after 2 s and goes back to Idle
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    a.SetTrigger("sit");
    // Reset before any frame has run, so no transition gets to see the trigger.
    a.ResetTrigger("sit");
    Frames(2);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_FALSE(a.IsTriggerSet("sit"));
}

TEST_F(Animation, EndOfStateTransitionWaitsForTheStatesLengthAtTheAnimatorsSpeed) {
    Animator& a = Character();
    a.Play("Sit");
    a.SetSpeed(2.0f);  // 2 s of Sit pass in 1 s
    // Nine frames at double speed cover 1.8 s of Sit's 2 s, so it is still playing. Two more reach
    // 2.2 s and the transition fires.
    Frames(9);
    EXPECT_EQ(a.CurrentStateName(), "Sit");
    Frames(2);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    a.SetSpeed(0.0f);
    a.Play("Sit");
    // 5 s pass, well over Sit's length, yet its own time stands still and the end is not reached.
    Frames(50);
    EXPECT_EQ(a.CurrentStateName(), "Sit") << "speed 0 freezes";
}

TEST_F(Animation, PlaySwitchesAtOnceOnTheFirstLayerThatHasTheState) {
    Animator& a = Character();
    // Layers and states can also be declared on an animator that is already in the world.
    int upper = a.AddLayer("Upper");
    a.AddState("Wave", 1.0f, upper);
    a.AddState("Walk", 1.0f, upper);  // also on layer 0, which comes first
    a.AddStateBehaviour<StateLog>(
        "Wave", [this](StateLog& l) { l.out = &heard; }, upper);
    Frames(1);
    // Drops the line for entering Idle, so the comparison below holds the effects of Play alone.
    heard.clear();

    a.Play("Walk");
    EXPECT_EQ(a.CurrentStateName(0), "Walk");
    EXPECT_EQ(heard, (Log{"exit:Idle@Character/0", "enter:Walk@Character/0"}));
    a.Play("Wave");
    EXPECT_EQ(a.CurrentStateName(upper), "Wave");
    // Playing a state on the upper layer leaves layer 0 where it was.
    EXPECT_EQ(a.CurrentStateName(0), "Walk");

    heard.clear();
    a.Play("Walk");  // already current: nothing happens
    a.Play("Missing");
    EXPECT_TRUE(heard.empty());
    // The request for an unknown state changes nothing but is still recorded, marked as not known.
    EXPECT_FALSE(Of(a, Kind::Play).back()->known);
}

TEST_F(Animation, CrossFadeLastsItsShareOfTheCurrentStatesLength) {
    // The blend length is the share times the length of the state being left: 0.25 of Idle's 4 s
    // is 1 s, 0.25 of Walk's 0.4 s is 0.1 s and 0.5 of Sit's 2 s is 1 s.
    struct Case {
        const char* from;
        float fade;     // normalised
        float seconds;  // expected blend length
    } cases[] = {{"Idle", 0.25f, 1.0f}, {"Walk", 0.25f, 0.1f}, {"Sit", 0.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Built without transitions, so a state changes here because of Play or CrossFade and for
        // no other reason.
        Animator& a = Character(false);
        a.Play(c.from);
        // The target must differ from the state being left. Comparing as std::string compares the
        // text, where two const char pointers would compare addresses.
        const char* to = std::string(c.from) == "Walk" ? "Idle" : "Walk";
        double start = world.GameTime();
        a.CrossFade(to, c.fade);
        EXPECT_TRUE(a.IsInTransition());
        EXPECT_EQ(a.GetNextStateInfo().name, to);
        EXPECT_EQ(Of(a, Kind::StateEnter).back()->name, to) << "the target enters at once";
        double ended = -1;
        // 400 steps of 0.005 s allow 2 s, twice the longest blend. If the blend does not end,
        // ended stays at -1 and the check below fails instead of the loop hanging.
        for (int i = 0; i < 400 && ended < 0; ++i) {
            world.Step(0.005f);
            // The fourth step is at 0.02 s, inside even the shortest blend of 0.1 s. A restart
            // would end the blend that much later, beyond the tolerance.
            if (i == 3) a.CrossFade(to, c.fade);  // asked again: the blend runs on
            if (!a.IsInTransition()) ended = world.GameTime();
        }
        // The end is noticed on a step boundary, so the tolerance is a little more than one step
        // of 0.005 s.
        EXPECT_NEAR(ended - start, c.seconds, 0.006);
        EXPECT_EQ(a.CurrentStateName(), to);
        // The state being left gets its exit when the blend ends, unlike the target's enter, which
        // comes at the start.
        const AnimatorEvent* exit = Of(a, Kind::StateExit).back();
        EXPECT_EQ(exit->name, c.from);
        EXPECT_NEAR(exit->time - start, c.seconds, 0.006);
        platform::Destroy(Ref<Object>(&a.GetSceneObject()));
        // A step of zero length lets the destruction go through without moving the clock.
        world.Step(0.0f);
    }
}

TEST_F(Animation, APlayFromAStateCallbackRunsAfterThatCallback) {
    Animator& a = Character();
    a.GetStateBehaviours<StateLog>("Walk")[0]->playOnEnter = "Sit";
    Frames(1);
    heard.clear();
    // Entering Walk asks for Sit from inside the callback. That request waits until the callback
    // is done, yet it is carried out before this call returns, so no frame is needed.
    a.Play("Walk");
    EXPECT_EQ(a.CurrentStateName(), "Sit");
    EXPECT_EQ(heard, (Log{"exit:Idle@Character/0", "enter:Walk@Character/0",
                          "exit:Walk@Character/0", "enter:Sit@Character/0"}));
}

TEST_F(Animation, ACopiedAnimatorHasItsOwnStateBehaviours) {
    SceneObject& tpl = world.CreateTemplate("Template");
    // The template itself does not play: the log below has lines from the two copies and none from
    // it.
    tpl.AddComponent<Animator>([this](Animator& a) {
        a.AddState("Idle", 1.0f);
        a.AddStateBehaviour<StateLog>("Idle", [this](StateLog& l) { l.out = &heard; });
    });
    SceneObject& one = world.Instantiate(tpl);
    // The names must be set before the first frame, as the log line reads the object's name when
    // Idle is entered.
    one.SetName("One");
    SceneObject& two = world.Instantiate(tpl);
    two.SetName("Two");
    Frames(1);
    EXPECT_EQ(heard, (Log{"enter:Idle@One/0", "enter:Idle@Two/0"}));
    StateLog* a = one.GetComponent<Animator>()->GetStateBehaviours<StateLog>()[0];
    StateLog* b = two.GetComponent<Animator>()->GetStateBehaviours<StateLog>()[0];
    // A shared behaviour would mix the run state of both animators.
    EXPECT_NE(a, b);
    EXPECT_TRUE(Ref<StateLog>(a));
}

// A state behaviour's reference into the animator's own hierarchy points into each copy.
struct BoneLookSettings {
    Ref<Transform> bone;
};
struct BoneLook : StateBehaviour, BoneLookSettings {
    using Settings = BoneLookSettings;
    // A reference must be listed here to be carried over and redirected when the animator is
    // copied.
    static std::span<const SettingInfo> EditorSettings() {
        static constexpr auto kTable =
            SettingsTable<BoneLookSettings>(Setting<&BoneLookSettings::bone>("bone"));
        return kTable;
    }
};

TEST_F(Animation, AStateBehavioursReferenceIntoTheCopiedHierarchyPointsIntoTheCopy) {
    SceneObject& tpl = world.CreateTemplate("Template");
    // Created as a child of the template, so it is copied along with it; "Outside" is not.
    SceneObject& head = world.CreateObject("Head", &tpl.GetTransform());
    SceneObject& outside = world.CreateObject("Outside");
    tpl.AddComponent<Animator>([&](Animator& a) {
        a.AddState("Idle", 1.0f);
        a.AddStateBehaviour<BoneLook>("Idle", [&](BoneLook& l) { l.bone = &head.GetTransform(); });
        a.AddStateBehaviour<BoneLook>("Idle",
                                      [&](BoneLook& l) { l.bone = &outside.GetTransform(); });
    });
    SceneObject& copy = world.Instantiate(tpl);
    auto looks = copy.GetComponent<Animator>()->GetStateBehaviours<BoneLook>();
    // Guards the indexing below. The behaviours come back in the order they were added: Head
    // first, then Outside.
    ASSERT_EQ(looks.size(), 2u);
    // Child 0 is the copy's own Head, so the reference was redirected.
    EXPECT_EQ(looks[0]->bone.Get(), copy.GetTransform().GetChild(0));
    // An object outside the copied hierarchy has no counterpart in it, so the reference keeps its
    // target.
    EXPECT_EQ(looks[1]->bone.Get(), &outside.GetTransform());
    // Copying must not alter the template's reference either.
    EXPECT_EQ(tpl.GetComponent<Animator>()->GetStateBehaviours<BoneLook>()[0]->bone.Get(),
              &head.GetTransform());
}

TEST_F(Animation, ACopyOfAPlayingAnimatorStartsItsPlaybackAfresh) {
    Animator& a = Character();
    Frames(1);
    a.SetBool("walking", true);
    a.SetInteger("count", 3);
    a.SetSpeed(2.0f);
    Frames(1);
    ASSERT_EQ(a.CurrentStateName(), "Walk");
    // Copied in mid-play, with Walk current and parameters set, so leftover playback state would
    // show in the checks below.
    SceneObject& copy = world.Instantiate(a.GetSceneObject());
    copy.SetName("Copy");
    Animator& b = *copy.GetComponent<Animator>();
    // The machine and the speed come along; states, values and record do not.
    EXPECT_EQ(b.CurrentStateName(), "");
    EXPECT_FALSE(b.GetBool("walking"));
    EXPECT_EQ(b.GetInteger("count"), 0);
    EXPECT_TRUE(b.Record().empty());
    EXPECT_EQ(b.Speed(), 2.0f);
    heard.clear();
    // The copy enters its default state while the original stays in Walk, whose bool is still
    // true. One new log line proves both.
    Frames(1);
    EXPECT_EQ(b.CurrentStateName(), "Idle");
    EXPECT_EQ(a.CurrentStateName(), "Walk");
    EXPECT_EQ(heard, (Log{"enter:Idle@Copy/0"}));
    b.SetBool("walking", true);
    Frames(1);
    EXPECT_EQ(b.CurrentStateName(), "Walk") << "the copied transitions work on the copy's values";
    // Clearing the original's bool must not reach the copy, whose own value is still true and
    // keeps it in Walk.
    a.SetBool("walking", false);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_EQ(b.CurrentStateName(), "Walk");
}

TEST_F(Animation, ADisabledAnimatorDoesNotAdvance) {
    Animator& a = Character();
    Frames(1);
    a.SetEnabled(false);
    // Parameters can be set while the animator is disabled. The trigger waits through three frames
    // and is taken in the first one after enabling.
    a.SetTrigger("sit");
    Frames(3);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    a.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Sit");
}

}  // namespace
