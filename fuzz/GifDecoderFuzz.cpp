// Whole-file GIF decoding on arbitrary bytes. Beyond the sanitizers' checks: every frame is a
// live texture of the canvas size named in the file, and the limits on frame count and on
// frame pixels hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GifDecoder.h"
#include "platform/core/Asset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto frames = GifDecoder::Decode({data, size});
    std::size_t pixels = 0;
    for (const auto& frame : frames) {
        const platform::Texture2D* texture = frame.texture.Get();
        if (!texture || size < 10) std::abort();
        const int w = data[6] | (data[7] << 8), h = data[8] | (data[9] << 8);
        if (texture->Width() != w || texture->Height() != h ||
            texture->GetPixels32().size() != static_cast<std::size_t>(w) * h)
            std::abort();
        pixels += texture->GetPixels32().size();
        platform::AssetStore::Destroy(const_cast<platform::Texture2D*>(texture));
    }
    if (frames.size() > GifDecoder::kMaxFrames || pixels > GifDecoder::kMaxTotalFramePixels)
        std::abort();
    return 0;
}
