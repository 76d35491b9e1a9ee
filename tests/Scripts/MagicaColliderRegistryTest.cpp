/*
 * Checks that the static registry slot has one holder at a time: the first keeps it, a second
 * warns and goes, and the slot empties with its holder.
 */
#include <gtest/gtest.h>

#include "MagicaColliderScene.h"

using namespace platform;
using namespace magica_test;

namespace {

TEST_F(MagicaColliders, SecondRegistryWarnsAndDestroysItsComponentOnly) {
    auto& first = Registry();
    auto& second = Registry();
    SceneObject& secondObject = second.GetSceneObject();
    // Taken while the component still exists, because its destruction shows only after the next
    // step.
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
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST(MagicaColliderRegistrySlot, TornDownWorldFreesItForTheNextWorld) {
    for (int round = 0; round < 2; ++round) {
        testing_support::LogCapture log;
        // Declared after the log, so the world is torn down first in each round. A slot left
        // filled would make the second round's registry a duplicate and log a warning.
        World w;
        auto& r = w.CreateObject("registry").AddComponent<MagicaColliderRegistry>();
        EXPECT_EQ(MagicaColliderRegistry::Instance().Get(), &r);
        EXPECT_TRUE(log.Entries().empty());
    }
    EXPECT_FALSE(MagicaColliderRegistry::Instance().IsSet());
}

}  // namespace
