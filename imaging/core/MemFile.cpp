#include "imaging/core/MemFile.h"

#include <algorithm>
#include <cstring>

#include "imaging/core/FileException.h"
#include "imaging/core/FreshMemory.h"

CMemFile::CMemFile(std::span<const std::uint8_t> contents) : data_(contents.begin(), contents.end()) {}

UINT CMemFile::Read(void* buffer, UINT count) {
  if (position_ >= data_.size()) return 0;
  const std::size_t n = std::min<std::size_t>(count, data_.size() - position_);
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (!count) return;
  const std::size_t end = position_ + count;
  if (end > data_.size()) {
    // Growing by half again at least keeps a file written in small pieces linear.
    // Growing by half again at least keeps a file written in small pieces linear.
    if (end > data_.capacity())
      Reserve(std::max({end, data_.capacity() + growBytes_, data_.capacity() + data_.capacity() / 2}));
    data_.resize(end);
  }
  std::memcpy(data_.data() + position_, buffer, count);
  position_ = end;
}

void CMemFile::Reserve(std::size_t bytes) {
  if (bytes <= data_.capacity()) return;
  // The new memory's pages are supplied before the contents move in.
  std::vector<std::uint8_t> larger;
  larger.reserve(bytes);
  if (bytes >= imaging::FreshMemoryAllocator<std::uint8_t>::kPrefaultBytes)
    imaging::PrefaultPages(larger.data(), bytes);
  larger.assign(data_.begin(), data_.end());
  data_.swap(larger);
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
  const LONGLONG base = from == begin     ? 0
                        : from == current ? static_cast<LONGLONG>(position_)
                                          : static_cast<LONGLONG>(data_.size());
  const LONGLONG target = base + offset;
  if (target < 0) AfxThrowFileException(CFileException::badSeek);
  position_ = static_cast<std::size_t>(target);
  return position_;
}

std::vector<std::uint8_t> CMemFile::Detach() {
  std::vector<std::uint8_t> out;
  out.swap(data_);
  position_ = 0;
  return out;
}
