/*
 * Checks how ContactTriggerEvent turns begin, stay and end contacts into event lists, through its
 * filter, its cooldown and the single contact it keeps. The first fixture hands contacts straight
 * to the trigger object at chosen game times, and its listeners write into one trace that shows
 * both which lists fired and in what order. The second fixture inherits all that but moves sphere
 * colliders through a box trigger, so the physics steps produce the contacts. In both, a test
 * calls AddEvents before the contacts it wants traced, as the trigger starts without the
 * component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interaction/ContactTriggerEvent.h"
#include "platform/services/Collider.h"
#include "platform/services/PhysicsSystem.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using Mode = ContactTriggerEvent::FilterMode;
using Trace = std::vector<std::string>;

// A trigger with a ContactTriggerEvent whose six lists write into one trace, and colliders that
// touch it. Contacts are delivered by hand at chosen game times; the physics stand-in drives the
// same callbacks in the scene tests further down.
class ContactTriggerEventTest : public testing_support::WorldTest {
  protected:
    SceneObject& trigger = world.CreateObject("Trigger");
    // Null until AddEvents runs, then the component added last.
    ContactTriggerEvent* events = nullptr;
    Trace trace;

    ContactTriggerEvent& AddEvents(std::function<void(ContactTriggerEvent&)> settings = {}) {
        // The tracing listeners go in before the caller's settings, so a listener that a test adds
        // to the same list comes after them.
        events = &trigger.AddComponent<ContactTriggerEvent>([&](ContactTriggerEvent& e) {
            Note(e.onContactEnter, "enter");
            Note(e.onContactStay, "stay");
            Note(e.onContactExit, "exit");
            Note(e.onContactEnterWithCollider, "enter+");
            Note(e.onContactStayWithCollider, "stay+");
            Note(e.onContactExitWithCollider, "exit+");
            if (settings) settings(e);
        });
        return *events;
    }
    void Note(EventList& list, std::string what) {
        list.AddListener([this, what] { trace.push_back(what); });
    }
    void Note(ColliderEventList& list, std::string what) {
        list.AddListener([this, what](Ref<Collider> c) {
            // A collider that is unset or destroyed by the time the list fires is written as "?"
            // instead of being dereferenced.
            trace.push_back(what + (c ? c->GetSceneObject().Name() : std::string("?")));
        });
    }
    Collider& AddCollider(const char* name, const char* tag = "Player", int layer = 0) {
        SceneObject& o = world.CreateObject(name);
        o.SetTag(tag);
        o.SetLayer(layer);
        return o.AddComponent<SphereCollider>();
    }
    // Advances game time to `t` seconds (a frame of the difference) and delivers one contact.
    void At(float t, ContactPhase phase, Collider& other) {
        // A time that is not later than now takes no step, so the contact lands in the current
        // frame.
        if (t > world.GameTime()) world.Step(t - world.GameTime());
        world.DispatchContact(trigger, phase, &other);
    }
};

TEST_F(ContactTriggerEventTest, AcceptedBeginFiresPlainThenColliderListAndRemembersTheContact) {
    AddEvents();
    Collider& a = AddCollider("A");
    // At 0.3 s the game is younger than the 0.5 s cooldown, yet the begin passes: no cooldown runs
    // before a first begin has been accepted.
    At(0.3f, ContactPhase::Begin, a);
    EXPECT_EQ(trace, (Trace{"enter", "enter+A"}));
    EXPECT_TRUE(events->IsInContact());
    EXPECT_EQ(events->CurrentContactCollider(), Ref<Collider>(&a));
    At(0.5f, ContactPhase::End, a);
    EXPECT_EQ(trace, (Trace{"enter", "enter+A", "exit", "exit+A"}));
    EXPECT_FALSE(events->IsInContact());
    EXPECT_FALSE(events->CurrentContactCollider().IsSet());
}

// The begin at 0.5 s falls inside the cooldown started at 0.3 s and opens no contact. The stay and
// end that follow then have no contact to act on, so listeners never get an exit without its
// enter.
TEST_F(ContactTriggerEventTest, BeginWithinCooldownIsIgnoredSoTheFollowingEndIsToo) {
    AddEvents([](ContactTriggerEvent& e) { e.useStayEvent = true; });
    Collider& a = AddCollider("A");
    At(0.3f, ContactPhase::Begin, a);
    At(0.4f, ContactPhase::End, a);
    At(0.5f, ContactPhase::Begin, a);  // 0.2 s after the accepted begin
    At(0.6f, ContactPhase::Stay, a);
    At(0.7f, ContactPhase::End, a);
    EXPECT_EQ(trace, (Trace{"enter", "enter+A", "exit", "exit+A"}));
    EXPECT_FALSE(events->IsInContact());
}

// The times are binary fractions, so 0.75 - 0.25 is exactly 0.5 and the limit itself is tested:
// the cooldown has to let an equal time pass. Had the rejected begin at 0.5 s restarted it, only
// 0.25 s would have gone by at 0.75 s.
TEST_F(ContactTriggerEventTest, BeginExactlyOneCooldownAfterTheAcceptedOnePasses) {
    AddEvents();
    Collider& a = AddCollider("A");
    At(0.25f, ContactPhase::Begin, a);
    At(0.375f, ContactPhase::End, a);
    At(0.5f, ContactPhase::Begin, a);  // rejected, and the cooldown is not extended
    At(0.625f, ContactPhase::End, a);
    At(0.75f, ContactPhase::Begin, a);  // exactly 0.5 s after the accepted begin
    EXPECT_EQ(trace, (Trace{"enter", "enter+A", "exit", "exit+A", "enter", "enter+A"}));
}

// There is one contact, not one per collider. B's begin, a full second after A's, fires again and
// replaces the current collider, but A's end still closes the contact. B's later stay and end are
// then ignored although B never left.
TEST_F(ContactTriggerEventTest, TwoCollidersShareOneContactThatEitherEnds) {
    AddEvents([](ContactTriggerEvent& e) { e.useStayEvent = true; });
    Collider& a = AddCollider("A");
    Collider& b = AddCollider("B");
    At(0.5f, ContactPhase::Begin, a);
    At(1.5f, ContactPhase::Begin, b);
    EXPECT_EQ(events->CurrentContactCollider(), Ref<Collider>(&b));
    At(1.75f, ContactPhase::Stay, a);  // any valid collider's stay fires while in contact
    At(2.0f, ContactPhase::End, a);
    EXPECT_FALSE(events->IsInContact());
    EXPECT_FALSE(events->CurrentContactCollider().IsSet());
    At(2.5f, ContactPhase::Stay, b);
    At(3.0f, ContactPhase::End, b);
    EXPECT_EQ(trace,
              (Trace{"enter", "enter+A", "enter", "enter+B", "stay", "stay+A", "exit", "exit+A"}));
}

TEST_F(ContactTriggerEventTest, FilterModesTestTagAndLayer) {
    struct Case {
        const char* what;
        Mode mode;
        std::uint32_t mask;
        const char* tag;
        int layer;
        bool passes;
    };
    // Bit n of the mask stands for layer n, so layer 8 is the value 256 and layer 31 the top bit.
    constexpr std::uint32_t kLayer8 = 1u << 8;
    // In the two cases with an invalid mode the tag matches and the mask holds every layer, so
    // only the mode itself can turn the collider away.
    const Case cases[] = {
        {"tag match", Mode::Tag, 0, "Player", 0, true},
        {"tag is case-sensitive", Mode::Tag, 0, "player", 0, false},
        {"layer 8 in mask, any tag", Mode::Layer, kLayer8, "Untagged", 8, true},
        {"layer 9 not in mask", Mode::Layer, kLayer8, "Player", 9, false},
        {"layer 31", Mode::Layer, 1u << 31, "Untagged", 31, true},
        {"tag or layer: tag", Mode::TagOrLayer, kLayer8, "Player", 9, true},
        {"tag or layer: layer", Mode::TagOrLayer, kLayer8, "Untagged", 8, true},
        {"tag or layer: neither", Mode::TagOrLayer, kLayer8, "Untagged", 9, false},
        {"tag and layer: both", Mode::TagAndLayer, kLayer8, "Player", 8, true},
        {"tag and layer: tag only", Mode::TagAndLayer, kLayer8, "Player", 9, false},
        {"tag and layer, empty mask", Mode::TagAndLayer, 0, "Player", 0, false},
        {"mode outside 0..3", static_cast<Mode>(7), ~0u, "Player", 0, false},
        {"negative mode", static_cast<Mode>(-1), ~0u, "Player", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        // A new component for each case starts with no contact and no cooldown, which matters
        // because game time moves only 0.1 s between cases.
        AddEvents([&](ContactTriggerEvent& e) {
            e.filterMode = c.mode;
            e.targetLayer = c.mask;
        });
        Collider& other = AddCollider("C", c.tag, c.layer);
        world.DispatchContact(trigger, ContactPhase::Begin, &other);
        EXPECT_EQ(events->IsInContact(), c.passes);
        // An accepted begin writes two entries, one from the plain list and one from the collider
        // list.
        EXPECT_EQ(trace.size(), c.passes ? 2u : 0u);
        // Left in place, this component could answer the next case's contact as well and write
        // into the same trace.
        world.Destroy(events);
        world.Step(0.1f);
    }
}

TEST_F(ContactTriggerEventTest, SetFilterModeAndTargetTagChangeWhoPasses) {
    AddEvents();
    Collider& enemy = AddCollider("E", "Enemy", 3);
    At(0.25f, ContactPhase::Begin, enemy);
    EXPECT_FALSE(events->IsInContact());
    events->SetTargetTag("Enemy");
    // The begin rejected 0.25 s earlier started no cooldown, or this one would be ignored.
    At(0.5f, ContactPhase::Begin, enemy);
    EXPECT_TRUE(events->IsInContact());
    events->SetFilterMode(Mode::Layer);  // empty mask: nobody passes, so the end is ignored
    At(0.75f, ContactPhase::End, enemy);
    // Changing the filter does not close a contact already open; it only decides which later
    // reports count.
    EXPECT_TRUE(events->IsInContact());
}

TEST_F(ContactTriggerEventTest, StayEventsNeedTheSwitchAContactAndTheInterval) {
    struct Case {
        const char* what;
        bool useStay;
        float interval;
        int expectedStays;  // over 1 s of stays every 0.0625 s, 16 in all
    };
    // The first stay after the begin fires without waiting for the interval. With 0.25 s the stays
    // at 0.0625, 0.3125, 0.5625 and 0.8125 s fire, and the next would be due at 1.0625 s, past the
    // end of the loop.
    const Case cases[] = {
        {"switched off", false, 0.2f, 0},
        {"interval 0.25: every fourth", true, 0.25f, 4},
        {"interval 0: every stay", true, 0.0f, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture caseLog;
        // Each case has its own world, so game time starts at zero again and no timer carries
        // over.
        World w(kSeed);
        SceneObject& t = w.CreateObject("Trigger");
        int stays = 0;
        auto& e = t.AddComponent<ContactTriggerEvent>([&](ContactTriggerEvent& s) {
            s.useStayEvent = c.useStay;
            s.stayEventInterval = c.interval;
            s.onContactStay.AddListener([&] { ++stays; });
        });
        SceneObject& p = w.CreateObject("P");
        p.SetTag("Player");
        Collider& col = p.AddComponent<SphereCollider>();
        w.DispatchContact(t, ContactPhase::Stay, &col);  // no contact yet: nothing
        w.DispatchContact(t, ContactPhase::Begin, &col);
        for (int i = 0; i < 16; ++i) {
            w.Step(0.0625f);
            w.DispatchContact(t, ContactPhase::Stay, &col);
        }
        EXPECT_EQ(stays, c.expectedStays);
        // The contact stays open in all cases, even where stay events are switched off.
        EXPECT_TRUE(e.IsInContact());
    }
}

TEST_F(ContactTriggerEventTest, ResetCooldownLetsTheNextBeginPassAndKeepsTheContact) {
    AddEvents();
    Collider& a = AddCollider("A");
    Collider& b = AddCollider("B");
    At(0.25f, ContactPhase::Begin, a);
    events->ResetCooldown();
    EXPECT_TRUE(events->IsInContact());
    // Only 0.05 s after A's begin, so it passes because of the reset alone.
    At(0.3f, ContactPhase::Begin, b);
    EXPECT_EQ(trace, (Trace{"enter", "enter+A", "enter", "enter+B"}));
    EXPECT_EQ(events->CurrentContactCollider(), Ref<Collider>(&b));
}

TEST_F(ContactTriggerEventTest, ManualFiringSkipsFilterStateAndColliderLists) {
    AddEvents();
    events->TriggerEnterEvent();
    // The stay list fires here with no contact open and with useStayEvent left off, so both
    // conditions belong to the contact path and not to the manual one.
    events->TriggerStayEvent();
    events->TriggerExitEvent();
    EXPECT_EQ(trace, (Trace{"enter", "stay", "exit"}));
    EXPECT_FALSE(events->IsInContact());
    // A manual enter starts no cooldown.
    Collider& a = AddCollider("A");
    world.DispatchContact(trigger, ContactPhase::Begin, &a);
    EXPECT_TRUE(events->IsInContact());
}

TEST_F(ContactTriggerEventTest, DestroyedColliderStillReportedIsNotValid) {
    AddEvents();
    Collider& a = AddCollider("A");
    // Taken while the collider is alive, so that after the step it refers to something destroyed
    // rather than to nothing. The unset reference is tried separately below.
    Ref<Collider> ref(&a);
    world.Destroy(&a.GetSceneObject());
    world.Step(0.25f);
    // Begin is the telling phase: with no contact open, stay and end would be ignored for a live
    // collider too.
    for (ContactPhase phase : {ContactPhase::Begin, ContactPhase::Stay, ContactPhase::End})
        world.DispatchContact(trigger, phase, ref);
    world.DispatchContact(trigger, ContactPhase::Begin, Ref<Collider>());
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(events->IsInContact());
}

TEST_F(ContactTriggerEventTest, AbsentListsAreSkipped) {
    trigger.AddComponent<ContactTriggerEvent>([](ContactTriggerEvent& e) {
        // These are the two lists a begin fires. With both absent the contact must still be
        // recorded.
        e.onContactEnter = EventList::Absent();
        e.onContactEnterWithCollider = ColliderEventList::Absent();
    });
    Collider& a = AddCollider("A");
    world.DispatchContact(trigger, ContactPhase::Begin, &a);
    EXPECT_TRUE(trigger.GetComponent<ContactTriggerEvent>()->IsInContact());
}

}  // namespace

// ---- driven by the physics stand-in's trigger volumes ----------------------------------------

// A box trigger at the origin and two small sphere colliders tagged "Player" that the scene moves
// in and out. One physics step per frame of 1/64 s, so contact times are exact.
class ContactTriggerVolumeTest : public ContactTriggerEventTest {
  protected:
    static constexpr float kStep = 1.0f / 64.0f;
    static constexpr Vector3 kInside{0.0f, 0.0f, 0.0f};
    static constexpr Vector3 kOutside{5.0f, 0.0f, 0.0f};
    Collider* a = nullptr;
    Collider* b = nullptr;

    ContactTriggerVolumeTest() {
        // Matches the physics step to the frame length used by RunTo, so a report arrives at a
        // known multiple of 1/64 s.
        world.SetFixedDeltaTime(kStep);
        trigger.AddComponent<BoxCollider>([](BoxCollider& box) { box.isTrigger = true; });
        a = &Sphere("A");
        b = &Sphere("B");
    }
    Collider& Sphere(const char* name) {
        SceneObject& o = world.CreateObject(name);
        o.SetTag("Player");
        // Placed outside before the collider exists, so neither sphere starts out touching the
        // volume.
        o.GetTransform().SetPosition(kOutside);
        return o.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.1f; });
    }
    // Only changes the position. The begin or end comes with a later physics step, so a RunTo has
    // to follow before the result is checked.
    void Move(Collider* c, Vector3 p) { c->GetTransform().SetPosition(p); }
    // Frames until game time reaches t seconds.
    void RunTo(float t) {
        while (world.GameTime() + kStep / 2 < t) world.Step(kStep);
    }
};

TEST_F(ContactTriggerVolumeTest, MovingCollidersThroughTheVolumeFollowCooldownAndOneContact) {
    AddEvents();
    Move(a, kInside);
    RunTo(0.125f);
    EXPECT_TRUE(events->IsInContact());
    Move(a, kOutside);
    RunTo(0.25f);
    EXPECT_FALSE(events->IsInContact());
    // A's accepted begin came in the first step, at 1/64 s, and this one comes at 17/64 s. That is
    // 0.25 s later, half the cooldown.
    Move(a, kInside);  // back within the cooldown: ignored, so is the next end
    RunTo(0.375f);
    EXPECT_FALSE(events->IsInContact());
    Move(a, kOutside);
    RunTo(1.0f);
    EXPECT_EQ(trace, (Trace{"enter", "enter+A", "exit", "exit+A"}));

    trace.clear();
    Move(a, kInside);
    RunTo(2.0f);
    Move(b, kInside);
    RunTo(2.5f);
    EXPECT_EQ(events->CurrentContactCollider(), Ref<Collider>(b));
    Move(a, kOutside);  // A's end ends the one contact, though B is the current collider
    RunTo(3.0f);
    EXPECT_FALSE(events->IsInContact());
    // B leaves with no contact open, so its end adds nothing to the trace.
    Move(b, kOutside);
    RunTo(3.5f);
    EXPECT_EQ(trace, (Trace{"enter", "enter+A", "enter", "enter+B", "exit", "exit+A"}));
}

TEST_F(ContactTriggerVolumeTest, StayEventsFireOncePerIntervalOfPhysicsStepsWhileInContact) {
    std::vector<double> stayTimes;
    AddEvents([&](ContactTriggerEvent& e) {
        e.useStayEvent = true;
        e.stayEventInterval = 0.125f;  // 8 physics steps
        e.onContactStayWithCollider.AddListener(
            [&](Ref<Collider>) { stayTimes.push_back(world.GameTimeAsDouble()); });
    });
    // Both spheres enter in the same step, so one begin is accepted and the other falls within its
    // cooldown. The stays of both still count towards the one contact.
    Move(a, kInside);
    Move(b, kInside);
    RunTo(1.0f);
    // The stays fall on steps 2, 10, 18 and so on up to 58, eight within the 64 steps; the check
    // asks for one fewer. It is fatal because the first element is read next.
    ASSERT_GE(stayTimes.size(), 7u);
    // First stay in the step after the begin, then one every 8 steps, shared by both colliders.
    EXPECT_DOUBLE_EQ(stayTimes[0], 2 * kStep);
    for (std::size_t i = 1; i < stayTimes.size(); ++i)
        EXPECT_DOUBLE_EQ(stayTimes[i] - stayTimes[i - 1], 8 * kStep);

    // B stays inside, but A's end closed the contact: no more stay events.
    Move(a, kOutside);
    // The last stay was on step 58, so another would be due on step 66. A's end arrives on step
    // 65, just in time to prevent it.
    const std::size_t before = stayTimes.size();
    RunTo(2.0f);
    EXPECT_FALSE(events->IsInContact());
    EXPECT_EQ(stayTimes.size(), before);
}

TEST_F(ContactTriggerVolumeTest, DisablingTheCollidersInsideEndsTheContact) {
    AddEvents();
    Move(a, kInside);
    RunTo(0.125f);
    // Disabling makes the physics report an end without any movement. The disabled collider still
    // passes the filter and reaches the exit list with its name, unlike a destroyed one.
    a->SetEnabled(false);  // as the hand-tracking activator does when the hand is lost
    RunTo(0.25f);
    EXPECT_EQ(trace, (Trace{"enter", "enter+A", "exit", "exit+A"}));
}
