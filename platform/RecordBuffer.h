#pragma once
// The bytes of one record put together before a single stream write: a tree
// of settings saves a few short records per choice, and each stream write
// has a cost of its own. A record that fits stays on the stack.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/StreamIo.h"

class RecordBuffer {
 public:
  RecordBuffer() = default;
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  std::size_t size() const noexcept { return size_; }
  const BYTE* data() const noexcept { return large_.empty() ? small_ : large_.data(); }

  // `count` more bytes at the end, for the caller to fill.
  BYTE* extend(std::size_t count) {
    const std::size_t at = size_;
    if (large_.empty() && at + count > sizeof small_) {
      large_.resize(at + count);
      std::memcpy(large_.data(), small_, at);
    } else if (!large_.empty()) {
      large_.resize(at + count);
    }
    size_ = at + count;
    return (large_.empty() ? small_ : large_.data()) + at;
  }

  void bytes(const void* source, std::size_t count) {
    if (count) std::memcpy(extend(count), source, count);
  }
  void u16le(std::uint16_t value) {
    BYTE* out = extend(2);
    out[0] = static_cast<BYTE>(value);
    out[1] = static_cast<BYTE>(value >> 8);
  }
  void u32le(std::uint32_t value) {
    BYTE* out = extend(4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
  }

  // The whole record in one write; the buffer is empty afterwards.
  HRESULT writeTo(ISequentialStream* stream) {
    const HRESULT hr = writeAll(stream, data(), static_cast<ULONG>(size_));
    size_ = 0;
    large_.clear();
    return hr;
  }

 private:
  BYTE small_[256];
  std::vector<BYTE> large_;
  std::size_t size_ = 0;
};
