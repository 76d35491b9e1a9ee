// Whole-file GIF decoding on arbitrary bytes, under a budget of its own: a few kilobytes of input
// may legally ask for a gigabyte of frame textures, and the decoder's default budget would let
// it, so the fuzzer would spend its time writing pixels. Beyond the sanitizers' checks: every
// frame is a live texture of the canvas size named in the file, the budget holds, and the stop
// reason agrees with the counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GifDecoder.h"
#include "platform/core/Asset.h"

namespace {

constexpr GifDecoder::Limits kLimits{
    .maxFrames = 64, .maxTotalFramePixels = 1 << 16, .maxCanvasPixels = 1 << 14};

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GifDecoder::DecodeResult result = GifDecoder::DecodeWithReason({data, size}, kLimits);
    std::size_t pixels = 0;
    for (const auto& frame : result.frames) {
        const platform::Texture2D* texture = frame.texture.Get();
        Check(texture != nullptr && size >= 10);
        const int w = data[6] | (data[7] << 8), h = data[8] | (data[9] << 8);
        Check(texture->Width() == w && texture->Height() == h &&
              texture->Pixels().size() == static_cast<std::size_t>(w) * h);
        pixels += texture->Pixels().size();
        platform::AssetStore::Destroy(const_cast<platform::Texture2D*>(texture));
    }
    const std::size_t frames = result.frames.size();
    Check(frames <= kLimits.maxFrames && pixels <= kLimits.maxTotalFramePixels);
    Check(frames <= result.imagesInFile && result.incompleteImages <= frames);
    using Reason = GifDecoder::StopReason;
    if (result.reason == Reason::Complete) Check(frames == result.imagesInFile);
    if (result.reason == Reason::OverFrameBudget) Check(frames == kLimits.maxFrames);
    if (result.reason == Reason::CanvasTooLarge || result.reason == Reason::NotAGif)
        Check(frames == 0);
    return 0;
}
