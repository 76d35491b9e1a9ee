// Creation, copying and destruction when callbacks change the very objects the world is working
// on: what a callback adds to a dying object, references into copies, the lock on immediate
// destruction, routines stopped in their first step, several worlds.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using testing_support::Recorder;
using Trace = std::vector<std::string>;

namespace {

// A behaviour whose callbacks run whatever the test gives them (not copied with it).
class Hooks : public Behaviour {
  public:
    std::function<void(Hooks&)> onDisable, onDestroy, onUpdate;
    Trace* trace = nullptr;
    std::string label;

  protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnUpdate() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override {
        Note("disable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Note("destroy");
        if (onDestroy) onDestroy(*this);
    }

  private:
    void Note(const char* what) {
        if (trace) trace->push_back(label + ":" + what);
    }
};

class WorldObjects : public testing_support::WorldTest {
  protected:
    Trace trace;
    Hooks& AddHooks(SceneObject& o, std::string label) {
        return o.AddComponent<Hooks>([&](Hooks& h) {
            h.trace = &trace;
            h.label = std::move(label);
        });
    }
    Recorder& AddRecorder(SceneObject& o, std::string label) {
        return o.AddComponent<Recorder>([&](Recorder& r) {
            r.trace = &trace;
            r.label = std::move(label);
            r.recordFrames = false;
        });
    }
};

// ---- what callbacks give to an object that is being destroyed ---------------------------------

TEST_F(WorldObjects, ChildrenGivenToADyingObjectGoWithIt) {
    auto& o = world.CreateObject("o");
    auto& stray = world.CreateObject("stray");
    Ref<SceneObject> made;
    Ref<SceneObject> dying(o);
    Ref<SceneObject> strayRef(stray);
    AddHooks(o, "o").onDestroy = [&](Hooks&) {
        made = &world.CreateObject("made", &o.GetTransform());
        AddRecorder(*made, "made");
        stray.GetTransform().SetParent(&o.GetTransform());
    };
    world.Destroy(&o, 0.01f);
    world.Step(0.02f);
    EXPECT_FALSE(dying);
    EXPECT_FALSE(made) << "a child made in a destroy callback outlived its parent";
    EXPECT_FALSE(strayRef) << "a child re-parented into the dying object outlived it";
    EXPECT_EQ(trace, (Trace{"o:create", "o:enable", "o:disable", "o:destroy", "made:create",
                            "made:enable", "made:disable", "made:destroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(WorldObjects, ComponentsAddedToADyingObjectAreNeverCreated) {
    for (bool fromDestroy : {false, true}) {
        trace.clear();
        auto& o = world.CreateObject("o");
        Hooks& h = AddHooks(o, "first");
        AddRecorder(o, "second");
        auto add = [&](Hooks&) {
            for (int i = 0; i < 8; ++i) AddRecorder(o, "late");  // reallocates the list
        };
        (fromDestroy ? h.onDestroy : h.onDisable) = add;
        world.Destroy(&o);
        world.Step(0.01f);
        EXPECT_EQ(trace, (Trace{"first:create", "first:enable", "second:create", "second:enable",
                                "second:start", "first:disable", "second:disable", "first:destroy",
                                "second:destroy"}))
            << (fromDestroy ? "from a destroy callback" : "from a disable callback");
        EXPECT_EQ(world.ObjectCount(), 0u);
    }
}

TEST_F(WorldObjects, DisableCallbacksMayDestroyAndReparentDuringADeactivation) {
    auto& holder = world.CreateObject("holder");
    auto& o0 = world.CreateObject("o0", &holder.GetTransform());
    auto& o1 = world.CreateObject("o1", &o0.GetTransform());
    AddRecorder(o1, "o1");
    AddHooks(o0, "a").onDisable = [&](Hooks&) { o0.GetTransform().SetParent(nullptr); };
    AddHooks(o0, "b").onDisable = [&](Hooks&) { world.DestroyImmediate(&o1); };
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
    void RemapReferences(const ReferenceMap& map) { platform::RemapReferences(bone, map); }
};
struct ByBody {
    Ref<Transform> bone;
    ByBody() = default;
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
struct TwoWays : Behaviour, TwoWaysSettings {
    using Settings = TwoWaysSettings;
    static std::span<const SettingInfo> EditorSettings() {
        using S = TwoWaysSettings;
        static constexpr auto kTable =
            SettingsTable<S>(Setting<&S::first>("first"), Setting<&S::second>("second"),
                             Setting<&S::plain>("plain"));
        return kTable;
    }
    // What a creation callback sees of a reference copied outside the copying.
    Ref<Transform> copiedAtCreation;
    void OnCreate() override {
        Ref<Transform> original = plain;
        copiedAtCreation = original;
    }
};

TEST_F(WorldObjects, ReferencesPointIntoTheCopyHoweverTheirCopyIsWritten) {
    auto& t = world.CreateTemplate("hand");
    auto& bone = world.CreateObject("bone", &t.GetTransform());
    auto& outside = world.CreateObject("outside");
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
    EXPECT_EQ(toTemplateBone.Get(), &bone.GetTransform());
}

// ---- the lock on immediate destruction
// -----------------------------------------------------------

TEST_F(WorldObjects, ImmediateDestructionOfAnObjectInItsOwnCallbackIsDeferred) {
    auto& parent = world.CreateObject("parent");
    auto& o = world.CreateObject("o", &parent.GetTransform());
    int updates = 0;
    AddHooks(o, "o").onUpdate = [&](Hooks& self) {
        ++updates;
        world.DestroyImmediate(&parent);  // above the running callback
        world.DestroyImmediate(&self);
        EXPECT_TRUE(Ref<Hooks>(self)) << "destroyed while its callback runs";
    };
    Ref<SceneObject> p(parent);
    world.Step(0.01f);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(p);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(WorldObjects, AStepFromInsideTheSameStepIsRefused) {
    auto& o = world.CreateObject("o");
    AddHooks(o, "o").onUpdate = [&](Hooks&) { world.Step(0.5f); };
    world.Step(0.01f);
    EXPECT_EQ(world.FrameCount(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// ---- routines stopped in their first step -------------------------------------------------------

class FirstStep : public Behaviour {
  public:
    int steps = 0;
    Routine StopsAll() {
        ++steps;
        StopAllRoutines();
        co_await WaitFrame{};
        ++steps;
    }
    Routine Deactivates() {
        ++steps;
        GetSceneObject().SetActive(false);
        co_await WaitFrame{};
        ++steps;
    }
};

TEST_F(WorldObjects, ARoutineStoppedInItsFirstStepRunsNoFurther) {
    auto& a = world.CreateObject("a").AddComponent<FirstStep>();
    RoutineHandle h = a.StartRoutine(a.StopsAll());
    EXPECT_TRUE(h.IsSet());
    auto& b = world.CreateObject("b").AddComponent<FirstStep>();
    b.StartRoutine(b.Deactivates());
    world.Step(0.1f);
    b.GetSceneObject().SetActive(true);
    world.Step(0.1f);
    EXPECT_EQ(a.steps, 1);
    EXPECT_EQ(b.steps, 1);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

// ---- several worlds
// -------------------------------------------------------------------------------

TEST_F(WorldObjects, AnObjectOfAnotherWorldIsDestroyedByItsOwnWorld) {
    auto inner = std::make_unique<World>(7);
    auto& there = inner->CreateObject("there");
    Ref<SceneObject> ref(there);
    world.Destroy(&there);
    world.Step(0.01f);
    EXPECT_TRUE(ref) << "destroyed on another world's frame";
    inner->Step(0.01f);
    EXPECT_FALSE(ref);
    auto& again = inner->CreateObject("again");
    Ref<SceneObject> second(again);
    world.DestroyImmediate(&again);
    EXPECT_FALSE(second);
}

TEST_F(WorldObjects, WorldsMayBeTornDownInAnyOrder) {
    auto a = std::make_unique<World>(1);
    auto b = std::make_unique<World>(2);
    EXPECT_EQ(World::Current(), b.get());
    a.reset();
    EXPECT_EQ(World::Current(), b.get());
    auto& o = b->CreateObject("o");
    AddRecorder(o, "o");
    b->Step(0.1f);
    EXPECT_EQ(World::Current(), b.get());
    b.reset();
    EXPECT_EQ(World::Current(), &world);
    world.Step(0.1f);
    EXPECT_EQ(trace,
              (Trace{"o:create", "o:enable", "o:start", "o:quit", "o:disable", "o:destroy"}));
}

}  // namespace
