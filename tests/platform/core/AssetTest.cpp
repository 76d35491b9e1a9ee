// Assets belong to the store of the world that made them; worlds may nest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GifDecoder.h"
#include "platform/services/RawByteAsset.h"
#include "platform/services/Texture2D.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using Assets = testing_support::WorldTest;

// The inner world makes a fresh store current for as long as it lives, so its tear-down has to
// free its own texture and restore the outer store with the count unchanged.
TEST_F(Assets, TearingDownAnInnerWorldLeavesTheOuterWorldsAssets) {
    Ref<RawByteAsset> file =
        RawByteAsset::LoadFromFile(std::string(HR_SOURCE_DIR) + "/assets/haunt.gif");
    ASSERT_TRUE(file);
    std::vector<GifDecoder::GifFrame> frames = GifDecoder::Decode(file->Bytes());
    ASSERT_GT(frames.size(), 1u);
    const std::size_t outerAssets = AssetStore::Count();

    Ref<Texture2D> innerTexture;
    {
        World inner(3);
        EXPECT_EQ(AssetStore::Count(), 0u) << "the inner world starts with a store of its own";
        innerTexture = &AssetStore::Create<Texture2D>(2, 2);
        inner.CreateObject("o");
        inner.Step(0.1f);
    }
    // The Ref does not keep the texture alive; it reads false once the inner store has destroyed
    // it.
    EXPECT_FALSE(innerTexture);
    EXPECT_EQ(AssetStore::Count(), outerAssets);
    EXPECT_TRUE(file);
    for (const auto& f : frames) EXPECT_TRUE(f.texture);
    // A step lets any destruction still pending in the outer world take effect before the frames
    // are checked again.
    world.Step(0.1f);
    for (const auto& f : frames) EXPECT_TRUE(f.texture);
}

TEST_F(Assets, AnAssetIsDestroyedByItsOwnStoreFromAnyWorld) {
    Texture2D& outer = AssetStore::Create<Texture2D>(1, 1);
    Ref<Texture2D> ref(outer);
    World inner(4);
    Destroy(&outer);  // through the inner world, the current one
    inner.Step(0.1f);
    EXPECT_FALSE(ref);
    // The outer store is asked directly, because AssetStore::Count() would count the store of the
    // inner world, which is still current.
    EXPECT_EQ(world.Assets().Size(), 0u);
}

TEST(AssetsWithoutAWorld, BelongToTheEngineUntilDestroyed) {
    ASSERT_EQ(World::Current(), nullptr);
    // Counted rather than assumed zero, so assets that already exist do not matter.
    const std::size_t before = AssetStore::Count();
    Texture2D& t = AssetStore::Create<Texture2D>(1, 1);
    Ref<Texture2D> ref(t);
    {
        World w(5);
        w.Step(0.1f);
    }
    EXPECT_TRUE(ref) << "a world's tear-down freed an asset it did not own";
    EXPECT_EQ(AssetStore::Count(), before + 1);
    Destroy(&t);
    // With no world there is no step to wait for: Destroy has taken effect on return.
    EXPECT_FALSE(ref);
    EXPECT_EQ(AssetStore::Count(), before);
}

}  // namespace
