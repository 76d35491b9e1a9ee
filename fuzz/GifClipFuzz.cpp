// One image on a small canvas, from arbitrary bytes: the image may reach past the canvas, which
// the decoder then decompresses only as far as it lands, writing only what lands. The frame
// must be the one got by decompressing every index and clipping it pixel by pixel.
// Bytes: canvas width and height, image left, top, width and height, flags (bit 0 interlaced,
// bit 1 a transparent index), minimum code size, transparent index, then the LZW data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GifDecoder.h"
#include "GifDecoderSteps.h"
#include "peers/GifWriter.h"
#include "platform/core/Asset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    const int cw = 1 + data[0] % 32, ch = 1 + data[1] % 32;
    gif_writer::ImageSpec image{data[2] % (cw + 4), data[3] % (ch + 4), data[4], data[5], {}};
    image.interlaced = (data[6] & 1) != 0;
    const bool transparent = (data[6] & 2) != 0;
    image.minCodeSize = 1 + data[7] % 11;
    const int transparentIdx = data[8];
    image.lzw.assign(data + 9, data + size);
    if (image.lzw.empty()) image.lzw.push_back(0);  // an empty chain would end the file

    std::vector<gif_writer::Rgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                    static_cast<std::uint8_t>(i ^ 0x55)};
    const gif_writer::Bytes file = gif_writer::GifBuilder(cw, ch, table)
                                       .Control(0, 1, transparent, transparentIdx)
                                       .Image(image)
                                       .Trailer()
                                       .bytes;

    const std::size_t pixels = static_cast<std::size_t>(image.w) * image.h;
    const auto indices =
        GifDecoderSteps::DecompressLZW(image.lzw, image.minCodeSize, pixels, pixels);
    std::vector<platform::Color32> expected(static_cast<std::size_t>(cw) * ch);
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int stored = static_cast<int>(k / image.w);
        const int row =
            image.interlaced ? GifDecoderSteps::DeinterlaceRow(stored, image.h) : stored;
        const int x = image.left + static_cast<int>(k % image.w), y = image.top + row;
        if (x >= cw || y >= ch || (transparent && indices[k] == transparentIdx)) continue;
        const gif_writer::Rgb c = table[indices[k]];
        expected[static_cast<std::size_t>(y) * cw + x] = {c.r, c.g, c.b, 255};
    }

    const auto frames = GifDecoder::Decode(file);
    if (frames.size() != 1) std::abort();
    const platform::Texture2D& texture = *frames[0].texture;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (texture.GetPixel(x, ch - 1 - y) != expected[static_cast<std::size_t>(y) * cw + x])
                std::abort();
    platform::AssetStore::Destroy(frames[0].texture.Get());
    return 0;
}
