// Decoding whole GIF files: blocks, colour tables, composition and disposal, interlace, clipping,
// cut-off data and the size limits.
#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <random>
#include <string>

#include "GifTestSupport.h"

using giftest::Bytes;
using giftest::Decoded;
using giftest::GifBuilder;
using giftest::ImageSpec;
using giftest::Opaque;
using giftest::Rgb;
using giftest::StreamWriter;
using platform::Color32;

namespace {

// Channel extremes keep the four colours apart in every comparison, so a wrong index or a swapped
// channel shows up as a different colour.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
const std::vector<Rgb> kPalette{kRed, kGreen, kBlue, kWhite};  // indices 0..3
// The value the tests expect of a canvas pixel that no image has drawn on, and of one that
// disposal 2 has cleared.
const Color32 kClear{};

using Rows = std::vector<std::vector<Color32>>;

// A whole frame, top row first.
Rows FrameRows(const Decoded& d, std::size_t frame) {
    // at() throws on a frame that was not decoded, so a short result fails the test instead of
    // reading past the vector.
    const auto& t = *d.frames.at(frame).texture;
    // Rows counts from the top through d.At, while the texture itself stores its bottom row first.
    // Comparing Rows with GetPixels32 directly would therefore mismatch on any image that is not
    // symmetric top to bottom.
    Rows rows(t.Height(), std::vector<Color32>(t.Width()));
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) rows[y][x] = d.At(frame, x, y);
    return rows;
}

// An image of one index throughout. The cast comes before the multiplication so that the product
// is formed in size_t, not int.
ImageSpec Full(int w, int h, std::uint8_t index) {
    return ImageSpec{0, 0, w, h, Bytes(static_cast<std::size_t>(w) * h, index)};
}

TEST(GifDecoder, TooShortHeaderOnlyAndCutGlobalTableGiveNoFrames) {
    // Six signature bytes and seven of screen description make 13, and four colours of three bytes
    // make 12. The cuts below therefore end one byte short of the header, five bytes into the
    // table, and exactly at the table's end.
    const Bytes valid = GifBuilder(2, 2, kPalette).Image(Full(2, 2, 0)).Trailer().bytes;
    EXPECT_EQ(Decoded(Bytes{}).size(), 0u);
    EXPECT_EQ(Decoded(std::span(valid).first(12)).size(), 0u);
    EXPECT_EQ(Decoded(GifBuilder(2, 2).bytes).size(), 0u);           // 13 bytes, no table
    EXPECT_EQ(Decoded(std::span(valid).first(13 + 5)).size(), 0u);   // inside the global table
    EXPECT_EQ(Decoded(std::span(valid).first(13 + 12)).size(), 0u);  // table, then nothing
    // The same bytes uncut give a frame, so the zeros above come from the cuts and not from a
    // malformed file.
    EXPECT_EQ(Decoded(valid).size(), 1u);
}

TEST(GifDecoder, FrameTexturesCoverTheCanvasUprightWithBottomRowFirst) {
    // Red and green on top, blue and white below: four different pixels, so a vertical or
    // horizontal flip changes the order checked at the end.
    ImageSpec img{0, 0, 2, 2, {0, 1, 2, 3}};
    Decoded d(GifBuilder(2, 2, kPalette).Image(img).Trailer().bytes);
    ASSERT_EQ(d.size(), 1u);
    const auto& t = *d.frames[0].texture;
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 2);
    EXPECT_FALSE(t.HasMipmaps());
    EXPECT_EQ(t.GetFilterMode(), platform::FilterMode::Point);
    EXPECT_EQ(t.GetWrapMode(), platform::WrapMode::Clamp);
    // At least one upload is required; how many more the decoder makes is left open.
    EXPECT_GE(t.ApplyCount(), 1);
    // Pixel row 0 is the image's last row.
    const std::vector<Color32> expected{Opaque(kBlue), Opaque(kWhite), Opaque(kRed),
                                        Opaque(kGreen)};
    EXPECT_EQ(t.GetPixels32(), expected);
}

TEST(GifDecoder, DelaysComeInHundredthsWithZeroAndNoControlBlockMeaningATenth) {
    // The first image has no control block and the other four have one each, which gives five
    // frames. 65535 is the largest value the 16-bit delay field holds.
    GifBuilder b(1, 1, kPalette);
    b.Image(Full(1, 1, 0));
    for (int stored : {0, 7, 250, 65535}) b.Control(0, stored).Image(Full(1, 1, 0));
    Decoded d(b.Trailer().bytes);
    ASSERT_EQ(d.size(), 5u);
    // EXPECT_EQ compares floats exactly. The expected values are written as one float division by
    // 100, so a decoder that multiplied by 0.01f could miss them by a rounding step.
    const float expected[] = {0.1f, 0.1f, 7 / 100.0f, 2.5f, 65535 / 100.0f};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(d.frames[i].delay, expected[i]) << i;
}

TEST(GifDecoder, SmallImageAtAnOffsetLeavesTheRestOfTheCanvas) {
    // Neither image has a control block, so nothing is disposed of between them and the second is
    // drawn over what the first left.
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

// Large frame storage is kept after its textures go and given to the next decode uncleared: a
// frame must not show what the last file left in it.
TEST(GifDecoder, FramesInReusedStorageShowNothingOfTheFileBefore) {
    constexpr int kSide = 1024;  // two frames of 4 MiB each: storage mapped on its own
    // Kept beyond the block below as an address to compare with; nothing is read through it.
    const Color32* storage = nullptr;
    {
        // The inner scope matters: white has to be destroyed before the second decode, or its
        // storage would still be in use and could not be handed out again.
        Decoded white(GifBuilder(kSide, kSide, kPalette)
                          .Image(Full(kSide, kSide, 3))
                          .Image(Full(kSide, kSide, 3))
                          .Trailer()
                          .bytes);
        ASSERT_EQ(white.size(), 2u);
        storage = white.frames[0].texture->Pixels().data();
    }
    Decoded d(GifBuilder(kSide, kSide, kPalette)
                  .Image({1, 1, 2, 1, {1, 2}})
                  .Image({0, 2, 1, 1, {0}})
                  .Trailer()
                  .bytes);
    ASSERT_EQ(d.size(), 2u);
    // This guards the rest of the test. With fresh memory the pixel counts below would hold even
    // if the decoder never cleared anything.
    EXPECT_EQ(d.frames[0].texture->Pixels().data(), storage) << "the storage was not reused";
    for (std::size_t f = 0; f < 2; ++f) {
        // Frame 0 shows the two pixels of the first image and frame 1 adds one more, hence f + 2.
        // A white pixel left from the previous file would push the count up.
        std::size_t coloured = 0;
        for (const Color32 c : d.frames[f].texture->Pixels()) coloured += c != kClear;
        EXPECT_EQ(coloured, f + 2) << "frame " << f;
    }
    EXPECT_EQ(d.At(0, 1, 1), Opaque(kGreen));
    EXPECT_EQ(d.At(1, 0, 2), Opaque(kRed));
    EXPECT_EQ(d.At(1, 2, 1), Opaque(kBlue));
}

TEST(GifDecoder, DisposalTwoClearsTheRectangleAfterItsFrame) {
    // The control block applies to the image after it. Frame 1 must still show the green pair,
    // because disposal happens once that frame has been taken; frame 2 then finds columns 1 and 2
    // of the top row empty, not red as they were before the green.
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
    // A 5 x 5 image at (2, 1) on a 3 x 2 canvas has a single pixel on it, the bottom right one.
    // Clearing the unclipped rectangle would run into other rows or past the buffer, so the
    // neighbours to the left and above are checked as well.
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
    // Both green pixels of the 2 x 2 image are gone and red is back, which tells disposal 3 from
    // disposal 2: the latter would have left them clear. The blue pixel is drawn after the
    // restore.
    EXPECT_EQ(FrameRows(d, 3), (Rows{{Opaque(kRed), Opaque(kRed), Opaque(kRed)},
                                     {Opaque(kBlue), Opaque(kRed), Opaque(kRed)}}));
}

TEST(GifDecoder, TransparentIndexShowsTheCanvasOnlyWithTheFlag) {
    // Both control blocks name index 1, but the flag is set in the first alone. In frame 1 index 1
    // leaves the red below it; in frame 2 the same index draws green.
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
    // The global table has colours for 2 and 3, so falling back on it would draw blue and white.
    // The red expected from the first image shows that the local table replaces the global one
    // entirely for its image.
    ImageSpec img{0, 0, 3, 1, {1, 2, 3}};
    img.localTable = {kBlue, kWhite};  // two entries: 2 and 3 are past its end
    Decoded d(GifBuilder(3, 1, kPalette).Image(Full(3, 1, 0)).Image(img).Trailer().bytes);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 1, 0), Opaque(kRed));
    EXPECT_EQ(d.At(1, 2, 0), Opaque(kRed));
}

TEST(GifDecoder, InterlacedRowsFollowTheFourPasses) {
    // With five rows, pass one stores row 0, pass two row 4, pass three row 2, and pass four rows
    // 1 and 3.
    EXPECT_EQ(GifDecoderSteps::DeinterlaceRow(0, 5), 0);
    EXPECT_EQ(GifDecoderSteps::DeinterlaceRow(1, 5), 4);
    EXPECT_EQ(GifDecoderSteps::DeinterlaceRow(2, 5), 2);
    EXPECT_EQ(GifDecoderSteps::DeinterlaceRow(3, 5), 1);
    EXPECT_EQ(GifDecoderSteps::DeinterlaceRow(4, 5), 3);
    // Against the definition: walk the passes' rows in order.
    for (int h = 1; h <= 70; ++h) {
        // Counts stored rows across all four passes without a reset. Low heights leave later
        // passes empty: at h = 1 just the first pass has a row.
        int stored = 0;
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        // ASSERT_EQ evaluates its arguments once, so the increment of stored inside it advances
        // one row per check.
        for (int p = 0; p < 4; ++p)
            for (int row = start[p]; row < h; row += step[p])
                ASSERT_EQ(GifDecoderSteps::DeinterlaceRow(stored++, h), row) << h;
        EXPECT_EQ(GifDecoderSteps::DeinterlaceRow(h, h), h);  // never reached: itself
    }

    // Stored rows 0, 1, 2, 3, 0 belong to image rows 0, 4, 2, 1, 3, so from the top the colours
    // read red, white, blue, red, green.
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
    // The image is four indices wide but two columns land. The two that fall off the right edge
    // must still be read, and so must the two rows below the canvas.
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
    // Stored row 0 gives the top row its red. Stored rows 1 and 2 are image rows 4 and 2, both
    // hidden, and their four white and green indices must be passed over before the blue of stored
    // row 3 is reached.
    EXPECT_EQ(t.At(0, 0, 0), Opaque(kRed));
    EXPECT_EQ(t.At(0, 1, 1), Opaque(kBlue));
}

TEST(GifDecoder, ImageOfZeroSizeStillMakesAFrameWithItsDelay) {
    // One image has no width and the other no height, and the second is also wider than the
    // canvas. Each yields a frame that repeats the canvas, so the animation's timing is kept.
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
    // The image still produces a frame, and its size is valid; the code size alone keeps it from
    // being drawn.
    ImageSpec wide = Full(2, 1, 1);
    wide.minCodeSize = 12;  // roots past the 4096-entry table
    Decoded d(GifBuilder(2, 1, kPalette).Image(Full(2, 1, 0)).Image(wide).Trailer().bytes);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(FrameRows(d, 1), (Rows{{Opaque(kRed), Opaque(kRed)}}));
}

TEST(GifDecoder, LocalColourTableAppliesToItsOwnImageOnly) {
    // Both images use index 0, so their colours differ purely by table: white from the local one,
    // then red once the global one applies again.
    ImageSpec local = Full(1, 1, 0);
    local.localTable = {kWhite, kBlue};
    Decoded d(GifBuilder(1, 1, kPalette).Image(local).Image(Full(1, 1, 0)).Trailer().bytes);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.At(0, 0, 0), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kRed));
}

TEST(GifDecoder, ImageWithoutAnyColourTableIsSkippedAndItsControlBlockCarriesOn) {
    // This image brings its own table, so it is the first that can be drawn. The control block
    // stands before the skipped image, and its 50 hundredths are not used up there but become this
    // frame's 0.5 s.
    ImageSpec local = Full(1, 1, 1);
    local.localTable = kPalette;
    Decoded d(GifBuilder(1, 1).Control(0, 50).Image(Full(1, 1, 0)).Image(local).Trailer().bytes);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d.frames[0].delay, 0.5f);
    EXPECT_EQ(d.At(0, 0, 0), Opaque(kGreen));
}

TEST(GifDecoder, OtherBlocksAreSkippedAndTheTrailerEndsDecoding) {
    // Block contents hold 0x2C, 0x21 and 0x3B, the bytes that start an image, start an extension
    // and end the file. Skipping has to follow the sub-block lengths; a search for the next marker
    // byte would stop inside the data. The image after the trailer must not appear.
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
    // The buffer grows with each call, so its size between calls is the offset at which the next
    // block starts.
    const std::size_t secondControl = b.bytes.size();
    b.Control(0, 30);
    const std::size_t secondImage = b.bytes.size();
    b.Image({0, 0, 2, 1, {2, 3}});
    const std::size_t secondData = secondImage + 10 + 1;  // descriptor, minimum code size
    b.Trailer();

    std::size_t previous = 0;
    // The upper end is included, so the last round decodes the uncut file.
    for (std::size_t cut = 0; cut <= b.bytes.size(); ++cut) {
        Decoded d(std::span(b.bytes).first(cut));
        ASSERT_GE(d.size(), previous) << cut;  // a longer prefix never loses a frame
        previous = d.size();
        // Through all of the second control block and the ten bytes of the second descriptor there
        // is still one frame. A cut right after the code size byte falls between this check and
        // the next; for it, the rule that no frame is lost is the one that applies.
        if (cut > secondControl && cut <= secondImage + 10) {
            EXPECT_EQ(d.size(), 1u) << "cut inside the second header blocks at " << cut;
        }
        // From the first byte of the image's data onwards the second frame exists, however little
        // of it could be drawn.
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
    // The cut image still counts as a frame. Its first pixel is white, while the last one keeps
    // the red of the image before because its index never arrived.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.At(1, 0, 0), Opaque(kWhite));
    EXPECT_EQ(d.At(1, 7, 0), Opaque(kRed));
}

TEST(GifDecoder, CanvasesOfZeroOrUnstorableSizeGiveNoFrames) {
    // Besides zero sides, the list passes the limit on a side and the limit on the area. 4097 x
    // 4096 is 16,781,312 pixels, one row of 4096 over the 16,777,216 that a canvas may have.
    const std::pair<int, int> sizes[] = {{0, 5},
                                         {5, 0},
                                         {0, 0},
                                         {65535, 65535},
                                         {platform::Texture2D::kMaxDimension + 1, 1},
                                         {1, 65535},
                                         {4097, 4096}};
    for (auto [w, h] : sizes) {
        // The file is complete and its image is one valid pixel, which leaves the canvas size as
        // the reason for getting no frames.
        Decoded d(GifBuilder(w, h, kPalette).Image(Full(1, 1, 0)).Trailer().bytes);
        EXPECT_EQ(d.size(), 0u) << w << " x " << h;
    }
}

TEST(GifDecoder, StopsBeforeTheFrameThatPassesTheFrameLimit) {
    GifBuilder b(1, 1, kPalette);
    // The loop includes kMaxFrames and so writes one image more than the limit. Images of zero
    // size still make frames while keeping the file small.
    for (std::size_t i = 0; i <= GifDecoder::kMaxFrames; ++i) b.Image({0, 0, 0, 0, {}});
    Decoded d(b.Trailer().bytes);
    EXPECT_EQ(d.size(), GifDecoder::kMaxFrames);
    EXPECT_EQ(d.result.reason, GifDecoder::StopReason::OverFrameBudget);
    // Counting goes on after the decoder stops making frames, so the image that was refused is in
    // the total.
    EXPECT_EQ(d.result.imagesInFile, GifDecoder::kMaxFrames + 1);
}

TEST(GifDecoder, StopsBeforeTheFrameThatPassesThePixelBudget) {
    // The largest canvas: the budget holds a whole number of its frames. A file of a few hundred
    // bytes that asks for more than the 1 GiB of frame textures the budget allows.
    const int side = 4096;
    static_assert(std::size_t{4096} * 4096 == GifDecoder::kMaxCanvasPixels);
    // At 4 bytes a pixel a 4096 x 4096 frame takes 64 MiB, so 1 GiB of textures comes to 16
    // frames.
    const std::size_t fit = GifDecoder::kMaxTotalFramePixels / GifDecoder::kMaxCanvasPixels;
    GifBuilder b(side, side, kPalette);
    // One drawn image and fit empty ones make fit + 1, the first number that cannot all be held.
    b.Image({0, 0, 1, 1, {1}});
    for (std::size_t i = 0; i < fit; ++i) b.Image({0, 0, 0, 0, {}});
    Decoded d(b.Trailer().bytes);
    ASSERT_EQ(d.size(), fit);
    // The pixel drawn by the first image is still there in the last frame kept, so the empty
    // images in between carried the canvas along.
    EXPECT_EQ(d.At(fit - 1, 0, 0), Opaque(kGreen));
    EXPECT_EQ(d.result.reason, GifDecoder::StopReason::OverPixelBudget);
    EXPECT_EQ(d.result.imagesInFile, fit + 1);
}

TEST(GifDecoder, TheDefaultBudgetHoldsALongScreenRecording) {
    // The terminal recording that a budget of 2^27 pixels cut at frame 498: 784 frames of
    // 640 x 421, here each changing one pixel.
    const int frames = 784;
    // 640 x 421 is 269,440 pixels, and 784 such frames come to 211,240,960. That is above 2^27
    // (134,217,728), so a default lowered to that value would fail here.
    GifBuilder b(640, 421, kPalette);
    for (int i = 0; i < frames; ++i)
        b.Control(1, 4).Image({i % 640, i / 640, 1, 1, {static_cast<std::uint8_t>(1 + i % 3)}});
    Decoded d(b.Trailer().bytes);
    ASSERT_EQ(d.size(), static_cast<std::size_t>(frames));
    EXPECT_EQ(d.result.reason, GifDecoder::StopReason::Complete);
    EXPECT_EQ(d.result.imagesInFile, static_cast<std::size_t>(frames));
    EXPECT_EQ(d.At(frames - 1, 0, 0), Opaque(kGreen));
    // Frame 783 draws at column 143 of row 1 with index 1, since 783 is a multiple of 3. Disposal
    // 1 leaves the canvas alone, so the first frame's pixel is also still visible.
    EXPECT_EQ(d.At(frames - 1, (frames - 1) % 640, 1), Opaque(kPalette[1 + (frames - 1) % 3]));
    EXPECT_EQ(d.At(frames - 1, 639, 420), kClear);
}

// ---- why decoding stopped ---------------------------------------------------------------------

TEST(GifDecoder, SaysWhyDecodingStoppedAndHowManyImagesTheFileHolds) {
    using Reason = GifDecoder::StopReason;
    GifBuilder b(2, 1, kPalette);
    b.Image(Full(2, 1, 0));
    const std::size_t second = b.bytes.size();
    b.Image(Full(2, 1, 1));
    const std::size_t third = b.bytes.size();
    b.Image(Full(2, 1, 2));
    // Copied before Trailer() appends to the same buffer, so this version lacks the end marker.
    const Bytes untrailed = b.bytes;
    const Bytes whole = b.Trailer().bytes;
    auto cut = [&](std::size_t n) { return Bytes(whole.begin(), whole.begin() + n); };
    auto limits = [](std::size_t frames, std::size_t pixels, std::size_t canvas) {
        GifDecoder::Limits l;
        l.maxFrames = frames;
        l.maxTotalFramePixels = pixels;
        l.maxCanvasPixels = canvas;
        return l;
    };
    // Default limits, for the cases in which the data and not a budget decides the outcome.
    const GifDecoder::Limits plenty;
    const Bytes noTable = GifBuilder(2, 1).Image(Full(2, 1, 0)).Trailer().bytes;
    // 14 bytes, more than the 13 of a header, so it is not rejected merely for being short.
    const Bytes text{'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f', 0, 0, 0, 0, 0};

    struct Case {
        const char* what;
        Bytes data;
        GifDecoder::Limits limits;
        Reason reason;
        std::size_t frames, images;
    };
    // A 2 x 1 frame is two pixels: a budget of 5 takes two frames (4) and refuses the third (6).
    // second + 5 ends inside a descriptor, so that image is not counted. third + 13 covers
    // descriptor, code size, sub-block length and one data byte, so that image counts and gives a
    // frame. When a limit stops the frames, the image total still covers the whole file.
    const Case cases[] = {
        {"whole file", whole, plenty, Reason::Complete, 3, 3},
        {"no trailer", untrailed, plenty, Reason::CutOff, 3, 3},
        {"cut inside the second descriptor", cut(second + 5), plenty, Reason::CutOff, 1, 1},
        {"cut inside the third image's data", cut(third + 13), plenty, Reason::CutOff, 3, 3},
        {"frame budget of two", whole, limits(2, 100, 100), Reason::OverFrameBudget, 2, 3},
        {"pixel budget of two frames", whole, limits(9, 5, 100), Reason::OverPixelBudget, 2, 3},
        {"canvas over its budget", whole, limits(9, 100, 1), Reason::CanvasTooLarge, 0, 3},
        {"canvas wider than a texture",
         GifBuilder(platform::Texture2D::kMaxDimension + 1, 1, kPalette)
             .Image(Full(1, 1, 0))
             .Trailer()
             .bytes,
         plenty, Reason::CanvasTooLarge, 0, 1},
        {"canvas of zero width", GifBuilder(0, 1, kPalette).Image(Full(1, 1, 0)).Trailer().bytes,
         plenty, Reason::NotAGif, 0, 1},
        {"no image has a colour table", noTable, plenty, Reason::Complete, 0, 0},
        {"text", text, plenty, Reason::NotAGif, 0, 0},
        {"GIF signature cut inside the screen", cut(10), plenty, Reason::CutOff, 0, 0},
        {"nothing", {}, plenty, Reason::NotAGif, 0, 0},
    };
    for (const auto& c : cases) {
        Decoded d(c.data, c.limits);
        EXPECT_EQ(d.result.reason, c.reason) << c.what;
        EXPECT_EQ(d.size(), c.frames) << c.what;
        EXPECT_EQ(d.result.imagesInFile, c.images) << c.what;
        // Both calls here use the default limits, not those of the row. They check that the plain
        // Decode returns as many frames as the decode that also reports a reason.
        EXPECT_EQ(GifDecoder::Decode(c.data).size(), Decoded(c.data).size()) << c.what;
    }
}

TEST(GifDecoder, CountsFramesWhoseDataLeftPixelsOnTheCanvasWithoutAnIndex) {
    // With a minimum code size of 2, codes 0 to 3 are colours, 4 clears, 5 ends the stream and 6
    // is the first table entry.
    auto stream = [](std::initializer_list<int> codes) {
        StreamWriter s(2);
        for (int c : codes) s.Code(c);
        return s.End();
    };
    // Takes finished LZW bytes instead of indices, so a case can hold data that ends early or is
    // invalid.
    auto image = [](int left, int top, int w, int h, Bytes lzw, int minCodeSize = 2) {
        ImageSpec s{left, top, w, h, {}};
        s.lzw = std::move(lzw);
        s.minCodeSize = minCodeSize;
        return s;
    };
    struct Case {
        const char* what;
        ImageSpec image;
        // Expected count of incomplete images, 0 or 1 since each file has one image. Pixels off
        // the canvas do not matter: at column 2 of a 4-wide canvas two indices are enough, and at
        // column 4 none is needed. In the case with code 7, the table reaches no further than 6
        // after one code, so drawing stops there.
        std::size_t incomplete;
    };
    // 4 x 1 canvas.
    const Case cases[] = {
        {"every index", image(0, 0, 4, 1, stream({1, 2, 3, 0})), 0},
        {"an end code after three", image(0, 0, 4, 1, stream({1, 2, 3})), 1},
        {"data ending after one", image(0, 0, 4, 1, Bytes{stream({1, 2, 3, 0})[0]}), 1},
        {"a code above the table", image(0, 0, 4, 1, stream({1, 7, 3})), 1},
        {"an undecodable code size", image(0, 0, 4, 1, stream({1, 2, 3, 0}), 12), 1},
        // 6 x 1 at column 2: only its first two indices land.
        {"past the canvas, ending after what lands", image(2, 0, 6, 1, stream({1, 2})), 0},
        {"past the canvas, ending before", image(2, 0, 6, 1, stream({1})), 1},
        {"nothing lands", image(4, 0, 6, 1, stream({})), 0},
    };
    for (const auto& c : cases) {
        Decoded d(GifBuilder(4, 1, kPalette).Image(c.image).Trailer().bytes);
        ASSERT_EQ(d.size(), 1u) << c.what;
        EXPECT_EQ(d.result.incompleteImages, c.incomplete) << c.what;
        // Missing indices do not change the stop reason: the file's blocks are intact up to the
        // trailer.
        EXPECT_EQ(d.result.reason, GifDecoder::StopReason::Complete) << c.what;
    }
}

// ---- images past the canvas -------------------------------------------------------------------

// The frames of a file by the rules written out plainly: every index of every image from the
// LZW step, then drawn pixel by pixel where it lands.
struct PlainImage {
    ImageSpec image;
    // Must be as long as the table stored in the file, padding included, because its length
    // decides which indices draw nothing.
    std::vector<Rgb> table;  // the image's colours
    int disposal = 0;
    // Indices are bytes and never negative, so -1 matches none of them.
    int transparent = -1;  // none
};

std::vector<std::vector<Color32>> ComposePlainly(int cw, int ch,
                                                 const std::vector<PlainImage>& images) {
    // Top row first, like the coordinates of Decoded::At and unlike the texture's own storage.
    std::vector<Color32> canvas(static_cast<std::size_t>(cw) * ch);
    std::vector<std::vector<Color32>> frames;
    for (const PlainImage& img : images) {
        const ImageSpec& s = img.image;
        // Saved for every image, before anything is drawn, so that disposal 3 can bring back
        // exactly this state.
        const std::vector<Color32> before = canvas;
        const Bytes indices =
            giftest::Lzw(s.lzw, s.minCodeSize, static_cast<std::size_t>(s.w) * s.h,
                         static_cast<std::size_t>(s.w) * s.h);
        // The data may end early, so the loop runs over the indices that exist rather than over w
        // * h. An image of zero width asks for zero indices; the loop must not run for it, since
        // the body divides by s.w.
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const int stored = static_cast<int>(k / s.w);
            // The same row function the decoder offers. InterlacedRowsFollowTheFourPasses checks
            // it separately against the definition, so using it here does not hide a mistake in
            // it.
            const int row = s.interlaced ? GifDecoderSteps::DeinterlaceRow(stored, s.h) : stored;
            const int x = s.left + static_cast<int>(k % s.w), y = s.top + row;
            const int index = indices[k];
            // Offsets are never negative, so the right and bottom edges are the ones to test. A
            // skipped index still advances k, which keeps later pixels in their places.
            if (x >= cw || y >= ch || index == img.transparent ||
                index >= static_cast<int>(img.table.size()))
                continue;
            canvas[static_cast<std::size_t>(y) * cw + x] = Opaque(img.table[index]);
        }
        // The frame is taken between drawing and disposal; swapping the two would show each image
        // already cleared or undone.
        frames.push_back(canvas);
        if (img.disposal == 2) {
            for (int y = s.top; y < std::min(s.top + s.h, ch); ++y)
                for (int x = s.left; x < std::min(s.left + s.w, cw); ++x)
                    canvas[static_cast<std::size_t>(y) * cw + x] = kClear;
        } else if (img.disposal == 3) {
            canvas = before;
        }
    }
    return frames;
}

// A valid stream of random codes, table entries and clears among them, sometimes cut short or
// ended by a code no valid stream holds.
Bytes RandomStream(std::mt19937& rng, int minCodeSize, int codes) {
    StreamWriter s(minCodeSize);
    // The clear code; clear + 1 is the end code. Every code below it stands for a single index.
    const int clear = 1 << minCodeSize;
    bool first = true;
    for (int i = 0; i < codes; ++i) {
        if (rng() % 200 == 0) {
            s.Clear();
            first = true;
            continue;
        }
        // Right after a clear there is no previous string, so the code has to be a single index.
        // Afterwards the range includes s.Next(), the entry that this very code completes, which
        // is valid in LZW and easy to get wrong.
        const int top = first ? clear - 1 : s.Next();
        int code = static_cast<int>(rng() % static_cast<unsigned>(top + 1));
        // The clear and end codes fall inside the random range. They are replaced by a plain index
        // so that clears stay rare and the stream does not end by accident.
        if (code == clear || code == clear + 1) code = static_cast<int>(rng() % clear);
        s.Code(code);
        first = false;
    }
    // One stream in four is cut without an end code, one in four has an invalid code before its
    // end, and the other half end properly.
    switch (rng() % 4) {
        case 0:
            return s.Cut();
        case 1:
            s.Code(s.Next() + 1);  // above the table
            [[fallthrough]];
        default:
            return s.End();
    }
}

TEST(GifDecoder, ImagesReachingPastTheCanvasDrawWhatLandsAsIfEveryIndexWereDecoded) {
    // Such images are decoded only as far as they land on the canvas and only their landing
    // indices are written; the frames must still be those of decoding and clipping everything.
    std::mt19937 rng(4242);
    for (int round = 0; round < 150; ++round) {
        const int cw = 1 + static_cast<int>(rng() % 24), ch = 1 + static_cast<int>(rng() % 24);
        std::vector<Rgb> global(1 + rng() % 8);
        // Values in a braced list are evaluated left to right, so the order of the random draws
        // does not depend on the compiler.
        for (auto& c : global)
            c = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), 9};
        GifBuilder b(cw, ch, global);
        std::vector<PlainImage> images;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < count; ++i) {
            const int w = static_cast<int>(rng() % 48), h = static_cast<int>(rng() % 48);
            // Left and top go up to two past the canvas edge, and sizes run from 0 to 47 against a
            // canvas of at most 24. Images therefore land wholly, partly or not at all.
            PlainImage img{
                {static_cast<int>(rng() % (cw + 3)), static_cast<int>(rng() % (ch + 3)), w, h, {}},
                global};
            img.image.interlaced = rng() % 2 == 0;
            // Up to 8 bits give indices as high as 255, while the tables here hold at most 8
            // colours, so indices past the table come up often.
            img.image.minCodeSize = 1 + static_cast<int>(rng() % 8);
            // Long strings now and then, so that one string covers many rows.
            img.image.lzw = rng() % 5 == 0
                                ? gif_writer::LongStrings(img.image.minCodeSize, rng() % 3)
                                : RandomStream(rng, img.image.minCodeSize, w * h / 2 + 4);
            if (rng() % 3 == 0) {
                img.image.localTable = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
                img.table = img.image.localTable;
                // A file stores table sizes as powers of two. Three colours are padded to four, so
                // index 3 draws opaque black here, whereas index 4 leaves its pixel alone.
                img.table.resize(std::size_t{2} << gif_writer::TableField(img.table.size()),
                                 Rgb{0, 0, 0});
            } else {
                img.table.resize(std::size_t{2} << gif_writer::TableField(global.size()),
                                 Rgb{0, 0, 0});
            }
            img.disposal = static_cast<int>(rng() % 4);
            if (rng() % 2) img.transparent = static_cast<int>(rng() % 4);
            // The field cannot hold -1, so index 0 is written when there is no transparency; the
            // cleared flag makes it irrelevant.
            b.Control(img.disposal, 1, img.transparent >= 0, std::max(img.transparent, 0));
            b.Image(img.image);
            // Moving comes last, because the builder still reads img.image in the line before.
            images.push_back(std::move(img));
        }
        Decoded d(b.Trailer().bytes);
        const auto expected = ComposePlainly(cw, ch, images);
        ASSERT_EQ(d.size(), expected.size()) << round;
        for (std::size_t f = 0; f < expected.size(); ++f)
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    ASSERT_EQ(d.At(f, x, y), expected[f][static_cast<std::size_t>(y) * cw + x])
                        << "round " << round << ", frame " << f << " at " << x << "," << y;
    }
}

TEST(GifDecoder, HugeImagesOnATinyCanvasDrawTheirFirstIndices) {
    // 65535 x 65535 images of the longest strings: their first row's first indices land.
    GifBuilder b(3, 2, kPalette);
    // Two code sizes, each stored in plain and in interlaced order, make the four frames.
    for (int m : {2, 8}) {
        // Some 4.3 billion pixels, far more than could be decoded in full in a test. Row 1 starts
        // at index 65535, so filling a 3 x 2 canvas in plain order still takes 65538 indices.
        ImageSpec s{0, 0, 65535, 65535, {}};
        s.lzw = gif_writer::LongStrings(m, 50);
        s.minCodeSize = m;
        b.Image(s);
        s.interlaced = true;
        b.Image(s);
    }
    Decoded d(b.Trailer().bytes);
    ASSERT_EQ(d.size(), 4u);
    for (std::size_t f = 0; f < 4; ++f)
        EXPECT_EQ(FrameRows(d, f), (Rows{{Opaque(kRed), Opaque(kRed), Opaque(kRed)},
                                         {Opaque(kRed), Opaque(kRed), Opaque(kRed)}}))
            << f;
}

// ---- memory ---------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define HR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC announces the sanitizer with a macro and Clang through __has_feature. The call sits in its
// own nested #if because a preprocessor without __has_feature could not parse it in a combined
// condition.
#define HR_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef HR_ADDRESS_SANITIZER
// Bytes the heap has handed out and not taken back, mapped blocks included.
std::size_t HeapInUse() {
    // The fields of mallinfo2 are size_t; those of the older mallinfo are int and wrap on large
    // heaps.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A field of /proc/self/status in bytes (the file gives kB).
std::size_t StatusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // rfind with position 0 is a prefix test. For a line such as "VmRSS: 1234 kB", stoul skips the
    // blanks after the colon and stops before the unit, which gives 1234 * 1024 = 1,263,616.
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(line.find(':') + 1)) * 1024;
    // Zero means that the field is not there; the caller takes it as no reading.
    return 0;
}
#endif

TEST(GifDecoder, MemoryIsTheFramePixelsAndTheirPerFrameCostPlusTheWorkingSet) {
#ifdef HR_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator adds red zones and keeps freed memory";
#else
    // One-pixel frames on a one-pixel canvas: what each frame costs beyond its pixels.
    const std::size_t frames = 20000;
    GifBuilder b(1, 1, kPalette);
    for (std::size_t i = 0; i < frames; ++i) b.Image({0, 0, 1, 1, {1}});
    // The file is built before the first measurement, so its own bytes do not count towards the
    // frames.
    const Bytes file = b.Trailer().bytes;
    constexpr std::size_t kWorkingSet = std::size_t{1} << 20;  // LZW tables and buffers, slack
    // Four bytes for the single pixel of each frame, plus the overhead that the decoder declares
    // per frame.
    const std::size_t bound = frames * (4 + GifDecoder::kFrameOverheadBytes);

    // Writing 5 resets the peak resident size to the current one. The temporary stream closes at
    // the end of the statement, so the write has taken place before the measurements that follow.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const std::size_t heapBefore = HeapInUse();
    const std::size_t residentBefore = StatusBytes("VmRSS:");
    {
        Decoded d(file);
        ASSERT_EQ(d.size(), frames);
        // Measured while d is alive. Buffers that decoding has already freed do not show here; the
        // peak further down catches those, and gets the working set as extra room.
        EXPECT_LE(HeapInUse() - heapBefore, bound);  // what the frames keep
        RecordProperty("heap_bytes_per_frame", std::to_string((HeapInUse() - heapBefore) / frames));
    }
    const std::size_t peak = StatusBytes("VmHWM:");
    // The peak is checked only where the system reports it. The min keeps the unsigned subtraction
    // from wrapping should the peak read lower than the earlier resident size.
    if (peak > 0) {
        EXPECT_LE(peak - std::min(peak, residentBefore), bound + kWorkingSet);
        RecordProperty("peak_resident_bytes_per_frame",
                       std::to_string((peak - std::min(peak, residentBefore)) / frames));
    }
#endif
}

}  // namespace
