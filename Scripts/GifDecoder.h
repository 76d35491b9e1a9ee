#pragma once
// GifDecoder: the bytes of a whole GIF 87a/89a file become the list of its frames.
//
// Output. One GifFrame per image that has a colour table, in file order. Each frame's texture
// shows the whole logical screen (the canvas) as it looks once that image has been drawn over
// what the earlier images left after their disposal: 8-bit RGBA, no mip levels, point filtering,
// clamped wrapping, pixel row 0 the bottom row, pixels kept readable. `delay` is the display
// time in seconds (a stored 0 becomes 0.1 s).
//
// Ownership. The textures are engine assets made in the asset store; they outlive the call and
// belong to the caller, who destroys them, each on its own. Their pixels are slices of one block
// made for all frames of the call (PixelBlock); the block goes when its last texture does.
// Decode needs no scene and keeps no state between calls.
//
// Failure. Decode reports none: an empty list means nothing could be decoded. Nothing is logged
// and nothing is thrown. Data that ends early yields the frames completed so far (an image cut
// off inside its data sub-blocks is drawn from the bytes that are there). DecodeWithReason gives
// the same frames together with why decoding ended there and how many images the file holds,
// so a caller can tell a whole file from one that was cut short.
//
// Limits (Limits holds them; Decode uses the defaults below):
//   - a canvas of zero width or height, wider or taller than Texture2D::kMaxDimension, or of
//     more than maxCanvasPixels pixels decodes to an empty list;
//   - decoding stops before the frame that would take the frames past maxFrames frames or past
//     maxTotalFramePixels canvas pixels in all; the frames made before it are returned. The
//     default of 2^28 pixels (1 GiB of frame textures) holds real screen recordings: a 784-frame
//     640 x 421 terminal recording needs 0.79 of it, while 2^27 cut it at frame 498;
//   - an image's indices past width x height, or past the last one that lands on the canvas,
//     are never drawn: its data is decompressed no further, and of an image that reaches past
//     the canvas only the indices that land are written anywhere;
//   - an LZW minimum code size above kMaxMinCodeSize yields no indices (the frame shows the
//     canvas unchanged);
//   - a code that a valid LZW stream cannot hold (above the next free entry, or a first code
//     at or above it) ends that image's data: the indices decoded before it are kept.
//
// Memory of one call. Returned: frames x canvas pixels x 4 bytes of pixels, in one block made up
// front for exactly the frames the file gives (at most maxTotalFramePixels x 4 bytes), plus at
// most kFrameOverheadBytes per frame for its texture object, asset-store entry, object handle
// slot and list entry. Working set, freed on return: one image's colour indices (at most
// maxCanvasPixels bytes + 2 KiB), a copy of one image's compressed data (at most the file
// size) and the LZW tables and palettes (under 64 KiB). There is no separate canvas: each frame is
// composed in its own texture from the frame it follows. When the last texture of a block of up
// to PixelBlock::kKeptBlockMaxBytes goes, its mapping stays for the next decode (see PixelBlock).
//
// Time. Walking the blocks is linear in the file size (a sub-block is skipped, not read); each
// LZW code costs constant time, a clear code included; only indices that land on the canvas are
// written, and an image's data is not decompressed past its last such index. Beyond that, each
// frame costs one texture object and one write of its pixels (each pixel written once where the
// image covers it whole). So a file decodes in time bounded by its size in bytes plus the frame
// textures it produces, whatever its shape.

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
    static constexpr std::size_t kMaxTotalFramePixels = std::size_t{1} << 28;  // 1 GiB RGBA
    static constexpr std::size_t kMaxFrames = 65536;
    static constexpr std::size_t kMaxImageIndices = kMaxCanvasPixels;
    static constexpr int kMaxMinCodeSize = 11;  // larger roots would not fit 4096 entries
    // Bytes each frame costs beyond its pixels: measured at about 190 on the heap (texture
    // object 104, 112 with its heap header; asset-store node and bucket about 40; object handle
    // slot 16, up to 32 while the slot table grows; list entry 12). The bound leaves room for
    // the store's per-entry cost to change.
    static constexpr std::size_t kFrameOverheadBytes = 512;

    // The budget of one call. The defaults are the limits above.
    struct Limits {
        std::size_t maxFrames = kMaxFrames;
        std::size_t maxTotalFramePixels = kMaxTotalFramePixels;  // canvas pixels, all frames
        std::size_t maxCanvasPixels = kMaxCanvasPixels;
    };

    // Why decoding ended where it did.
    enum class StopReason {
        Complete,         // the trailer was reached: every image with a colour table is a frame
        CutOff,           // the data ended before the trailer, inside a block or between two
        OverFrameBudget,  // the next image would have passed Limits::maxFrames
        OverPixelBudget,  // the next image would have passed Limits::maxTotalFramePixels
        CanvasTooLarge,   // the canvas is wider or taller than a texture, or over maxCanvasPixels
        NotAGif,          // no GIF signature and no frame, or a canvas of zero width or height
        OutOfMemory,      // the frame storage could not be had
    };

    struct DecodeResult {
        std::vector<GifFrame> frames;
        StopReason reason = StopReason::NotAGif;
        // Images with a colour table that the file holds, found by walking its blocks without
        // decoding them: all of them, up to the cut in a file that is cut off (an image whose
        // header is cut does not count). 0 when there is no canvas to walk from.
        std::size_t imagesInFile = 0;
        // Frames whose image data (cut off, or ended by an end code or a code no valid stream
        // holds) gave no index to some of the image's pixels that land on the canvas.
        std::size_t incompleteImages = 0;
    };

    GifDecoder() = delete;

    static std::vector<GifFrame> Decode(std::span<const std::uint8_t> data);
    // The same frames, with why decoding ended and how much of the file they cover; under the
    // default limits, or under `limits`.
    static DecodeResult DecodeWithReason(std::span<const std::uint8_t> data);
    static DecodeResult DecodeWithReason(std::span<const std::uint8_t> data, const Limits& limits);

  private:
    friend struct GifDecoderSteps;  // the LZW and interlace steps, for tests and benchmarks
    friend struct GifDecodeState;   // the decoding steps of one call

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

    // Where an image is drawn: canvas row y (0 the top row) starts at rows[y * rowStride],
    // `canvasW` pixels long. A frame texture is its canvas upside down (negative stride).
    struct CanvasView {
        platform::Color32* rows;
        std::ptrdiff_t rowStride;  // pixels from one canvas row to the next one down
        int canvasW;
        int canvasH;
        platform::Color32* Row(int y) const { return rows + y * rowStride; }
    };
    // Draws one image's colour indices onto the canvas. `palette` holds 256 colours in which
    // alpha 0 marks an index that leaves its pixel alone: the transparent one and those past
    // the end of the image's colour table (every table colour is opaque). `opaque`: no index
    // the image can hold has alpha 0, so every pixel is written without reading the canvas.
    static void DrawFrame(const CanvasView& canvas, std::span<const std::uint8_t> indices,
                          const platform::Color32* palette, bool opaque, int left, int top, int w,
                          int h, bool interlaced);
    // The image row that holds the localY-th stored row of an interlaced image; `start` and
    // `step` are the pass tables, passStart and passStep.
    static int DeinterlaceRow(int localY, int height, const int* start, const int* step);

    // The colour indices of one image, in stored row order. `pixelCount` only presets the
    // capacity; the count is neither cut to it nor padded. At most `maxCount` indices (and never
    // more than kMaxImageIndices) are returned.
    static std::vector<std::uint8_t> DecompressLZW(std::span<const std::uint8_t> compressedData,
                                                   int minCodeSize, std::size_t pixelCount,
                                                   std::size_t maxCount = kMaxImageIndices);
};
