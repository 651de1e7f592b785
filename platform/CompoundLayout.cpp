#include "platform/CompoundLayout.h"

#include <vector>

#include "platform/ByteCursor.h"

namespace {
constexpr DWORD kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD,
                kDifatSector = 0xFFFFFFFC;
constexpr DWORD kFirstSpecial = 0xFFFFFFFA;
constexpr DWORD kNoEntry = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kEntrySize = 128;
constexpr BYTE kStorage = 1, kStream = 2, kRoot = 5;

struct DirectoryEntry {
  BYTE type = 0;
  DWORD left = kNoEntry, right = kNoEntry, child = kNoEntry;
  DWORD start = kEndOfChain, size = 0;
};

class Layout {
 public:
  explicit Layout(std::span<const BYTE> bytes) : bytes_(bytes) {}

  bool sound() { return readHeader() && readFat() && fatFitsTheFile() && readDirectory() && treeIsSound(); }

 private:
  bool readHeader() {
    ByteCursor header(bytes_);
    WORD shift = 0;
    if (bytes_.size() < kHeaderSize || !header.seek(0x1E) || !header.u16le(shift) ||
        (shift != 9 && shift != 12))
      return false;
    sectorSize_ = std::size_t{1} << shift;
    header.seek(0x2C);
    header.u32le(fatSectors_);
    header.u32le(directoryStart_);
    header.seek(0x38);
    header.u32le(miniCutoff_);
    header.u32le(miniFatStart_);
    header.u32le(miniFatSectors_);
    header.u32le(difatStart_);
    header.u32le(difatSectors_);
    sectorsInFile_ = (bytes_.size() + sectorSize_ - 1) / sectorSize_ - 1;
    return !header.failed() && fatSectors_ <= sectorsInFile_;
  }

  // A whole sector of the file.
  bool sectorAt(DWORD sector, ByteCursor& out) const {
    return ByteCursor(bytes_).sub((sector + std::size_t{1}) * sectorSize_, sectorSize_, out);
  }

  bool readFat() {
    std::vector<DWORD> fatSectors;
    ByteCursor header(bytes_);
    header.seek(0x4C);
    for (std::size_t i = 0; i < kHeaderFatEntries && fatSectors.size() < fatSectors_; ++i) {
      DWORD sector = 0;
      header.u32le(sector);
      fatSectors.push_back(sector);
    }
    // Each DIFAT sector adds entries, so this ends however its chain runs.
    DWORD difat = difatStart_;
    for (DWORD d = 0; d < difatSectors_ && fatSectors.size() < fatSectors_; ++d) {
      ByteCursor sector;
      if (!sectorAt(difat, sector)) return false;
      for (std::size_t i = 0; i + 1 < sectorSize_ / 4 && fatSectors.size() < fatSectors_; ++i) {
        DWORD entry = 0;
        sector.u32le(entry);
        fatSectors.push_back(entry);
      }
      sector.seek(sectorSize_ - 4);
      sector.u32le(difat);
    }
    if (fatSectors.size() < fatSectors_) return false;
    fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (DWORD fatSector : fatSectors) {
      ByteCursor sector;
      if (!sectorAt(fatSector, sector)) return false;
      for (std::size_t i = 0; i < sectorSize_ / 4; ++i) {
        DWORD next = 0;
        sector.u32le(next);
        fat_.push_back(next);
      }
    }
    return true;
  }

  // Links stay inside the file. Entries for sectors past its end describe
  // no data; writers fill the last FAT sector's tail with free or marker
  // values there, and a link out there would be a cut file.
  bool fatFitsTheFile() const {
    for (std::size_t index = 0; index < fat_.size(); ++index) {
      const DWORD next = fat_[index];
      if (index < sectorsInFile_) {
        if (next < kFirstSpecial && next >= sectorsInFile_) return false;
      } else if (next != kFree && next != kEndOfChain && next != kFatSector && next != kDifatSector) {
        return false;
      }
    }
    return true;
  }

  // The sectors of the chain from `start`; false when it leaves the file or loops.
  bool chain(DWORD start, std::vector<DWORD>& sectors) const {
    sectors.clear();
    for (DWORD sector = start; sector != kEndOfChain; sector = fat_[sector]) {
      if (sector >= sectorsInFile_ || sector >= fat_.size() || sectors.size() >= sectorsInFile_) return false;
      sectors.push_back(sector);
    }
    return true;
  }

  bool readDirectory() {
    if (!chain(directoryStart_, directory_) || directory_.empty()) return false;
    ByteCursor sector;
    for (DWORD s : directory_)
      if (!sectorAt(s, sector)) return false;
    if (miniFatSectors_ > 0 && miniFatStart_ >= sectorsInFile_) return false;
    entryCount_ = directory_.size() * (sectorSize_ / kEntrySize);
    return true;
  }

  bool entry(std::size_t id, DirectoryEntry& out) const {
    const std::size_t perSector = sectorSize_ / kEntrySize;
    const std::size_t at = (id % perSector) * kEntrySize;
    ByteCursor sector;
    if (!sectorAt(directory_[id / perSector], sector) || !sector.seek(at + 66)) return false;
    sector.u8(out.type);
    sector.skip(1);
    sector.u32le(out.left);
    sector.u32le(out.right);
    sector.u32le(out.child);
    sector.seek(at + 116);
    sector.u32le(out.start);
    sector.u32le(out.size);
    return !sector.failed();
  }

  // Streams in the big sectors (and the root's mini stream) start inside the file.
  bool startFits(const DirectoryEntry& e) const {
    const bool bigSectors = e.type == kRoot ? e.size > 0 : e.type == kStream && e.size >= miniCutoff_;
    return !bigSectors || e.start < sectorsInFile_;
  }

  // Every entry reachable from the root through its sibling and child links
  // lies in the directory, is a storage or stream, and is reached once. The
  // root has no siblings (libgsf would leak them), and the tree keeps to its
  // bounds of depth and size, as libgsf recurses along every link.
  bool treeIsSound() const {
    DirectoryEntry root;
    if (!entry(0, root) || root.type != kRoot || !startFits(root)) return false;
    if (root.left != kNoEntry || root.right != kNoEntry) return false;
    std::vector<bool> visited(entryCount_);
    visited[0] = true;
    std::size_t reached = 1;
    struct Pending {
      DWORD id;
      std::size_t depth;  // of the storage the entry lies in; the root's is 0
    };
    std::vector<Pending> pending{{root.child, 0}};
    while (!pending.empty()) {
      const auto [id, depth] = pending.back();
      pending.pop_back();
      if (id == kNoEntry) continue;
      if (id >= entryCount_ || visited[id] || ++reached > kMaxCompoundTreeEntries) return false;
      visited[id] = true;
      DirectoryEntry e;
      if (!entry(id, e) || (e.type != kStorage && e.type != kStream) || !startFits(e)) return false;
      if (e.type == kStorage && depth + 1 > kMaxCompoundStorageDepth) return false;
      pending.push_back({e.left, depth});
      pending.push_back({e.right, depth});
      pending.push_back({e.child, depth + 1});
    }
    return true;
  }

  std::span<const BYTE> bytes_;
  std::size_t sectorSize_ = 512;
  std::size_t sectorsInFile_ = 0;
  DWORD fatSectors_ = 0, directoryStart_ = 0, miniCutoff_ = 0, miniFatStart_ = 0, miniFatSectors_ = 0;
  DWORD difatStart_ = 0, difatSectors_ = 0;
  std::vector<DWORD> fat_;
  std::vector<DWORD> directory_;
  std::size_t entryCount_ = 0;
};
}  // namespace

HRESULT checkCompoundLayout(std::span<const BYTE> bytes) {
  return Layout(bytes).sound() ? S_OK : STG_E_DOCFILECORRUPT;
}
