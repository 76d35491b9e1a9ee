// The whole haunted room, end to end: the story in the log and the state at the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "AnimatorAudioPlayer.h"
#include "CharacterWalkController.h"
#include "DemoScene.h"
#include "HandEyeRevealer.h"
#include "PassthroughHorrorEffect.h"
#include "WallEyeSpawner.h"
#include "platform/packages/LookTargetController.h"
#include "platform/packages/PhysicsPuppet.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Material.h"
#include "platform/services/Shader.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class DemoSceneTest : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kSeed = 7;
    testing_support::LogCapture log;
    demo::DemoScene scene{kSeed};

    // Game time of the first log line containing `text`, or -1.
    double FirstTime(const std::string& text) const {
        for (const auto& e : log.Entries())
            if (e.text.find(text) != std::string::npos) return e.gameTime;
        return -1.0;
    }
};

TEST_F(DemoSceneTest, TellsTheWholeStory) {
    scene.Run(45.0f);
    const auto& o = scene.Objects();
    demo::Summary s = scene.Summarise();

    // The room kit is ready at 2 s and the walls fill one eye at a time, all 24 placed, apart.
    EXPECT_NEAR(FirstTime("MRUKRoom 取得成功"), 2.0, 0.02);
    EXPECT_LT(FirstTime("[WallEyeSpawner] 配置成功 [1]"), FirstTime("配置成功 [2]"));
    EXPECT_EQ(s.wallEyes, 24);
    EXPECT_GE(s.closestEyeGap, 0.2f - 1e-4f);  // the spawners' minimum spacing
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // The passthrough effect ran to its end and switched the room material at its edge peak.
    EXPECT_TRUE(s.effectCompleted);
    EXPECT_EQ(o.roomMaterial->GetShader()->Name(), "Haunted/Veins");

    // The character sat, stood up, walked on and ended seated in the other chair, with sounds.
    auto* walker = o.walker.As<CharacterWalkController>().Get();
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(walker->IsSitting());
    EXPECT_NEAR(s.characterPosition.x, 1.9f, 0.2f);
    EXPECT_NEAR(s.characterPosition.z, -1.4f, 0.2f);
    EXPECT_GE(s.soundsPlayed, 3);
    auto* look = o.character->GetComponent<LookTargetController>();
    ASSERT_NE(look, nullptr);
    ASSERT_FALSE(look->Calls().empty());
    EXPECT_EQ(look->Calls().front().mode, LookTargetController::Mode::LookDirectlyAt);
    auto* puppet = o.character->GetComponent<PhysicsPuppet>();
    ASSERT_EQ(puppet->ModeChanges().size(), 2u);
    EXPECT_EQ(puppet->Mode(), PuppetMode::Active);
}

TEST(DemoSceneRuns, SameSeedSameRun) {
    auto run = [](std::uint32_t seed) {
        testing_support::LogCapture log;
        demo::DemoScene scene(seed);
        scene.Run(12.0f);
        return log.Texts();
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

}  // namespace
