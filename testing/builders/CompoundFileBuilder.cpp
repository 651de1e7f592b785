/*
 * Collects directory entries in the order they are added, an entry's id being its index, and turns
 * them into sectors at the end. bytes() first counts sectors and fixes where each part starts,
 * then links the chains in the FAT and mini FAT, then writes the parts in that same order. The
 * chaining loop and the final write loops both walk the entries by id, which keeps start sectors
 * and data in step. Tree links are written as given, without a check.
 */
#include "testing/builders/CompoundFileBuilder.h"

#include <stdexcept>

#include "platform/ByteCursor.h"

namespace fixture {
namespace {
constexpr std::uint32_t kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
constexpr std::size_t kSectorSize = 512, kMiniSectorSize = 64, kMiniCutoff = 4096;
constexpr std::size_t kEntrySize = 128, kEntriesPerSector = kSectorSize / kEntrySize;
constexpr std::size_t kLinksPerSector = kSectorSize / 4, kHeaderFatSectors = 109;
// 31 units and a closing zero fill the 64-byte name field.
constexpr std::size_t kNameUnits = 31;
constexpr std::uint8_t kStorage = 1, kStream = 2, kRootStorage = 5;

std::size_t sectorsFor(std::size_t bytes, std::size_t sectorSize) {
  return (bytes + sectorSize - 1) / sectorSize;
}

// An empty stream answers false, then takes 0 big sectors and gets the end-of-chain mark as its
// start; a stream of exactly 4,096 bytes also goes to full sectors.
bool inMiniStream(std::size_t size) { return size > 0 && size < kMiniCutoff; }

// Links `count` sectors from `first` on into one chain of `table`; answers its start.
std::uint32_t chain(std::vector<std::uint32_t>& table, std::size_t first, std::size_t count) {
  if (count == 0) return kEndOfChain;
  // Chaining 3 sectors from 5 sets 5 to 6, 6 to 7 and 7 to the end mark, and answers 5.
  for (std::size_t i = 0; i < count; ++i)
    table.at(first + i) = i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain;
  return static_cast<std::uint32_t>(first);
}

std::u16string decimal(std::size_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void padTo(ByteWriter& file, std::size_t boundary) {
  if (const std::size_t rest = file.size() % boundary) file.zeros(boundary - rest);
}
}  // namespace

CompoundFileBuilder::CompoundFileBuilder() { add(u"Root Entry", kRootStorage); }

std::uint32_t CompoundFileBuilder::add(std::u16string_view name, std::uint8_t type) {
  if (name.size() > kNameUnits) throw std::length_error("compound element name too long");
  Entry& entry = entries_.emplace_back();
  entry.name = name;
  entry.type = type;
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

std::uint32_t CompoundFileBuilder::storage(std::u16string_view name, const GUID& clsid) {
  const std::uint32_t id = add(name, kStorage);
  entries_[id].clsid = clsid;
  return id;
}

std::uint32_t CompoundFileBuilder::stream(std::u16string_view name, std::vector<std::uint8_t> data) {
  const std::uint32_t id = add(name, kStream);
  entries_[id].data = std::move(data);
  return id;
}

CompoundFileBuilder& CompoundFileBuilder::link(std::uint32_t entry, Link which, std::uint32_t target) {
  entries_.at(entry).links[static_cast<int>(which)] = target;
  return *this;
}

CompoundFileBuilder& CompoundFileBuilder::setClass(std::uint32_t entry, const GUID& clsid) {
  entries_.at(entry).clsid = clsid;
  return *this;
}

std::vector<std::uint8_t> CompoundFileBuilder::bytes() const {
  // Sector counts of each part, then where each part starts.
  std::size_t miniSectors = 0, bigSectors = 0;
  for (const Entry& e : entries_) {
    if (e.type != kStream) continue;
    if (inMiniStream(e.data.size()))
      miniSectors += sectorsFor(e.data.size(), kMiniSectorSize);
    else
      bigSectors += sectorsFor(e.data.size(), kSectorSize);
  }
  const std::size_t directorySectors = sectorsFor(entries_.size(), kEntriesPerSector);
  const std::size_t miniFatSectors = sectorsFor(miniSectors, kLinksPerSector);
  const std::size_t miniStreamSectors = sectorsFor(miniSectors * kMiniSectorSize, kSectorSize);
  const std::size_t others = directorySectors + miniFatSectors + miniStreamSectors + bigSectors;
  // The FAT also lists its own sectors, so its size depends on itself: 127 other sectors fit with
  // 1 FAT sector (128 links), 128 others need 2.
  std::size_t fatSectors = 1;
  while (fatSectors * kLinksPerSector < fatSectors + others) ++fatSectors;
  // 109 FAT sectors hold 13,952 links, which limits the sectors after the header to about 6.8 MiB.
  if (fatSectors > kHeaderFatSectors)
    throw std::length_error("compound file too large for the header's FAT list");
  const std::size_t directoryStart = fatSectors, miniFatStart = directoryStart + directorySectors;
  const std::size_t miniStreamStart = miniFatStart + miniFatSectors,
                    bigStart = miniStreamStart + miniStreamSectors;

  std::vector<std::uint32_t> fat(fatSectors * kLinksPerSector, kFree);
  for (std::size_t s = 0; s < fatSectors; ++s) fat[s] = kFatSector;
  chain(fat, directoryStart, directorySectors);
  const std::uint32_t miniFatFirst = chain(fat, miniFatStart, miniFatSectors);
  const std::uint32_t miniStreamFirst = chain(fat, miniStreamStart, miniStreamSectors);
  std::vector<std::uint32_t> miniFat(miniFatSectors * kLinksPerSector, kFree);
  std::vector<std::uint32_t> starts(entries_.size(), 0);  // storages keep 0
  // Small streams count mini sectors from 0 inside the mini stream; large ones count file sectors
  // from bigStart.
  for (std::size_t id = 0, mini = 0, big = bigStart; id < entries_.size(); ++id) {
    const Entry& e = entries_[id];
    if (e.type != kStream) continue;
    if (inMiniStream(e.data.size())) {
      const std::size_t count = sectorsFor(e.data.size(), kMiniSectorSize);
      starts[id] = chain(miniFat, mini, count);
      mini += count;
    } else {
      const std::size_t count = sectorsFor(e.data.size(), kSectorSize);
      starts[id] = chain(fat, big, count);
      big += count;
    }
  }
  // The root entry leads to the mini stream; without small streams this is the end-of-chain mark.
  starts[kRoot] = miniStreamFirst;

  ByteWriter file;
  const std::uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // The 9 and 6 are powers of two that must match kSectorSize (512) and kMiniSectorSize (64).
  file.bytes(signature).zeros(16).u16le(0x3E).u16le(3).u16le(0xFFFE).u16le(9).u16le(6).zeros(6);
  file.u32le(0)
      .u32le(static_cast<std::uint32_t>(fatSectors))
      .u32le(static_cast<std::uint32_t>(directoryStart));
  file.u32le(0).u32le(kMiniCutoff).u32le(miniFatFirst).u32le(static_cast<std::uint32_t>(miniFatSectors));
  file.u32le(kEndOfChain).u32le(0);
  // The FAT comes first, so its sectors are 0, 1 and on. The 109 slots fill the header to 512
  // bytes, which puts sector s at offset (s + 1) * 512.
  for (std::size_t i = 0; i < kHeaderFatSectors; ++i)
    file.u32le(i < fatSectors ? static_cast<std::uint32_t>(i) : kFree);
  for (std::uint32_t next : fat) file.u32le(next);

  for (std::size_t id = 0; id < entries_.size(); ++id) {
    const Entry& e = entries_[id];
    const std::size_t at = file.size();
    for (char16_t c : e.name) file.u16le(c);
    file.zeros(64 - (file.size() - at));
    // The length is in bytes and counts the closing zero: Root Entry has 10 units and gives 22.
    file.u16le(static_cast<std::uint16_t>((e.name.size() + 1) * 2)).u8(e.type).u8(1);
    file.u32le(e.links[0]).u32le(e.links[1]).u32le(e.links[2]).guid(e.clsid).u32le(0).zeros(16);
    // The root's size is that of the mini stream in whole mini sectors; a storage has no data and
    // gives 0.
    const std::size_t size = id == kRoot ? miniSectors * kMiniSectorSize : e.data.size();
    file.u32le(starts[id]).u32le(static_cast<std::uint32_t>(size)).u32le(0);
  }
  // The unused entries of the last directory sector.
  while (file.size() % kSectorSize) file.zeros(68).u32le(kFree).u32le(kFree).u32le(kFree).zeros(48);

  for (std::uint32_t next : miniFat) file.u32le(next);
  for (const Entry& e : entries_)
    if (e.type == kStream && inMiniStream(e.data.size())) {
      file.bytes(e.data);
      padTo(file, kMiniSectorSize);
    }
  // Small streams end on a multiple of 64 bytes, so their total may stop inside a sector.
  padTo(file, kSectorSize);
  for (const Entry& e : entries_)
    if (e.type == kStream && !inMiniStream(e.data.size())) {
      file.bytes(e.data);
      padTo(file, kSectorSize);
    }
  return file.data();
}

std::vector<std::uint8_t> nestedStoragesFile(std::size_t depth, std::size_t streams) {
  using Link = CompoundFileBuilder::Link;
  CompoundFileBuilder file;
  std::uint32_t parent = CompoundFileBuilder::kRoot;
  for (std::size_t level = 1; level <= depth; ++level) {
    const std::uint32_t inner = file.storage(u"Level" + decimal(level));
    file.link(parent, Link::Child, inner);
    parent = inner;
  }
  // With depth 2 and 3 streams, child links join the root, Level1, Level2 and Stream0, then left
  // links join Stream0, Stream1 and Stream2. Depth 0 puts the streams right under the root.
  std::uint32_t previous = parent;
  for (std::size_t i = 0; i < streams; ++i) {
    const std::uint32_t stream = file.stream(u"Stream" + decimal(i), {});
    file.link(previous, i == 0 ? Link::Child : Link::Left, stream);
    previous = stream;
  }
  return file.bytes();
}

}  // namespace fixture
