/*
 * Turns a 32-bit seed into a repeatable sequence: seeding fills four state words, and the float
 * and integer draws all advance them through one shared step, which also counts the draw.
 */
#include "platform/core/Random.h"

#include <algorithm>

namespace platform {

void Random::Seed(std::uint32_t seed) {
    // splitmix32 spreads the seed over the xoshiro128** state, which must not be all zero.
    std::uint32_t z = seed;
    for (auto& s : s_) {
        z += 0x9e3779b9u;
        std::uint32_t x = z;
        x = (x ^ (x >> 16)) * 0x85ebca6bu;
        x = (x ^ (x >> 13)) * 0xc2b2ae35u;
        s = x ^ (x >> 16);
    }
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
    draws_ = 0;
}

std::uint32_t Random::Next() {
    ++draws_;
    auto rotl = [](std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(Next() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float max) {
    // Rounding can carry this just past an end, so the clamp below holds it; min may exceed max.
    float v = min + (max - min) * Value();
    float lo = std::min(min, max), hi = std::max(min, max);
    return std::clamp(v, lo, hi);
}

int Random::Range(int min, int max) {
    // An empty range returns without drawing, so neither the sequence nor the count moves.
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // The product's high half scales the draw into the span: for Range(0, 10), a draw of
    // 0x80000000 gives 5.
    std::uint64_t r = (static_cast<std::uint64_t>(Next()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r));
}

}  // namespace platform
