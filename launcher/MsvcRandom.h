#pragma once
// The pseudo-random sequence of the Windows C runtime's srand/rand, so that a
// seed gives the installer file the name it always had.

#include <cstdint>

class MsvcRandom {
 public:
  explicit MsvcRandom(std::uint32_t seed) : state_(seed) {}

  // The next number, 0 to 32767.
  std::uint16_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<std::uint16_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};
