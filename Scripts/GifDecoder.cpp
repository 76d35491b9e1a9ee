#include "GifDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

using platform::Color32;

namespace {

constexpr int kTableSize = 4096;  // codes and entries 0..4095; 12-bit codes at most
constexpr int kMaxCodeSize = 12;

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;

constexpr float kDefaultDelay = 0.1f;  // seconds, for no control block or a stored 0

// The string table of one LZW decompression. Invariant kept by the decoder: every entry below
// `nextCode` of the current generation has a prefix chain that strictly descends to a root, and
// its length is the chain's length, so walking it never leaves the table.
struct LzwState {
    std::array<std::int32_t, kTableSize> prefix{};  // -1 for a root
    std::array<std::uint8_t, kTableSize> suffix{};
    std::array<std::int32_t, kTableSize> lengths{};  // 0 for an entry never set
};

struct GrowResult {
    std::size_t fits;  // bytes of the asked-for string that fit
};

// Grows the output for `n` more bytes after `used`, doubling but never past `limit`.
__attribute__((noinline)) GrowResult GrowOutput(std::vector<std::uint8_t>& output, std::size_t used,
                                                std::size_t n, std::size_t limit) {
    if (used + n <= limit) {
        output.resize(std::min(limit, std::max({used + n, output.size() * 2, std::size_t{4096}})));
        return {n};
    }
    output.resize(limit);
    return {limit - used};
}

}  // namespace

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
    for (auto& c : table) {
        c = Color32(data[pos], data[pos + 1], data[pos + 2], 255);
        pos += 3;
    }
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

int GifDecoder::DeinterlaceRow(int localY, int height, const int* passStart, const int* passStep) {
    // Counts whole passes instead of visiting their rows, so each call is constant time.
    int remaining = localY;
    for (int p = 0; p < 4; ++p) {
        if (remaining < 0) break;
        const int rows =
            passStart[p] < height ? (height - passStart[p] + passStep[p] - 1) / passStep[p] : 0;
        if (remaining < rows) return passStart[p] + remaining * passStep[p];
        remaining -= rows;
    }
    return localY;
}

void GifDecoder::DrawFrame(std::vector<Color32>& canvas, int canvasW, int canvasH,
                           std::span<const std::uint8_t> indices,
                           std::span<const Color32> colorTable, int left, int top, int w, int h,
                           bool interlaced, bool hasTransparency, std::uint8_t transparentIdx) {
    const int columns = std::min(left + w, canvasW) - left;  // columns that land on the canvas
    if (w <= 0 || h <= 0 || columns <= 0 || top >= canvasH) return;

    // Every table colour is opaque, so alpha 0 marks an index that leaves its pixel alone: the
    // transparent one and those past the end of a short table.
    std::array<Color32, 256> palette{};
    std::copy_n(colorTable.begin(), std::min<std::size_t>(colorTable.size(), 256), palette.begin());
    if (hasTransparency) palette[transparentIdx] = Color32{};

    const std::size_t count = indices.size();
    const std::size_t rowStride = static_cast<std::size_t>(w);
    std::size_t k = 0;  // index of the first index of the stored row
    for (int localY = 0; localY < h && k < count; ++localY, k += rowStride) {
        const int row = interlaced ? DeinterlaceRow(localY, h, passStart, passStep) : localY;
        const int y = top + row;
        if (y >= canvasH) {
            if (!interlaced) break;  // every later row lies lower still
            continue;
        }
        const std::uint8_t* src = indices.data() + k;
        const int n = static_cast<int>(std::min<std::size_t>(columns, count - k));
        Color32* dst = canvas.data() + static_cast<std::size_t>(y) * canvasW + left;
        for (int i = 0; i < n; ++i) {
            const Color32 c = palette[src[i]];
            dst[i] = c.a != 0 ? c : dst[i];
        }
    }
}

std::vector<std::uint8_t> GifDecoder::DecompressLZW(std::span<const std::uint8_t> compressedData,
                                                    int minCodeSize, std::size_t pixelCount,
                                                    std::size_t maxCount) {
    std::vector<std::uint8_t> output;
    DecompressLZW(compressedData, minCodeSize, pixelCount, maxCount, output);
    return output;
}

void GifDecoder::DecompressLZW(std::span<const std::uint8_t> compressedData, int minCodeSize,
                               std::size_t pixelCount, std::size_t maxCount,
                               std::vector<std::uint8_t>& output) {
    output.clear();
    if (minCodeSize < 0 || minCodeSize > kMaxMinCodeSize) return;
    maxCount = std::min(maxCount, kMaxImageIndices);
    // The capacity is preset to the pixel count, but never beyond what the data can expand to:
    // k codes give at most k(k+1)/2 bytes, as each new string is one byte longer at most.
    const std::size_t maxCodes = compressedData.size() * 8 / (minCodeSize + 1) + 1;
    const std::size_t maxExpansion =
        maxCodes < 2 * kTableSize ? maxCodes * (maxCodes + 1) / 2 : maxCodes * kTableSize;
    output.resize(std::min({pixelCount, maxCount, maxExpansion}));

    // Everything the loop touches is a local or one of the tables, and no local has its address
    // taken, so the byte stores into the output never force the decoder's state back to memory.
    LzwState s;
    std::int32_t* const prefix = s.prefix.data();
    std::uint8_t* const suffix = s.suffix.data();
    std::int32_t* const lengths = s.lengths.data();

    const int clearCode = 1 << minCodeSize;
    const int eoiCode = clearCode + 1;
    int codeSize = 0;
    int codeMask = 0;
    int nextCode = 0;

    const std::uint8_t* in = compressedData.data();
    const std::uint8_t* const inEnd = in + compressedData.size();
    // Pending input bits, the next code lowest. Bits above `bitsInBuffer` may already hold the
    // following input bytes; each refill ORs in the same bytes at the same places.
    std::uint64_t bitBuffer = 0;
    int bitsInBuffer = 0;

    std::uint8_t* outPos = output.data();
    std::uint8_t* outEnd = outPos + output.size();

    auto InitTable = [&] {
        for (int i = 0; i < clearCode; ++i) {
            prefix[i] = -1;
            suffix[i] = static_cast<std::uint8_t>(i);
            lengths[i] = 1;
        }
        codeSize = minCodeSize + 1;
        nextCode = eoiCode + 1;
        codeMask = (1 << codeSize) - 1;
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

    // Writes the string of a valid code back to front along its prefix chain. Returns false
    // when the output limit cut it short; what fits is kept, from its first byte on.
    auto OutputCode = [&](int code) __attribute__((always_inline))->bool {
        std::size_t n = static_cast<std::size_t>(lengths[code]);
        bool whole = true;
        if (static_cast<std::size_t>(outEnd - outPos) < n) {
            const std::size_t used = static_cast<std::size_t>(outPos - output.data());
            const std::size_t fits = GrowOutput(output, used, n, maxCount).fits;
            outPos = output.data() + used;
            outEnd = output.data() + output.size();
            for (std::size_t skip = n - fits; skip > 0; --skip) code = prefix[code];
            whole = fits == n;
            n = fits;
            if (n == 0) return false;
        }
        std::uint8_t* const start = outPos;
        std::uint8_t* p = start + n - 1;
        outPos += n;
        while (p != start) {
            *p-- = suffix[code];
            code = prefix[code];
        }
        *p = suffix[code];
        return whole;
    };

    // The first byte of the string of `code`, the one written last: the front of the output.
    auto FirstByte = [&](int code) __attribute__((always_inline))->std::uint8_t {
        return *(outPos - lengths[code]);
    };

    int prev = 0;
    int code = 0;
    // The first code of a table generation, at the start and after every clear code: only roots
    // are in the table then, so anything else is corrupt. False when decoding ends.
    auto FirstCode = [&]() __attribute__((always_inline))->bool {
        do {
            InitTable();
            code = ReadCode();
        } while (code == clearCode);
        if (code == eoiCode || code >= nextCode || !OutputCode(code)) return false;
        prev = code;
        code = ReadCode();
        return true;
    };

    if (!FirstCode()) code = eoiCode;
    for (;;) {
        if (code == clearCode) {
            if (!FirstCode()) break;
            continue;
        }
        if (code == eoiCode) break;

        if (code < nextCode) {
            if (!OutputCode(code)) break;
            if (nextCode < kTableSize) {
                prefix[nextCode] = prev;
                suffix[nextCode] = FirstByte(code);
                lengths[nextCode] = lengths[prev] + 1;
                ++nextCode;
            }
        } else if (code == nextCode) {
            // The string not yet in the table: prev's string followed by its own first byte,
            // prev's string being the one just written. Codes never pass 4095, so the table
            // has room for it.
            prefix[nextCode] = prev;
            suffix[nextCode] = FirstByte(prev);
            lengths[nextCode] = lengths[prev] + 1;
            ++nextCode;
            if (!OutputCode(code)) break;
        } else {
            break;  // above the next free entry: no valid stream holds it
        }
        if (nextCode > codeMask && codeSize < kMaxCodeSize) {
            ++codeSize;
            codeMask = (1 << codeSize) - 1;
        }
        prev = code;
        code = ReadCode();
    }
    output.resize(static_cast<std::size_t>(outPos - output.data()));
}

std::vector<GifDecoder::GifFrame> GifDecoder::Decode(std::span<const std::uint8_t> data) {
    std::vector<GifFrame> frames;
    const std::size_t size = data.size();
    if (size < 13) return frames;

    std::size_t pos = 6;  // signature and version are not checked
    const int canvasW = ReadUInt16(data, pos);
    const int canvasH = ReadUInt16(data, pos);
    const std::uint8_t screenPacked = data[pos];
    pos = 13;  // background colour index and pixel aspect ratio are not used

    std::vector<Color32> globalTable;
    if (screenPacked & 0x80) {
        const int count = 1 << ((screenPacked & 7) + 1);
        if (size - pos < static_cast<std::size_t>(count) * 3) return frames;
        globalTable = ReadColorTable(data, pos, count);
    }
    const bool hasGlobalTable = (screenPacked & 0x80) != 0;

    const std::size_t canvasPixels = static_cast<std::size_t>(canvasW) * canvasH;
    if (canvasW == 0 || canvasH == 0 || canvasW > platform::Texture2D::kMaxDimension ||
        canvasH > platform::Texture2D::kMaxDimension || canvasPixels > kMaxCanvasPixels)
        return frames;

    // Row 0 the top row; every pixel starts transparent black. Made with the first frame, so a
    // file without one costs no canvas.
    std::vector<Color32> canvas;
    std::vector<Color32> savedCanvas;
    // One image's compressed data and colour indices; the storage is reused image after image.
    std::vector<std::uint8_t> imageData;
    std::vector<std::uint8_t> indices;
    std::size_t framePixels = 0;

    if (pos >= size) return frames;

    for (;;) {
        // Graphic control state: applies to the next image that has a colour table.
        float delay = kDefaultDelay;
        int disposal = 0;
        bool hasTransparency = false;
        std::uint8_t transparentIdx = 0;

        int left = 0, top = 0, w = 0, h = 0;
        bool interlaced = false;
        std::vector<Color32> localTable;
        bool hasLocalTable = false;

        for (;;) {  // blocks up to the next drawable image
            const std::uint8_t block = data[pos++];
            if (block == kExtensionIntroducer) {
                if (pos >= size) return frames;
                const std::uint8_t label = data[pos++];
                if (label == kGraphicControlLabel) {
                    // Block size (taken as 4), packed, delay (2), transparent index, terminator.
                    if (pos + 4 >= size) return frames;
                    const std::uint8_t packed = data[pos + 1];
                    std::size_t delayPos = pos + 2;
                    const std::uint16_t stored = ReadUInt16(data, delayPos);
                    transparentIdx = data[pos + 4];
                    disposal = (packed >> 2) & 7;
                    hasTransparency = (packed & 1) != 0;
                    delay = stored == 0 ? kDefaultDelay : static_cast<float>(stored) / 100.0f;
                    pos += 6;
                } else {
                    SkipSubBlocks(data, pos);
                }
            } else if (block == kImageSeparator) {
                if (size - pos < 9) return frames;
                left = ReadUInt16(data, pos);
                top = ReadUInt16(data, pos);
                w = ReadUInt16(data, pos);
                h = ReadUInt16(data, pos);
                const std::uint8_t packed = data[pos++];
                interlaced = (packed & 0x40) != 0;
                hasLocalTable = (packed & 0x80) != 0;
                if (hasLocalTable) {
                    const int count = 2 << (packed & 7);
                    if (size - pos < static_cast<std::size_t>(count) * 3) return frames;
                    localTable = ReadColorTable(data, pos, count);
                }
                if (hasLocalTable || hasGlobalTable) break;
                // No colour table at all: the image is passed over and the control state
                // carries on to the next one.
                ++pos;  // LZW minimum code size
                SkipSubBlocks(data, pos);
            } else if (block == kTrailer) {
                return frames;
            } else {
                SkipSubBlocks(data, pos);
            }
            if (pos >= size) return frames;
        }

        if (frames.size() >= kMaxFrames || framePixels + canvasPixels > kMaxTotalFramePixels)
            return frames;

        if (canvas.empty()) canvas.resize(canvasPixels);
        if (disposal == 3) savedCanvas = canvas;
        if (pos >= size) return frames;  // cut off before the minimum code size
        const int minCodeSize = data[pos++];
        ReadSubBlockData(data, pos, imageData);
        // Indices past w × h are never drawn, so none are decoded.
        const std::size_t imagePixels = static_cast<std::size_t>(w) * h;
        DecompressLZW(imageData, minCodeSize, imagePixels, imagePixels, indices);
        DrawFrame(canvas, canvasW, canvasH, indices, hasLocalTable ? localTable : globalTable, left,
                  top, w, h, interlaced, hasTransparency, transparentIdx);

        // Upside down: canvas row y (0 the top) becomes pixel row height - 1 - y, so the
        // rows are gathered from the bottom one up.
        std::vector<Color32> pixels;
        pixels.reserve(canvasPixels);
        for (int y = canvasH - 1; y >= 0; --y) {
            const auto row = canvas.begin() + static_cast<std::ptrdiff_t>(y) * canvasW;
            pixels.insert(pixels.end(), row, row + canvasW);
        }
        auto& texture = platform::AssetStore::Create<platform::Texture2D>(canvasW, canvasH,
                                                                          std::move(pixels), false);
        texture.SetFilterMode(platform::FilterMode::Point);
        texture.SetWrapMode(platform::WrapMode::Clamp);
        texture.Apply();
        frames.push_back(GifFrame{platform::Ref<platform::Texture2D>(texture), delay});
        framePixels += canvasPixels;

        if (disposal == 2) {
            const int yEnd = std::min(top + h, canvasH);
            const int xEnd = std::min(left + w, canvasW);
            for (int y = top; y < yEnd; ++y)
                for (int x = left; x < xEnd; ++x)
                    canvas[static_cast<std::size_t>(y) * canvasW + x] = Color32{};
        } else if (disposal == 3) {
            canvas = savedCanvas;
        }

        if (pos >= size) return frames;
    }
}
