// LZW decompression of GIF image data: code widths, the string table, clear and end codes, and
// streams that no valid encoder writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GifTestSupport.h"

using giftest::Bytes;
using giftest::CodeWriter;
using giftest::StreamWriter;

namespace {

struct StreamCase {
    const char* what;
    Bytes data;
    Bytes expected;
};

template <std::size_t N>
void ExpectDecodes(const StreamCase (&cases)[N]) {
    for (const auto& c : cases) EXPECT_EQ(giftest::Lzw(c.data, 2, 64), c.expected) << c.what;
}

TEST(GifLzw, DecodesTheClearOneSixEndExample) {
    // 3-bit codes: clear 4, then 1, then 6 (the entry not yet in the table), then end 5.
    EXPECT_EQ(giftest::Lzw({0x8C, 0x0B}, 2), (Bytes{1, 1, 1}));
}

TEST(GifLzw, WidensTheCodesOnceTheLastEntryOfAWidthIsAdded) {
    // Entries 6 ("1 2") and 7 ("2 3") are added at 3 bits; the code after them is read at 4.
    CodeWriter w;
    w.Put(4, 3);
    w.Put(1, 3);
    w.Put(2, 3);
    w.Put(3, 3);
    w.Put(6, 4);
    w.Put(5, 4);
    EXPECT_EQ(giftest::Lzw(w.Finish(), 2), (Bytes{1, 2, 3, 1, 2}));
}

TEST(GifLzw, StreamWithoutALeadingClearStartsWithAFirstCode) {
    CodeWriter w;
    w.Put(1, 3);
    w.Put(6, 3);
    w.Put(5, 3);
    EXPECT_EQ(giftest::Lzw(w.Finish(), 2), (Bytes{1, 1, 1}));
}

TEST(GifLzw, KeepsAFullTableAtTwelveBitsUntilAClear) {
    // Each code is the entry not yet in the table, so entry e is e - 4 ones long. Once 4095 is
    // added, codes stay 12 bits wide and add nothing; the clear then resets widths and table.
    StreamWriter s(2);
    s.Code(1);
    while (s.Next() < 4096) s.Code(s.Next());
    s.Code(4095).Code(2).Clear().Code(3).Code(0).Code(6);
    const Bytes out = giftest::Lzw(s.End(), 2);

    std::size_t ones = 1;
    for (int e = 6; e <= 4095; ++e) ones += static_cast<std::size_t>(e - 4);
    ones += 4091;  // entry 4095 once more
    ASSERT_EQ(out.size(), ones + 5);
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.begin() + ones, 1)), ones);
    EXPECT_EQ(Bytes(out.end() - 5, out.end()), (Bytes{2, 3, 0, 3, 0}));
}

TEST(GifLzw, ClearCodesAndEndCodesAtTheirEdges) {
    const StreamCase cases[] = {
        {"empty data", {}, {}},
        {"end code first", StreamWriter(2).End(), {}},
        {"clear after clear before the first code", StreamWriter(2).Clear().Code(3).End(), {3}},
        // After the double clear, 6 is again the entry not yet in the table: "3 3".
        {"clear after clear resets the table",
         StreamWriter(2).Code(1).Code(2).Clear().Clear().Code(3).Code(6).End(),
         {1, 2, 3, 3, 3}},
        {"no end code", StreamWriter(2).Code(1).Code(2).Code(6).Code(1).Cut(), {1, 2, 1, 2, 1}},
    };
    ExpectDecodes(cases);
}

TEST(GifLzw, CountIsNeitherCutToThePixelCountNorPadded) {
    const Bytes data = StreamWriter(2).Code(1).Code(2).Code(6).End();  // 1 2 1 2
    EXPECT_EQ(giftest::Lzw(data, 2, 1).size(), 4u);
    EXPECT_EQ(giftest::Lzw(data, 2, 100).size(), 4u);
}

TEST(GifLzw, StopsAtTheOutputLimitKeepingTheStartOfTheLastString) {
    const Bytes data = StreamWriter(2).Code(1).Code(2).Code(3).Code(7).End();  // 1 2 3 "2 3"
    EXPECT_EQ(giftest::Lzw(data, 2, 0, 4), (Bytes{1, 2, 3, 2}));
    EXPECT_EQ(giftest::Lzw(data, 2, 0, 0), Bytes{});
}

TEST(GifLzw, EndsTheDataAtACodeNoValidStreamHolds) {
    const StreamCase cases[] = {
        {"first code is the next free entry", StreamWriter(2).Code(6).Code(1).End(), {}},
        {"first code above the table", StreamWriter(2).Code(7).Code(1).End(), {}},
        {"code above the next free entry", StreamWriter(2).Code(1).Code(7).Code(1).End(), {1}},
        // Entry 6 of the first generation is "1 1"; after the clear it is not set again, so a
        // first code 6 must not reach it.
        {"stale entry after a clear",
         StreamWriter(2).Code(1).Code(1).Clear().Code(6).End(),
         {1, 1}},
    };
    ExpectDecodes(cases);
}

TEST(GifLzw, MinimumCodeSizesFromZeroToElevenDecodeAndLargerOnesGiveNothing) {
    // minimum code size 0: clear 1, end 2, one root; 1: clear 2, end 3.
    EXPECT_EQ(giftest::Lzw(StreamWriter(0).Code(0).Code(0).Code(3).End(), 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(giftest::Lzw(StreamWriter(1).Code(1).Code(0).Code(4).End(), 1), (Bytes{1, 0, 1, 0}));
    // 11: 2048 roots, 12-bit codes from the start; a root's byte is its number's low byte.
    EXPECT_EQ(giftest::Lzw(StreamWriter(11).Code(2047).Code(2050).End(), 11),
              (Bytes{255, 255, 255}));
    for (int m : {12, 13, 200, 255}) {
        CodeWriter w;
        for (int i = 0; i < 8; ++i) w.Put(1, 12);
        EXPECT_TRUE(giftest::Lzw(w.Finish(), m, 64).empty()) << m;
    }
}

TEST(GifLzw, RandomStreamsEndWithinTheTablesAndTheLimit) {
    // Every decoded string is at most one byte longer than the code count so far, so k codes
    // give at most k(k+1)/2 bytes; the sanitizer run checks that no table is read outside.
    std::mt19937 rng(20270101);
    for (int round = 0; round < 3000; ++round) {
        const int m = round % 13;
        Bytes data(1 + rng() % 300);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        if (round % 2) data[0] = static_cast<std::uint8_t>(1 << std::min(m, 7));
        const std::size_t limit = 1 + rng() % 5000;
        const Bytes out = giftest::Lzw(data, m, rng() % 1000, limit);
        ASSERT_LE(out.size(), limit);
        const std::size_t codes = data.size() * 8 / (m + 1) + 1;
        ASSERT_LE(out.size(), codes * (codes + 1) / 2);
        if (m <= 8) {
            for (std::uint8_t b : out) ASSERT_LT(b, 1 << m);
        }
    }
}

// The decompression as plainly as it can be written: prefix chains walked back to front, every
// table entry set at each clear. Decoding ends at the first code that a valid stream cannot
// hold, and a string cut by the limit keeps its first bytes.
Bytes PlainLzw(const Bytes& data, int m, std::size_t limit) {
    if (m > 11) return {};
    const int clear = 1 << m, eoi = clear + 1;
    std::vector<int> prefix(4096), length(4096);
    std::vector<std::uint8_t> suffix(4096);
    int size = 0, next = 0;
    auto init = [&] {
        for (int i = 0; i < clear; ++i) prefix[i] = -1, suffix[i] = std::uint8_t(i), length[i] = 1;
        size = m + 1;
        next = eoi + 1;
    };
    std::size_t bit = 0;
    auto read = [&] {
        if (bit + size > data.size() * 8) return eoi;
        int code = 0;
        for (int i = 0; i < size; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        return code;
    };
    Bytes out;
    auto output = [&](int code) {
        Bytes s(length[code]);
        for (int i = length[code] - 1, c = code; i >= 0; --i, c = prefix[c]) s[i] = suffix[c];
        out.insert(out.end(), s.begin(), s.end());
        if (out.size() < limit) return true;
        out.resize(limit);
        return false;
    };
    auto first = [&](int code) {
        while (prefix[code] >= 0) code = prefix[code];
        return suffix[code];
    };
    init();
    int prev = -1;
    for (int code = read(); code != eoi; code = read()) {
        if (code == clear) {
            init();
            prev = -1;
            continue;
        }
        if (prev < 0) {
            if (code >= next || !output(code)) break;
        } else if (code <= next) {
            const std::uint8_t b = first(code < next ? code : prev);
            if (next < 4096) {
                prefix[next] = prev, suffix[next] = b, length[next] = length[prev] + 1;
                ++next;
            }
            if (!output(code)) break;
            if (next > (1 << size) - 1 && size < 12) ++size;
        } else {
            break;
        }
        prev = code;
    }
    return out;
}

// A valid stream of random codes (entries, the entry not yet in the table, clears), some long.
Bytes RandomValidStream(std::mt19937& rng, int m) {
    StreamWriter s(m);
    const int clear = 1 << m;
    bool first = true;
    const int codes = 1 + static_cast<int>(rng() % 3000);
    for (int i = 0; i < codes; ++i) {
        if (rng() % 500 == 0) {
            s.Clear();
            first = true;
            continue;
        }
        // Mostly recent entries, which make long strings; now and then any code at all.
        int code;
        if (first) {
            code = static_cast<int>(rng() % clear);
        } else if (rng() % 4 == 0) {
            code = std::max(clear + 2, s.Next() - static_cast<int>(rng() % 3));
        } else {
            code = static_cast<int>(rng() % (s.Next() + 1));
        }
        if (code == clear || code == clear + 1) code = 0;
        s.Code(std::min(code, s.Next()));
        first = false;
    }
    return rng() % 3 == 0 ? s.Cut() : s.End();
}

TEST(GifLzw, RandomValidStreamsDecodeAsThePlainPrefixChainDecoderDoes) {
    std::mt19937 rng(77);
    for (int round = 0; round < 600; ++round) {
        const int m = round % 12;
        const Bytes data = RandomValidStream(rng, m);
        const std::size_t limit = rng() % 2 ? 1 + rng() % 20000 : GifDecoder::kMaxImageIndices;
        ASSERT_EQ(giftest::Lzw(data, m, rng() % 5000, limit), PlainLzw(data, m, limit))
            << "round " << round << ", minimum code size " << m;
    }
}

TEST(GifLzw, OneDecoderForImageAfterImageGivesWhatAFreshOneGives) {
    // Images of mixed code sizes one after another, as Decode runs them: each must start from
    // a whole set of roots, whatever the images before it added over them.
    std::mt19937 rng(91);
    gif_steps::LzwDecoder lzw;
    for (int image = 0; image < 300; ++image) {
        const int m = rng() % 3 == 0 ? 11 : 1 + static_cast<int>(rng() % 8);
        const Bytes data = RandomValidStream(rng, m);
        const std::size_t pixels = rng() % 20000;
        const auto reused = lzw.Decode(data, m, pixels, pixels);
        ASSERT_EQ(Bytes(reused.begin(), reused.end()), giftest::Lzw(data, m, pixels, pixels))
            << "image " << image << ", minimum code size " << m;
    }
}

}  // namespace
