// Creation, copying and destruction when callbacks change the very objects the world is working
// on: what a callback adds to a dying object, references into copies, the lock on immediate
// destruction, several worlds.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using testing_support::Hooked;
using Trace = std::vector<std::string>;

namespace {

class WorldObjects : public testing_support::TracedWorldTest {
  protected:
    // The label becomes the prefix of the component's trace entries, as in "o:create", which the
    // tests compare in order.
    Hooked& Add(SceneObject& o, const std::string& label) {
        return TracedWorldTest::Add<Hooked>(o, label, false);
    }
};

// ---- what callbacks give to an object that is being destroyed ---------------------------------

TEST_F(WorldObjects, ChildrenGivenToADyingObjectGoWithIt) {
    auto& o = world.CreateObject("o");
    auto& stray = world.CreateObject("stray");
    Ref<SceneObject> made;
    Ref<SceneObject> dying(o);
    Ref<SceneObject> strayRef(stray);
    // Runs while o is being destroyed and gives it one new child and one existing object; both
    // must go in the same step.
    Add(o, "o").onDestroy = [&] {
        made = &world.CreateObject("made", &o.GetTransform());
        Add(*made, "made");
        stray.GetTransform().SetParent(&o.GetTransform());
    };
    world.Destroy(&o, 0.01f);
    // The step is longer than the 0.01 delay, so o gets its start callback before it dies, while
    // "made" is created and destroyed without ever starting.
    world.Step(0.02f);
    EXPECT_FALSE(dying);
    EXPECT_FALSE(made) << "a child made in a destroy callback outlived its parent";
    EXPECT_FALSE(strayRef) << "a child re-parented into the dying object outlived it";
    EXPECT_EQ(trace, (Trace{"o:create", "o:enable", "o:start", "o:disable", "o:destroy",
                            "made:create", "made:enable", "made:disable", "made:destroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

// Unlike a new child, whose components live a full short life, a component added directly to the
// dying object leaves no trace entry at all.
TEST_F(WorldObjects, ComponentsAddedToADyingObjectAreNeverCreated) {
    for (bool fromDestroy : {false, true}) {
        trace.clear();
        auto& o = world.CreateObject("o");
        Hooked& h = Add(o, "first");
        Add(o, "second");
        auto add = [&] {
            // Eight additions during the walk over the components: a walk holding pointers or
            // iterators into the list would be left dangling.
            for (int i = 0; i < 8; ++i) Add(o, "late");  // reallocates the list
        };
        (fromDestroy ? h.onDestroy : h.onDisable) = add;
        world.Destroy(&o);
        world.Step(0.01f);
        // All disables come before the first destroy, and "second" still gets both callbacks after
        // "first" has tried to change the list.
        EXPECT_EQ(trace, (Trace{"first:create", "first:enable", "second:create", "second:enable",
                                "first:start", "second:start", "first:disable", "second:disable",
                                "first:destroy", "second:destroy"}))
            << (fromDestroy ? "from a destroy callback" : "from a disable callback");
        EXPECT_EQ(world.ObjectCount(), 0u);
    }
}

// Counts once before the first wait and once after it, so a count of 0 proves that not even the
// first step ran. The counter is held by reference and must outlive the routine.
Routine CountSteps(int& steps) {
    ++steps;
    co_await WaitFrame{};
    ++steps;
}

TEST_F(WorldObjects, ABehaviourAddedToADyingObjectStartsNoRoutine) {
    auto& o = world.CreateObject("o");
    int steps = 0;
    RoutineHandle started;
    Add(o, "first").onDestroy = [&] {
        // The routine is requested from the initialiser passed to AddComponent. The handle must
        // stay unset and exactly one warning be logged.
        o.AddComponent<Hooked>(
            [&](Hooked& late) { started = late.StartRoutine(CountSteps(steps)); });
    };
    world.Destroy(&o);
    StepFrames(2, 0.01f);
    EXPECT_FALSE(started.IsSet());
    EXPECT_EQ(steps, 0) << "its first step ran";
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(WorldObjects, DisableCallbacksMayDestroyAndReparentDuringADeactivation) {
    auto& holder = world.CreateObject("holder");
    auto& o0 = world.CreateObject("o0", &holder.GetTransform());
    auto& o1 = world.CreateObject("o1", &o0.GetTransform());
    Add(o1, "o1");
    // Moves o0 to the root while its own deactivation is still being delivered.
    Add(o0, "a").onDisable = [&] { o0.GetTransform().SetParent(nullptr); };
    // Destroys o1 before the deactivation has reached it, so o1 gets its disable as part of its
    // destruction, right after "b:disable", and must not get a second one from the deactivation.
    Add(o0, "b").onDisable = [&] { world.DestroyImmediate(&o1); };
    Ref<SceneObject> child(o1);
    o0.SetActive(false);
    EXPECT_FALSE(child);
    EXPECT_EQ(o0.GetTransform().Parent(), nullptr);
    EXPECT_EQ(trace, (Trace{"o1:create", "o1:enable", "a:create", "a:enable", "b:create",
                            "b:enable", "a:disable", "b:disable", "o1:disable", "o1:destroy"}));
}

// ---- references into copies ---------------------------------------------------------------------

// Settings whose own copy is written in two ways: the reference copied in a member initialiser,
// and assigned in an assignment's body. Remapping is a step after the copy, so both end in the
// copy.
struct ByInitialiser {
    Ref<Transform> bone;
    ByInitialiser() = default;
    ByInitialiser(const ByInitialiser& o) : bone(o.bone) {}
    ByInitialiser& operator=(const ByInitialiser& o) = default;
    // The platform:: qualifier is needed: inside the struct, the member's name hides the free
    // function.
    void RemapReferences(const ReferenceMap& map) { platform::RemapReferences(bone, map); }
};
struct ByBody {
    Ref<Transform> bone;
    ByBody() = default;
    // Default-constructs bone and then assigns it, so the reference arrives through operator=
    // instead of an initialiser.
    ByBody(const ByBody& o) { *this = o; }
    ByBody& operator=(const ByBody& o) {
        bone = o.bone;
        return *this;
    }
    void RemapReferences(const ReferenceMap& map) { platform::RemapReferences(bone, map); }
};
struct TwoWaysSettings {
    ByInitialiser first;
    ByBody second;
    Ref<Transform> plain;
};
// The copied settings sit in a base struct of their own, apart from copiedAtCreation, which is not
// listed in the settings table.
struct TwoWays : Behaviour, TwoWaysSettings {
    using Settings = TwoWaysSettings;
    static std::span<const SettingInfo> EditorSettings() {
        using S = TwoWaysSettings;
        // Static storage keeps the table alive behind the returned span.
        static constexpr auto kTable =
            SettingsTable<S>(Setting<&S::first>("first"), Setting<&S::second>("second"),
                             Setting<&S::plain>("plain"));
        return kTable;
    }
    // What a creation callback sees of a reference copied outside the copying.
    Ref<Transform> copiedAtCreation;
    void OnCreate() override {
        // Copies once by construction and once by assignment, both inside a creation callback;
        // neither may change where the reference points.
        Ref<Transform> original = plain;
        copiedAtCreation = original;
    }
};

TEST_F(WorldObjects, ReferencesPointIntoTheCopyHoweverTheirCopyIsWritten) {
    auto& t = world.CreateTemplate("hand");
    auto& bone = world.CreateObject("bone", &t.GetTransform());
    auto& outside = world.CreateObject("outside");
    // Two references point at the template's own child and one at an object outside it, so the
    // copy must remap the first two and leave the third alone.
    t.AddComponent<TwoWays>([&](TwoWays& w) {
        w.first.bone = &bone.GetTransform();
        w.second.bone = &bone.GetTransform();
        w.plain = &outside.GetTransform();
    });
    SceneObject& copy = world.Instantiate(t);
    Transform* copiedBone = copy.GetTransform().GetChild(0);
    auto* w = copy.GetComponent<TwoWays>();
    ASSERT_TRUE(w && copiedBone);
    EXPECT_EQ(w->first.bone.Get(), copiedBone);
    EXPECT_EQ(w->second.bone.Get(), copiedBone);
    EXPECT_EQ(w->plain.Get(), &outside.GetTransform());
    EXPECT_EQ(w->copiedAtCreation.Get(), &outside.GetTransform());
    // Copying a reference is a plain copy everywhere else.
    Ref<Transform> toTemplateBone = t.GetComponent<TwoWays>()->first.bone;
    // The template's reference still names the template's bone: remapping touched the copy only.
    EXPECT_EQ(toTemplateBone.Get(), &bone.GetTransform());
}

// ---- the lock on immediate destruction ---------------------------------------------------------

TEST_F(WorldObjects, ImmediateDestructionOfAnObjectInItsOwnCallbackIsDeferred) {
    auto& parent = world.CreateObject("parent");
    auto& o = world.CreateObject("o", &parent.GetTransform());
    int updates = 0;
    Hooked& self = Add(o, "o");
    self.onUpdate = [&] {
        ++updates;
        // Destroying the parent would take o, and with it the running callback, so the request has
        // to be put off even though the parent itself runs nothing.
        world.DestroyImmediate(&parent);  // above the running callback
        world.DestroyImmediate(&self);
        EXPECT_TRUE(Ref<Hooked>(self)) << "destroyed while its callback runs";
    };
    Ref<SceneObject> p(parent);
    // Both deferred requests are carried out before this step returns, so one update runs and the
    // parent is gone. Each deferral logs an error, which makes two.
    world.Step(0.01f);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(p);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(WorldObjects, AStepFromInsideTheSameStepIsRefused) {
    auto& o = world.CreateObject("o");
    // The nested step would call this same callback again and recurse without end, so it is
    // refused with one error and the frame count stays at 1.
    Add(o, "o").onUpdate = [&] { world.Step(0.5f); };
    world.Step(0.01f);
    EXPECT_EQ(world.FrameCount(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// ---- several worlds ---------------------------------------------------------------------------

TEST_F(WorldObjects, AnObjectOfAnotherWorldIsDestroyedByItsOwnWorld) {
    auto inner = std::make_unique<World>(7);
    auto& there = inner->CreateObject("there");
    Ref<SceneObject> ref(there);
    // The request goes through the wrong world on purpose; it must wait for a step of inner, the
    // object's owner.
    world.Destroy(&there);
    world.Step(0.01f);
    EXPECT_TRUE(ref) << "destroyed on another world's frame";
    inner->Step(0.01f);
    EXPECT_FALSE(ref);
    auto& again = inner->CreateObject("again");
    Ref<SceneObject> second(again);
    // Immediate destruction through the other world takes effect at once, with no step of either
    // world.
    world.DestroyImmediate(&again);
    EXPECT_FALSE(second);
}

}  // namespace
