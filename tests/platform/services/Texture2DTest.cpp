#include <gtest/gtest.h>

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

    const Texture2D& wrong = AssetStore::Create<Texture2D>(2, 2, six);
    EXPECT_EQ(wrong.GetPixels32(), std::vector<Color32>(4));
    const Texture2D& huge = AssetStore::Create<Texture2D>(Texture2D::kMaxDimension + 1, 1, six);
    EXPECT_FALSE(huge.IsValid());
    EXPECT_TRUE(huge.GetPixels32().empty());
}

}  // namespace
