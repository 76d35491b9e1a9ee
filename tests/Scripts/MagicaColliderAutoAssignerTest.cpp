/*
 * Checks that an assigner hands the registry's colliders to a cloth once, when its start delay has
 * run out, and that the cloth hears of it. Each test fills a registry, then makes a cloth with the
 * shared fixture's delay of 0.5 s and steps the world in frames of 0.25 s. The cloth's collider
 * list and its count of parameter changes are then compared. The registry is looked at when the
 * wait ends, so what happens to it during the wait matters.
 */
#include <gtest/gtest.h>

#include "MagicaColliderScene.h"

using namespace platform;
using namespace magica_test;

namespace {

// The cloth's own entry stays in front, then capsules, spheres and planes follow. The second c1
// and the already held edited are not added again.
TEST_F(MagicaColliders, AssignerAppendsMissingCollidersInRegistryOrderAndNotifiesOnce) {
    auto& edited = Collider<SphereClothCollider>("edited");
    auto& c1 = Collider<CapsuleClothCollider>("c1");
    auto& c2 = Collider<CapsuleClothCollider>("c2");
    auto& s1 = Collider<SphereClothCollider>("s1");
    auto& gone = Collider<SphereClothCollider>("gone");
    auto& p1 = Collider<PlaneClothCollider>("p1");
    auto& registry = Registry([&](MagicaColliderRegistry& r) {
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
    // Six is three capsule entries (c1, c2, c1), two spheres and one plane, so index 2 is the
    // repeated c1.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[2].Get(), &c1);
    EXPECT_EQ(registry.CapsuleColliders().size(), 4u);

    world.Step(0.25f);
    EXPECT_EQ(List(cloth), (std::vector<ClothCollider*>{&edited, &c1, &c2, &s1, &p1}));
    EXPECT_EQ(cloth.ParameterChangeCount(), 1);

    // Once only: later registry changes do not reach the cloth.
    auto& late = Collider<SphereClothCollider>("late");
    registry.sphereColliders.push_back(&late);
    // Two more seconds, four times the delay, so a repeating assigner would show.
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
    world.Destroy(&gone);
    ClothComponent& untouched = Cloth();
    StepFrames(4, 0.25f);
    EXPECT_TRUE(List(untouched).empty());
    EXPECT_EQ(untouched.ParameterChangeCount(), 0);

    // Only colliders the cloth already holds: nothing appended, but the notification comes.
    registry.capsuleColliders = {&held};
    ClothComponent& holding = Cloth({&held});
    StepFrames(4, 0.25f);
    EXPECT_EQ(List(holding), (std::vector<ClothCollider*>{&held}));
    // The list is unchanged here, so only this count tells the case from the empty one above.
    EXPECT_EQ(holding.ParameterChangeCount(), 1);
}

TEST_F(MagicaColliders, RegistryGoneWhenTheWaitEndsWarns) {
    auto& c = Collider<CapsuleClothCollider>("c");
    auto& registry = Registry([&](MagicaColliderRegistry& r) { r.capsuleColliders = {&c}; });
    ClothComponent& cloth = Cloth();
    // This frame starts the wait while the registry still exists; it has to vanish during the
    // wait, not before it.
    world.Step(0.25f);
    world.Destroy(&registry);
    StepFrames(4, 0.25f);
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{kNotFound});
    EXPECT_TRUE(List(cloth).empty());
    EXPECT_EQ(cloth.ParameterChangeCount(), 0);
}

}  // namespace
