/*
 * Checks when a world creates, enables, starts, updates and destroys components, and how
 * templates, copies, references and lookups behave. Many tests attach a Recorder, mostly through
 * the fixture's Add, which writes label:callback entries into the shared trace, so comparing the
 * whole list pins both the callbacks and their order. Create and enable entries appear as soon as
 * a component lands on an active object, while start, frame callbacks and deferred destruction
 * wait for a Step. Each expectation therefore depends on how many steps ran before it.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using testing_support::Recorder;
using Trace = std::vector<std::string>;

namespace {

using WorldLifeCycle = testing_support::TracedWorldTest;

TEST_F(WorldLifeCycle, CallbacksFollowTheFrameOrder) {
    // With the fixed step equal to the frame step, physics is due in the second Step. It runs
    // ahead of update there, so a:physics sits between the first frame's a:late and the second
    // a:update.
    world.SetFixedDeltaTime(0.1f);
    auto& o = world.CreateObject("a");
    Add(o, "a");
    EXPECT_EQ(trace, (Trace{"a:create", "a:enable"}));
    world.Step(0.1f);
    world.Destroy(&o);
    world.Step(0.1f);
    // Physics steps only for started components; start-up before the first frame update.
    EXPECT_EQ(trace, (Trace{"a:create", "a:enable", "a:start", "a:update", "a:late", "a:physics",
                            "a:update", "a:late", "a:disable", "a:destroy"}));
}

TEST_F(WorldLifeCycle, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        Trace* trace = nullptr;
        bool done = false;
        void OnUpdate() override {
            // Without this guard the second Step would spawn another object and add further
            // n:create and n:enable entries.
            if (done) return;
            done = true;
            // The setup lambda has to run before the create callback: trace and label are set in
            // it, and n:create is already expected in the trace.
            GetWorld().CreateObject("late").AddComponent<Recorder>([&](Recorder& r) {
                r.trace = trace;
                r.label = "n";
            });
        }
    };
    world.CreateObject("s").AddComponent<Spawner>([&](Spawner& s) { s.trace = &trace; });
    world.Step(0.1f);
    EXPECT_EQ(trace, (Trace{"n:create", "n:enable"}));
    world.Step(0.1f);
    EXPECT_EQ(trace, (Trace{"n:create", "n:enable", "n:start", "n:update", "n:late"}));
}

TEST_F(WorldLifeCycle, DestructionIsDeferredAndRunsChildrenFirst) {
    auto& parent = world.CreateObject("p");
    auto& child = world.CreateObject("c", &parent.GetTransform());
    Add(parent, "p", false);
    Add(child, "c", false);
    // Drops the create and enable entries, so the comparison below covers only the Step.
    trace.clear();
    Ref<SceneObject> p(&parent), c(&child);
    world.Destroy(p);
    EXPECT_TRUE(p);  // still there until the end of the frame
    // Both components still get their start in this frame; the pending destruction is carried out
    // after that, child before parent.
    world.Step(0.1f);
    EXPECT_EQ(trace,
              (Trace{"p:start", "c:start", "c:disable", "c:destroy", "p:disable", "p:destroy"}));
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_TRUE(p.IsSet());  // the plain test still sees a set reference
}

TEST_F(WorldLifeCycle, TimedDestructionWaitsForItsGameTime) {
    auto& o = world.CreateObject("o");
    Ref<SceneObject> r(&o);
    world.Destroy(r, 0.5f);
    world.Step(0.25f);
    EXPECT_TRUE(r);
    // 0.25 and 0.5 are exact in binary floating point, so the sum meets the due time without
    // rounding error.
    world.Step(0.25f);  // game time 0.5 reaches the due time
    EXPECT_FALSE(r);
}

TEST_F(WorldLifeCycle, DeactivationDisablesAndReactivationDoesNotCreateAgain) {
    auto& parent = world.CreateObject("p");
    auto& child = world.CreateObject("c", &parent.GetTransform());
    Add(child, "c", false);
    // Only the parent's own flag changes. The child keeps ActiveSelf but loses ActiveInHierarchy,
    // and that is enough to disable its component.
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    parent.SetActive(true);
    EXPECT_EQ(trace, (Trace{"c:create", "c:enable", "c:disable", "c:enable"}));
}

TEST_F(WorldLifeCycle, ComponentOnInactiveObjectIsCreatedWhenActivated) {
    auto& o = world.CreateObject("o");
    o.SetActive(false);
    auto& r = Add(o, "o", false);
    EXPECT_TRUE(trace.empty());
    // Disabling before activation separates the two callbacks: activating the object yields create
    // alone, and enable follows only once the component is switched on.
    r.SetEnabled(false);
    o.SetActive(true);
    EXPECT_EQ(trace, (Trace{"o:create"}));
    r.SetEnabled(true);
    world.Step(0.1f);
    EXPECT_EQ(trace, (Trace{"o:create", "o:enable", "o:start"}));
}

struct HolderSettings {
    Ref<SceneObject> child;
    Ref<SceneObject> outside;
    EventList onPoke;
};
// Carries one reference into the copied hierarchy, one out of it and an event listener, the three
// cases a copy has to treat correctly.
struct Holder : Behaviour, HolderSettings {
    using Settings = HolderSettings;
    static std::span<const SettingInfo> EditorSettings() {
        using S = HolderSettings;
        // Static storage keeps the table alive after the return, since the span only points at it.
        static constexpr auto kTable =
            SettingsTable<S>(Setting<&S::child>("child"), Setting<&S::outside>("outside"),
                             Setting<&S::onPoke>("onPoke"));
        return kTable;
    }
};
struct Target : Behaviour {
    int pokes = 0;
    void Poke() { ++pokes; }
};

TEST_F(WorldLifeCycle, TemplateGetsNoCallbacksAndCopiesRemapInternalReferences) {
    auto& outside = world.CreateObject("outside");
    auto& tpl = world.CreateTemplate("eye");
    // Parenting under the template makes this ordinary object part of it, so Instantiate copies it
    // too.
    auto& pupil = world.CreateObject("pupil", &tpl.GetTransform());
    auto& target = pupil.AddComponent<Target>();
    Add(tpl, "t", false);
    tpl.AddComponent<Holder>([&](Holder& h) {
        h.child = &pupil;
        h.outside = &outside;
        h.onPoke.AddListener(target, &Target::Poke);
    });
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(world.FindObjectOfType<Holder>(), nullptr);

    auto& copy = world.Instantiate(tpl, Vector3(1, 2, 3), Quaternion::Identity());
    auto* h = copy.GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    SceneObject& copiedPupil = copy.GetTransform().GetChild(0)->GetSceneObject();
    EXPECT_EQ(h->child.Get(), &copiedPupil);
    EXPECT_EQ(h->outside.Get(), &outside);
    // The listener was registered on the template's target, yet the copy's event must reach the
    // copied pupil: its count becomes 1 and the original's stays 0.
    h->onPoke.Invoke();
    EXPECT_EQ(copiedPupil.GetComponent<Target>()->pokes, 1);
    EXPECT_EQ(target.pokes, 0);
    EXPECT_EQ(copy.Name(), "eye(Clone)");
    EXPECT_EQ(copiedPupil.Name(), "pupil");
    EXPECT_EQ(copy.GetTransform().Position(), Vector3(1, 2, 3));
    // The single create and enable pair comes from the copy, as the trace was still empty before
    // Instantiate.
    EXPECT_EQ(trace, (Trace{"t:create", "t:enable"}));
}

TEST_F(WorldLifeCycle, TemplateMovedIntoTheSceneBringsItsChildrenToLife) {
    auto& tpl = world.CreateTemplate("t");
    auto& child = world.CreateObject("c", &tpl.GetTransform());
    Add(child, "c", false);
    EXPECT_TRUE(child.IsTemplate());
    auto& live = world.CreateObject("live");
    // Template state follows the hierarchy, so moving the root under a live object also activates
    // the child and triggers its delayed create and enable.
    tpl.GetTransform().SetParent(&live.GetTransform());
    EXPECT_FALSE(child.IsTemplate());
    EXPECT_TRUE(child.ActiveInHierarchy());
    EXPECT_EQ(trace, (Trace{"c:create", "c:enable"}));
}

TEST_F(WorldLifeCycle, CopyAsChildKeepsTheOriginalsLocalPose) {
    auto& tpl = world.CreateTemplate("t");
    tpl.GetTransform().SetLocalPosition({0, 0, 1});
    auto& parent = world.CreateObject("p");
    parent.GetTransform().SetPosition({5, 0, 0});
    parent.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The local offset (0,0,1) turned 90 degrees about Y becomes (1,0,0); adding the parent's
    // (5,0,0) gives x = 6 and z = 0.
    auto& copy = world.Instantiate(tpl, &parent.GetTransform());
    Vector3 p = copy.GetTransform().Position();
    EXPECT_NEAR(p.x, 6.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    EXPECT_EQ(parent.GetTransform().GetChild(0), &copy.GetTransform());
}

TEST_F(WorldLifeCycle, RequiredComponentIsAddedFirstAndCannotBeRemoved) {
    struct Needed : Behaviour {};
    struct Needs : Behaviour {
        using RequiredComponents [[maybe_unused]] = Requires<Needed>;
    };
    auto& o = world.CreateObject("o");
    o.AddComponent<Needs>();
    auto* needed = o.GetComponent<Needed>();
    ASSERT_NE(needed, nullptr);
    // Removal is refused while Needs depends on the component: it stays in place and one error is
    // logged.
    world.DestroyImmediate(needed);
    EXPECT_NE(o.GetComponent<Needed>(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(WorldLifeCycle, TearDownQuitsThenDestroysAndReferencesGoMissing) {
    Ref<SceneObject> kept;
    Ref<Recorder> rec;
    {
        // A separate world in an inner scope lets its destructor run before the checks. The trace
        // and both references are declared outside and outlive it.
        World w(1);
        auto& o = w.CreateObject("o");
        rec = &Add(o, "o", false);
        kept = &o;
        w.Step(0.1f);
    }
    EXPECT_EQ(trace,
              (Trace{"o:create", "o:enable", "o:start", "o:quit", "o:disable", "o:destroy"}));
    EXPECT_FALSE(kept);
    EXPECT_FALSE(rec);
}

TEST_F(WorldLifeCycle, MainCameraIsTheTaggedEnabledCamera) {
    EXPECT_EQ(world.MainCamera(), nullptr);
    auto& other = world.CreateObject("other");
    // An enabled camera without the tag, which must not be picked even though it was added first.
    other.AddComponent<Camera>();
    auto& head = world.CreateObject("head");
    head.SetTag("MainCamera");
    auto& cam = head.AddComponent<Camera>();
    EXPECT_EQ(world.MainCamera(), &cam);
    head.SetActive(false);
    EXPECT_EQ(world.MainCamera(), nullptr);
}

TEST_F(WorldLifeCycle, LookupsUpAndDownTheHierarchy) {
    struct Marker : Behaviour {};
    auto& root = world.CreateObject("root");
    auto& mid = world.CreateObject("mid", &root.GetTransform());
    auto& leaf = world.CreateObject("leaf", &mid.GetTransform());
    auto& m = root.AddComponent<Marker>();
    auto& hidden = leaf.AddComponent<Marker>();
    // The upward search begins at the object itself, so leaf finds its own marker, while mid has
    // none and gets the root's.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &hidden);
    EXPECT_EQ(mid.GetComponentInParent<Marker>(), &m);
    leaf.SetActive(false);
    EXPECT_EQ(mid.GetComponentInChildren<Marker>(), nullptr);
    // Passing true includes inactive objects. The root call below counts its own marker plus the
    // hidden one, giving 2.
    EXPECT_EQ(mid.GetComponentInChildren<Marker>(true), &hidden);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 2u);
}

}  // namespace
