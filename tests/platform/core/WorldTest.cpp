#include <gtest/gtest.h>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Records the order of its callbacks into a shared trace.
class Recorder : public Behaviour {
public:
    std::vector<std::string>* trace = nullptr;
    std::string tag = "r";
    void Note(const std::string& s) { if (trace) trace->push_back(tag + ":" + s); }

protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

class Waiter : public Behaviour {
public:
    std::vector<std::string> trace;
    Routine Waits(float s) {
        trace.push_back("first@" + ToText(GameTime()));
        co_await WaitSeconds{s};
        trace.push_back("after@" + ToText(GameTime()));
    }
    Routine Frames() {
        trace.push_back("f0");
        co_await WaitFrame{};
        trace.push_back("f1@" + std::to_string(GetWorld().FrameCount()));
    }
};

using WorldLifeCycle = testing_support::WorldTest;

TEST_F(WorldLifeCycle, CallbacksRunInFrameOrderAndStartPrecedesFirstUpdate) {
    std::vector<std::string> trace;
    auto& o = world.CreateObject("a");
    o.AddComponent<Recorder>([&](Recorder& r) { r.trace = &trace; });
    EXPECT_EQ(trace, (std::vector<std::string>{"r:create", "r:enable"}));
    world.Step(0.1f);
    world.Destroy(&o);
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"r:create", "r:enable", "r:start", "r:update",
                                               "r:late", "r:update", "r:late", "r:disable",
                                               "r:destroy"}));
}

TEST_F(WorldLifeCycle, DestroyedObjectReadsMissingButStaysSet) {
    auto& o = world.CreateObject("a");
    auto& child = world.CreateObject("b", &o.GetTransform());
    Ref<SceneObject> ref(&o), childRef(&child);
    world.Destroy(ref);
    EXPECT_TRUE(ref);  // deferred to the end of the frame
    world.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(ref.IsSet());
    EXPECT_FALSE(Ref<SceneObject>().IsSet());
}

TEST_F(WorldLifeCycle, RoutineFirstStepRunsInsideStartAndWaitsEndOnBoundary) {
    auto& w = world.CreateObject("w").AddComponent<Waiter>();
    world.Step(0.25f);
    w.StartRoutine(w.Waits(0.5f));
    EXPECT_EQ(w.trace, (std::vector<std::string>{"first@0.25"}));
    world.Step(0.25f);
    EXPECT_EQ(w.trace.size(), 1u);
    world.Step(0.25f);  // game time 0.75 == 0.25 + 0.5
    EXPECT_EQ(w.trace.back(), "after@0.75");
}

TEST_F(WorldLifeCycle, ZeroWaitAndFrameWaitLastOneFrame) {
    auto& w = world.CreateObject("w").AddComponent<Waiter>();
    w.StartRoutine(w.Waits(0.0f));
    w.StartRoutine(w.Frames());
    world.Step(0.1f);
    EXPECT_EQ(w.trace, (std::vector<std::string>{"first@0", "f0", "after@0.1", "f1@1"}));
}

TEST_F(WorldLifeCycle, StoppedRoutineNeverResumes) {
    auto& w = world.CreateObject("w").AddComponent<Waiter>();
    auto h = w.StartRoutine(w.Waits(0.1f));
    w.StopRoutine(h);
    w.StopRoutine(h);  // already ended: nothing
    world.Step(0.5f);
    EXPECT_EQ(w.trace.size(), 1u);
}

TEST_F(WorldLifeCycle, TemplateCopyRemapsInternalReferences) {
    struct Holder : Behaviour {
        Ref<SceneObject> child;
        Ref<SceneObject> outside;
    };
    auto& outside = world.CreateObject("outside");
    auto& tpl = world.CreateTemplate("eye");
    auto& tchild = world.CreateObject("pupil", &tpl.GetTransform());
    tpl.AddComponent<Holder>([&](Holder& h) {
        h.child = &tchild;
        h.outside = &outside;
    });
    auto& copy = world.Instantiate(tpl, Vector3(1, 2, 3), Quaternion::Identity());
    auto* h = copy.GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->child.Get(), &copy.GetTransform().GetChild(0)->GetSceneObject());
    EXPECT_EQ(h->outside.Get(), &outside);
    EXPECT_EQ(copy.Name(), "eye(Clone)");
    EXPECT_TRUE(copy.ActiveInHierarchy());
    EXPECT_FALSE(tpl.ActiveInHierarchy());
    EXPECT_EQ(copy.GetTransform().Position(), Vector3(1, 2, 3));
}

TEST(Format, DefaultAndFixedForms) {
    EXPECT_EQ(Format("{0}", 2.0f), "2");
    EXPECT_EQ(Format("{0}", 0.1f), "0.1");
    EXPECT_EQ(Format("{0} {1}", true, false), "True False");
    EXPECT_EQ(Format("{0:F1}", 0.25f), "0.3");
    EXPECT_EQ(Format("{0:F2}", 2.675f), "2.67");
    EXPECT_EQ(Format("{0:F3}", -1.0625), "-1.063");  // exact half: away from zero
    EXPECT_EQ(Format("{0:F1}", 9.96f), "10.0");
    EXPECT_EQ(Format("a{1}b{0}c", 1, "x"), "axb1c");
    EXPECT_EQ(Format("{2}", 1), "{2}");
}

}  // namespace
