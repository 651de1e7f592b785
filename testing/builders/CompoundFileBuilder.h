#pragma once
// Writes a compound file by hand, one directory entry per call, every link
// set explicitly, so that sound trees and hostile ones (loops, shared
// subtrees, deep nesting, long sibling chains, a root with siblings) are made
// alike. Entry 0 is the root. The sectors follow one another in a fixed
// order: the FAT, the directory, the mini FAT, the mini stream (streams below
// 4,096 bytes), then each larger stream; every table and chain is computed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Guid.h"

namespace fixture {

class CompoundFileBuilder {
 public:
  static constexpr std::uint32_t kRoot = 0;
  static constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
  enum class Link { Left, Right, Child };

  CompoundFileBuilder();

  // A new entry with no links; answers its id. Names hold at most 31 units.
  std::uint32_t storage(std::u16string_view name, const GUID& clsid = GUID{});
  std::uint32_t stream(std::u16string_view name, std::vector<std::uint8_t> data);
  // Sets one link of an entry to any value, inside the directory or not.
  CompoundFileBuilder& link(std::uint32_t entry, Link which, std::uint32_t target);
  CompoundFileBuilder& setClass(std::uint32_t entry, const GUID& clsid);

  std::size_t entryCount() const { return entries_.size(); }
  // The whole file; throws std::length_error when its FAT would need DIFAT sectors.
  std::vector<std::uint8_t> bytes() const;

 private:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t links[3] = {kNoEntry, kNoEntry, kNoEntry};
    GUID clsid{};
    std::vector<std::uint8_t> data;
  };
  std::uint32_t add(std::u16string_view name, std::uint8_t type);

  std::vector<Entry> entries_;
};

// Storages nested `depth` deep below the root through child links; the
// innermost holds `streams` empty streams, each the left sibling of the one
// before, so that libgsf's walk goes as deep as the file has entries.
std::vector<std::uint8_t> nestedStoragesFile(std::size_t depth, std::size_t streams = 0);

}  // namespace fixture
