#pragma once
// GifDecoder: the bytes of a whole GIF 87a/89a file become the list of its frames.
//
// Output. One GifFrame per image that has a colour table, in file order. Each frame's texture
// shows the whole logical screen (the canvas) as it looks once that image has been drawn over
// what the earlier images left after their disposal: 8-bit RGBA, no mipmaps, point filtering,
// clamped wrapping, pixel row 0 the bottom row, pixels kept readable. `delay` is the display
// time in seconds (a stored 0 becomes 0.1 s).
//
// Ownership. The textures are engine assets made in the asset store; they outlive the call and
// belong to the caller, who destroys them. Decode needs no scene and keeps no state.
//
// Failure. There is none to report: an empty list means nothing could be decoded. Nothing is
// logged and nothing is thrown. Data that ends early yields the frames completed so far (an
// image cut off inside its data sub-blocks is drawn from the bytes that are there).
//
// Limits, which also bound the memory of one call:
//   - a canvas of zero width or height, wider or taller than Texture2D::kMaxDimension, or of
//     more than kMaxCanvasPixels pixels decodes to an empty list;
//   - decoding stops before the frame that would take the frames past kMaxFrames frames or
//     past kMaxTotalFramePixels canvas pixels in all; the frames made before it are returned;
//   - one image yields at most kMaxImageIndices colour indices; indices past that are treated
//     as missing, like those of a cut-off image;
//   - an LZW minimum code size above kMaxMinCodeSize yields no indices (the frame shows the
//     canvas unchanged);
//   - a code that a valid LZW stream cannot hold (above the next free entry, or a first code
//     at or above it) ends that image's data: the indices decoded before it are kept.
// So one call holds at most the frame textures (kMaxTotalFramePixels × 4 bytes), the canvas and
// its saved copy (kMaxCanvasPixels × 4 bytes each), one image's indices (kMaxImageIndices
// bytes) and a copy of one image's compressed data. Time is linear in the file size and in the
// pixels written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/services/Texture2D.h"

class GifDecoder {
  public:
    struct GifFrame {
        platform::Ref<platform::Texture2D> texture;  // full canvas; owned by the list's holder
        float delay = 0.1f;                          // seconds
    };

    static constexpr std::size_t kMaxCanvasPixels = std::size_t{1} << 24;      // 64 MiB RGBA
    static constexpr std::size_t kMaxTotalFramePixels = std::size_t{1} << 27;  // 512 MiB RGBA
    static constexpr std::size_t kMaxFrames = 65536;
    static constexpr std::size_t kMaxImageIndices = kMaxCanvasPixels;
    static constexpr int kMaxMinCodeSize = 11;  // larger roots would not fit 4096 entries

    GifDecoder() = delete;

    static std::vector<GifFrame> Decode(std::span<const std::uint8_t> data);

  private:
    friend struct GifDecoderProbe;  // lets tests and benchmarks reach the LZW and interlace steps

    // GIF interlace order: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd
    // from 1.
    static constexpr int passStart[4] = {0, 4, 2, 1};
    static constexpr int passStep[4] = {8, 8, 4, 2};

    static std::uint16_t ReadUInt16(std::span<const std::uint8_t> data, std::size_t& pos);
    static std::vector<platform::Color32> ReadColorTable(std::span<const std::uint8_t> data,
                                                         std::size_t& pos, int count);
    static void SkipSubBlocks(std::span<const std::uint8_t> data, std::size_t& pos);
    static std::vector<std::uint8_t> ReadSubBlockData(std::span<const std::uint8_t> data,
                                                      std::size_t& pos);
    // The same into `out`, whose storage is reused.
    static void ReadSubBlockData(std::span<const std::uint8_t> data, std::size_t& pos,
                                 std::vector<std::uint8_t>& out);

    // Draws one image's colour indices onto the canvas (row-major, row 0 the top row).
    static void DrawFrame(std::vector<platform::Color32>& canvas, int canvasW, int canvasH,
                          std::span<const std::uint8_t> indices,
                          std::span<const platform::Color32> colorTable, int left, int top, int w,
                          int h, bool interlaced, bool hasTransparency,
                          std::uint8_t transparentIdx);
    // The image row that holds the localY-th stored row of an interlaced image.
    static int DeinterlaceRow(int localY, int height, const int* passStart, const int* passStep);

    // The colour indices of one image, in stored row order. `pixelCount` only presets the
    // capacity; the count is neither cut to it nor padded. At most `maxCount` indices (and never
    // more than kMaxImageIndices) are returned.
    static std::vector<std::uint8_t> DecompressLZW(std::span<const std::uint8_t> compressedData,
                                                   int minCodeSize, std::size_t pixelCount,
                                                   std::size_t maxCount = kMaxImageIndices);
    // The same into `output`, whose storage is reused.
    static void DecompressLZW(std::span<const std::uint8_t> compressedData, int minCodeSize,
                              std::size_t pixelCount, std::size_t maxCount,
                              std::vector<std::uint8_t>& output);
};
