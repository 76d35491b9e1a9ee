#include "platform/services/Texture2D.h"

#include <utility>

namespace platform {

Texture2D::Texture2D(int width, int height, bool mipChain) : mipChain_(mipChain) {
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32{});
}

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels, bool mipChain)
    : Texture2D(0, 0, mipChain) {
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return;
    width_ = width;
    height_ = height;
    if (pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        pixels_ = std::move(pixels);
    else
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       Color32{});
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != pixels_.size()) return false;
    pixels_.assign(pixels.begin(), pixels.end());
    return true;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

}  // namespace platform
