// Real GIF files made by a real encoder (tests/data/gif, see make.sh there, and the demo's own
// GIF), decoded by giflib as the oracle: the colour indices of every image, and every composed
// frame with its delay.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>

#include "GifTestSupport.h"
#include "peers/GiflibPeer.h"

using giftest::Bytes;
using giftest::Decoded;
using platform::Color32;

namespace {

using giflib_peer::MemoryReader;
using giflib_peer::ReadFromMemory;

// One image as giflib sees it: rows in image order, colours, control block.
struct OracleImage {
    int left, top, w, h;
    bool interlaced;
    // One colour index per pixel, w * h in all, already deinterlaced by giflib.
    Bytes raster;
    // The image's own colours if it has any, otherwise the file's shared ones. It stays empty when
    // the file has neither.
    std::vector<Color32> table;
    // These three defaults hold for an image without a control block. The delay is in hundredths
    // of a second, and NO_TRANSPARENT_COLOR is negative, so no pixel index can equal it.
    int disposal = 0;
    int delay = 0;
    int transparent = NO_TRANSPARENT_COLOR;
};

// images and lzw run in parallel: entry i of both describes the same image. The index test checks
// that their sizes agree before relying on it.
struct OracleFile {
    int width = 0, height = 0;
    std::vector<OracleImage> images;
    std::vector<giflib_peer::RawImage> lzw;  // each image's compressed data
};

// DGifSlurp reads the whole file into memory owned by giflib. Everything needed is copied out of
// it before the file is closed, so the result stays valid on its own.
OracleFile ReadWithGiflib(const Bytes& file) {
    OracleFile out;
    int error = 0;
    MemoryReader reader{&file};
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    EXPECT_NE(gif, nullptr);
    // EXPECT_NE does not leave the function, and ASSERT_ macros cannot be used in one that returns
    // a value, so a failed open needs this explicit return.
    if (!gif) return out;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& s = gif->SavedImages[i];
        OracleImage img{s.ImageDesc.Left,
                        s.ImageDesc.Top,
                        s.ImageDesc.Width,
                        s.ImageDesc.Height,
                        s.ImageDesc.Interlace,
                        {},
                        {}};
        img.raster.assign(s.RasterBits, s.RasterBits + static_cast<std::size_t>(img.w) * img.h);
        // A local colour map takes precedence over the global one. Both may be missing, which is
        // why the loop tests map as well.
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
        for (int c = 0; map && c < map->ColorCount; ++c)
            img.table.push_back(
                {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue, 255});
        GraphicsControlBlock gcb;
        // Fails for an image without a control block, and the defaults in OracleImage then stay in
        // force.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            img.disposal = gcb.DisposalMode;
            img.delay = gcb.DelayTime;
            img.transparent = gcb.TransparentColor;
        }
        out.images.push_back(std::move(img));
    }
    DGifCloseFile(gif, &error);

    // giflib's saved images hold decoded indices, so the compressed bytes that our decoder takes
    // as input are collected separately.
    out.lzw = giflib_peer::RawImages(file);
    return out;
}

class GifAgainstGiflib : public ::testing::TestWithParam<const char*> {
  protected:
    Bytes file = giftest::ReadFile(std::string(HR_SOURCE_DIR) + "/" + GetParam());
};

TEST_P(GifAgainstGiflib, EveryImageDecodesToTheSameIndices) {
    ASSERT_FALSE(file.empty());
    const OracleFile oracle = ReadWithGiflib(file);
    ASSERT_EQ(oracle.lzw.size(), oracle.images.size());
    for (std::size_t i = 0; i < oracle.images.size(); ++i) {
        const OracleImage& img = oracle.images[i];
        const Bytes ours = giftest::Lzw(oracle.lzw[i].data, oracle.lzw[i].minCodeSize,
                                        static_cast<std::size_t>(img.w) * img.h);
        // Must hold before the rows are compared, because std::equal below reads img.w entries for
        // each of the img.h rows.
        ASSERT_EQ(ours.size(), img.raster.size()) << "image " << i;
        for (int stored = 0; stored < img.h; ++stored) {
            // Our decoder returns rows in stored order and giflib in image order. For an
            // interlaced image 8 rows high, stored rows 0 to 7 are image rows 0, 4, 2, 6, 1, 3, 5,
            // 7.
            const int row =
                img.interlaced ? GifDecoderSteps::DeinterlaceRow(stored, img.h) : stored;
            ASSERT_TRUE(std::equal(ours.begin() + stored * img.w,
                                   ours.begin() + (stored + 1) * img.w,
                                   img.raster.begin() + row * img.w))
                << "image " << i << ", stored row " << stored;
        }
    }
}

TEST_P(GifAgainstGiflib, EveryFrameIsTheComposedCanvas) {
    const OracleFile oracle = ReadWithGiflib(file);
    Decoded d(file);
    ASSERT_EQ(d.size(), oracle.images.size());

    // Composition written out plainly over giflib's images.
    std::vector<Color32> canvas(static_cast<std::size_t>(oracle.width) * oracle.height);
    for (std::size_t i = 0; i < oracle.images.size(); ++i) {
        const OracleImage& img = oracle.images[i];
        // Kept from before this image is drawn, for the disposal mode that restores it further
        // down.
        const std::vector<Color32> before = canvas;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const int cx = img.left + x, cy = img.top + y;
                const int index = img.raster[static_cast<std::size_t>(y) * img.w + x];
                // Parts outside the canvas are cut off. A transparent index, or one beyond the
                // colour table, leaves what earlier images drew at that pixel.
                if (cx >= oracle.width || cy >= oracle.height || index == img.transparent ||
                    index >= static_cast<int>(img.table.size()))
                    continue;
                canvas[static_cast<std::size_t>(cy) * oracle.width + cx] = img.table[index];
            }

        const auto& texture = *d.frames[i].texture;
        // A frame has the size of the whole canvas, even where its image covers just a part of it.
        ASSERT_EQ(texture.Width(), oracle.width);
        ASSERT_EQ(texture.Height(), oracle.height);
        for (int y = 0; y < oracle.height; ++y)
            for (int x = 0; x < oracle.width; ++x)
                ASSERT_EQ(d.At(i, x, y), canvas[static_cast<std::size_t>(y) * oracle.width + x])
                    << "frame " << i << " at " << x << "," << y;
        // A delay of 0 becomes 0.1 s and other values are divided by 100, so 7 gives 0.07 s.
        EXPECT_EQ(d.frames[i].delay, img.delay == 0 ? 0.1f : img.delay / 100.0f) << i;

        // Disposal comes after the comparison, as it affects what the next image is drawn on and
        // not the frame just shown. The background mode clears the image's rectangle, clipped to
        // the canvas, to an empty Color32 and not to a colour from the file.
        if (img.disposal == DISPOSE_BACKGROUND) {
            for (int y = img.top; y < std::min(img.top + img.h, oracle.height); ++y)
                for (int x = img.left; x < std::min(img.left + img.w, oracle.width); ++x)
                    canvas[static_cast<std::size_t>(y) * oracle.width + x] = Color32{};
        } else if (img.disposal == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
}

// Both tests run once for every file listed. The last argument builds the test names, which may
// not contain slashes or dots and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Files, GifAgainstGiflib,
    ::testing::Values("tests/data/gif/plasma.gif", "tests/data/gif/plasma_large.gif",
                      "tests/data/gif/interlaced.gif", "tests/data/gif/two_colour.gif",
                      "tests/data/gif/anim_optimized.gif", "tests/data/gif/anim_dispose.gif",
                      "tests/data/gif/local_tables.gif", "assets/haunt.gif"),
    [](const auto& file) {
        std::string name = file.param;
        // Turns "tests/data/gif/plasma.gif" into "plasma.gif", and the next line drops the
        // extension. A path without a slash also works, since npos + 1 is 0.
        name = name.substr(name.rfind('/') + 1);
        return name.substr(0, name.find('.'));
    });

}  // namespace
