#pragma once
// KivoRandom: the engine's small seedable generator (the classic 15-bit linear congruential one),
// so that anything random can be replayed: a scenario run from its seed, a test from its own.
#include <cstdint>

class KivoRandom {
 public:
  explicit KivoRandom(std::uint32_t seed = 1) : state_(seed) {}

  void Seed(std::uint32_t seed) { state_ = seed; }
  // 0 to 32767.
  std::int32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<std::int32_t>((state_ >> 16) & 0x7FFF);
  }
  // A whole number from 0 to n - 1; 0 when n is not positive.
  std::int32_t Below(std::int32_t n) { return n > 0 ? Next() % n : 0; }

 private:
  std::uint32_t state_;
};
