#pragma once
// The decoder tests' helpers: hand-made GIF byte streams (peers/GifWriter.h), the LZW step on a
// byte list, decoded frames that clean up after themselves, and committed files.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "GifDecoder.h"
#include "GifDecoderSteps.h"
#include "peers/GifWriter.h"
#include "platform/core/Asset.h"

namespace giftest {

using gif_writer::Bytes;

// The decoder's LZW step on a byte list.
inline Bytes Lzw(const Bytes& data, int minCodeSize, std::size_t pixelCount = 0,
                 std::size_t maxCount = GifDecoder::kMaxImageIndices) {
    return GifDecoderSteps::DecompressLZW(data, minCodeSize, pixelCount, maxCount);
}

using gif_writer::CodeWriter;
using gif_writer::GifBuilder;
using gif_writer::ImageSpec;
using gif_writer::Rgb;
using gif_writer::StreamWriter;

// A four-frame GIF of one pixel: frame i has colour kFrameColours[i] and is shown 0.1 s.
inline const std::vector<Rgb> kFrameColours{{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};

inline Bytes FourFrameGif() {
    GifBuilder b(1, 1, kFrameColours);
    for (std::uint8_t i = 0; i < 4; ++i) b.Control(0, 10).Image({0, 0, 1, 1, {i}});
    return b.Trailer().bytes;
}

// A decoded file whose textures go back to the asset store when the test ends.
struct Decoded {
    explicit Decoded(std::span<const std::uint8_t> data,
                     const GifDecoder::Limits& limits = GifDecoder::Limits{})
        : result(GifDecoder::DecodeWithReason(data, limits)) {}
    ~Decoded() {
        for (auto& f : frames)
            if (f.texture) platform::AssetStore::Destroy(f.texture.Get());
    }
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    std::size_t size() const { return frames.size(); }
    // Pixel of frame i at column x, row y counted from the top of the image.
    platform::Color32 At(std::size_t i, int x, int y) const {
        const auto& t = *frames.at(i).texture;
        return t.GetPixel(x, t.Height() - 1 - y);
    }

    GifDecoder::DecodeResult result;
    std::vector<GifDecoder::GifFrame>& frames = result.frames;
};

inline platform::Color32 Opaque(Rgb c) {
    return {c.r, c.g, c.b, 255};
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace giftest
