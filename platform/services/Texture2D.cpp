#include "platform/services/Texture2D.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kHeapAlignment = 64;  // rows of whole cache lines where the width allows

bool ValidSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= Texture2D::kMaxDimension &&
           height <= Texture2D::kMaxDimension;
}

// The one kept mapping. Trivially destructible, so a block released during static destruction
// still finds it; what is kept at exit goes back with the process.
struct KeptMapping {
    std::mutex mutex;
    void* start = nullptr;
    std::size_t length = 0;
};
static_assert(std::is_trivially_destructible_v<KeptMapping>);
constinit KeptMapping kept;

// The kept mapping when it holds `length` bytes and is at most twice as long, else null.
std::pair<void*, std::size_t> TakeKept(std::size_t length) {
    const std::lock_guard lock(kept.mutex);
    if (!kept.start || kept.length < length || kept.length / 2 > length) return {nullptr, 0};
    return {std::exchange(kept.start, nullptr), std::exchange(kept.length, 0)};
}

// Keeps the mapping (unmapping the one kept before) or, when too long to keep, unmaps it.
void KeepOrUnmap(void* start, std::size_t length) {
    if (length > PixelBlock::kKeptBlockMaxBytes) {
        munmap(start, length);
        return;
    }
    void* previous;
    std::size_t previousLength;
    {
        const std::lock_guard lock(kept.mutex);
        previous = std::exchange(kept.start, start);
        previousLength = std::exchange(kept.length, length);
    }
    if (previous) munmap(previous, previousLength);
}

// What a block's storage goes back to: the heap, or the kept mapping or the system.
void Release(Color32* data, std::size_t mappedBytes) {
    if (mappedBytes > 0)
        KeepOrUnmap(data, mappedBytes);
    else
        ::operator delete (data, std::align_val_t{kHeapAlignment});
}

}  // namespace

void PixelBlock::ReleaseKeptBlock() {
    KeepOrUnmap(nullptr, 0);  // keeps nothing in its place
}

std::shared_ptr<PixelBlock> PixelBlock::Adopt(Color32* data, std::size_t count,
                                              std::size_t mappedBytes, bool cleared) {
    auto* made = new (std::nothrow) PixelBlock(data, count, mappedBytes, cleared);
    if (!made) Release(data, mappedBytes);
    return std::shared_ptr<PixelBlock>(made);
}

std::shared_ptr<PixelBlock> PixelBlock::Allocate(std::size_t count) {
    return Make(count, true);
}

std::shared_ptr<PixelBlock> PixelBlock::AllocateForOverwrite(std::size_t count) {
    return Make(count, false);
}

std::shared_ptr<PixelBlock> PixelBlock::Make(std::size_t count, bool clear) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(Color32) - kHugePageBytes)
        return nullptr;
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(Color32);
    if (bytes < kHugePageMinBytes) {
        void* raw = ::operator new (bytes, std::align_val_t{kHeapAlignment}, std::nothrow);
        if (!raw) return nullptr;
        Color32* data = static_cast<Color32*>(raw);
        // Color32 is an implicit-lifetime type: uncleared storage holds pixels all the same.
        if (clear) std::memset(raw, 0, bytes);
        return Adopt(data, count, 0, clear);
    }
    // Mapped on its own, starting on a 2 MiB boundary. Kernels that place large anonymous
    // mappings there already need one call; otherwise the mapping is made 2 MiB longer and its
    // unused ends go back at once.
    const std::size_t length = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (const auto [start, keptLength] = TakeKept(length); start) {
        if (clear) std::memset(start, 0, bytes);
        return Adopt(std::launder(static_cast<Color32*>(start)), count, keptLength, clear);
    }
    constexpr int kProtection = PROT_READ | PROT_WRITE;
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
    void* block = mmap(nullptr, length, kProtection, kFlags, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    if (reinterpret_cast<std::uintptr_t>(block) % kHugePageBytes != 0) {
        munmap(block, length);
        void* raw = mmap(nullptr, length + kHugePageBytes, kProtection, kFlags, -1, 0);
        if (raw == MAP_FAILED) return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
        if (aligned > start) munmap(raw, aligned - start);
        const std::size_t tail = start + kHugePageBytes - aligned;
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
        block = reinterpret_cast<void*>(aligned);
    }
    madvise(block, length, MADV_HUGEPAGE);  // advice only: without huge pages it still works
    // Fresh anonymous pages read as zero bytes, which is transparent black; Color32 is an
    // implicit-lifetime type, so the pixels need no construction pass that would touch them.
    return Adopt(std::launder(static_cast<Color32*>(block)), count, length, true);
}

PixelBlock::~PixelBlock() {
    Release(data_, mappedBytes_);
}

Texture2D::Texture2D(int width, int height, bool mipChain) : mipChain_(mipChain) {
    if (!ValidSize(width, height)) return;
    width_ = width;
    height_ = height;
    OwnPixels(true);
}

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels, bool mipChain)
    : mipChain_(mipChain) {
    if (!ValidSize(width, height)) return;
    width_ = width;
    height_ = height;
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        OwnPixels(true);
        return;
    }
    auto held = std::make_shared<std::vector<Color32>>(std::move(pixels));
    pixels_ = held->data();
    count_ = held->size();
    storage_ = std::move(held);
}

Texture2D::Texture2D(int width, int height, std::shared_ptr<PixelBlock> block, std::size_t offset,
                     bool mipChain)
    : mipChain_(mipChain) {
    if (!ValidSize(width, height)) return;
    width_ = width;
    height_ = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!block || offset > block->Size() || block->Size() - offset < count) {
        OwnPixels(true);
        return;
    }
    pixels_ = block->Data() + offset;
    count_ = count;
    storage_ = std::move(block);
}

Texture2D::Texture2D(const Texture2D& other)
    : Asset(other),
      width_(other.width_),
      height_(other.height_),
      mipChain_(other.mipChain_),
      filterMode_(other.filterMode_),
      wrapMode_(other.wrapMode_),
      applyCount_(other.applyCount_) {
    if (other.count_ == 0) return;
    OwnPixels(false);  // every pixel is copied over
    if (count_ == other.count_) std::memcpy(pixels_, other.pixels_, count_ * sizeof(Color32));
}

void Texture2D::OwnPixels(bool clear) {
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::shared_ptr<PixelBlock> block =
        clear ? PixelBlock::Allocate(count) : PixelBlock::AllocateForOverwrite(count);
    if (!block) {
        // Out of memory: an empty texture rather than a throw from a constructor.
        width_ = height_ = 0;
        return;
    }
    pixels_ = block->Data();
    count_ = count;
    storage_ = std::move(block);
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != count_) return false;
    if (count_ > 0) std::memcpy(pixels_, pixels.data(), count_ * sizeof(Color32));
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
