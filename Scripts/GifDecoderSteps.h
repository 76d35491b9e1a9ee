#pragma once
// Inside GifDecoder: the LZW decompression of one image's data and the interlace row order, as
// the decoder runs them, for the decoder itself and for its tests, fuzz targets and benchmark.
// No component includes this; GifDecoder.h is the decoder's interface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "GifDecoder.h"

namespace gif_steps {

inline constexpr int kTableSize = 4096;  // codes and entries 0..4095; 12-bit codes at most
inline constexpr int kMaxCodeSize = 12;

// LZW decompression of GIF image data into colour indices, one image after another. The string
// table and the output storage are kept from one image to the next, so a file of many images
// pays for them once; each image still starts from a fresh table.
//
// Strings are not walked along their prefix chains: every entry is the place and length of its
// string in the output written so far (an entry is its previous string followed by the first
// byte of the next one, and the two lie side by side in the output), so a code is one forward
// copy, in 16-byte steps. The roots' strings sit in front of the output. A clear code costs
// constant time: the roots never change, and the entries an image adds over another image's
// roots are put back when the image ends.
class LzwDecoder {
  public:
    LzwDecoder();

    // The colour indices of `data` in stored row order, at most `limit` of them (a string cut
    // by the limit keeps its first bytes); storage for `sizeHint` indices is made up front and
    // grows when needed. A minimum code size above GifDecoder::kMaxMinCodeSize gives none. The
    // span is valid until the next call.
    std::span<const std::uint8_t> Decode(std::span<const std::uint8_t> data, int minCodeSize,
                                         std::size_t sizeHint, std::size_t limit);

  private:
    static constexpr std::size_t kRootBytes = 2048;  // strings of the roots of code size 11
    static constexpr std::size_t kSlack = 16;        // room for a 16-byte step past the end

    // Room for at least `count` indices after the root strings.
    void Reserve(std::size_t count);
    // Room for `n` more indices after `used`, doubling but never past `limit`; false when the
    // limit cuts them, the room then reaching the limit.
    __attribute__((noinline)) bool Grow(std::size_t used, std::size_t n, std::size_t limit);
    std::size_t Capacity() const;

    // Entries [0, rootsReady_) hold roots (each its own number as one byte, in front of the
    // output) whenever no image is being decoded; an image that adds entries over them puts
    // them back at its end.
    int rootsReady_ = 0;
    int highestNext_ = 0;  // of the image being decoded: entries below it may cover roots

    std::unique_ptr<std::uint8_t[]> buffer_;        // kRootBytes root strings, the output, kSlack
    std::size_t size_ = 0;                          // of buffer_
    std::array<std::uint32_t, kTableSize> offset_;  // where each string starts in buffer_
    std::array<std::uint16_t, kTableSize> length_;  // its length in bytes
};

}  // namespace gif_steps

// The decoder's private steps with the arguments the decoder gives them.
struct GifDecoderSteps {
    static std::vector<std::uint8_t> DecompressLZW(
        std::span<const std::uint8_t> compressedData, int minCodeSize, std::size_t pixelCount = 0,
        std::size_t maxCount = GifDecoder::kMaxImageIndices) {
        return GifDecoder::DecompressLZW(compressedData, minCodeSize, pixelCount, maxCount);
    }
    static int DeinterlaceRow(int localY, int height) {
        return GifDecoder::DeinterlaceRow(localY, height, GifDecoder::passStart,
                                          GifDecoder::passStep);
    }
};
