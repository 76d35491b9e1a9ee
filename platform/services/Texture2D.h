#pragma once
// A 2D texture of 8-bit RGBA pixels, without mipmaps. Pixels are stored row by row with row 0
// the bottom row, as the engine's textures are. Filter and wrap modes are recorded for the
// renderer; Apply() marks the pixel data as uploaded.
//
// Size: width and height of 1..kMaxDimension each; a request outside that range makes an empty
// 0 x 0 texture (IsValid() false) rather than a huge allocation.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace platform {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp, Mirror };

class Texture2D : public Asset {
  public:
    static constexpr int kMaxDimension = 16384;

    Texture2D(int width, int height, bool mipChain = false);
    // A texture whose pixels are `pixels` (row 0 the bottom row), taken over without a copy or
    // a clearing pass; they must hold width * height entries, otherwise the texture starts
    // transparent black as above.
    Texture2D(int width, int height, std::vector<Color32> pixels, bool mipChain = false);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsValid() const { return width_ > 0 && height_ > 0; }
    bool HasMipmaps() const { return mipChain_; }

    FilterMode GetFilterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode m) { filterMode_ = m; }
    WrapMode GetWrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode m) { wrapMode_ = m; }

    // Replaces every pixel; `pixels` must hold exactly Width() * Height() entries (row 0 the
    // bottom row), otherwise nothing changes and false is returned.
    bool SetPixels32(std::span<const Color32> pixels);
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    // Pixel at column x, row y (y = 0 the bottom row); transparent black outside the texture.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);

    void Apply() { ++applyCount_; }
    int ApplyCount() const { return applyCount_; }

  private:
    int width_ = 0;
    int height_ = 0;
    bool mipChain_ = false;
    FilterMode filterMode_ = FilterMode::Bilinear;
    WrapMode wrapMode_ = WrapMode::Repeat;
    std::vector<Color32> pixels_;
    int applyCount_ = 0;
};

}  // namespace platform
