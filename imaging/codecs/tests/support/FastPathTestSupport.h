#pragma once
// Helpers of the tests that compare the codecs' bulk paths with the
// per-sample path through a buffer's scan.

#include <cstdint>
#include <vector>

class CImageBuffer;

namespace fastpathtest {

// Turns the bulk paths off for its lifetime.
struct PerSamplePaths {
  PerSamplePaths();
  ~PerSamplePaths();
  PerSamplePaths(const PerSamplePaths&) = delete;
  PerSamplePaths& operator=(const PerSamplePaths&) = delete;
};

// Every channel's samples (top bytes), slot after slot, each after its slot number.
std::vector<std::uint8_t> samplesOf(const CImageBuffer& buffer);

}  // namespace fastpathtest
