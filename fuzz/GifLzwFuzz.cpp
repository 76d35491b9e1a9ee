// LZW decompression of one image's data on arbitrary bytes: the first byte is the minimum code
// size, the next two a pixel count, the rest the compressed data. Beyond the sanitizers' checks:
// the output stays within the limit asked for and within what that many codes can expand to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "GifDecoderSteps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int minCodeSize = data[0] % 16;  // sizes above 11 give nothing; keep a few of them
    const std::size_t pixelCount = data[1] | (data[2] << 8);
    const std::span<const std::uint8_t> stream(data + 3, size - 3);
    const std::size_t limit = pixelCount * 4 + 1;
    const auto out = GifDecoderSteps::DecompressLZW(stream, minCodeSize, pixelCount, limit);
    const std::size_t codes = stream.size() * 8 / (minCodeSize + 1) + 1;
    if (out.size() > limit || out.size() > codes * (codes + 1) / 2) std::abort();
    if (minCodeSize > GifDecoder::kMaxMinCodeSize && !out.empty()) std::abort();
    if (minCodeSize <= 8)
        for (std::uint8_t b : out)
            if (b >= (1u << minCodeSize)) std::abort();
    return 0;
}
