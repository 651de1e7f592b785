#include "imaging/codecs/JpegHuffmanEncodeTable.h"

#include <algorithm>

namespace jpeg {

void JpegHuffmanEncodeTable::build(const HuffmanTableSpec& spec) {
  code_.fill(0);
  length_.fill(0);
  std::uint32_t code = 0;
  std::size_t index = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < spec.counts[length - 1] && index < spec.symbols.size(); ++i, ++index, ++code) {
      code_[spec.symbols[index]] = static_cast<std::uint16_t>(code);
      length_[spec.symbols[index]] = static_cast<std::uint8_t>(length);
    }
    code <<= 1;
  }
}

HuffmanTableSpec JpegHuffmanEncodeTable::optimal(const SymbolCounts& counts) {
  constexpr int kReserved = 256;
  std::array<std::uint64_t, 257> freq{};
  std::copy(counts.begin(), counts.end(), freq.begin());
  freq[kReserved] = 1;
  std::array<int, 257> codeSize{};
  std::array<int, 257> others;
  others.fill(-1);

  // Figure K.1: merge the two least frequent trees (the larger symbol first
  // among equal counts) until one is left. Only the symbols with a count
  // are searched, in rising order as the figure does.
  std::array<int, 257> live;
  int liveCount = 0;
  for (int i = 0; i <= kReserved; ++i)
    if (freq[i]) live[liveCount++] = i;
  for (;;) {
    int v1 = -1, v2 = -1, v2At = -1;
    for (int n = 0; n < liveCount; ++n)
      if (const int i = live[n]; v1 < 0 || freq[i] <= freq[v1]) v1 = i;
    for (int n = 0; n < liveCount; ++n)
      if (const int i = live[n]; i != v1 && (v2 < 0 || freq[i] <= freq[v2])) {
        v2 = i;
        v2At = n;
      }
    if (v2 < 0) break;
    freq[v1] += freq[v2];
    freq[v2] = 0;
    std::copy(live.begin() + v2At + 1, live.begin() + liveCount, live.begin() + v2At);
    --liveCount;
    for (++codeSize[v1]; others[v1] >= 0; ++codeSize[v1]) v1 = others[v1];
    others[v1] = v2;
    for (++codeSize[v2]; others[v2] >= 0; ++codeSize[v2]) v2 = others[v2];
  }

  std::array<int, 258> bits{};
  for (int i = 0; i <= kReserved; ++i)
    if (codeSize[i]) ++bits[std::min(codeSize[i], 257)];
  // Figure K.3: no code longer than 16 bits.
  for (int i = 257; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (j > 0 && bits[j] == 0) --j;
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  // The reserved symbol has the longest code and comes last: drop it.
  int longest = 16;
  while (longest > 0 && bits[longest] == 0) --longest;
  if (longest > 0) --bits[longest];

  HuffmanTableSpec spec;
  for (int l = 1; l <= 16; ++l) spec.counts[l - 1] = static_cast<std::uint8_t>(bits[l]);
  for (int size = 1; size <= 257; ++size)
    for (int i = 0; i < kReserved; ++i)
      if (codeSize[i] == size) spec.symbols.push_back(static_cast<std::uint8_t>(i));
  spec.defined = true;
  return spec;
}

}  // namespace jpeg
