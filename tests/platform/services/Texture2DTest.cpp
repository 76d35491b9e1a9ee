/*
 * Checks how textures store, adopt, share and copy their pixels, and how the pixel blocks beneath
 * them are allocated and reused. Textures are made through AssetStore from a size alone, a pixel
 * array, or a slice of a PixelBlock that several textures can hold together. The later tests work
 * on PixelBlock directly. It keeps one released large block for the whole process, so tests that
 * depend on fresh memory call ReleaseKeptBlock first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/Texture2D.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Textures : public testing_support::WorldTest {};

TEST_F(Textures, RowZeroOfThePixelArrayIsTheBottomRow) {
    Texture2D& t = AssetStore::Create<Texture2D>(3, 2);
    std::vector<Color32> pixels(6);
    // Each red value is its own index, and pixel (x, y) of this 3 wide texture is at y * 3 + x. So
    // (0, 1) must read 3.
    for (int i = 0; i < 6; ++i) pixels[i] = Color32{static_cast<std::uint8_t>(i), 0, 0, 255};
    ASSERT_TRUE(t.SetPixels32(pixels));
    t.Apply();
    EXPECT_EQ(t.GetPixel(0, 0).r, 0);  // bottom left
    EXPECT_EQ(t.GetPixel(2, 0).r, 2);  // bottom right
    EXPECT_EQ(t.GetPixel(0, 1).r, 3);  // top left
    EXPECT_EQ(t.GetPixels32(), pixels) << "stays readable after apply";
    EXPECT_EQ(t.GetPixel(3, 0), Color32{}) << "outside reads transparent black";
}

TEST_F(Textures, WrongPixelCountOrSizeChangesNothing) {
    Texture2D& t = AssetStore::Create<Texture2D>(2, 2);
    std::vector<Color32> three(3, Color32{1, 2, 3, 4});
    EXPECT_FALSE(t.SetPixels32(three));
    EXPECT_EQ(t.GetPixel(0, 0), Color32{});
    // A zero side, a negative side and a side one past the limit. Each gives a texture object that
    // reports itself invalid with width 0.
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {Texture2D::kMaxDimension + 1, 1}}) {
        Texture2D& bad = AssetStore::Create<Texture2D>(w, h);
        EXPECT_FALSE(bad.IsValid());
        EXPECT_EQ(bad.Width(), 0);
    }
}

// A texture made from a pixel array it takes over.
TEST_F(Textures, TakesAnArrayOfTheRightSizeAndClearsOtherwise) {
    std::vector<Color32> six(6);
    for (int i = 0; i < 6; ++i) six[i] = Color32{static_cast<std::uint8_t>(i + 1), 0, 0, 255};
    const Texture2D& t = AssetStore::Create<Texture2D>(3, 2, six);
    EXPECT_EQ(t.GetPixels32(), six);
    EXPECT_EQ(t.GetPixel(0, 1).r, 4);  // row 0 is the bottom row

    // Six pixels do not fit 2 x 2, so the texture has its four pixels cleared rather than filled
    // with part of the array.
    const Texture2D& wrong = AssetStore::Create<Texture2D>(2, 2, six);
    EXPECT_EQ(wrong.GetPixels32(), std::vector<Color32>(4));
    const Texture2D& huge = AssetStore::Create<Texture2D>(Texture2D::kMaxDimension + 1, 1, six);
    EXPECT_FALSE(huge.IsValid());
    EXPECT_TRUE(huge.GetPixels32().empty());
}

// Textures that adopt slices of one pixel block, as a decoder's frames do.
TEST_F(Textures, SlicesOfOneBlockAreAdoptedAsTheyAreAndStayIndependent) {
    std::shared_ptr<PixelBlock> block = PixelBlock::Allocate(8);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 8; ++i) block->Data()[i] = Color32{static_cast<std::uint8_t>(i), 0, 0, 255};
    const std::weak_ptr<PixelBlock> watch = block;
    Texture2D& first = AssetStore::Create<Texture2D>(2, 2, block, 0);
    // The offset counts pixels, not bytes. This texture covers 4 to 7 of the block, so its (1, 1)
    // is 4 + 1 * 2 + 1 = 7.
    Texture2D& second = AssetStore::Create<Texture2D>(2, 2, block, 4);
    // Drops the test's own share, so that only the two textures keep the block alive and `watch`
    // can show when it goes.
    block.reset();
    EXPECT_EQ(first.Pixels().data(), watch.lock()->Data()) << "neither copied nor cleared";
    EXPECT_EQ(second.GetPixel(0, 0).r, 4);
    EXPECT_EQ(second.GetPixel(1, 1).r, 7);

    first.SetPixel(1, 1, Color32{9, 9, 9, 9});
    EXPECT_EQ(second.GetPixel(0, 0).r, 4) << "a write stays in its own slice";
    AssetStore::Destroy(&first);
    EXPECT_FALSE(watch.expired()) << "the other texture still holds the block";
    EXPECT_EQ(second.GetPixel(1, 0).r, 5);
    AssetStore::Destroy(&second);
    EXPECT_TRUE(watch.expired()) << "the block goes with its last texture";
}

TEST_F(Textures, ASliceThatDoesNotFitItsBlockGivesAClearedTextureOfItsOwn) {
    std::shared_ptr<PixelBlock> block = PixelBlock::Allocate(6);
    std::fill(block->Data(), block->Data() + 6, Color32{1, 1, 1, 1});
    // From 3, four pixels would end at 7 in a block of 6. An offset of 7 starts past the end,
    // where an unsigned size minus offset would wrap round to a huge number.
    for (std::size_t offset : {std::size_t{3}, std::size_t{7}}) {
        const Texture2D& t = AssetStore::Create<Texture2D>(2, 2, block, offset);
        EXPECT_EQ(t.GetPixels32(), std::vector<Color32>(4)) << offset;
    }
    const Texture2D& none = AssetStore::Create<Texture2D>(1, 1, nullptr, 0);
    EXPECT_EQ(none.GetPixel(0, 0), Color32{});
}

TEST_F(Textures, ACopyOwnsACopyOfThePixels) {
    std::shared_ptr<PixelBlock> block = PixelBlock::Allocate(4);
    Texture2D& original = AssetStore::Create<Texture2D>(2, 2, block, 0);
    original.SetPixel(0, 0, Color32{5, 6, 7, 8});
    original.SetFilterMode(FilterMode::Point);
    Texture2D& copy = AssetStore::Copy(original);
    EXPECT_EQ(copy.GetPixels32(), original.GetPixels32());
    EXPECT_EQ(copy.GetFilterMode(), FilterMode::Point);
    // Writing to the copy must leave the original's pixel as it was, which fails if the two share
    // storage.
    copy.SetPixel(0, 0, Color32{});
    EXPECT_EQ(original.GetPixel(0, 0), (Color32{5, 6, 7, 8}));
    EXPECT_NE(copy.Pixels().data(), original.Pixels().data());
}

TEST_F(Textures, LargeBlocksStartOnAHugePageBoundaryAndReadAsTransparentBlack) {
    const std::size_t count = PixelBlock::kHugePageMinBytes / sizeof(Color32) + 1000;
    std::shared_ptr<PixelBlock> block = PixelBlock::Allocate(count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Size(), count);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->Data()) % PixelBlock::kHugePageBytes, 0u);
    // Samples the block at intervals, since checking every pixel of a large block would be slow.
    // The last pixel is written separately below.
    for (std::size_t i = 0; i < count; i += 4093) EXPECT_EQ(block->Data()[i], Color32{}) << i;
    block->Data()[count - 1] = Color32{1, 2, 3, 4};  // the whole block is writable
    // Still true after the write above: it tells how the block was handed out, not what it holds
    // now.
    EXPECT_TRUE(block->Cleared());
    // The count itself fits in size_t, but its size in bytes does not, so the request must be
    // refused instead of wrapping to a smaller one.
    EXPECT_EQ(PixelBlock::Allocate(~std::size_t{0} / 2), nullptr) << "too large to have";
}

TEST_F(Textures, BlocksForOverwriteAreClearedOnlyWhenMappedFresh) {
    // A large block kept from an earlier test could otherwise serve the large request below with
    // its old pixels.
    PixelBlock::ReleaseKeptBlock();
    const auto small = PixelBlock::AllocateForOverwrite(16);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->Cleared()) << "heap memory is left as it is";
    const auto large =
        PixelBlock::AllocateForOverwrite(PixelBlock::kHugePageMinBytes / sizeof(Color32));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->Cleared()) << "fresh pages read as zero";
    EXPECT_EQ(large->Data()[large->Size() - 1], Color32{});
    EXPECT_TRUE(PixelBlock::Allocate(16)->Cleared());
}

// The last released large block is kept for the next large request it holds without wasting
// more than half of it; a block too long to keep, or one given back, leaves nothing kept.
TEST_F(Textures, TheLastReleasedLargeBlockServesTheNextLargeRequest) {
    constexpr std::size_t kPixelsPerMiB = (std::size_t{1} << 20) / sizeof(Color32);
    // Returns the owning pointer, so the caller decides when the block is released and thus when
    // it becomes the kept one.
    const auto mapped = [&](std::size_t mib) {
        auto block = PixelBlock::AllocateForOverwrite(mib * kPixelsPerMiB);
        EXPECT_NE(block, nullptr);
        return block;
    };
    const Color32 kLeft{9, 8, 7, 6};
    PixelBlock::ReleaseKeptBlock();
    mapped(10).reset();
    {
        const auto small = mapped(4);  // would leave more than half of the kept 10 MiB unused
        EXPECT_TRUE(small->Cleared());
    }  // now the kept one, and the 10 MiB block is gone
    auto fresh = mapped(10);
    EXPECT_TRUE(fresh->Cleared());
    Color32* const storage = fresh->Data();
    // A non-zero pattern, so that reused storage can be told from fresh pages, which read as zero.
    std::fill_n(storage, fresh->Size(), kLeft);
    fresh.reset();

    // 6 MiB uses more than half of the kept 10 MiB, so the same storage comes back with its old
    // pixels.
    auto reused = mapped(6);
    EXPECT_EQ(reused->Data(), storage);
    EXPECT_FALSE(reused->Cleared()) << "kept pages are not cleared for overwriting";
    EXPECT_EQ(reused->Data()[0], kLeft);
    reused.reset();
    // Allocate promises cleared pixels, so when it takes the kept storage it has to wipe the old
    // pattern first.
    const auto cleared = PixelBlock::Allocate(5 * kPixelsPerMiB);
    EXPECT_EQ(cleared->Data(), storage);
    EXPECT_TRUE(cleared->Cleared());
    for (std::size_t i = 0; i < cleared->Size(); i += 4093)
        ASSERT_EQ(cleared->Data()[i], Color32{}) << i;
    EXPECT_EQ(cleared->Data()[cleared->Size() - 1], Color32{});

    PixelBlock::ReleaseKeptBlock();
    EXPECT_TRUE(mapped(10)->Cleared()) << "nothing was kept after ReleaseKeptBlock";
    // The temporary block of the line above was released at the end of its statement and may now
    // be the kept one.
    PixelBlock::ReleaseKeptBlock();
    // The division rounds down, so adding 2 MiB makes sure that the request is above the limit.
    mapped(PixelBlock::kKeptBlockMaxBytes / (std::size_t{1} << 20) + 2).reset();
    EXPECT_TRUE(mapped(10)->Cleared()) << "a block above the limit is not kept";
}

}  // namespace
