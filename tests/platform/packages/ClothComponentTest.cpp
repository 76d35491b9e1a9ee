/*
 * Tests the cloth component's collider list and its counter of parameter notifications. The list
 * starts with what the setup callback assigns, and later additions go to the end. Lookups compare
 * which collider it is, not its shape.
 */
#include <gtest/gtest.h>

#include "platform/packages/ClothComponent.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Cloth : public testing_support::WorldTest {};

TEST_F(Cloth, ListKeepsOrderTestsIdentityAndCountsNotifications) {
    auto& o = world.CreateObject("cloth");
    auto& a = world.CreateObject("a").AddComponent<SphereClothCollider>();
    auto& b = world.CreateObject("b").AddComponent<SphereClothCollider>();
    auto& c = world.CreateObject("c").AddComponent<CapsuleClothCollider>();
    auto& cloth = o.AddComponent<ClothComponent>([&](ClothComponent& k) { k.colliders = {&b}; });
    EXPECT_TRUE(cloth.HoldsCollider(&b));
    EXPECT_FALSE(cloth.HoldsCollider(&a));  // same shape, another collider
    cloth.AddCollider(&c);
    cloth.AddCollider(&a);
    ASSERT_EQ(cloth.ColliderList().size(), 3u);
    EXPECT_EQ(cloth.ColliderList()[0], Ref<ClothCollider>(&b));
    EXPECT_EQ(cloth.ColliderList()[1], Ref<ClothCollider>(&c));
    EXPECT_EQ(cloth.ColliderList()[2], Ref<ClothCollider>(&a));
    // Adding colliders does not count as a parameter change; the counter moves with explicit
    // notifications.
    EXPECT_EQ(cloth.ParameterChangeCount(), 0);
    cloth.NotifyParameterChanged();
    cloth.NotifyParameterChanged();
    EXPECT_EQ(cloth.ParameterChangeCount(), 2);
    // A destroyed collider stays listed, reading as missing.
    world.Destroy(&a);
    // The step lets the destruction take effect before the list is read.
    world.Step(0.1f);
    EXPECT_FALSE(cloth.ColliderList()[2]);
    // The emptied reference from the list can itself be looked up and is still found.
    EXPECT_TRUE(cloth.HoldsCollider(cloth.ColliderList()[2]));
}

}  // namespace
