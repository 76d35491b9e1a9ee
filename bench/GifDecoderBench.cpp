// GIF decoding side by side with giflib and stb_image, on the same files in one run.
//
// Every benchmark is named <Impl>/<class>/<file>. Classes: small (the committed files), large
// (1024 x 768 and up), many (100 frames and more), hostile (hand-made shapes of bad input).
//   OursLzw          our LZW decompression of every image as Decode runs it (data pre-extracted)
//   GiflibIndices    giflib's DGifSlurp: every image's indices (its block parsing included)
//   OursDecode       our whole Decode: composed full-canvas frames as textures
//   GiflibComposed   DGifSlurp followed by the same full-canvas composition, one RGBA frame each
//   StbComposed      stb_image's animated-GIF loader: every composed RGBA frame
//   OursFrameWrite   the frame texture writes of Decode alone, for a large file: its frame
//                    storage made as Decode makes it, every frame's pixels copied in; in a run
//                    of decodes the storage released by one is kept for the next
//   OursFirstFrameWrite  the same with the kept storage given back each time, as for the first
//                    decode of a process: every page fresh from the kernel
//   MappedWrite      the same copies into memory that is already mapped
// Hostile files run OursDecode only; their rows count bytes per second of file, the goal being
// at least 50 MB/s beyond the writing of the frame textures they produce.
// bench/ratios.txt lists the pairs (ours, peer) whose ratio peer time / our time scripts/bench
// prints per file, per class and over all files (above 1: ours is faster; for the frame writes
// against MappedWrite, the share of the mapped bandwidth that they reach).
//
// Every iteration frees what it decoded. With glibc's default heap settings, memory freed in
// blocks of a few megabytes goes back to the system between iterations, so those runs also
// measure the page faults of touching fresh memory again. GIF_BENCH_KEEP_HEAP=1 keeps the heap
// (no trimming, no separate mappings), which leaves the decoding work alone.
//
// `GifDecoderBench --seeds fuzz/corpus` writes small inputs of each hostile shape into the fuzz
// corpora there (gif, gif-lzw, gif-clip) and exits.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <malloc.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "GifDecoder.h"
#include "GifDecoderSteps.h"
#include "peers/GifWriter.h"
#include "peers/GiflibPeer.h"
#include "platform/core/Asset.h"

using Bytes = std::vector<std::uint8_t>;
using giflib_peer::EncodedImage;
using platform::Color32;

namespace {

// ---- files ---------------------------------------------------------------------------------

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Smooth shapes with a little grain, quantised to 256 colours: compresses like a photo.
std::vector<GifPixelType> PhotoLike(int w, int h, float phase, unsigned seed) {
    std::vector<GifPixelType> px(static_cast<std::size_t>(w) * h);
    unsigned state = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const float v = 128.0f + 50.0f * std::sin(x * 0.011f + phase) +
                            50.0f * std::sin(y * 0.017f - phase * 0.7f) +
                            20.0f * std::sin((x + y) * 0.05f) + static_cast<float>(state >> 29);
            px[static_cast<std::size_t>(y) * w + x] =
                static_cast<GifPixelType>(std::lround(std::fmax(0.0f, std::fmin(255.0f, v))));
        }
    return px;
}

// Flat shapes in a handful of colours, as in drawings and screen captures: long runs.
std::vector<GifPixelType> FlatShapes(int w, int h, int shift) {
    std::vector<GifPixelType> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = (x + shift) / 96, cy = y / 80;
            const int dx = (x + shift) % 96 - 48, dy = y % 80 - 40;
            const bool disc = dx * dx + dy * dy < 900;
            px[static_cast<std::size_t>(y) * w + x] =
                static_cast<GifPixelType>(disc ? 200 + (cx + cy) % 8 : ((cx ^ cy) & 3) * 16);
        }
    return px;
}

// Text-like glyphs: a dark background, light strokes in cells of 8 x 16 pixels.
std::vector<GifPixelType> Glyphs(int w, int h, unsigned seed) {
    std::vector<GifPixelType> px(static_cast<std::size_t>(w) * h, 16);
    unsigned state = seed;
    for (int cy = 0; cy + 16 <= h; cy += 16)
        for (int cx = 0; cx + 8 <= w; cx += 8) {
            state = state * 1664525u + 1013904223u;
            if ((state >> 28) < 3) continue;  // a space
            const unsigned glyph = state;
            for (int y = 2; y < 14; ++y)
                for (int x = 1; x < 7; ++x)
                    if ((glyph >> ((x * 3 + y) % 29)) & 1)
                        px[static_cast<std::size_t>(cy + y) * w + cx + x] = 250;
        }
    return px;
}

Bytes LargeFile() {
    std::vector<EncodedImage> images;
    for (int f = 0; f < 3; ++f)
        images.push_back({0, 0, 1024, 768, 1, NO_TRANSPARENT_COLOR,
                          PhotoLike(1024, 768, static_cast<float>(f), 7u + f)});
    return giflib_peer::Encode(1024, 768, images);
}

Bytes LargeFlatFile() {
    std::vector<EncodedImage> images;
    for (int f = 0; f < 3; ++f)
        images.push_back({0, 0, 1024, 768, 1, NO_TRANSPARENT_COLOR, FlatShapes(1024, 768, f * 8)});
    return giflib_peer::Encode(1024, 768, images);
}

// A screen recording: one full frame, then windows of flat shapes redrawn in places.
Bytes LargeScreenFile() {
    std::vector<EncodedImage> images{
        {0, 0, 1280, 1024, 1, NO_TRANSPARENT_COLOR, FlatShapes(1280, 1024, 0)}};
    for (int f = 1; f < 6; ++f)
        images.push_back(
            {f * 97, f * 61, 640, 480, 1, NO_TRANSPARENT_COLOR, FlatShapes(640, 480, f * 5)});
    return giflib_peer::Encode(1280, 1024, images);
}

// A sprite that moves over a full first frame, a quarter of its pixels transparent, every third
// frame cleared back after it is shown.
Bytes ManyFrameFile() {
    std::vector<EncodedImage> images;
    images.push_back({0, 0, 320, 240, 1, NO_TRANSPARENT_COLOR, PhotoLike(320, 240, 0.0f, 1u)});
    for (int f = 1; f < 150; ++f) {
        EncodedImage img{(f * 7) % 220,
                         (f * 3) % 150,
                         100,
                         90,
                         f % 3 == 0 ? 2 : 1,
                         0,
                         PhotoLike(100, 90, f * 0.1f, 100u + f)};
        for (std::size_t i = 0; i < img.pixels.size(); i += 4) img.pixels[i] = 0;
        images.push_back(std::move(img));
    }
    return giflib_peer::Encode(320, 240, images);
}

// A terminal recording of the size that once lost frames: a full screen of text, then lines of
// text typed one after another.
Bytes TerminalFile() {
    const int w = 640, h = 421;
    std::vector<EncodedImage> images{{0, 0, w, h, 1, NO_TRANSPARENT_COLOR, Glyphs(w, h, 3u)}};
    for (int f = 1; f < 200; ++f) {
        const int line = (f * 16) % (h - 16);
        images.push_back({0, line, w, 16, 1, NO_TRANSPARENT_COLOR, Glyphs(w, 16, 50u + f)});
    }
    return giflib_peer::Encode(w, h, images);
}

// ---- hostile shapes ------------------------------------------------------------------------
// Each scales with `n` so that `--seeds` can write small ones.

using gif_writer::GifBuilder;
using gif_writer::ImageSpec;
const std::vector<gif_writer::Rgb> kTwoColours{{0, 0, 0}, {255, 255, 255}};

ImageSpec Raw(int left, int top, int w, int h, Bytes lzw, int minCodeSize,
              bool interlaced = false) {
    ImageSpec s{left, top, w, h, {}};
    s.lzw = std::move(lzw);
    s.minCodeSize = minCodeSize;
    s.interlaced = interlaced;
    return s;
}

// A file of one image repeated on a canvas of two colours.
Bytes Repeated(int canvasW, int canvasH, int images, const ImageSpec& image) {
    GifBuilder b(canvasW, canvasH, kTwoColours);
    for (int i = 0; i < images; ++i) b.Image(image);
    return b.Trailer().bytes;
}

// Clear codes only, at minimum code size 11: once, every one of them rewrote all 2,048 roots.
Bytes ClearFlood(std::size_t bytes) {
    gif_writer::CodeWriter w;
    for (std::size_t i = 0; i < bytes * 8 / 12; ++i) w.Put(2048, 12);
    return Repeated(64, 64, 1, Raw(0, 0, 64, 64, w.Finish(), 11));
}

// Images of 65535 x 65535 on a 1 x 1 canvas, each with data of the longest strings: once, each
// was decompressed up to 16 M indices, none of which but the first lands.
Bytes OversizedImages(int images, std::size_t repeats) {
    return Repeated(1, 1, images, Raw(0, 0, 65535, 65535, gif_writer::LongStrings(8, repeats), 8));
}

// One-pixel frames on a one-pixel canvas: every frame costs a texture for a dozen bytes.
Bytes TinyFrames(int frames) {
    return Repeated(1, 1, frames, {0, 0, 1, 1, {1}});
}

// A photo-like image whose data comes in sub-blocks of one byte each.
Bytes OneByteSubBlocks(int side) {
    std::vector<GifPixelType> px = PhotoLike(side, side, 0.5f, 11u);
    ImageSpec s = Raw(0, 0, side, side, giflib_peer::EncodeLzw(px, side, side), 8);
    s.subBlockSize = 1;
    std::vector<gif_writer::Rgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
    return GifBuilder(side, side, palette).Image(s).Trailer().bytes;
}

// Images of 100 x 4096 over a canvas 1 pixel wide: every string of the longest kind covers dozens
// of rows with one pixel that lands in each.
Bytes NarrowCanvas(int images) {
    return Repeated(1, 4096, images, Raw(0, 0, 100, 4096, gif_writer::LongStrings(8, 300), 8));
}

// Interlaced 4096 x 4096 images over a 64 x 64 canvas: rows that land in every pass, with long
// runs of rows that do not between them.
Bytes InterlacedOversized(int images) {
    return Repeated(64, 64, images,
                    Raw(0, 0, 4096, 4096, gif_writer::LongStrings(8, 400), 8, true));
}

// Tiny images that switch between the smallest and the largest minimum code size: each image
// of code size 11 needs the 2,048 roots that the one before overwrote in part.
Bytes CodeSizeSwitch(int images) {
    GifBuilder b(2, 2, kTwoColours);
    for (int i = 0; i < images; ++i) {
        const int m = i % 2 ? 11 : 2;
        gif_writer::StreamWriter s(m);
        for (int k = 0; k < 4; ++k) s.Code(k & 1);
        b.Image(Raw(0, 0, 2, 2, s.End(), m));
    }
    return b.Trailer().bytes;
}

// ---- the file list -------------------------------------------------------------------------

struct TestFile {
    TestFile(std::string klass_, std::string name_, Bytes bytes_)
        : klass(std::move(klass_)), name(std::move(name_)), bytes(std::move(bytes_)) {}
    std::string klass;
    std::string name;
    Bytes bytes;
    std::vector<giflib_peer::RawImage> lzw;  // each image's compressed data
    std::string Id() const { return klass + "/" + name; }
};

std::vector<TestFile>& Files() {
    static std::vector<TestFile> files = [] {
        const std::string root = HR_SOURCE_DIR;
        auto data = [&](const char* file) { return ReadFile(root + "/tests/data/gif/" + file); };
        std::vector<TestFile> list{
            {"small", "plasma_64x48", data("plasma.gif")},
            {"small", "plasma_160x120", data("plasma_large.gif")},
            {"small", "interlaced_37x29", data("interlaced.gif")},
            {"small", "two_colour_17x9", data("two_colour.gif")},
            {"small", "optimized_48x32x6", data("anim_optimized.gif")},
            {"small", "dispose_40x30x4", data("anim_dispose.gif")},
            {"small", "local_tables_30x20x2", data("local_tables.gif")},
            {"small", "haunt_64x64x12", ReadFile(root + "/assets/haunt.gif")},
            {"large", "photo_1024x768x3", LargeFile()},
            {"large", "flat_1024x768x3", LargeFlatFile()},
            {"large", "screen_1280x1024x6", LargeScreenFile()},
            {"many", "sprites_320x240x150", ManyFrameFile()},
            {"many", "terminal_640x421x200", TerminalFile()},
            {"hostile", "clear_flood_8MB", ClearFlood(8 << 20)},
            {"hostile", "oversized_on_1x1_x300", OversizedImages(300, 7000)},
            {"hostile", "tiny_frames_60000", TinyFrames(60000)},
            {"hostile", "one_byte_subblocks_1024", OneByteSubBlocks(1024)},
            {"hostile", "narrow_canvas_1x4096_x200", NarrowCanvas(200)},
            {"hostile", "interlaced_oversized_x100", InterlacedOversized(100)},
            {"hostile", "code_size_switch_x40000", CodeSizeSwitch(40000)},
        };
        for (auto& f : list)
            if (f.klass != "hostile") f.lzw = giflib_peer::RawImages(f.bytes);
        return list;
    }();
    return files;
}

// An input of the clipping fuzz target: canvas, image rectangle, flags, minimum code size,
// transparent index, LZW data (see fuzz/GifClipFuzz.cpp).
Bytes ClipSeed(std::initializer_list<std::uint8_t> header, const Bytes& lzw) {
    Bytes out(header);
    out.insert(out.end(), lzw.begin(), lzw.end());
    return out;
}

// An input of the LZW fuzz target: minimum code size, pixel count (2 bytes), LZW data.
Bytes LzwSeed(int minCodeSize, int pixels, const Bytes& lzw) {
    Bytes out{static_cast<std::uint8_t>(minCodeSize), static_cast<std::uint8_t>(pixels & 255),
              static_cast<std::uint8_t>(pixels >> 8)};
    out.insert(out.end(), lzw.begin(), lzw.end());
    return out;
}

// Small files of the hostile shapes, the seeds of the fuzz corpora under `corpus`.
int WriteSeeds(const std::string& corpus) {
    gif_writer::CodeWriter clears;
    for (int i = 0; i < 2000; ++i) clears.Put(2048, 12);
    const Bytes literal = gif_writer::EncodeLiteral(Bytes(200, 1), 2);
    const std::pair<std::string, Bytes> seeds[] = {
        {"gif/hostile-clear-flood.gif", ClearFlood(3000)},
        {"gif/hostile-oversized.gif", OversizedImages(2, 10)},
        {"gif/hostile-tiny-frames.gif", TinyFrames(40)},
        {"gif/hostile-one-byte-subblocks.gif", OneByteSubBlocks(24)},
        {"gif/hostile-narrow-canvas.gif", NarrowCanvas(1)},
        {"gif/hostile-interlaced-oversized.gif", InterlacedOversized(1)},
        {"gif/hostile-code-size-switch.gif", CodeSizeSwitch(6)},
        {"gif-lzw/hostile-clear-flood", LzwSeed(11, 64, clears.Finish())},
        {"gif-lzw/hostile-long-strings", LzwSeed(8, 65535, gif_writer::LongStrings(8, 20))},
        {"gif-clip/narrow-canvas",
         ClipSeed({0, 31, 0, 0, 100, 200, 0, 7, 0}, gif_writer::LongStrings(8, 5))},
        {"gif-clip/interlaced-oversized",
         ClipSeed({15, 15, 0, 0, 255, 255, 1, 7, 0}, gif_writer::LongStrings(8, 5))},
        {"gif-clip/inside-transparent", ClipSeed({31, 31, 3, 5, 20, 10, 2, 1, 1}, literal)},
        {"gif-clip/past-the-right-edge", ClipSeed({15, 15, 12, 2, 9, 30, 2, 1, 2}, literal)},
    };
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(corpus + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) return 1;
        std::printf("%s: %zu bytes\n", name.c_str(), bytes.size());
    }
    return 0;
}

// ---- the contenders ------------------------------------------------------------------------

using giflib_peer::MemoryReader;
using giflib_peer::ReadFromMemory;

void OursLzw(benchmark::State& state, const TestFile* file) {
    for (auto _ : state) {
        gif_steps::LzwDecoder lzw;  // one per Decode call
        for (const auto& img : file->lzw)
            benchmark::DoNotOptimize(
                lzw.Decode(img.data, img.minCodeSize, img.pixelCount, img.pixelCount).data());
    }
}

GifFileType* Slurp(MemoryReader& reader) {
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) std::abort();
    return gif;
}

void GiflibIndices(benchmark::State& state, const TestFile* file) {
    for (auto _ : state) {
        MemoryReader reader{&file->bytes};
        GifFileType* gif = Slurp(reader);
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        int error = 0;
        DGifCloseFile(gif, &error);
    }
}

void OursDecode(benchmark::State& state, const TestFile* file) {
    std::size_t frames = 0, texturePixels = 0;
    for (auto _ : state) {
        auto decoded = GifDecoder::Decode(file->bytes);
        benchmark::DoNotOptimize(decoded.data());
        frames = decoded.size();
        texturePixels = 0;
        for (auto& f : decoded) {
            texturePixels += f.texture->Pixels().size();
            platform::AssetStore::Destroy(f.texture.Get());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->bytes.size()));
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["texture_bytes/s"] =
        benchmark::Counter(static_cast<double>(texturePixels * sizeof(Color32)),
                           benchmark::Counter::kIsIterationInvariantRate);
}

// The same composition as ours, over giflib's images: a full-canvas RGBA frame per image,
// bottom row first.
std::vector<std::vector<Color32>> ComposeGiflib(GifFileType* gif) {
    const int cw = gif->SWidth, ch = gif->SHeight;
    std::vector<Color32> canvas(static_cast<std::size_t>(cw) * ch), saved;
    std::vector<std::vector<Color32>> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& s = gif->SavedImages[i];
        const GifImageDesc& d = s.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{0, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        Color32 palette[256] = {};
        for (int c = 0; map && c < map->ColorCount; ++c)
            palette[c] = {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue, 255};
        if (gcb.TransparentColor >= 0) palette[gcb.TransparentColor] = {};
        const int xEnd = std::min(d.Left + d.Width, cw), yEnd = std::min(d.Top + d.Height, ch);
        for (int y = d.Top; y < yEnd; ++y) {
            const GifByteType* src = s.RasterBits + static_cast<std::size_t>(y - d.Top) * d.Width;
            Color32* dst = canvas.data() + static_cast<std::size_t>(y) * cw;
            for (int x = d.Left; x < xEnd; ++x) {
                const Color32 c = palette[src[x - d.Left]];
                if (c.a) dst[x] = c;
            }
        }
        std::vector<Color32>& frame = frames.emplace_back(canvas.size());
        for (int y = 0; y < ch; ++y)
            std::memcpy(frame.data() + static_cast<std::size_t>(ch - 1 - y) * cw,
                        canvas.data() + static_cast<std::size_t>(y) * cw, cw * sizeof(Color32));
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = d.Top; y < yEnd; ++y)
                std::fill(canvas.begin() + static_cast<std::size_t>(y) * cw + d.Left,
                          canvas.begin() + static_cast<std::size_t>(y) * cw + xEnd, Color32{});
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
    }
    return frames;
}

void GiflibComposed(benchmark::State& state, const TestFile* file) {
    for (auto _ : state) {
        MemoryReader reader{&file->bytes};
        GifFileType* gif = Slurp(reader);
        auto frames = ComposeGiflib(gif);
        benchmark::DoNotOptimize(frames.data());
        int error = 0;
        DGifCloseFile(gif, &error);
    }
}

void StbComposed(benchmark::State& state, const TestFile* file) {
    for (auto _ : state) {
        int* delays = nullptr;
        int w = 0, h = 0, frames = 0, comp = 0;
        stbi_uc* pixels =
            stbi_load_gif_from_memory(file->bytes.data(), static_cast<int>(file->bytes.size()),
                                      &delays, &w, &h, &frames, &comp, 4);
        if (!pixels) {
            state.SkipWithError("stb_image cannot read this file");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
        stbi_image_free(delays);
    }
}

// Frame count and canvas size of a file, from giflib.
struct Shape {
    int frames, width, height;
};
Shape ShapeOf(const TestFile* file) {
    MemoryReader reader{&file->bytes};
    GifFileType* gif = Slurp(reader);
    const Shape s{gif->ImageCount, gif->SWidth, gif->SHeight};
    int error = 0;
    DGifCloseFile(gif, &error);
    return s;
}

// Each frame slot written whole from one composed canvas, as Decode writes a frame that starts
// from the one before it.
void WriteFrames(Color32* slots, const std::vector<Color32>& canvas, int frames) {
    for (int f = 0; f < frames; ++f)
        std::memcpy(slots + static_cast<std::size_t>(f) * canvas.size(), canvas.data(),
                    canvas.size() * sizeof(Color32));
}

void FrameWrite(benchmark::State& state, const TestFile* file, bool fresh) {
    const Shape s = ShapeOf(file);
    const std::vector<Color32> canvas(static_cast<std::size_t>(s.width) * s.height,
                                      Color32{1, 2, 3, 255});
    for (auto _ : state) {
        if (fresh) platform::PixelBlock::ReleaseKeptBlock();
        auto block = platform::PixelBlock::AllocateForOverwrite(canvas.size() * s.frames);
        WriteFrames(block->Data(), canvas, s.frames);
        benchmark::DoNotOptimize(block->Data());
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * canvas.size() * s.frames * 4));
}

void OursFrameWrite(benchmark::State& state, const TestFile* file) {
    FrameWrite(state, file, false);
}

void OursFirstFrameWrite(benchmark::State& state, const TestFile* file) {
    FrameWrite(state, file, true);
}

void MappedWrite(benchmark::State& state, const TestFile* file) {
    const Shape s = ShapeOf(file);
    const std::vector<Color32> canvas(static_cast<std::size_t>(s.width) * s.height,
                                      Color32{1, 2, 3, 255});
    std::vector<Color32> mapped(canvas.size() * s.frames, Color32{});  // touched once, here
    for (auto _ : state) {
        WriteFrames(mapped.data(), canvas, s.frames);
        benchmark::DoNotOptimize(mapped.data());
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * canvas.size() * s.frames * 4));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--seeds") return WriteSeeds(argv[2]);
    if (std::getenv("GIF_BENCH_KEEP_HEAP")) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    for (const auto& f : Files()) {
        auto add = [&](const char* impl, void (*fn)(benchmark::State&, const TestFile*)) {
            benchmark::RegisterBenchmark((std::string(impl) + "/" + f.Id()).c_str(), fn, &f);
        };
        add("OursDecode", OursDecode);
        if (f.klass == "hostile") continue;
        add("OursLzw", OursLzw);
        add("GiflibIndices", GiflibIndices);
        add("GiflibComposed", GiflibComposed);
        add("StbComposed", StbComposed);
        if (f.klass == "large") {
            add("OursFrameWrite", OursFrameWrite);
            add("OursFirstFrameWrite", OursFirstFrameWrite);
            add("MappedWrite", MappedWrite);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
