#pragma once
// Hand-made GIF byte streams, for the decoder's tests, its benchmark and its fuzz seeds: codes
// packed at chosen widths, sub-blocks, colour tables, and whole files block by block. Nothing
// here checks that a stream is valid; making invalid ones on purpose is half its use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace gif_writer {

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

// Data sub-blocks of at most `blockSize` (1..255) bytes each, then the terminator.
inline void AppendSubBlocks(Bytes& out, const Bytes& data, std::size_t blockSize = 255) {
    for (std::size_t i = 0; i < data.size(); i += blockSize) {
        const std::size_t n = std::min<std::size_t>(blockSize, data.size() - i);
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
    Bytes lzw;  // when set, the image data as it stands instead of `indices`
    std::size_t subBlockSize = 255;
};

// Writes codes at the width a decoder reads them: minCodeSize + 1 after a clear, one bit more
// each time the next free entry reaches the width's limit, never above 12 bits.
class StreamWriter {
  public:
    explicit StreamWriter(int minCodeSize) : min_(minCodeSize), width_(minCodeSize + 1) { Clear(); }
    StreamWriter& Clear() {
        w_.Put(1 << min_, width_);
        width_ = min_ + 1;
        next_ = (1 << min_) + 2;
        first_ = true;
        return *this;
    }
    StreamWriter& Code(int code) {
        w_.Put(code, width_);
        if (first_) {
            first_ = false;
            return *this;
        }
        if (next_ < 4096) ++next_;
        if (next_ > (1 << width_) - 1 && width_ < 12) ++width_;
        return *this;
    }
    Bytes End() {
        w_.Put((1 << min_) + 1, width_);
        return w_.Finish();
    }
    Bytes Cut() { return w_.Finish(); }
    int Next() const { return next_; }

  private:
    CodeWriter w_;
    int min_;
    int width_ = 0;
    int next_ = 0;
    bool first_ = true;
};

// A valid stream of the longest strings: after the first code (index 0) each code is the entry
// not yet in the table, so the strings are 0 0, 0 0 0, ... one index longer each time until the
// table is full; then `repeats` codes of the longest entry, 4095, each giving about 4,000
// indices for 12 bits. About the most indices a stream of its size can give.
inline Bytes LongStrings(int minCodeSize, std::size_t repeats) {
    StreamWriter s(minCodeSize);
    s.Code(0);
    while (s.Next() < 4096) s.Code(s.Next());
    for (std::size_t i = 0; i < repeats; ++i) s.Code(4095);
    return s.End();
}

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
        AppendSubBlocks(bytes, s.lzw.empty() ? EncodeLiteral(s.indices, s.minCodeSize) : s.lzw,
                        s.subBlockSize);
        return *this;
    }
    GifBuilder& Raw(std::initializer_list<std::uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }
    GifBuilder& Trailer() { return Raw({0x3B}); }

    Bytes bytes;
};

}  // namespace gif_writer
