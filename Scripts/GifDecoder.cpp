#include "GifDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "GifDecoderSteps.h"

using platform::Color32;
using platform::PixelBlock;

namespace {

using gif_steps::kMaxCodeSize;
using gif_steps::kTableSize;

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;

constexpr float kDefaultDelay = 0.1f;  // seconds, for no control block or a stored 0

// Through a local copy, so that a source that overlaps the destination is read whole first.
inline void Copy16(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t step[16];
    std::memcpy(step, src, 16);
    std::memcpy(dst, step, 16);
}

// Copies n >= 1 bytes in 16-byte steps. The n bytes that matter all lie below dst, so no step
// reads one that this copy writes; the up to 15 bytes written past dst + n are overwritten by
// the strings that follow, or lie in the slack past the output's end.
inline void CopyString(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    std::size_t i = 0;
    do {
        Copy16(dst + i, src + i);
        i += 16;
    } while (i < n);
}

// A stream of k codes expands to at most k(k + 1) / 2 indices: each new string is at most one
// byte longer than the longest before it.
std::size_t MaxExpansion(std::size_t dataBytes, int minCodeSize) {
    const std::size_t maxCodes = dataBytes * 8 / static_cast<std::size_t>(minCodeSize + 1) + 1;
    return maxCodes < 2 * kTableSize ? maxCodes * (maxCodes + 1) / 2 : maxCodes * kTableSize;
}

// Rows of an image `height` rows tall that the interlace pass from `start` by `step` visits.
constexpr int RowsInPass(int height, int start, int step) {
    return start < height ? (height - start + step - 1) / step : 0;
}

void ReadColors(std::span<const std::uint8_t> data, std::size_t& pos, int count, Color32* out) {
    for (int i = 0; i < count; ++i) {
        out[i] = Color32(data[pos], data[pos + 1], data[pos + 2], 255);
        pos += 3;
    }
}

}  // namespace

// ---- LZW ------------------------------------------------------------------------------------

namespace gif_steps {

LzwDecoder::LzwDecoder() = default;

std::size_t LzwDecoder::Capacity() const {
    return size_ < kRootBytes + kSlack ? 0 : size_ - kRootBytes - kSlack;
}

void LzwDecoder::Reserve(std::size_t count) {
    if (size_ >= kRootBytes + count + kSlack) return;
    // Not cleared: every byte is written before it counts. The old bytes come along, the root
    // strings among them.
    std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[kRootBytes + count + kSlack]);
    if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
    buffer_ = std::move(grown);
    size_ = kRootBytes + count + kSlack;
}

bool LzwDecoder::Grow(std::size_t used, std::size_t n, std::size_t limit) {
    const bool fits = n <= limit - used;
    Reserve(fits ? std::min(limit, std::max(used + n, 2 * Capacity())) : limit);
    return fits;
}

// Aligned to a cache line, so that where its loop lands does not depend on the code before it.
__attribute__((aligned(64))) std::span<const std::uint8_t> LzwDecoder::Decode(
    std::span<const std::uint8_t> data, int minCodeSize, std::size_t sizeHint, std::size_t limit) {
    if (minCodeSize < 0 || minCodeSize > GifDecoder::kMaxMinCodeSize) return {};
    const int clearCode = 1 << minCodeSize;
    const int eoiCode = clearCode + 1;
    limit = std::min(limit, MaxExpansion(data.size(), minCodeSize));
    Reserve(std::min(sizeHint, limit));
    for (; rootsReady_ < clearCode; ++rootsReady_) {
        buffer_[static_cast<std::size_t>(rootsReady_)] = static_cast<std::uint8_t>(rootsReady_);
        offset_[rootsReady_] = static_cast<std::uint32_t>(rootsReady_);
        length_[rootsReady_] = 1;
    }

    // Everything the loop touches is a local or one of the tables, and no local has its address
    // taken, so the stores into the output never force the decoder's state back to memory.
    std::uint32_t* const offset = offset_.data();
    std::uint16_t* const length = length_.data();
    std::uint8_t* base = buffer_.get();
    std::uint8_t* out = base + kRootBytes;
    std::uint8_t* end = out + std::min(Capacity(), limit);

    const std::uint8_t* in = data.data();
    const std::uint8_t* const inEnd = in + data.size();
    // Pending input bits, the next code lowest. Bits above `bitsInBuffer` may already hold the
    // following input bytes; each refill ORs in the same bytes at the same places.
    std::uint64_t bitBuffer = 0;
    int bitsInBuffer = 0;

    int codeSize = minCodeSize + 1;
    int codeMask = (1 << codeSize) - 1;
    int nextCode = eoiCode + 1;
    highestNext_ = nextCode;
    // The previous code's string ends where `out` points: it starts prevLength bytes before.
    std::uint32_t prevLength = 0;

    // A clear code only resets the width and the next free entry: the roots never change, and
    // entries at or above the next free one are not read before they are added again.
    auto InitTable = [&]() __attribute__((always_inline)) {
        highestNext_ = std::max(highestNext_, nextCode);
        codeSize = minCodeSize + 1;
        codeMask = (1 << codeSize) - 1;
        nextCode = eoiCode + 1;
    };

    // At the end of the data every read gives the end code.
    auto ReadCode = [&]() __attribute__((always_inline))->int {
        if (bitsInBuffer < codeSize) {
            if (inEnd - in >= 8) {
                std::uint64_t word;
                std::memcpy(&word, in, 8);
                bitBuffer |= word << bitsInBuffer;
                const int take = (63 - bitsInBuffer) >> 3;
                in += take;
                bitsInBuffer += take * 8;
            } else {
                while (bitsInBuffer < codeSize) {
                    if (in == inEnd) return eoiCode;
                    bitBuffer |= static_cast<std::uint64_t>(*in++) << bitsInBuffer;
                    bitsInBuffer += 8;
                }
            }
        }
        const int code = static_cast<int>(bitBuffer & static_cast<std::uint64_t>(codeMask));
        bitBuffer >>= codeSize;
        bitsInBuffer -= codeSize;
        return code;
    };

    // Room for `n` more bytes, growing the output by doubling but never past `limit`. False when
    // the limit cuts the string; the room then reaches the limit. Out of line and without
    // references to the loop's locals, which can then stay in registers.
    auto MakeRoom = [&](std::size_t n) __attribute__((always_inline))->bool {
        const std::size_t used = static_cast<std::size_t>(out - (base + kRootBytes));
        const bool fits = Grow(used, n, limit);
        base = buffer_.get();
        out = base + kRootBytes + used;
        end = base + kRootBytes + std::min(Capacity(), limit);
        return fits;
    };
    // What fits of a string the limit cuts, from its first byte on, one byte at a time: a string
    // not yet in the table reads its own first byte back.
    auto OutputCut = [&](const std::uint8_t* src) __attribute__((always_inline)) {
        for (std::size_t i = 0, fits = static_cast<std::size_t>(end - out); i < fits; ++i)
            out[i] = src[i];
        out = end;
    };

    int code = 0;
    // The first code of a table generation, at the start and after every clear code: only roots
    // are in the table then, so anything else is corrupt. False when decoding ends.
    auto FirstCode = [&]() __attribute__((always_inline))->bool {
        do {
            InitTable();
            code = ReadCode();
        } while (code == clearCode);
        if (code >= eoiCode) return false;
        if (out == end && !MakeRoom(1)) return false;
        prevLength = 1;
        *out++ = static_cast<std::uint8_t>(code);
        code = ReadCode();
        return true;
    };

    if (!FirstCode()) code = eoiCode;
    for (;;) {
        if (static_cast<unsigned>(code - clearCode) < 2u) {
            if (code == eoiCode || !FirstCode()) break;
            continue;
        }
        // OutputCode: the string of a code in the table is a copy of bytes written before; the
        // one not yet in the table is the previous string followed by its own first byte.
        std::uint32_t n;
        if (code < nextCode) {
            n = length[code];
            if (n > static_cast<std::size_t>(end - out) && !MakeRoom(n)) {
                OutputCut(base + offset[code]);
                break;
            }
            CopyString(out, base + offset[code], n);
        } else if (code == nextCode) {
            n = prevLength + 1;
            if (n > static_cast<std::size_t>(end - out) && !MakeRoom(n)) {
                OutputCut(out - prevLength);
                break;
            }
            const std::uint8_t* src = out - prevLength;
            CopyString(out, src, prevLength);
            out[prevLength] = *src;
        } else {
            break;  // above the next free entry: no valid stream holds it
        }
        if (nextCode < kTableSize) {
            // The previous string and the first byte of this one, side by side in the output.
            offset[nextCode] = static_cast<std::uint32_t>(out - base) - prevLength;
            length[nextCode] = static_cast<std::uint16_t>(prevLength + 1);
            ++nextCode;
            if (nextCode > codeMask && codeSize < kMaxCodeSize) {
                ++codeSize;
                codeMask = (1 << codeSize) - 1;
            }
        }
        prevLength = n;
        out += n;
        code = ReadCode();
    }

    highestNext_ = std::max(highestNext_, nextCode);
    for (int i = eoiCode + 1; i < std::min(highestNext_, rootsReady_); ++i) {
        offset_[i] = static_cast<std::uint32_t>(i);
        length_[i] = 1;
    }
    return {base + kRootBytes, static_cast<std::size_t>(out - (base + kRootBytes))};
}

}  // namespace gif_steps

namespace {

// LZW decompression of an image that reaches past the canvas, drawing only the indices that land
// on it and decoding no further than the last of them. The string table is a prefix tree: each
// entry knows its prefix, last byte, first byte and length, so a string whose indices all fall
// off the canvas costs constant time. A visible part of a string is written back to front from
// the ancestor whose string ends where that part ends, reached through jump pointers (each entry
// keeps one, placed so that any ancestor is reached in O(log length) steps), so the columns and
// rows that fall off the canvas between two visible parts are skipped rather than walked.
class ClippedLzw {
  public:
    // The stored rows that land on the canvas, in at most four runs (one per interlace pass);
    // of each, the first `columns` indices land.
    struct Run {
        std::uint64_t firstStored;  // stored row index of the run's first row
        std::uint64_t count;
        int firstRow;  // image row of the run's first stored row
        int step;      // image rows from one stored row of the run to the next
    };
    struct Target {
        std::uint64_t width;    // image width in indices
        std::uint64_t columns;  // of each row, this many from its start land on the canvas
        Run runs[4];
        int runCount;
        Color32* origin;           // canvas pixel of image row 0, column 0
        std::ptrdiff_t rowStride;  // pixels from one image row to the next
        const Color32* palette;    // alpha 0: leave the pixel
    };

    // Decodes `data` and draws what lands; true when every index that lands was given.
    bool Decode(std::span<const std::uint8_t> data, int minCodeSize, const Target& target);

  private:
    void DrawString(int code, std::uint64_t pos, const Target& t) const;
    // The first stream position at or after `pos` that lands, or kNever.
    static std::uint64_t NextLanding(std::uint64_t pos, const Target& t);
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};

    std::array<std::uint16_t, kTableSize> prefix_;
    std::array<std::uint16_t, kTableSize> jump_;
    std::array<std::uint16_t, kTableSize> depth_;  // string length
    std::array<std::uint8_t, kTableSize> suffix_;  // last byte
    std::array<std::uint8_t, kTableSize> first_;   // first byte
    int rootsReady_ = 0;                           // as in gif_steps::LzwDecoder

    void SetRoot(int i) {
        prefix_[i] = jump_[i] = static_cast<std::uint16_t>(i);
        depth_[i] = 1;
        suffix_[i] = first_[i] = static_cast<std::uint8_t>(i);
    }
};

std::uint64_t ClippedLzw::NextLanding(std::uint64_t pos, const Target& t) {
    const std::uint64_t row = pos / t.width;
    const std::uint64_t column = pos - row * t.width;
    for (int i = 0; i < t.runCount; ++i) {
        const Run& r = t.runs[i];
        if (row < r.firstStored) return r.firstStored * t.width;
        if (row < r.firstStored + r.count) {
            if (column < t.columns) return pos;
            if (row + 1 < r.firstStored + r.count) return (row + 1) * t.width;
        }
    }
    return kNever;
}

void ClippedLzw::DrawString(int code, std::uint64_t pos, const Target& t) const {
    const std::uint64_t n = depth_[code];
    const std::uint64_t firstRow = pos / t.width;
    const std::uint64_t lastRow = (pos + n - 1) / t.width;
    int node = code;
    // Runs and rows from the last to the first, so the walk only goes towards the front.
    for (int i = t.runCount - 1; i >= 0; --i) {
        const Run& run = t.runs[i];
        const std::uint64_t lo = std::max(run.firstStored, firstRow);
        const std::uint64_t hi = std::min(run.firstStored + run.count, lastRow + 1);
        for (std::uint64_t r = hi; r-- > lo;) {
            const std::uint64_t rowStart = r * t.width;
            const std::uint64_t from = std::max(pos, rowStart);
            const std::uint64_t to = std::min(pos + n, rowStart + t.columns);
            if (to <= from) continue;
            const int a = static_cast<int>(from - pos);  // string offsets [a, b) land here
            const int b = static_cast<int>(to - pos);
            while (depth_[node] > b) node = depth_[jump_[node]] >= b ? jump_[node] : prefix_[node];
            const int y = run.firstRow + static_cast<int>(r - run.firstStored) * run.step;
            Color32* dst = t.origin + y * t.rowStride + (from - rowStart);
            for (int k = b - 1;; --k) {
                const Color32 c = t.palette[suffix_[node]];
                if (c.a != 0) dst[k - a] = c;
                if (k == a) break;
                node = prefix_[node];
            }
        }
    }
}

bool ClippedLzw::Decode(std::span<const std::uint8_t> data, int minCodeSize, const Target& t) {
    // One past the last stream position that lands, in the last run (runs are in stream order).
    std::uint64_t stop = 0;
    if (t.runCount > 0) {
        const auto& last = t.runs[t.runCount - 1];
        stop = (last.firstStored + last.count - 1) * t.width + t.columns;
    }
    if (minCodeSize < 0 || minCodeSize > GifDecoder::kMaxMinCodeSize) return stop == 0;
    const int clearCode = 1 << minCodeSize;
    const int eoiCode = clearCode + 1;
    for (; rootsReady_ < clearCode; ++rootsReady_) SetRoot(rootsReady_);

    std::uint64_t pos = 0;  // stream position of the next index
    std::uint64_t landing = NextLanding(0, t);
    auto Emit = [&](int code) {
        const std::uint64_t n = depth_[code];
        if (pos + n > landing) {
            DrawString(code, pos, t);
            landing = NextLanding(pos + n, t);
        }
        pos += n;
    };

    const std::uint8_t* in = data.data();
    const std::uint8_t* const inEnd = in + data.size();
    std::uint32_t bitBuffer = 0;
    int bitsInBuffer = 0;
    int codeSize = minCodeSize + 1;
    int nextCode = eoiCode + 1;
    int highestNext = nextCode;
    auto ReadCode = [&]() -> int {
        while (bitsInBuffer < codeSize) {
            if (in == inEnd) return eoiCode;
            bitBuffer |= static_cast<std::uint32_t>(*in++) << bitsInBuffer;
            bitsInBuffer += 8;
        }
        const int code = static_cast<int>(bitBuffer & ((1u << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitsInBuffer -= codeSize;
        return code;
    };
    auto Add = [&](int prev, std::uint8_t last) {
        const int k = nextCode++;
        prefix_[k] = static_cast<std::uint16_t>(prev);
        suffix_[k] = last;
        first_[k] = first_[prev];
        depth_[k] = static_cast<std::uint16_t>(depth_[prev] + 1);
        // Skew-binary jump pointers: jump two equal jumps at once, else one step up.
        const int j = jump_[prev];
        const int jj = jump_[j];
        jump_[k] = static_cast<std::uint16_t>(
            depth_[prev] - depth_[j] == depth_[j] - depth_[jj] ? jj : prev);
        if (nextCode > (1 << codeSize) - 1 && codeSize < kMaxCodeSize) ++codeSize;
    };

    int prev = 0;
    bool first = true;
    while (pos < stop) {
        const int code = ReadCode();
        if (code == clearCode) {
            highestNext = std::max(highestNext, nextCode);
            codeSize = minCodeSize + 1;
            nextCode = eoiCode + 1;
            first = true;
            continue;
        }
        if (code == eoiCode) break;
        if (first) {
            if (code >= nextCode) break;
            first = false;
        } else if (code < nextCode) {
            if (nextCode < kTableSize) Add(prev, first_[code]);
        } else if (code == nextCode) {
            Add(prev, first_[prev]);
        } else {
            break;
        }
        Emit(code);
        prev = code;
    }

    highestNext = std::max(highestNext, nextCode);
    for (int i = eoiCode + 1; i < std::min(highestNext, rootsReady_); ++i) SetRoot(i);
    return pos >= stop;
}

}  // namespace

// ---- readers --------------------------------------------------------------------------------

std::uint16_t GifDecoder::ReadUInt16(std::span<const std::uint8_t> data, std::size_t& pos) {
    // Callers check that both bytes are there; a byte past the end reads as 0.
    const unsigned lo = pos < data.size() ? data[pos] : 0u;
    const unsigned hi = pos + 1 < data.size() ? data[pos + 1] : 0u;
    pos += 2;
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::vector<Color32> GifDecoder::ReadColorTable(std::span<const std::uint8_t> data,
                                                std::size_t& pos, int count) {
    std::vector<Color32> table(static_cast<std::size_t>(count));
    ReadColors(data, pos, count, table.data());
    return table;
}

void GifDecoder::SkipSubBlocks(std::span<const std::uint8_t> data, std::size_t& pos) {
    while (pos < data.size()) {
        const std::uint8_t size = data[pos++];
        if (size == 0) return;
        pos += size;
    }
}

std::vector<std::uint8_t> GifDecoder::ReadSubBlockData(std::span<const std::uint8_t> data,
                                                       std::size_t& pos) {
    std::vector<std::uint8_t> out;
    ReadSubBlockData(data, pos, out);
    return out;
}

void GifDecoder::ReadSubBlockData(std::span<const std::uint8_t> data, std::size_t& pos,
                                  std::vector<std::uint8_t>& out) {
    // Measures the chain first, so the bytes are gathered without regrowing.
    std::size_t total = 0;
    for (std::size_t p = pos; p < data.size();) {
        const std::uint8_t size = data[p++];
        if (size == 0) break;
        total += std::min<std::size_t>(size, data.size() - p);
        p += size;
    }
    out.resize(total);
    std::size_t filled = 0;
    while (pos < data.size()) {
        const std::uint8_t size = data[pos++];
        if (size == 0) break;
        const std::size_t available = std::min<std::size_t>(size, data.size() - pos);
        if (available == 0) break;  // cut off right after its size byte
        std::memcpy(out.data() + filled, data.data() + pos, available);
        filled += available;
        pos += size;
    }
}

// ---- drawing --------------------------------------------------------------------------------

int GifDecoder::DeinterlaceRow(int localY, int height, const int* start, const int* step) {
    // Counts whole passes instead of visiting their rows, so each call is constant time.
    int remaining = localY;
    for (int p = 0; p < 4; ++p) {
        if (remaining < 0) break;
        const int rows = RowsInPass(height, start[p], step[p]);
        if (remaining < rows) return start[p] + remaining * step[p];
        remaining -= rows;
    }
    return localY;
}

namespace {

// One row of an image. Kept out of line with its own alignment, so that its speed does not
// depend on where the surrounding code happens to land.
__attribute__((noinline, aligned(64))) void DrawRow(Color32* dst, const std::uint8_t* src, int n,
                                                    const Color32* palette, bool opaque) {
    if (opaque) {
        for (int i = 0; i < n; ++i) dst[i] = palette[src[i]];
        return;
    }
    // Without a branch, which transparent pixels would mispredict: palette alphas are 255 or 0,
    // so the top bit of the colour as a word says which of the two pixels stays. The empty asm
    // hides where the mask comes from, or the compiler turns the blend back into a branch.
    for (int i = 0; i < n; ++i) {
        const auto c = std::bit_cast<std::uint32_t>(palette[src[i]]);
        const auto d = std::bit_cast<std::uint32_t>(dst[i]);
        std::uint32_t draw = 0u - (c >> 31);
        asm("" : "+r"(draw));
        dst[i] = std::bit_cast<Color32>((c & draw) | (d & ~draw));
    }
}

}  // namespace

void GifDecoder::DrawFrame(const CanvasView& canvas, std::span<const std::uint8_t> indices,
                           const Color32* palette, bool opaque, int left, int top, int w, int h,
                           bool interlaced) {
    const int columns = std::min(left + w, canvas.canvasW) - left;  // those that land
    if (w <= 0 || h <= 0 || columns <= 0 || top >= canvas.canvasH) return;

    const std::size_t count = indices.size();
    const std::size_t rowStride = static_cast<std::size_t>(w);
    std::size_t k = 0;  // index of the first index of the stored row
    for (int localY = 0; localY < h && k < count; ++localY, k += rowStride) {
        const int row = interlaced ? DeinterlaceRow(localY, h, passStart, passStep) : localY;
        const int y = top + row;
        if (y >= canvas.canvasH) {
            if (!interlaced) break;  // every later row lies lower still
            continue;
        }
        const int n = static_cast<int>(std::min<std::size_t>(columns, count - k));
        DrawRow(canvas.Row(y) + left, indices.data() + k, n, palette, opaque);
    }
}

// ---- decoding -------------------------------------------------------------------------------

// The state of one Decode call and its steps, one per part of the format: the logical screen,
// the blocks between images (extensions, graphic control), the image descriptor, the image
// data, the frame and the disposal.
struct GifDecodeState {
    using Reason = GifDecoder::StopReason;

    GifDecodeState(std::span<const std::uint8_t> bytes, const GifDecoder::Limits& budget)
        : data(bytes), limits(budget) {}

    std::span<const std::uint8_t> data;
    const GifDecoder::Limits& limits;
    std::size_t pos = 0;
    GifDecoder::DecodeResult result;

    // Logical screen.
    int canvasW = 0;
    int canvasH = 0;
    std::size_t canvasPixels = 0;
    bool hasGlobalTable = false;
    int globalCount = 0;
    std::array<Color32, 256> globalPalette{};  // alpha 0 past the table's end

    // Graphic control state: applies to the next image that has a colour table.
    float delay = kDefaultDelay;
    int disposal = 0;
    bool hasTransparency = false;
    std::uint8_t transparentIdx = 0;

    // The image being decoded.
    int left = 0, top = 0, w = 0, h = 0;
    bool interlaced = false;
    bool hasLocalTable = false;
    int localCount = 0;
    std::array<Color32, 256> localPalette{};  // alpha 0 from localZeroFrom on
    int localZeroFrom = 0;
    // The colours the image is drawn with: one of the two palettes, its transparent index set
    // to alpha 0 while the image is drawn.
    Color32* colours = nullptr;
    int colourCount = 0;

    // Frames: one slot of canvasPixels pixels each in `block`, texture orientation (row 0 the
    // bottom row). A frame starts from `base`, the canvas the earlier frames left: null for
    // transparent black, else the slot of an earlier frame, with the clear rectangle cleared
    // after a disposal 2. `slotsCleared`: the slots hold transparent black until written.
    std::shared_ptr<PixelBlock> block;
    bool slotsCleared = false;
    std::size_t slots = 0;
    const Color32* base = nullptr;
    bool clearBase = false;
    int clearLeft = 0, clearTop = 0, clearRight = 0, clearBottom = 0;

    // Reused image by image.
    std::vector<std::uint8_t> imageData;
    gif_steps::LzwDecoder lzw;
    std::unique_ptr<ClippedLzw> clipped;

    enum class Next { Image, End };

    bool AtEnd() const { return pos >= data.size(); }
    Next Stop(Reason reason) {
        result.reason = reason;
        return Next::End;
    }

    bool ReadScreen();
    Next NextImage(bool counting);
    void ReadGraphicControl();
    Next ReadImageDescriptor(bool counting);
    std::size_t CountImages();
    void Run();
    Next MakeFrame();
    // A frame's pixels seen as its canvas: canvas row y is texture row canvasH - 1 - y.
    GifDecoder::CanvasView FrameView(const Color32* pixels) const {
        return {const_cast<Color32*>(pixels) + (canvasH - 1) * static_cast<std::size_t>(canvasW),
                -static_cast<std::ptrdiff_t>(canvasW), canvasW, canvasH};
    }
    void StartFrame(const GifDecoder::CanvasView& view, const int (&cover)[4]);
    void DrawImage(const GifDecoder::CanvasView& view, int minCodeSize);
    void Dispose(const Color32* pixels);
};

// Logical screen descriptor and global colour table. False when there is nothing to decode.
bool GifDecodeState::ReadScreen() {
    const std::size_t size = data.size();
    if (size < 13) {
        result.reason = Reason::CutOff;  // a short file with no GIF signature says NotAGif later
        return false;
    }
    pos = 6;  // signature and version are not checked
    canvasW = GifDecoder::ReadUInt16(data, pos);
    canvasH = GifDecoder::ReadUInt16(data, pos);
    const std::uint8_t packed = data[pos];
    pos = 13;  // background colour index and pixel aspect ratio are not used

    hasGlobalTable = (packed & 0x80) != 0;
    if (hasGlobalTable) {
        globalCount = 1 << ((packed & 7) + 1);
        if (size - pos < static_cast<std::size_t>(globalCount) * 3) {
            result.reason = Reason::CutOff;
            return false;
        }
        const std::vector<Color32> table = GifDecoder::ReadColorTable(data, pos, globalCount);
        std::copy(table.begin(), table.end(), globalPalette.begin());
    }

    canvasPixels = static_cast<std::size_t>(canvasW) * static_cast<std::size_t>(canvasH);
    if (canvasW == 0 || canvasH == 0) {
        result.reason = Reason::NotAGif;
    } else if (canvasW > platform::Texture2D::kMaxDimension ||
               canvasH > platform::Texture2D::kMaxDimension ||
               canvasPixels > limits.maxCanvasPixels) {
        result.reason = Reason::CanvasTooLarge;
    } else if (AtEnd()) {
        result.reason = Reason::CutOff;
    } else {
        return true;
    }
    // Nothing is decoded, but the images are still counted for the caller.
    result.imagesInFile = CountImages();
    return false;
}

// Graphic control extension, from its label on: block size (taken as 4), packed, delay (2),
// transparent index, terminator. The caller checks that the index byte is there.
void GifDecodeState::ReadGraphicControl() {
    const std::uint8_t packed = data[pos + 1];
    std::size_t delayPos = pos + 2;
    const std::uint16_t stored = GifDecoder::ReadUInt16(data, delayPos);
    transparentIdx = data[pos + 4];
    disposal = (packed >> 2) & 7;
    hasTransparency = (packed & 1) != 0;
    delay = stored == 0 ? kDefaultDelay : static_cast<float>(stored) / 100.0f;
    pos += 6;
}

// Image descriptor and local colour table, after the separator. While counting, the table is
// passed over unread.
GifDecodeState::Next GifDecodeState::ReadImageDescriptor(bool counting) {
    const std::size_t size = data.size();
    if (size - pos < 9) return Stop(Reason::CutOff);
    left = GifDecoder::ReadUInt16(data, pos);
    top = GifDecoder::ReadUInt16(data, pos);
    w = GifDecoder::ReadUInt16(data, pos);
    h = GifDecoder::ReadUInt16(data, pos);
    const std::uint8_t packed = data[pos++];
    interlaced = (packed & 0x40) != 0;
    hasLocalTable = (packed & 0x80) != 0;
    if (hasLocalTable) {
        localCount = 2 << (packed & 7);
        if (size - pos < static_cast<std::size_t>(localCount) * 3) return Stop(Reason::CutOff);
        if (counting)
            pos += static_cast<std::size_t>(localCount) * 3;
        else
            ReadColors(data, pos, localCount, localPalette.data());
    }
    return Next::Image;
}

// The blocks up to the next image that has a colour table. Starts a new graphic control state,
// as every frame does.
GifDecodeState::Next GifDecodeState::NextImage(bool counting) {
    delay = kDefaultDelay;
    disposal = 0;
    hasTransparency = false;
    transparentIdx = 0;
    const std::size_t size = data.size();
    for (;;) {
        if (AtEnd()) return Stop(Reason::CutOff);
        const std::uint8_t introducer = data[pos++];
        if (introducer == kExtensionIntroducer) {
            if (AtEnd()) return Stop(Reason::CutOff);
            const std::uint8_t label = data[pos++];
            if (label == kGraphicControlLabel) {
                if (pos + 4 >= size) return Stop(Reason::CutOff);
                ReadGraphicControl();
            } else {
                GifDecoder::SkipSubBlocks(data, pos);
            }
        } else if (introducer == kImageSeparator) {
            if (ReadImageDescriptor(counting) == Next::End) return Next::End;
            if (hasLocalTable || hasGlobalTable) return Next::Image;
            // No colour table at all: the image is passed over and the control state carries
            // on to the next one.
            ++pos;  // LZW minimum code size
            GifDecoder::SkipSubBlocks(data, pos);
        } else if (introducer == kTrailer) {
            return Stop(Reason::Complete);
        } else {
            GifDecoder::SkipSubBlocks(data, pos);
        }
    }
}

// Images that would make a frame, from the current position on, by the same walk as decoding
// but with each image's data skipped. Leaves the position and reason as they were.
std::size_t GifDecodeState::CountImages() {
    const std::size_t start = pos;
    const Reason reason = result.reason;
    std::size_t count = 0;
    while (NextImage(true) == Next::Image) {
        if (AtEnd()) break;  // cut off before the minimum code size: no frame
        ++count;
        ++pos;
        GifDecoder::SkipSubBlocks(data, pos);
    }
    pos = start;
    result.reason = reason;
    return count;
}

// Decode's steps in file order: the screen, a walk that counts the images, the frame storage
// for exactly those the budget allows, then image after image.
void GifDecodeState::Run() {
    if (!ReadScreen()) return;
    result.imagesInFile = CountImages();
    slots = std::min(
        {result.imagesInFile, limits.maxFrames, limits.maxTotalFramePixels / canvasPixels});
    if (slots > 0) {
        block = PixelBlock::AllocateForOverwrite(slots * canvasPixels);
        if (!block) {
            result.reason = Reason::OutOfMemory;
            return;
        }
        slotsCleared = block->Cleared();
    }
    result.frames.reserve(slots);
    while (NextImage(false) == Next::Image)
        if (MakeFrame() == Next::End) break;
}

// Composes the frame of the image just described into the next slot and makes its texture.
GifDecodeState::Next GifDecodeState::MakeFrame() {
    if (result.frames.size() >= limits.maxFrames) return Stop(Reason::OverFrameBudget);
    if ((result.frames.size() + 1) * canvasPixels > limits.maxTotalFramePixels)
        return Stop(Reason::OverPixelBudget);
    if (AtEnd()) return Stop(Reason::CutOff);  // cut off before the minimum code size
    const std::size_t slot = result.frames.size();
    if (slot >= slots) return Stop(Reason::OverPixelBudget);  // the count walk saw no more

    if (hasLocalTable) {
        if (localCount < localZeroFrom)
            std::fill(localPalette.begin() + localCount, localPalette.begin() + localZeroFrom,
                      Color32{});
        localZeroFrom = localCount;
    }
    colours = hasLocalTable ? localPalette.data() : globalPalette.data();
    colourCount = hasLocalTable ? localCount : globalCount;
    const Color32 transparentColour = colours[transparentIdx];
    if (hasTransparency) colours[transparentIdx] = Color32{};

    Color32* const pixels = block->Data() + slot * canvasPixels;
    const int minCodeSize = data[pos++];
    DrawImage(FrameView(pixels), minCodeSize);
    colours[transparentIdx] = transparentColour;

    auto& texture = platform::AssetStore::Create<platform::Texture2D>(canvasW, canvasH, block,
                                                                      slot * canvasPixels, false);
    texture.SetFilterMode(platform::FilterMode::Point);
    texture.SetWrapMode(platform::WrapMode::Clamp);
    texture.Apply();
    result.frames.push_back(
        GifDecoder::GifFrame{platform::Ref<platform::Texture2D>(texture), delay});
    Dispose(pixels);
    return Next::Image;
}

// The canvas the earlier frames left, in the frame's own pixels, except inside `cover`: the
// rectangle (left, top, right, bottom) that the image is about to write whole, whose pixels are
// then written once only.
void GifDecodeState::StartFrame(const GifDecoder::CanvasView& view, const int (&cover)[4]) {
    // Transparent black, which a cleared slot already holds until its frame writes it.
    if (!base && slotsCleared) return;
    const auto [coverLeft, coverTop, coverRight, coverBottom] = cover;
    const Color32* const from = base ? FrameView(base).Row(0) : nullptr;
    // `n` pixels of canvas row y from column x: the earlier canvas's, or transparent black.
    const auto copy = [&](int y, int x, int n) {
        if (n <= 0) return;
        Color32* dst = view.Row(y) + x;
        if (from)
            std::memcpy(dst, from + y * view.rowStride + x,
                        static_cast<std::size_t>(n) * sizeof(Color32));
        else
            std::fill(dst, dst + n, Color32{});
    };
    if (coverLeft >= coverRight || coverTop >= coverBottom) {
        // Canvas row canvasH - 1 is the slot's first: the whole slot at once.
        const int last = canvasH - 1;
        if (from)
            std::memcpy(view.Row(last), from + last * view.rowStride,
                        canvasPixels * sizeof(Color32));
        else
            std::fill(view.Row(last), view.Row(last) + canvasPixels, Color32{});
    } else {
        for (int y = 0; y < canvasH; ++y) {
            if (y < coverTop || y >= coverBottom) {
                copy(y, 0, canvasW);
            } else {
                copy(y, 0, coverLeft);
                copy(y, coverRight, canvasW - coverRight);
            }
        }
    }
    if (!clearBase) return;
    const auto clear = [&](int y, int x0, int x1) {
        if (x1 > x0) std::fill(view.Row(y) + x0, view.Row(y) + x1, Color32{});
    };
    for (int y = clearTop; y < clearBottom; ++y) {
        if (y < coverTop || y >= coverBottom) {
            clear(y, clearLeft, clearRight);
        } else {
            clear(y, clearLeft, std::min(clearRight, coverLeft));
            clear(y, std::max(clearLeft, coverRight), clearRight);
        }
    }
}

// The image data: decompressed as far as it lands on the canvas, and drawn over the canvas the
// earlier frames left.
void GifDecodeState::DrawImage(const GifDecoder::CanvasView& view, int minCodeSize) {
    constexpr int kNoCover[4] = {0, 0, 0, 0};
    if (w == 0 || h == 0 || left >= canvasW || top >= canvasH) {
        GifDecoder::SkipSubBlocks(data, pos);  // nothing of it can land
        StartFrame(view, kNoCover);
        return;
    }
    GifDecoder::ReadSubBlockData(data, pos, imageData);
    const int columns = std::min(w, canvasW - left);
    const int rows = std::min(h, canvasH - top);
    if (columns == w && (rows == h || !interlaced)) {
        // Every index of the rows that land is drawn, and no index after them.
        const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(rows);
        const auto indices = lzw.Decode(imageData, minCodeSize, pixels, pixels);
        // Every string is made of roots, so an image of minimum code size m <= 8 holds indices
        // below 2^m only.
        const int reachable = minCodeSize <= 8 ? 1 << minCodeSize : 256;
        const bool opaque =
            reachable <= colourCount && !(hasTransparency && transparentIdx < reachable);
        const int whole[4] = {left, top, left + w, top + rows};
        StartFrame(view, opaque && indices.size() == pixels ? whole : kNoCover);
        GifDecoder::DrawFrame(view, indices, colours, opaque, left, top, w, h, interlaced);
        if (indices.size() < pixels) ++result.incompleteImages;
        return;
    }

    // Columns, or interlaced rows, that fall off the canvas.
    StartFrame(view, kNoCover);
    ClippedLzw::Target target{};
    target.width = static_cast<std::uint64_t>(w);
    target.columns = static_cast<std::uint64_t>(columns);
    if (!interlaced) {
        target.runs[target.runCount++] = {0, static_cast<std::uint64_t>(rows), 0, 1};
    } else {
        std::uint64_t stored = 0;
        for (int p = 0; p < 4; ++p) {
            const int start = GifDecoder::passStart[p], step = GifDecoder::passStep[p];
            const int inPass = RowsInPass(h, start, step);
            const int landing = RowsInPass(rows, start, step);
            if (landing > 0)
                target.runs[target.runCount++] = {stored, static_cast<std::uint64_t>(landing),
                                                  start, step};
            stored += static_cast<std::uint64_t>(inPass);
        }
    }
    target.origin = view.Row(top) + left;
    target.rowStride = view.rowStride;
    target.palette = colours;
    if (!clipped) clipped = std::make_unique<ClippedLzw>();
    if (!clipped->Decode(imageData, minCodeSize, target)) ++result.incompleteImages;
}

// Disposal of the frame just made, in `pixels`: what the next frame starts from.
void GifDecodeState::Dispose(const Color32* pixels) {
    if (disposal == 3) return;  // the canvas from before this image, which is `base` still
    base = pixels;
    clearBase = false;
    if (disposal == 2) {
        clearLeft = std::min(left, canvasW);
        clearTop = std::min(top, canvasH);
        clearRight = std::min(left + w, canvasW);
        clearBottom = std::min(top + h, canvasH);
        clearBase = clearLeft < clearRight && clearTop < clearBottom;
    }
}

GifDecoder::DecodeResult GifDecoder::DecodeWithReason(std::span<const std::uint8_t> data,
                                                      const Limits& limits) {
    GifDecodeState state(data, limits);
    state.Run();
    const bool signature = data.size() >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
    if (state.result.frames.empty() && !signature) state.result.reason = StopReason::NotAGif;
    return std::move(state.result);
}

GifDecoder::DecodeResult GifDecoder::DecodeWithReason(std::span<const std::uint8_t> data) {
    return DecodeWithReason(data, Limits{});
}

std::vector<GifDecoder::GifFrame> GifDecoder::Decode(std::span<const std::uint8_t> data) {
    return DecodeWithReason(data).frames;
}

std::vector<std::uint8_t> GifDecoder::DecompressLZW(std::span<const std::uint8_t> compressedData,
                                                    int minCodeSize, std::size_t pixelCount,
                                                    std::size_t maxCount) {
    gif_steps::LzwDecoder lzw;
    const auto indices =
        lzw.Decode(compressedData, minCodeSize, pixelCount, std::min(maxCount, kMaxImageIndices));
    return {indices.begin(), indices.end()};
}
