#pragma once
// giflib reading GIF bytes from memory, for the tests (as the oracle) and the benchmark (as a
// peer): the reader callback, and each image's raw LZW data through giflib's low-level calls.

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

}  // namespace giflib_peer
