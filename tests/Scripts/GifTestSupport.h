#pragma once
// Hand-made GIF byte streams for the decoder tests, and access to the decoder's private steps.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "GifDecoder.h"
#include "platform/core/Asset.h"

struct GifDecoderProbe {
    static std::vector<std::uint8_t> Lzw(std::vector<std::uint8_t> data, int minCodeSize,
                                         std::size_t pixelCount = 0,
                                         std::size_t maxCount = GifDecoder::kMaxImageIndices) {
        return GifDecoder::DecompressLZW(data, minCodeSize, pixelCount, maxCount);
    }
    static int DeinterlaceRow(int localY, int height) {
        return GifDecoder::DeinterlaceRow(localY, height, GifDecoder::passStart,
                                          GifDecoder::passStep);
    }
};

namespace giftest {

using Bytes = std::vector<std::uint8_t>;
struct Rgb {
    std::uint8_t r, g, b;
};

// Packs codes least significant bit first, each at its own width.
class CodeWriter {
  public:
    void Put(int code, int width) {
        buffer_ |= static_cast<std::uint32_t>(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(buffer_));
            buffer_ >>= 8;
            bits_ -= 8;
        }
    }
    Bytes Finish() {
        if (bits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(buffer_));
        bits_ = 0;
        buffer_ = 0;
        return bytes_;
    }

  private:
    Bytes bytes_;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

// A valid LZW stream that uses no table entry: each index is its own code, and a clear code
// comes often enough that the width stays at minCodeSize + 1.
inline Bytes EncodeLiteral(const Bytes& indices, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    const int width = minCodeSize + 1;
    const std::size_t run = static_cast<std::size_t>(clear) - 2;
    CodeWriter w;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % run == 0) w.Put(clear, width);
        w.Put(indices[i], width);
    }
    w.Put(clear + 1, width);
    return w.Finish();
}

inline void AppendSubBlocks(Bytes& out, const Bytes& data) {
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    out.push_back(0);
}

// Size field of a colour table of at least `count` entries (2 << field entries).
inline int TableField(std::size_t count) {
    int field = 0;
    while ((std::size_t{2} << field) < count) ++field;
    return field;
}

inline void AppendTable(Bytes& out, const std::vector<Rgb>& table) {
    const std::size_t entries = std::size_t{2} << TableField(table.size());
    for (std::size_t i = 0; i < entries; ++i) {
        const Rgb c = i < table.size() ? table[i] : Rgb{0, 0, 0};
        out.insert(out.end(), {c.r, c.g, c.b});
    }
}

inline void PutU16(Bytes& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

struct ImageSpec {
    ImageSpec(int left_, int top_, int w_, int h_, Bytes indices_)
        : left(left_), top(top_), w(w_), h(h_), indices(std::move(indices_)) {}
    int left, top, w, h;
    Bytes indices;  // stored order
    std::vector<Rgb> localTable;
    bool interlaced = false;
    int minCodeSize = 2;
};

class GifBuilder {
  public:
    GifBuilder(int w, int h, const std::vector<Rgb>& globalTable = {},
               const char* signature = "GIF89a") {
        for (int i = 0; i < 6; ++i) bytes.push_back(static_cast<std::uint8_t>(signature[i]));
        PutU16(bytes, w);
        PutU16(bytes, h);
        bytes.push_back(globalTable.empty()
                            ? 0
                            : static_cast<std::uint8_t>(0x80 | TableField(globalTable.size())));
        bytes.push_back(0);  // background colour index
        bytes.push_back(0);  // pixel aspect ratio
        if (!globalTable.empty()) AppendTable(bytes, globalTable);
    }
    GifBuilder& Control(int disposal, int delay, bool transparent = false, int index = 0) {
        bytes.insert(bytes.end(), {0x21, 0xF9, 0x04});
        bytes.push_back(static_cast<std::uint8_t>((disposal << 2) | (transparent ? 1 : 0)));
        PutU16(bytes, delay);
        bytes.push_back(static_cast<std::uint8_t>(index));
        bytes.push_back(0);
        return *this;
    }
    GifBuilder& Image(const ImageSpec& s) {
        bytes.push_back(0x2C);
        PutU16(bytes, s.left);
        PutU16(bytes, s.top);
        PutU16(bytes, s.w);
        PutU16(bytes, s.h);
        std::uint8_t packed = s.interlaced ? 0x40 : 0;
        if (!s.localTable.empty())
            packed |= static_cast<std::uint8_t>(0x80 | TableField(s.localTable.size()));
        bytes.push_back(packed);
        if (!s.localTable.empty()) AppendTable(bytes, s.localTable);
        bytes.push_back(static_cast<std::uint8_t>(s.minCodeSize));
        AppendSubBlocks(bytes, EncodeLiteral(s.indices, s.minCodeSize));
        return *this;
    }
    GifBuilder& Raw(std::initializer_list<std::uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }
    GifBuilder& Trailer() { return Raw({0x3B}); }

    Bytes bytes;
};

// Frames whose textures go back to the asset store when the test ends.
struct Decoded {
    explicit Decoded(std::span<const std::uint8_t> data) : frames(GifDecoder::Decode(data)) {}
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

    std::vector<GifDecoder::GifFrame> frames;
};

inline platform::Color32 Opaque(Rgb c) {
    return {c.r, c.g, c.b, 255};
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace giftest
