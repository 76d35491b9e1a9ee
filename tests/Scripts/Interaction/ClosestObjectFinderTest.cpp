/*
 * Checks that an object carrying ClosestObjectFinder can be copied from a template, run for a
 * second and destroyed, without moving, logging or leaving a findable component behind.
 */
#include <gtest/gtest.h>

#include "Interaction/ClosestObjectFinder.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using ClosestObjectFinderTest = testing_support::WorldTest;

TEST_F(ClosestObjectFinderTest, SceneCanCarryAndCopyItWithoutAnyEffect) {
    SceneObject& tpl = world.CreateTemplate("Finder");
    tpl.AddComponent<ClosestObjectFinder>();
    SceneObject& copy = world.Instantiate(tpl, {1.0f, 2.0f, 3.0f}, Quaternion::Identity());
    ASSERT_NE(copy.GetComponent<ClosestObjectFinder>(), nullptr);
    world.Run(1.0f, 0.1f);
    EXPECT_EQ(copy.GetTransform().Position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(log.Entries().empty());
    world.Destroy(&copy);
    world.Step(0.1f);
    // The template still carries its component, so this also relies on the search passing
    // templates over.
    EXPECT_EQ(world.FindObjectOfType<ClosestObjectFinder>(), nullptr);
}

}  // namespace
