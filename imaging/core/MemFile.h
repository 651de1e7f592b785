#pragma once
// A CFile over a growable block of memory, for tests, buffer copies and
// pictures already in memory.

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/core/File.h"

class CMemFile : public CFile {
 public:
  explicit CMemFile(UINT growBytes = 1024) : growBytes_(growBytes ? growBytes : 1024) {}
  explicit CMemFile(std::span<const std::uint8_t> contents);

  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override { return position_; }
  ULONGLONG GetLength() const override { return data_.size(); }

  const std::vector<std::uint8_t>& Data() const { return data_; }
  // Room for a file of `bytes` in all, for a writer that knows its size.
  void Reserve(std::size_t bytes);
  // Hands the contents over and leaves the file empty.
  std::vector<std::uint8_t> Detach();

 private:
  std::vector<std::uint8_t> data_;
  std::size_t position_ = 0;
  UINT growBytes_ = 1024;
};
