#pragma once
// The engine random: one generator per world, seedable, so every draw order can be checked.
//   Range(float min, float max)  a float in [min, max], both ends included;
//   Range(int min, int max)      an integer in [min, max), the upper end excluded (min when
//                                max <= min).

#include <cstdint>

namespace platform {

class Random {
  public:
    explicit Random(std::uint32_t seed = 0x5eed) { Seed(seed); }
    void Seed(std::uint32_t seed);

    float Range(float min, float max);
    int Range(int min, int max);
    // A float in [0, 1], both ends included.
    float Value();
    // Number of draws so far; tests use it to see that a path draws nothing.
    std::uint64_t DrawCount() const { return draws_; }

  private:
    std::uint32_t Next();
    std::uint32_t s_[4] = {};
    std::uint64_t draws_ = 0;
};

}  // namespace platform
