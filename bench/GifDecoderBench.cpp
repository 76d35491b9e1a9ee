// GIF decoding side by side with giflib and stb_image, on the same files in one run.
//
// For each file:
//   OursLzw          our LZW decompression of every image (data pre-extracted)
//   GiflibIndices    giflib's DGifSlurp: every image's indices (its block parsing included)
//   OursDecode       our whole Decode: composed full-canvas frames as textures
//   GiflibComposed   DGifSlurp followed by the same full-canvas composition, one RGBA frame each
//   StbComposed      stb_image's animated-GIF loader: every composed RGBA frame
// After the run, our speed is printed as a ratio to each peer (above 1: ours is faster).
//
// Every iteration frees what it decoded. With glibc's default heap settings, memory freed in
// blocks of a few megabytes goes back to the system between iterations, so those runs also
// measure the page faults of touching fresh memory again. GIF_BENCH_KEEP_HEAP=1 keeps the heap
// (no trimming, no separate mappings), which leaves the decoding work alone.
//
// Files: the committed small ones (tests/data/gif, assets), and three made here with giflib's
// encoder: two large ones (1024 x 768, photo-like and flat drawing-like) and a many-frame one
// (150 frames).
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
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "GifDecoder.h"
#include "platform/core/Asset.h"
#include "tests/Scripts/GiflibPeer.h"

using Bytes = std::vector<std::uint8_t>;
using platform::Color32;

struct GifDecoderProbe {
    static std::vector<std::uint8_t> Lzw(std::span<const std::uint8_t> data, int minCodeSize,
                                         std::size_t pixelCount) {
        return GifDecoder::DecompressLZW(data, minCodeSize, pixelCount);
    }
};

namespace {

// ---- files ---------------------------------------------------------------------------------

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int WriteToMemory(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

struct EncodedImage {
    int left, top, w, h;
    int disposal;
    int transparent;  // NO_TRANSPARENT_COLOR for none
    std::vector<GifPixelType> pixels;
};

Bytes EncodeWithGiflib(int width, int height, const std::vector<EncodedImage>& images) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>((i * 7) & 255),
                      static_cast<GifByteType>(255 - i)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const auto& img : images) {
        GraphicsControlBlock gcb{img.disposal, false, 4, img.transparent};
        GifByteType ext[4];
        const std::size_t len = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
        EGifPutImageDesc(gif, img.left, img.top, img.w, img.h, false, nullptr);
        for (int y = 0; y < img.h; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(img.pixels.data()) + y * img.w, img.w);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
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

Bytes LargeFlatFile() {
    std::vector<EncodedImage> images;
    for (int f = 0; f < 3; ++f)
        images.push_back({0, 0, 1024, 768, 1, NO_TRANSPARENT_COLOR, FlatShapes(1024, 768, f * 8)});
    return EncodeWithGiflib(1024, 768, images);
}

Bytes LargeFile() {
    std::vector<EncodedImage> images;
    for (int f = 0; f < 3; ++f)
        images.push_back({0, 0, 1024, 768, 1, NO_TRANSPARENT_COLOR,
                          PhotoLike(1024, 768, static_cast<float>(f), 7u + f)});
    return EncodeWithGiflib(1024, 768, images);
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
    return EncodeWithGiflib(320, 240, images);
}

struct TestFile {
    TestFile(std::string name_, Bytes bytes_) : name(std::move(name_)), bytes(std::move(bytes_)) {}
    std::string name;
    Bytes bytes;
    std::vector<giflib_peer::RawImage> lzw;  // each image's compressed data
};

using giflib_peer::MemoryReader;
using giflib_peer::ReadFromMemory;

std::vector<TestFile>& Files() {
    static std::vector<TestFile> files = [] {
        const std::string root = HR_SOURCE_DIR;
        std::vector<TestFile> list{
            {"small_plasma_64x48", ReadFile(root + "/tests/data/gif/plasma.gif")},
            {"small_haunt_64x64x12", ReadFile(root + "/assets/haunt.gif")},
            {"large_photo_1024x768x3", LargeFile()},
            {"large_flat_1024x768x3", LargeFlatFile()},
            {"many_320x240x150", ManyFrameFile()},
        };
        for (auto& f : list) f.lzw = giflib_peer::RawImages(f.bytes);
        return list;
    }();
    return files;
}

// ---- the contenders ------------------------------------------------------------------------

void OursLzw(benchmark::State& state, const TestFile* file) {
    for (auto _ : state)
        for (const auto& img : file->lzw)
            benchmark::DoNotOptimize(
                GifDecoderProbe::Lzw(img.data, img.minCodeSize, img.pixelCount));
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
    for (auto _ : state) {
        auto frames = GifDecoder::Decode(file->bytes);
        benchmark::DoNotOptimize(frames.data());
        for (auto& f : frames) platform::AssetStore::Destroy(f.texture.Get());
    }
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

// Collects each run's time per iteration, then prints our ratios to the peers.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nOur speed as a ratio to each peer (peer time / our time; above 1 is faster):\n");
        std::printf("%-26s %14s %16s %14s\n", "file", "LZW/giflib", "Decode/giflib+", "Decode/stb");
        for (const auto& f : Files()) {
            auto t = [&](const char* what) {
                auto it = times_.find(std::string(what) + "/" + f.name);
                return it == times_.end() ? 0.0 : it->second;
            };
            auto ratio = [](double peer, double ours) {
                return ours > 0 && peer > 0 ? peer / ours : 0.0;
            };
            std::printf("%-26s %13.2fx %15.2fx %13.2fx\n", f.name.c_str(),
                        ratio(t("GiflibIndices"), t("OursLzw")),
                        ratio(t("GiflibComposed"), t("OursDecode")),
                        ratio(t("StbComposed"), t("OursDecode")));
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("GIF_BENCH_KEEP_HEAP")) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    for (const auto& f : Files()) {
        benchmark::RegisterBenchmark(("OursLzw/" + f.name).c_str(), OursLzw, &f);
        benchmark::RegisterBenchmark(("GiflibIndices/" + f.name).c_str(), GiflibIndices, &f);
        benchmark::RegisterBenchmark(("OursDecode/" + f.name).c_str(), OursDecode, &f);
        benchmark::RegisterBenchmark(("GiflibComposed/" + f.name).c_str(), GiflibComposed, &f);
        benchmark::RegisterBenchmark(("StbComposed/" + f.name).c_str(), StbComposed, &f);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
