#pragma once
// A 2D texture of 8-bit RGBA pixels. Pixels are stored row by row with row 0 the bottom row, as
// the engine's textures are. Only the base level is stored: the mip-chain flag given at creation
// is recorded (HasMipmaps) for the renderer, but no smaller levels are made or kept. Filter and
// wrap modes are recorded for the renderer; Apply() marks the pixel data as uploaded, and the
// pixels stay readable afterwards.
//
// Size: width and height of 1..kMaxDimension each; a request outside that range makes an empty
// 0 x 0 texture (IsValid() false) rather than a huge allocation.
//
// Pixel storage. A texture either owns its pixels or adopts a slice of a PixelBlock, storage made
// once for the pixels of many textures (a decoder's frames). Adopted pixels are neither cleared
// nor copied. Each texture stays an independent asset: it reads and writes only its own slice,
// and destroying it never touches another texture; the block goes when the last texture that
// uses it goes. A copy of a texture owns a copy of the pixels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace platform {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp, Mirror };

// Pixel storage for many textures in one allocation, transparent black when made. Blocks of
// kHugePageMinBytes and more are mapped on their own, aligned to 2 MiB and advised for
// transparent huge pages, so that writing them costs one page fault per 2 MiB rather than one per
// 4 KiB; smaller blocks come from the heap.
//
// Fresh pages cost the kernel a clear before they are written, about as much as the write
// itself. So, as the heap keeps freed memory for its next requests, the mapping of the last
// released block of at most kKeptBlockMaxBytes is kept (one, process-wide) and given to the next
// large request that it holds without wasting more than half of it; ReleaseKeptBlock() returns
// it to the system. A kept block is not cleared again for AllocateForOverwrite.
class PixelBlock {
  public:
    static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
    static constexpr std::size_t kHugePageMinBytes = std::size_t{4} << 20;
    static constexpr std::size_t kKeptBlockMaxBytes = std::size_t{64} << 20;

    // A block of `count` pixels, or null when that much memory cannot be had.
    static std::shared_ptr<PixelBlock> Allocate(std::size_t count);
    // The same for a caller that writes every pixel before reading it: a block from the heap
    // is then not cleared first (Cleared() says which it got).
    static std::shared_ptr<PixelBlock> AllocateForOverwrite(std::size_t count);
    // Unmaps the kept block, if any. Thread-safe, as are allocation and release.
    static void ReleaseKeptBlock();

    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;
    ~PixelBlock();

    Color32* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // Whether every pixel was transparent black when the block was made.
    bool Cleared() const { return cleared_; }

  private:
    PixelBlock(Color32* data, std::size_t size, std::size_t mappedBytes, bool cleared)
        : data_(data), size_(size), mappedBytes_(mappedBytes), cleared_(cleared) {}
    static std::shared_ptr<PixelBlock> Make(std::size_t count, bool clear);
    // A block owning `data`; on failure the storage is released and null returned.
    static std::shared_ptr<PixelBlock> Adopt(Color32* data, std::size_t count,
                                             std::size_t mappedBytes, bool cleared);

    Color32* data_;
    std::size_t size_;
    std::size_t mappedBytes_;  // 0 when the block is on the heap
    bool cleared_;
};

class Texture2D : public Asset {
  public:
    static constexpr int kMaxDimension = 16384;

    Texture2D(int width, int height, bool mipChain = false);
    // A texture whose pixels are `pixels` (row 0 the bottom row), taken over without a copy or
    // a clearing pass; they must hold width * height entries, otherwise the texture starts
    // transparent black as above.
    Texture2D(int width, int height, std::vector<Color32> pixels, bool mipChain = false);
    // A texture whose pixels are the width * height pixels of `block` from `offset` on, adopted
    // as they are. A slice that does not fit the block gives a texture of its own, transparent
    // black.
    Texture2D(int width, int height, std::shared_ptr<PixelBlock> block, std::size_t offset,
              bool mipChain = false);
    Texture2D(const Texture2D& other);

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
    // A copy of every pixel, row 0 the bottom row.
    std::vector<Color32> GetPixels32() const { return {pixels_, pixels_ + count_}; }
    // The pixels in place, without a copy; valid while the texture lives.
    std::span<const Color32> Pixels() const { return {pixels_, count_}; }
    // Pixel at column x, row y (y = 0 the bottom row); transparent black outside the texture.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);

    void Apply() { ++applyCount_; }
    int ApplyCount() const { return applyCount_; }

  private:
    // Own storage for width_ * height_ pixels: transparent black when `clear`, else for a caller
    // that writes every pixel.
    void OwnPixels(bool clear);

    int width_ = 0;
    int height_ = 0;
    bool mipChain_ = false;
    FilterMode filterMode_ = FilterMode::Bilinear;
    WrapMode wrapMode_ = WrapMode::Repeat;
    int applyCount_ = 0;
    std::shared_ptr<const void> storage_;  // what keeps pixels_ alive: a block or a vector
    Color32* pixels_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace platform
