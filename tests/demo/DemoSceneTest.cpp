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
    auto* walker = o.walker.Get();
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

    // The hand passed through the reveal volume once, about 10 s in; all its eyes are out.
    std::size_t reveals = 0;
    for (const auto& t : log.Texts()) reveals += t.rfind("[HandEyeRevealer] 出現開始", 0) == 0;
    EXPECT_EQ(reveals, 1u);
    EXPECT_NEAR(FirstTime("[HandEyeRevealer] 出現開始"), 9.7, 0.5);
    EXPECT_EQ(s.handEyesShown, 6);

    // The GIF was decoded at start-up and plays under the user since the effect completed.
    EXPECT_GE(FirstTime("[FloorGifPlayer] デコード完了"), 0.0);
    EXPECT_TRUE(s.gifPlaying);

    // The lantern stands in front of the user, the virtual hand is shown again after the
    // tracking drop-out, and the three bullets are gone after their lifetime.
    EXPECT_EQ(s.bulletsFired, 3);
    EXPECT_EQ(s.bulletsAlive, 0);
    EXPECT_TRUE(s.virtualHandShown);
}

TEST_F(DemoSceneTest, LanternMovesInFrontOfTheUserAndTheHandHidesWhileLost) {
    const auto& o = scene.Objects();
    scene.Run(4.1f);  // the lantern is moved 4 s after start-up
    Vector3 head = o.head->GetTransform().Position(),
            lantern = o.lantern->GetTransform().Position();
    Vector3 ahead = o.head->GetTransform().Forward();
    EXPECT_NEAR(Vector3::Distance({head.x, 0, head.z}, {lantern.x, 0, lantern.z}), 1.2f, 0.05f);
    EXPECT_GT(Vector3::Dot(lantern - head, ahead), 1.0f);
    EXPECT_FLOAT_EQ(lantern.y, 1.2f);  // keeps its own height
    scene.Run(21.0f);                  // tracking is lost from 20 s to 23 s
    EXPECT_FALSE(scene.Summarise().virtualHandShown);
    scene.Run(30.6f);  // two shots fired at 30 s and 30.5 s
    demo::Summary s = scene.Summarise();
    EXPECT_TRUE(s.virtualHandShown);
    EXPECT_EQ(s.bulletsAlive, 2);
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
