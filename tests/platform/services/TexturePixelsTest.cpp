// A texture made from a pixel array it takes over.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/Texture2D.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// The world fixture under a name of its own. The world is not stepped here: the textures come from
// AssetStore and are read back at once.
class TexturePixels : public testing_support::WorldTest {};

TEST_F(TexturePixels, TakesAnArrayOfTheRightSizeAndClearsOtherwise) {
    std::vector<Color32> six(6);
    for (int i = 0; i < 6; ++i) six[i] = Color32{static_cast<std::uint8_t>(i + 1), 0, 0, 255};
    const Texture2D& t = AssetStore::Create<Texture2D>(3, 2, six);
    EXPECT_EQ(t.GetPixels32(), six);
    EXPECT_EQ(t.GetPixel(0, 1).r, 4);  // row 0 is the bottom row

    // A 2 x 2 texture needs four pixels, so the six are refused and it starts cleared.
    const Texture2D& wrong = AssetStore::Create<Texture2D>(2, 2, six);
    EXPECT_EQ(wrong.GetPixels32(), std::vector<Color32>(4));
    // One past the largest side: the texture is invalid and holds no pixels at all.
    const Texture2D& huge = AssetStore::Create<Texture2D>(Texture2D::kMaxDimension + 1, 1, six);
    EXPECT_FALSE(huge.IsValid());
    EXPECT_TRUE(huge.GetPixels32().empty());
}

}  // namespace
