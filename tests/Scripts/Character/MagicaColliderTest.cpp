/*
 * Checks the single-slot collider registry and the assigner that copies its colliders into a cloth
 * component after a delay. The slot is static and outlives a world, so fixture tests start by
 * requiring it to be free. A typical test fills a registry, builds a cloth with an assigner on the
 * same object, steps past the delay and then looks at the cloth's list, its change count and the
 * captured log. Time matters throughout: the assigner starts on the first step and its delay
 * counts from there.
 */
#include <gtest/gtest.h>

#include "MagicaColliderAutoAssigner.h"
#include "MagicaColliderRegistry.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Compared with the whole logged text, so the wording has to match character for character.
const char* const kDuplicate = "MagicaColliderRegistry is already exists. Destroying duplicate.";
const char* const kNotFound = "MagicaColliderRegistry not found in scene.";

class MagicaColliders : public testing_support::WorldTest {
  protected:
    void SetUp() override { ASSERT_FALSE(MagicaColliderRegistry::Instance().IsSet()); }

    template <class T>
    T& Collider(const char* name) {
        return world.CreateObject(name).AddComponent<T>();
    }
    MagicaColliderRegistry& Registry(std::function<void(MagicaColliderRegistry&)> fill = {}) {
        return world.CreateObject("registry")
            .AddComponent<MagicaColliderRegistry>([&](MagicaColliderRegistry& r) {
                // Calling an empty std::function throws, and the default argument is an empty one.
                if (fill) fill(r);
            });
    }
    // The cloth component is added before the assigner, so it is already on the object when the
    // assigner arrives. `editorList` stands for colliders the cloth holds before anything is
    // assigned.
    ClothComponent& Cloth(std::vector<Ref<ClothCollider>> editorList = {}, float delay = 0.5f) {
        auto& o = world.CreateObject("cloth");
        o.AddComponent<ClothComponent>([&](ClothComponent& c) { c.colliders = editorList; });
        o.AddComponent<MagicaColliderAutoAssigner>(
            [&](MagicaColliderAutoAssigner& a) { a.initDelay = delay; });
        return *o.GetComponent<ClothComponent>();
    }
    static std::vector<ClothCollider*> List(const ClothComponent& c) {
        std::vector<ClothCollider*> out;
        for (const auto& r : c.ColliderList()) out.push_back(r.Get());
        return out;
    }
};

TEST_F(MagicaColliders, SecondRegistryWarnsAndDestroysItsComponentOnly) {
    auto& first = Registry();
    auto& second = Registry();
    SceneObject& secondObject = second.GetSceneObject();
    // Taken while the second component still exists: the warning comes during AddComponent, but
    // the component itself goes in the next step, after which `second` must not be used.
    Ref<MagicaColliderRegistry> secondRef(second);
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{kDuplicate});
    EXPECT_EQ(MagicaColliderRegistry::Instance().Get(), &first);
    world.Step(0.1f);
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(Ref<SceneObject>(secondObject));
    EXPECT_EQ(MagicaColliderRegistry::Instance().Get(), &first);

    // Destroying the registered one clears the slot; a later registry takes it.
    world.Destroy(&first);
    world.Step(0.1f);
    EXPECT_FALSE(MagicaColliderRegistry::Instance().IsSet());
    auto& third = Registry();
    EXPECT_EQ(MagicaColliderRegistry::Instance().Get(), &third);
    // Still the one warning from the duplicate; the third registry found the slot free and added
    // none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(MagicaColliders, AssignerAppendsMissingCollidersInRegistryOrderAndNotifiesOnce) {
    auto& edited = Collider<SphereClothCollider>("edited");
    auto& c1 = Collider<CapsuleClothCollider>("c1");
    auto& c2 = Collider<CapsuleClothCollider>("c2");
    auto& s1 = Collider<SphereClothCollider>("s1");
    auto& gone = Collider<SphereClothCollider>("gone");
    auto& p1 = Collider<PlaneClothCollider>("p1");
    auto& registry = Registry([&](MagicaColliderRegistry& r) {
        // One list with an empty slot and a repeat, one with a collider the cloth already holds
        // and one about to be destroyed: the cases the assigner has to sort out.
        r.capsuleColliders = {&c1, nullptr, &c2, &c1};
        r.sphereColliders = {&edited, &gone, &s1};
        r.planeColliders = {&p1};
    });
    world.Destroy(&gone.GetSceneObject());
    ClothComponent& cloth = Cloth({&edited});
    StepFrames(2, 0.25f);  // started at 0.25, assigns at 0.75
    EXPECT_EQ(List(cloth), (std::vector<ClothCollider*>{&edited}));
    EXPECT_EQ(cloth.ParameterChangeCount(), 0);

    // The registry's own view keeps duplicates and skips empty and destroyed slots.
    auto all = registry.GetAllColliders();
    // Six entries: c1, c2 and c1 again, then edited and s1, then p1. Index 2 is thus the repeated
    // c1, which shows that the null before c2 was skipped.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[2].Get(), &c1);
    // The raw list is untouched by that filtering and still counts its null slot.
    EXPECT_EQ(registry.CapsuleColliders().size(), 4u);

    world.Step(0.25f);
    // What the cloth held stays in front; capsules, spheres and planes follow in that order. The
    // second c1 and the already held edited are not added again.
    EXPECT_EQ(List(cloth), (std::vector<ClothCollider*>{&edited, &c1, &c2, &s1, &p1}));
    EXPECT_EQ(cloth.ParameterChangeCount(), 1);

    // Once only: later registry changes do not reach the cloth.
    auto& late = Collider<SphereClothCollider>("late");
    registry.sphereColliders.push_back(&late);
    StepFrames(8, 0.25f);
    EXPECT_EQ(List(cloth).size(), 5u);
    EXPECT_EQ(cloth.ParameterChangeCount(), 1);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(MagicaColliders, NothingToHandOutLeavesTheClothAlone) {
    auto& held = Collider<CapsuleClothCollider>("held");
    auto& gone = Collider<PlaneClothCollider>("gone");
    auto& registry = Registry([&](MagicaColliderRegistry& r) {
        r.capsuleColliders = {nullptr};
        r.planeColliders = {&gone};
    });
    // Destroys just the component, not its object; that is enough for the registry entry to count
    // as missing.
    world.Destroy(&gone);
    ClothComponent& untouched = Cloth();
    StepFrames(4, 0.25f);
    EXPECT_TRUE(List(untouched).empty());
    // With no live collider in the registry there is no notification at all, unlike the next case,
    // where the registry has one but the cloth already holds it.
    EXPECT_EQ(untouched.ParameterChangeCount(), 0);

    // Only colliders the cloth already holds: nothing appended, but the notification comes.
    registry.capsuleColliders = {&held};
    ClothComponent& holding = Cloth({&held});
    StepFrames(4, 0.25f);
    EXPECT_EQ(List(holding), (std::vector<ClothCollider*>{&held}));
    EXPECT_EQ(holding.ParameterChangeCount(), 1);
}

TEST_F(MagicaColliders, RegistryGoneWhenTheWaitEndsWarns) {
    auto& c = Collider<CapsuleClothCollider>("c");
    auto& registry = Registry([&](MagicaColliderRegistry& r) { r.capsuleColliders = {&c}; });
    ClothComponent& cloth = Cloth();
    // This step starts the assigner while the registry still exists. The warning expected below
    // therefore shows that the registry is looked up when the delay ends, not when it begins.
    world.Step(0.25f);
    world.Destroy(&registry);
    StepFrames(4, 0.25f);
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{kNotFound});
    EXPECT_TRUE(List(cloth).empty());
    EXPECT_EQ(cloth.ParameterChangeCount(), 0);
}

TEST(MagicaColliderRegistrySlot, TornDownWorldFreesItForTheNextWorld) {
    for (int round = 0; round < 2; ++round) {
        // Declared before the world, so it is destroyed after it and is still capturing while the
        // world is torn down.
        testing_support::LogCapture log;
        World w;
        auto& r = w.CreateObject("registry").AddComponent<MagicaColliderRegistry>();
        EXPECT_EQ(MagicaColliderRegistry::Instance().Get(), &r);
        // Had the first round's registry kept the slot, the second round's would have logged the
        // duplicate warning here.
        EXPECT_TRUE(log.Entries().empty());
    }
    EXPECT_FALSE(MagicaColliderRegistry::Instance().IsSet());
}

}  // namespace
