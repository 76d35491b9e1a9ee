/*
 * Checks that a key pressed before a step reads as newly down in that frame alone, while it still
 * counts as held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

using InputTest = testing_support::WorldTest;

TEST_F(InputTest, KeyGoesDownForOneFrame) {
    struct Watcher : Behaviour {
        std::vector<bool> downs;
        void OnUpdate() override {
            downs.push_back(GetWorld().GetInput().GetKeyDown(KeyCode::Space));
        }
    };
    auto& w = world.CreateObject("w").AddComponent<Watcher>();
    world.GetInput().Press(KeyCode::Space);
    StepFrames(2, 0.1f);
    // Nothing releases Space, so only the first of the two updates sees the press as new.
    EXPECT_EQ(w.downs, (std::vector<bool>{true, false}));
    EXPECT_TRUE(world.GetInput().GetKey(KeyCode::Space));
}

}  // namespace
