#pragma once
// giflib behind a few calls of our own, for the tests (as the oracle and as a real encoder) and
// the benchmark (as a peer): reading GIF bytes from memory, each image's raw LZW data through
// giflib's low-level calls, and writing a GIF of given images with giflib's encoder.

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace giflib_peer {

using Bytes = std::vector<std::uint8_t>;

struct MemoryReader {
    const Bytes* data;
    std::size_t pos = 0;
};

inline int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t take = std::min<std::size_t>(n, r->data->size() - r->pos);
    std::memcpy(out, r->data->data() + r->pos, take);
    r->pos += take;
    return static_cast<int>(take);
}

struct RawImage {
    Bytes data;       // the concatenated data sub-blocks
    int minCodeSize;  // as stored before them
    std::size_t pixelCount;
};

// Every image's compressed data, in file order; empty when giflib cannot open the bytes.
inline std::vector<RawImage> RawImages(const Bytes& file) {
    std::vector<RawImage> out;
    MemoryReader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif) return out;
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        GifByteType* block = nullptr;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            RawImage img{{}, 0, static_cast<std::size_t>(gif->Image.Width) * gif->Image.Height};
            DGifGetCode(gif, &img.minCodeSize, &block);
            while (block) {
                img.data.insert(img.data.end(), block + 1, block + 1 + block[0]);
                DGifGetCodeNext(gif, &block);
            }
            out.push_back(std::move(img));
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            DGifGetExtension(gif, &code, &block);
            while (block) DGifGetExtensionNext(gif, &block);
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

inline int WriteToMemory(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

struct EncodedImage {
    int left, top, w, h;
    int disposal;                      // 0 to 3
    int transparent;                   // NO_TRANSPARENT_COLOR for none
    std::vector<GifPixelType> pixels;  // w * h colour indices, rows in image order
};

// A GIF 89a file of the images, each behind its graphic control block (delay 4 hundredths),
// with one global table of 256 colours: colour i is (i, 7i mod 256, 255 - i). Empty when giflib
// refuses the images.
inline Bytes Encode(int width, int height, const std::vector<EncodedImage>& images) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
    if (!gif) return {};
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>((i * 7) & 255),
                      static_cast<GifByteType>(255 - i)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    for (const auto& img : images) {
        if (!ok) break;
        GraphicsControlBlock gcb{img.disposal, false, 4, img.transparent};
        GifByteType ext[4];
        const std::size_t len = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_OK &&
             EGifPutImageDesc(gif, img.left, img.top, img.w, img.h, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < img.h; ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(img.pixels.data()) + y * img.w,
                             img.w) == GIF_OK;
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return ok ? out : Bytes{};
}

// giflib's LZW stream for w x h indices (each below 256), with the minimum code size 8.
inline Bytes EncodeLzw(const std::vector<GifPixelType>& indices, int w, int h) {
    const Bytes file = Encode(w, h, {{0, 0, w, h, 0, NO_TRANSPARENT_COLOR, indices}});
    const std::vector<RawImage> images = RawImages(file);
    return images.empty() ? Bytes{} : images[0].data;
}

}  // namespace giflib_peer
