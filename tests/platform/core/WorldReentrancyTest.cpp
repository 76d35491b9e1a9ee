// Callbacks and routine steps that change the scene while the world is in the middle of
// delivering them: the shapes the core's stress test (WorldStressTest.cpp) shrank its failures
// to, each a fault of the core that is mended.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Recorder.h"
#include "support/TargetHolder.h"
#include "support/WorldFixture.h"

using namespace platform;
using testing_support::Hooked;
using Trace = std::vector<std::string>;

namespace {

using Holder = testing_support::TargetHolder;
struct Marker : Behaviour {};

// Every component in the trace that was created was destroyed, after a disable when it was
// enabled, with enable and disable alternating and nothing after the destroy.
void ExpectCompleteLives(const Trace& trace) {
    struct Life {
        bool created = false, enabled = false, destroyed = false;
    };
    std::map<std::string, Life> lives;
    for (const std::string& entry : trace) {
        auto colon = entry.find(':');
        std::string who = entry.substr(0, colon), what = entry.substr(colon + 1);
        Life& l = lives[who];
        SCOPED_TRACE(entry);
        EXPECT_FALSE(l.destroyed) << "a callback after destroy";
        if (what == "create") {
            EXPECT_FALSE(l.created);
            l.created = true;
        } else if (what == "enable") {
            EXPECT_TRUE(l.created && !l.enabled);
            l.enabled = true;
        } else if (what == "disable") {
            EXPECT_TRUE(l.enabled);
            l.enabled = false;
        } else if (what == "destroy") {
            EXPECT_TRUE(l.created && !l.enabled) << "destroyed without a disable first";
            l.destroyed = true;
        }
    }
    for (const auto& [who, l] : lives)
        EXPECT_TRUE(!l.created || l.destroyed) << who << " was freed without its destroy callback";
}

class WorldReentrancy : public testing_support::TracedWorldTest {
  protected:
    Hooked& Add(SceneObject& o, const std::string& label) {
        return TracedWorldTest::Add<Hooked>(o, label, false);
    }
};

TEST_F(WorldReentrancy, CopyKeepsAMissingReferenceMissingThoughItsSlotIsReused) {
    auto& tpl = world.CreateTemplate("t");
    auto& holder = tpl.AddComponent<Holder>();
    auto& first = world.Instantiate(tpl);
    holder.target = &first;
    world.Destroy(&first);
    world.Step(0.1f);
    ASSERT_FALSE(holder.target);
    for (int i = 0; i < 4; ++i) tpl.AddComponent<Marker>();  // take the slots the copy left
    auto& copy = world.Instantiate(tpl);
    auto* copied = copy.GetComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->target) << "a reference missing in the original reads live in the copy";
    EXPECT_EQ(copied->target.GetHandle(), holder.target.GetHandle());
}

// What a callback of the dying object's component adds to the dying object is destroyed with it,
// or refused; it never outlives it with a freed parent.
TEST_F(WorldReentrancy, ChildAddedWhileItsParentIsDestroyedDoesNotOutliveIt) {
    struct Case {
        const char* name;
        bool inDisable;  // from the disable callback rather than the destroy callback
        int how;         // 0 create a child, 1 move another object in, 2 copy a template into it
        bool tearDown;   // destroyed by the world's tear-down rather than by Destroy
    };
    const Case cases[] = {
        {"create in destroy", false, 0, false},   {"create in disable", true, 0, false},
        {"move in, in destroy", false, 1, false}, {"copy in, in destroy", false, 2, false},
        {"create at tear-down", false, 0, true},  {"move in at tear-down", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        Ref<SceneObject> parent, child, other;
        {
            World w(3);
            auto& o = w.CreateObject("o");
            auto& outside = w.CreateObject("outside");
            auto& tpl = w.CreateTemplate("t");
            parent = &o;
            other = &outside;
            auto& h = Add(o, "o");
            std::function<void()> add = [&, c] {
                if (c.how == 0) child = &w.CreateObject("child", &o.GetTransform());
                if (c.how == 1) {
                    outside.GetTransform().SetParent(&o.GetTransform());
                    child = &outside;
                }
                if (c.how == 2) child = &w.Instantiate(tpl, &o.GetTransform());
            };
            (c.inDisable ? h.onDisable : h.onDestroy) = add;
            if (!c.tearDown) {
                w.Destroy(&o, 0.01f);
                w.Step(0.02f);
                EXPECT_FALSE(parent);
                ASSERT_TRUE(child.IsSet());
                if (child) {
                    EXPECT_EQ(child->GetTransform().Parent(), nullptr);
                }
            }
        }
        EXPECT_FALSE(child);
        EXPECT_FALSE(other);
        ExpectCompleteLives(trace);
    }
}

TEST_F(WorldReentrancy, ComponentListChangedWhileItsObjectIsDestroyedKeepsEveryLife) {
    struct Case {
        const char* name;
        bool inDisable;
        bool removeSibling;  // destroy a sibling at once rather than add a component
    };
    const Case cases[] = {
        {"add in destroy", false, false},
        {"add in disable", true, false},
        {"remove a sibling in disable", true, true},
        {"remove a sibling in destroy", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        {
            World w(4);
            auto& o = w.CreateObject("o");
            auto& first = Add(o, "first");
            Ref<Hooked> sibling(&Add(o, "sibling"));
            std::function<void()> change = [&, c] {
                if (c.removeSibling)
                    w.DestroyImmediate(sibling);
                else
                    Add(o, "added");
            };
            (c.inDisable ? first.onDisable : first.onDestroy) = change;
            w.Destroy(&o);
            w.Step(0.1f);
            EXPECT_FALSE(sibling);
        }
        ExpectCompleteLives(trace);
    }
}

TEST_F(WorldReentrancy, DestroyImmediateFromACallbackOfAnActivationChange) {
    // The world refreshes the active flags of a subtree and then delivers the callbacks; a
    // callback may destroy at once an object of that subtree whose callbacks are not running.
    {
        SCOPED_TRACE("deactivation");
        auto& o0 = world.CreateObject("o0");
        auto& o1 = world.CreateObject("o1", &o0.GetTransform());
        Ref<SceneObject> r1(&o1);
        auto& first = Add(o0, "first");
        auto& second = Add(o0, "second");
        first.onDisable = [&] { o1.GetTransform().SetParent(nullptr); };
        second.onDisable = [&] { world.DestroyImmediate(r1); };
        o0.SetActive(false);
        EXPECT_FALSE(r1);
        EXPECT_FALSE(second.IsActiveAndEnabled());
    }
    {
        SCOPED_TRACE("copy");
        // Its creation callback, which runs on the copy inside Instantiate, destroys the copy's
        // child at once.
        struct DestroysItsChild : Behaviour {
            void OnCreate() override {
                if (Transform* c = GetTransform().GetChild(0))
                    GetWorld().DestroyImmediate(&c->GetSceneObject());
            }
        };
        auto& tpl = world.CreateTemplate("t");
        world.CreateObject("child", &tpl.GetTransform());
        tpl.AddComponent<DestroysItsChild>();
        auto& copy = world.Instantiate(tpl);
        EXPECT_EQ(copy.GetTransform().ChildCount(), 0);
        EXPECT_EQ(tpl.GetTransform().ChildCount(), 1);
    }
}

class Starter : public Behaviour {
  public:
    Trace trace;
    Routine StopsInItsFirstStep(bool deactivate) {
        if (deactivate)
            GetSceneObject().SetActive(false);
        else
            StopAllRoutines();
        trace.push_back("first");
        co_await WaitFrame{};
        trace.push_back("resumed");
    }
};

TEST_F(WorldReentrancy, FirstRoutineStepCanStopItsRoutine) {
    for (bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "deactivating its object" : "StopAllRoutines");
        auto& o = world.CreateObject("o");
        auto& s = o.AddComponent<Starter>();
        EXPECT_TRUE(s.StartRoutine(s.StopsInItsFirstStep(deactivate)).IsSet());
        StepFrames(3, 0.1f);
        o.SetActive(true);
        StepFrames(2, 0.1f);
        EXPECT_EQ(s.trace, (Trace{"first"}));
        EXPECT_EQ(world.Routines().RunningCount(), 0u);
        world.DestroyImmediate(&o);
    }
}

TEST_F(WorldReentrancy, DestroyThroughAnotherWorldDestroysTheObjectOrRefusesIt) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        auto& o = world.CreateObject("o");
        Add(o, immediate ? "immediate" : "deferred");
        Ref<SceneObject> r(&o);
        log.Clear();
        {
            World other(5);
            auto& mine = other.CreateObject("mine");
            Ref<SceneObject> keep(&mine);
            if (immediate)
                other.DestroyImmediate(r);
            else
                other.Destroy(r);
            other.Step(0.1f);
            world.Step(0.1f);
            EXPECT_TRUE(keep);
            EXPECT_TRUE(!r || log.Count(LogLevel::Error) == 1u)
                << "neither destroyed nor refused with an error";
        }
        if (r) world.DestroyImmediate(r);
        world.Step(0.1f);
    }
    ExpectCompleteLives(trace);
}

TEST_F(WorldReentrancy, WorldsMayBeDeletedOutOfCreationOrder) {
    auto first = std::make_unique<World>(6);
    auto second = std::make_unique<World>(7);
    EXPECT_EQ(World::Current(), second.get());
    auto& s = second->CreateObject("s");
    Ref<SceneObject> inSecond(&s);
    Add(s, "s");
    first.reset();
    EXPECT_EQ(World::Current(), second.get());
    EXPECT_TRUE(inSecond);
    second->Step(0.1f);
    EXPECT_EQ(World::Current(), second.get());
    second.reset();
    EXPECT_EQ(World::Current(), &world);
    EXPECT_FALSE(inSecond);
    world.Step(0.1f);
    EXPECT_EQ(trace,
              (Trace{"s:create", "s:enable", "s:start", "s:quit", "s:disable", "s:destroy"}));
}

// Between operations the current world is the latest one made that is still there, also when
// worlds are made or deleted inside another world's step.
TEST_F(WorldReentrancy, CurrentWorldStaysTheLatestLiveOneAcrossAnotherWorldsStep) {
    auto& o = world.CreateObject("o");
    auto& h = Add(o, "o");
    world.Step(0.1f);
    {
        SCOPED_TRACE("deleted inside the step");
        auto inner = std::make_unique<World>(8);
        h.onUpdate = [&] { inner.reset(); };
        world.Step(0.1f);
        EXPECT_EQ(World::Current(), &world);
    }
    {
        SCOPED_TRACE("made inside the step");
        std::unique_ptr<World> inner;
        h.onUpdate = [&] {
            if (!inner) inner = std::make_unique<World>(9);
        };
        world.Step(0.1f);
        h.onUpdate = nullptr;
        EXPECT_EQ(World::Current(), inner.get());
        inner.reset();
        EXPECT_EQ(World::Current(), &world);
    }
}

TEST_F(WorldReentrancy, DestroyImmediateOfADyingSiblingFromADestroyCallback) {
    {
        World w(10);
        auto& parent = w.CreateObject("p");
        auto& a = w.CreateObject("a", &parent.GetTransform());
        auto& b = w.CreateObject("b", &parent.GetTransform());
        Ref<SceneObject> rb(&b);
        Add(b, "b");
        Add(a, "a").onDestroy = [&] { w.DestroyImmediate(rb); };
        Ref<SceneObject> rp(&parent);
        w.Destroy(rp);
        w.Step(0.1f);
        EXPECT_FALSE(rp);
        EXPECT_FALSE(rb);
    }
    ExpectCompleteLives(trace);
}

// A callback during a child's destruction destroys the child's parent at once: the callback's
// object was moved out first, so none of its callbacks run in the parent's subtree.
TEST_F(WorldReentrancy, DestroyImmediateOfTheParentOfAnObjectBeingDestroyed) {
    {
        World w(11);
        auto& parent = w.CreateObject("p");
        auto& child = w.CreateObject("c", &parent.GetTransform());
        auto& grandchild = w.CreateObject("g", &child.GetTransform());
        Add(parent, "p");
        Add(child, "c");
        auto& h = Add(grandchild, "g");
        Ref<SceneObject> rp(&parent), rc(&child), rg(&grandchild);
        h.onDisable = [&] { grandchild.GetTransform().SetParent(nullptr); };
        h.onDestroy = [&] { w.DestroyImmediate(rp); };
        w.Destroy(rc);
        w.Step(0.1f);
        EXPECT_FALSE(rp);
        EXPECT_FALSE(rc);
    }
    ExpectCompleteLives(trace);
    // Children first: the child's destroy comes before its parent's.
    auto at = [&](const std::string& e) { return std::find(trace.begin(), trace.end(), e); };
    EXPECT_LT(at("c:destroy"), at("p:destroy"));
}

// An object whose destruction is under way is moved, by a callback, into an object whose
// destruction began inside its own and ends first: the inner one must not leave it a freed parent.
TEST_F(WorldReentrancy, DyingObjectMovedIntoAnObjectWhoseDestructionEndsFirst) {
    for (bool tearDown : {false, true}) {
        SCOPED_TRACE(tearDown ? "world torn down" : "DestroyImmediate");
        trace.clear();
        Ref<SceneObject> rx, rd;
        {
            World w(12);
            auto& x = w.CreateObject("x");
            auto& d = w.CreateObject("d");
            rx = &x;
            rd = &d;
            Add(x, "x").onDisable = [&] { w.DestroyImmediate(rd); };
            Add(d, "d").onDisable = [&] { x.GetTransform().SetParent(&d.GetTransform()); };
            if (!tearDown) {
                w.DestroyImmediate(rx);
                EXPECT_FALSE(rx);
                EXPECT_FALSE(rd);
            }
        }
        EXPECT_FALSE(rx);
        EXPECT_FALSE(rd);
        ExpectCompleteLives(trace);
    }
}

TEST_F(WorldReentrancy, BehaviourDisabledWhileItsObjectIsDeactivatedStaysDisabled) {
    auto& o = world.CreateObject("o");
    auto& first = Add(o, "first");
    auto& second = Add(o, "second");
    bool once = false;
    first.onDisable = [&] {
        if (std::exchange(once, true)) return;
        second.SetEnabled(false);
        o.SetActive(true);
    };
    o.SetActive(false);
    EXPECT_TRUE(o.ActiveInHierarchy());
    EXPECT_FALSE(second.IsEnabled());
    EXPECT_FALSE(second.IsActiveAndEnabled()) << "disabled, yet still enabled for the world";
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "second:disable"), 1);
    world.DestroyImmediate(&o);
    ExpectCompleteLives(trace);
}

}  // namespace
