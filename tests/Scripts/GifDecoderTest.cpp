// Decoding whole GIF files: blocks, colour tables, composition and disposal, interlace, clipping,
// cut-off data and the size limits.
#include <gtest/gtest.h>

#include "GifTestSupport.h"

using giftest::Bytes;
using giftest::Decoded;
using giftest::GifBuilder;
using giftest::ImageSpec;
using giftest::Opaque;
using giftest::Rgb;
using platform::Color32;

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
const std::vector<Rgb> kPalette{kRed, kGreen, kBlue, kWhite};  // indices 0..3
const Color32 kClear{};

using Rows = std::vector<std::vector<Color32>>;

// A whole frame, top row first.
Rows FrameRows(const Decoded& d, std::size_t frame) {
    const auto& t = *d.frames.at(frame).texture;
    Rows rows(t.Height(), std::vector<Color32>(t.Width()));
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) rows[y][x] = d.At(frame, x, y);
    return rows;
}

ImageSpec Full(int w, int h, std::uint8_t index) {
    return ImageSpec{0, 0, w, h, Bytes(static_cast<std::size_t>(w) * h, index)};
}

TEST(GifDecoder, TooShortHeaderOnlyAndCutGlobalTableGiveNoFrames) {
    const Bytes valid = GifBuilder(2, 2, kPalette).Image(Full(2, 2, 0)).Trailer().bytes;
    EXPECT_EQ(Decoded(Bytes{}).size(), 0u);
    EXPECT_EQ(Decoded(std::span(valid).first(12)).size(), 0u);
    EXPECT_EQ(Decoded(GifBuilder(2, 2).bytes).size(), 0u);           // 13 bytes, no table
    EXPECT_EQ(Decoded(std::span(valid).first(13 + 5)).size(), 0u);   // inside the global table
    EXPECT_EQ(Decoded(std::span(valid).first(13 + 12)).size(), 0u);  // table, then nothing
    EXPECT_EQ(Decoded(valid).size(), 1u);
}

TEST(GifDecoder, FrameTexturesCoverTheCanvasUprightWithBottomRowFirst) {
    ImageSpec img{0, 0, 2, 2, {0, 1, 2, 3}};
    Decoded d(GifBuilder(2, 2, kPalette).Image(img).Trailer().bytes);
    ASSERT_EQ(d.size(), 1u);
    const auto& t = *d.frames[0].texture;
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 2);
    EXPECT_FALSE(t.HasMipmaps());
    EXPECT_EQ(t.GetFilterMode(), platform::FilterMode::Point);
    EXPECT_EQ(t.GetWrapMode(), platform::WrapMode::Clamp);
    EXPECT_GE(t.ApplyCount(), 1);
    // Pixel row 0 is the image's last row.
    const std::vector<Color32> expected{Opaque(kBlue), Opaque(kWhite), Opaque(kRed),
                                        Opaque(kGreen)};
    EXPECT_EQ(t.GetPixels32(), expected);
}

TEST(GifDecoder, DelaysComeInHundredthsWithZeroAndNoControlBlockMeaningATenth) {
    GifBuilder b(1, 1, kPalette);
    b.Image(Full(1, 1, 0));
    for (int stored : {0, 7, 250, 65535}) b.Control(0, stored).Image(Full(1, 1, 0));
    Decoded d(b.Trailer().bytes);
    ASSERT_EQ(d.size(), 5u);
    const float expected[] = {0.1f, 0.1f, 7 / 100.0f, 2.5f, 65535 / 100.0f};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(d.frames[i].delay, expected[i]) << i;
}

TEST(GifDecoder, SmallImageAtAnOffsetLeavesTheRestOfTheCanvas) {
    Decoded d(GifBuilder(4, 3, kPalette)
                  .Image({1, 1, 2, 1, {1, 2}})
                  .Image({0, 2, 1, 1, {3}})
                  .Trailer()
                  .bytes);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(FrameRows(d, 0), (Rows{{kClear, kClear, kClear, kClear},
                                     {kClear, Opaque(kGreen), Opaque(kBlue), kClear},
                                     {kClear, kClear, kClear, kClear}}));
    EXPECT_EQ(d.At(1, 1, 1), Opaque(kGreen));  // the earlier image stays
    EXPECT_EQ(d.At(1, 0, 2), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 3, 2), kClear);
}

TEST(GifDecoder, DisposalTwoClearsTheRectangleAfterItsFrame) {
    Decoded d(GifBuilder(4, 2, kPalette)
                  .Image(Full(4, 2, 0))
                  .Control(2, 10)
                  .Image({1, 0, 2, 1, {1, 1}})
                  .Image({0, 1, 1, 1, {2}})
                  .Trailer()
                  .bytes);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d.At(1, 1, 0), Opaque(kGreen));
    EXPECT_EQ(d.At(1, 2, 0), Opaque(kGreen));
    EXPECT_EQ(FrameRows(d, 2), (Rows{{Opaque(kRed), kClear, kClear, Opaque(kRed)},
                                     {Opaque(kBlue), Opaque(kRed), Opaque(kRed), Opaque(kRed)}}));
}

TEST(GifDecoder, DisposalTwoOfAnImagePastTheCanvasClearsOnlyTheClippedPart) {
    Decoded d(GifBuilder(3, 2, kPalette)
                  .Image(Full(3, 2, 0))
                  .Control(2, 10)
                  .Image({2, 1, 5, 5, Bytes(25, 1)})
                  .Image({0, 0, 1, 1, {3}})
                  .Trailer()
                  .bytes);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d.At(2, 2, 1), kClear);
    EXPECT_EQ(d.At(2, 1, 1), Opaque(kRed));
    EXPECT_EQ(d.At(2, 2, 0), Opaque(kRed));
}

TEST(GifDecoder, DisposalThreeRestoresTheCanvasFromBeforeItsImage) {
    Decoded d(GifBuilder(3, 2, kPalette)
                  .Control(3, 10)  // restores to the empty canvas
                  .Image({0, 0, 1, 1, {3}})
                  .Image(Full(3, 2, 0))
                  .Control(3, 10)
                  .Image({1, 0, 2, 2, {1, 1, 1, 1}})
                  .Image({0, 1, 1, 1, {2}})
                  .Trailer()
                  .bytes);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d.At(0, 0, 0), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 1, 1), Opaque(kRed));
    EXPECT_EQ(d.At(2, 1, 1), Opaque(kGreen));
    EXPECT_EQ(FrameRows(d, 3), (Rows{{Opaque(kRed), Opaque(kRed), Opaque(kRed)},
                                     {Opaque(kBlue), Opaque(kRed), Opaque(kRed)}}));
}

TEST(GifDecoder, TransparentIndexShowsTheCanvasOnlyWithTheFlag) {
    Decoded d(GifBuilder(2, 1, kPalette)
                  .Image(Full(2, 1, 0))
                  .Control(0, 10, true, 1)
                  .Image({0, 0, 2, 1, {1, 2}})
                  .Control(0, 10, false, 1)
                  .Image({0, 0, 2, 1, {1, 3}})
                  .Trailer()
                  .bytes);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kRed));
    EXPECT_EQ(d.At(1, 1, 0), Opaque(kBlue));
    EXPECT_EQ(d.At(2, 0, 0), Opaque(kGreen));
    EXPECT_EQ(d.At(2, 1, 0), Opaque(kWhite));
}

TEST(GifDecoder, IndexPastAShortColourTableLeavesItsPixel) {
    ImageSpec img{0, 0, 3, 1, {1, 2, 3}};
    img.localTable = {kBlue, kWhite};  // two entries: 2 and 3 are past its end
    Decoded d(GifBuilder(3, 1, kPalette).Image(Full(3, 1, 0)).Image(img).Trailer().bytes);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 1, 0), Opaque(kRed));
    EXPECT_EQ(d.At(1, 2, 0), Opaque(kRed));
}

TEST(GifDecoder, InterlacedRowsFollowTheFourPasses) {
    EXPECT_EQ(GifDecoderProbe::DeinterlaceRow(0, 5), 0);
    EXPECT_EQ(GifDecoderProbe::DeinterlaceRow(1, 5), 4);
    EXPECT_EQ(GifDecoderProbe::DeinterlaceRow(2, 5), 2);
    EXPECT_EQ(GifDecoderProbe::DeinterlaceRow(3, 5), 1);
    EXPECT_EQ(GifDecoderProbe::DeinterlaceRow(4, 5), 3);
    // Against the definition: walk the passes' rows in order.
    for (int h = 1; h <= 70; ++h) {
        int stored = 0;
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int row = start[p]; row < h; row += step[p])
                ASSERT_EQ(GifDecoderProbe::DeinterlaceRow(stored++, h), row) << h;
        EXPECT_EQ(GifDecoderProbe::DeinterlaceRow(h, h), h);  // never reached: itself
    }

    ImageSpec img{0, 0, 1, 5, {0, 1, 2, 3, 0}};
    img.interlaced = true;
    Decoded d(GifBuilder(1, 5, kPalette).Image(img).Trailer().bytes);
    ASSERT_EQ(d.size(), 1u);
    const Rgb rows[] = {kRed, kWhite, kBlue, kRed, kGreen};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(d.At(0, 0, y), Opaque(rows[y])) << y;
}

TEST(GifDecoder, ImagePastTheCanvasIsClippedAndItsHiddenIndicesConsumed) {
    // 4 x 3 image at (1, 1) on a 3 x 2 canvas: only its first row's first two columns show.
    ImageSpec img{1, 1, 4, 3, {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}};
    Decoded d(GifBuilder(3, 2, kPalette).Image(img).Trailer().bytes);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d.At(0, 1, 1), Opaque(kGreen));
    EXPECT_EQ(d.At(0, 2, 1), Opaque(kBlue));
    EXPECT_EQ(d.At(0, 0, 1), kClear);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(d.At(0, x, 0), kClear);

    // Interlaced and taller than the canvas: stored row 1 is image row 4, below the canvas, and
    // stored row 3 (image row 1) still finds its own indices.
    ImageSpec tall{0, 0, 2, 5, {0, 0, 3, 3, 1, 1, 2, 2, 3, 3}};
    tall.interlaced = true;
    Decoded t(GifBuilder(2, 2, kPalette).Image(tall).Trailer().bytes);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.At(0, 0, 0), Opaque(kRed));
    EXPECT_EQ(t.At(0, 1, 1), Opaque(kBlue));
}

TEST(GifDecoder, ImageOfZeroSizeStillMakesAFrameWithItsDelay) {
    Decoded d(GifBuilder(2, 1, kPalette)
                  .Image(Full(2, 1, 1))
                  .Control(2, 40)
                  .Image({0, 0, 0, 1, {}})
                  .Image({0, 0, 5, 0, {}})
                  .Trailer()
                  .bytes);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d.frames[1].delay, 0.4f);
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kGreen));
    EXPECT_EQ(d.At(2, 1, 0), Opaque(kGreen));  // the empty rectangle cleared nothing
}

TEST(GifDecoder, ImageWithAnUndecodableCodeSizeShowsTheCanvasUnchanged) {
    ImageSpec wide = Full(2, 1, 1);
    wide.minCodeSize = 12;  // roots past the 4096-entry table
    Decoded d(GifBuilder(2, 1, kPalette).Image(Full(2, 1, 0)).Image(wide).Trailer().bytes);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(FrameRows(d, 1), (Rows{{Opaque(kRed), Opaque(kRed)}}));
}

TEST(GifDecoder, LocalColourTableAppliesToItsOwnImageOnly) {
    ImageSpec local = Full(1, 1, 0);
    local.localTable = {kWhite, kBlue};
    Decoded d(GifBuilder(1, 1, kPalette).Image(local).Image(Full(1, 1, 0)).Trailer().bytes);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.At(0, 0, 0), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kRed));
}

TEST(GifDecoder, ImageWithoutAnyColourTableIsSkippedAndItsControlBlockCarriesOn) {
    ImageSpec local = Full(1, 1, 1);
    local.localTable = kPalette;
    Decoded d(GifBuilder(1, 1).Control(0, 50).Image(Full(1, 1, 0)).Image(local).Trailer().bytes);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d.frames[0].delay, 0.5f);
    EXPECT_EQ(d.At(0, 0, 0), Opaque(kGreen));
}

TEST(GifDecoder, OtherBlocksAreSkippedAndTheTrailerEndsDecoding) {
    Decoded d(GifBuilder(1, 1, kPalette, "XYZ12a")
                  .Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1,
                        0, 0, 0})                             // application: loop count
                  .Raw({0x21, 0xFE, 3, 'b', 'o', 'o', 0})     // comment
                  .Raw({0x21, 0x01, 2, 0x2C, 0x2C, 0})        // plain text holding 0x2C bytes
                  .Raw({0x77, 4, 0x2C, 0x21, 0x3B, 0x2C, 0})  // unknown block byte
                  .Image(Full(1, 1, 2))
                  .Trailer()
                  .Image(Full(1, 1, 3))
                  .bytes);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d.At(0, 0, 0), Opaque(kBlue));
}

TEST(GifDecoder, CutOffFilesKeepTheFramesCompletedBeforeTheCut) {
    GifBuilder b(2, 1, kPalette);
    b.Control(0, 20).Image(Full(2, 1, 1));
    const std::size_t secondControl = b.bytes.size();
    b.Control(0, 30);
    const std::size_t secondImage = b.bytes.size();
    b.Image({0, 0, 2, 1, {2, 3}});
    const std::size_t secondData = secondImage + 10 + 1;  // descriptor, minimum code size
    b.Trailer();

    std::size_t previous = 0;
    for (std::size_t cut = 0; cut <= b.bytes.size(); ++cut) {
        Decoded d(std::span(b.bytes).first(cut));
        ASSERT_GE(d.size(), previous) << cut;  // a longer prefix never loses a frame
        previous = d.size();
        if (cut > secondControl && cut <= secondImage + 10) {
            EXPECT_EQ(d.size(), 1u) << "cut inside the second header blocks at " << cut;
        }
        if (cut > secondData) {
            EXPECT_EQ(d.size(), 2u) << cut;
        }
    }

    // Cut inside the image data: drawn from the indices that are there.
    GifBuilder big(8, 1, kPalette);
    big.Image(Full(8, 1, 0)).Image(Full(8, 1, 3));
    Bytes cut = big.bytes;
    cut.resize(cut.size() - 3);  // the terminator and the last codes
    Decoded d(cut);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 7, 0), Opaque(kRed));
}

TEST(GifDecoder, CanvasesOfZeroOrUnstorableSizeGiveNoFrames) {
    const std::pair<int, int> sizes[] = {{0, 5},
                                         {5, 0},
                                         {0, 0},
                                         {65535, 65535},
                                         {platform::Texture2D::kMaxDimension + 1, 1},
                                         {1, 65535},
                                         {4097, 4096}};
    for (auto [w, h] : sizes) {
        Decoded d(GifBuilder(w, h, kPalette).Image(Full(1, 1, 0)).Trailer().bytes);
        EXPECT_EQ(d.size(), 0u) << w << " x " << h;
    }
}

TEST(GifDecoder, StopsBeforeTheFrameThatPassesTheFrameLimit) {
    GifBuilder b(1, 1, kPalette);
    for (std::size_t i = 0; i <= GifDecoder::kMaxFrames; ++i) b.Image({0, 0, 0, 0, {}});
    Decoded d(b.Trailer().bytes);
    EXPECT_EQ(d.size(), GifDecoder::kMaxFrames);
}

TEST(GifDecoder, StopsBeforeTheFrameThatPassesThePixelBudget) {
    // The largest canvas: the budget holds a whole number of its frames.
    const int side = 4096;
    static_assert(std::size_t{4096} * 4096 == GifDecoder::kMaxCanvasPixels);
    const std::size_t fit = GifDecoder::kMaxTotalFramePixels / GifDecoder::kMaxCanvasPixels;
    GifBuilder b(side, side, kPalette);
    b.Image({0, 0, 1, 1, {1}});
    for (std::size_t i = 0; i < fit; ++i) b.Image({0, 0, 0, 0, {}});
    Decoded d(b.Trailer().bytes);
    ASSERT_EQ(d.size(), fit);
    EXPECT_EQ(d.At(fit - 1, 0, 0), Opaque(kGreen));
}

}  // namespace
