/*
 * Reads a PE image, holds its resources as a tree of type, name and language, and builds a new
 * image with that tree written back. Load copies the file, checks its layout and reads the tree;
 * Update and DeleteAll change only the tree; Write lays out a fresh resource section, sets it
 * behind the bytes that preceded the old one, appends the relocations and trailing bytes, and
 * patches the headers. Write relies on Load having refused layouts whose bytes cannot simply be
 * moved, and on the header offsets that Load recorded.
 */
#include "platform/PeResourceUpdater.h"

#include <algorithm>
#include <set>

#include "platform/ByteCursor.h"

namespace {

constexpr WORD kMaxSections = 96;
// In the first field of a directory entry this bit marks a name string instead of an id; in the
// second it marks a subdirectory instead of a data entry. The other 31 bits are then an offset
// from the start of the resource section.
constexpr DWORD kHighBit = 0x80000000u;
// 2 GiB - 1, the limit for the file read as well as for the image written.
constexpr std::uint64_t kMaxFile = 0x7FFFFFFF;

// Byte offsets of the fields each structure of the headers holds.
namespace dos_header {
constexpr WORD kMagic = 0x5A4D;  // "MZ"
constexpr std::size_t kPeHeaderOffset = 0x3C;
}  // namespace dos_header
namespace pe_signature {
constexpr DWORD kValue = 0x00004550;  // "PE\0\0"
constexpr std::size_t kSize = 4;
}  // namespace pe_signature
namespace coff_header {
constexpr std::size_t kSectionCount = 2;
constexpr std::size_t kSymbolTable = 8;
constexpr std::size_t kSymbolCount = 12;
constexpr std::size_t kOptionalHeaderSize = 16;
constexpr std::size_t kSize = 20;
}  // namespace coff_header
// The same in PE32 and PE32+ up to the checksum.
namespace optional_header {
constexpr WORD kPe32 = 0x10B;
constexpr WORD kPe32Plus = 0x20B;
constexpr std::size_t kInitializedData = 8;
constexpr std::size_t kSectionAlignment = 32;
constexpr std::size_t kFileAlignment = 36;
constexpr std::size_t kSizeOfImage = 56;
constexpr std::size_t kSizeOfHeaders = 60;
constexpr std::size_t kChecksum = 64;
// The directory count, the data directories right behind it.
constexpr std::size_t kDirectoryCountPe32 = 92;
constexpr std::size_t kDirectoryCountPe32Plus = 108;
}  // namespace optional_header
namespace data_directory {
constexpr std::size_t kResource = 2;
// The first field of this directory is a file offset rather than an RVA; here it is only tested
// for zero.
constexpr std::size_t kSecurity = 4;
constexpr std::size_t kRelocation = 5;
constexpr std::size_t kDebug = 6;
constexpr std::size_t kRva = 0;
constexpr std::size_t kLength = 4;
constexpr std::size_t kSize = 8;
}  // namespace data_directory
namespace section_header {
constexpr std::size_t kVirtualSize = 8;
constexpr std::size_t kVirtualAddress = 12;
constexpr std::size_t kRawSize = 16;
constexpr std::size_t kRawPointer = 20;
constexpr std::size_t kSize = 40;
}  // namespace section_header
// The resource section's directories, their entries and the data entries.
namespace resource_directory {
constexpr std::size_t kTimeDateStamp = 4;
constexpr std::size_t kMajorVersion = 8;
constexpr std::size_t kMinorVersion = 10;
constexpr std::size_t kNamedEntries = 12;
constexpr std::size_t kIdEntries = 14;
constexpr std::size_t kSize = 16;
}  // namespace resource_directory
namespace directory_entry {
constexpr std::size_t kOffset = 4;
constexpr std::size_t kSize = 8;
}  // namespace directory_entry
namespace data_entry {
// The field in front of this one, at offset 0, is the RVA of the data.
constexpr std::size_t kSize = 4;
constexpr std::size_t kCodePage = 8;
constexpr std::size_t kEntrySize = 16;
}  // namespace data_entry
namespace debug_directory {
constexpr std::size_t kRawPointer = 24;
constexpr std::size_t kEntrySize = 28;
}  // namespace debug_directory

// Rounds up to a multiple of `alignment`, which must not be 0; a value already on a multiple
// stays. For example 0x1234 aligned to 0x200 gives 0x1400. Working in 64 bits keeps sums of 32-bit
// header fields from wrapping.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Zero needs its own test, because 0 & (0 - 1) is 0 too, and alignUp later divides by the values
// accepted here.
bool isPowerOfTwo(DWORD v) { return v != 0 && (v & (v - 1)) == 0; }

bool u16At(std::span<const BYTE> bytes, std::size_t at, WORD& out) {
  ByteCursor c(bytes);
  return c.seek(at) && c.u16le(out);
}
bool u32At(std::span<const BYTE> bytes, std::size_t at, DWORD& out) {
  ByteCursor c(bytes);
  return c.seek(at) && c.u32le(out);
}

// The DOS header: its magic, and where the PE signature lies.
PeUpdateError readDosHeader(std::span<const BYTE> file, DWORD& peHeader) {
  // A file too short to hold the magic counts as no executable; only one that has the magic can be
  // truncated.
  WORD magic = 0;
  if (!u16At(file, 0, magic) || magic != dos_header::kMagic) return PeUpdateError::NotExecutable;
  if (!u32At(file, dos_header::kPeHeaderOffset, peHeader)) return PeUpdateError::Truncated;
  return PeUpdateError::None;
}

struct CoffHeader {
  WORD sectionCount = 0;
  WORD optionalHeaderSize = 0;
};

// The PE signature and the COFF file header behind it, at `at`.
PeUpdateError readCoffHeader(std::span<const BYTE> file, std::size_t at, CoffHeader& out) {
  DWORD signature = 0;
  if (!u32At(file, at, signature)) return PeUpdateError::Truncated;
  if (signature != pe_signature::kValue) return PeUpdateError::NotExecutable;
  // The 20 bytes are cut out as one piece, so the four field reads below stay inside it and their
  // results need no check.
  ByteCursor header;
  if (!ByteCursor(file).sub(at + pe_signature::kSize, coff_header::kSize, header))
    return PeUpdateError::Truncated;
  const std::span<const BYTE> h = header.bytes();
  DWORD symbols = 0, symbolCount = 0;
  u16At(h, coff_header::kSectionCount, out.sectionCount);
  u32At(h, coff_header::kSymbolTable, symbols);
  u32At(h, coff_header::kSymbolCount, symbolCount);
  u16At(h, coff_header::kOptionalHeaderSize, out.optionalHeaderSize);
  // A COFF symbol table would have to move with everything behind the resources.
  if (symbols != 0 || symbolCount != 0) return PeUpdateError::UnsupportedLayout;
  if (out.sectionCount == 0 || out.sectionCount > kMaxSections) return PeUpdateError::UnsupportedLayout;
  return PeUpdateError::None;
}

struct OptionalHeader {
  bool plus = false;
  DWORD sectionAlignment = 0;
  DWORD fileAlignment = 0;
  DWORD sizeOfHeaders = 0;
  DWORD directoryCount = 0;
  std::size_t directories = 0;  // offset of the data directories in the optional header
};

// The optional header: PE32 or PE32+, the alignments, the headers' size and
// how many data directories it holds.
PeUpdateError readOptionalHeader(std::span<const BYTE> header, OptionalHeader& out) {
  WORD magic = 0;
  if (!u16At(header, 0, magic)) return PeUpdateError::Truncated;
  if (magic != optional_header::kPe32 && magic != optional_header::kPe32Plus)
    return PeUpdateError::NotExecutable;
  out.plus = magic == optional_header::kPe32Plus;
  // The count lies 16 bytes further on in PE32+, whose four stack and heap sizes take 8 bytes each
  // instead of 4.
  const std::size_t countAt =
      out.plus ? optional_header::kDirectoryCountPe32Plus : optional_header::kDirectoryCountPe32;
  if (!u32At(header, optional_header::kSectionAlignment, out.sectionAlignment) ||
      !u32At(header, optional_header::kFileAlignment, out.fileAlignment) ||
      !u32At(header, optional_header::kSizeOfHeaders, out.sizeOfHeaders) ||
      !u32At(header, countAt, out.directoryCount))
    return PeUpdateError::Truncated;
  // Both alignments must be powers of two, the file's from 0x200 to 0x10000 and the sections' from
  // there up to 0x100000. Write divides by them when it pads the resource section and places what
  // follows.
  if (!isPowerOfTwo(out.fileAlignment) || out.fileAlignment < 0x200 || out.fileAlignment > 0x10000 ||
      !isPowerOfTwo(out.sectionAlignment) || out.sectionAlignment < out.fileAlignment ||
      out.sectionAlignment > 0x100000)
    return PeUpdateError::UnsupportedLayout;
  // In a PE32 header of 224 bytes the directories start at 92 + 4 = 96, which leaves room for (224
  // - 96) / 8 = 16. The std::min below keeps the unsigned subtraction from wrapping when the
  // header ends before the directories start.
  out.directories = countAt + sizeof(DWORD);
  // The directories must fit the optional header as its size field gives it.
  if (out.directoryCount > (header.size() - std::min(header.size(), out.directories)) / data_directory::kSize)
    return PeUpdateError::Truncated;
  // The resource directory has index 2, so the header must hold at least three directories.
  if (out.directoryCount <= data_directory::kResource) return PeUpdateError::UnsupportedLayout;
  return PeUpdateError::None;
}

struct DataDirectory {
  DWORD rva = 0;
  DWORD size = 0;
};

// The data directories the update looks at; one beyond the count is empty.
struct DataDirectories {
  DataDirectory resource, security, relocation, debug;
};

PeUpdateError readDataDirectories(std::span<const BYTE> file, std::size_t at, DWORD count,
                                  DataDirectories& out) {
  const auto read = [&](std::size_t index, DataDirectory& d) {
    d = {};
    if (index >= count) return true;
    const std::size_t entry = at + index * data_directory::kSize;
    return u32At(file, entry + data_directory::kRva, d.rva) &&
           u32At(file, entry + data_directory::kLength, d.size);
  };
  if (!read(data_directory::kResource, out.resource) || !read(data_directory::kSecurity, out.security) ||
      !read(data_directory::kRelocation, out.relocation) || !read(data_directory::kDebug, out.debug))
    return PeUpdateError::Truncated;
  // A signature covers the file as it is; a changed file would carry a broken one.
  if (out.security.rva != 0 || out.security.size != 0) return PeUpdateError::UnsupportedLayout;
  // An image without resources is refused: Write replaces an existing section and does not add
  // one.
  if (out.resource.rva == 0) return PeUpdateError::UnsupportedLayout;
  return PeUpdateError::None;
}

// One directory entry as stored: the name or id field and the offset field.
struct RawEntry {
  DWORD name = 0;
  DWORD offset = 0;
};

}  // namespace

// Names sort before ids, names by their code units and ids by number. BuildSection writes entries
// in the order its maps yield them, so this comparison is what puts named entries first, as
// readHeader demands of a directory.
std::strong_ordering PeResourceKey::operator<=>(const PeResourceKey& other) const {
  if (id.has_value() != other.id.has_value())
    return id.has_value() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (id) return *id <=> *other.id;
  return name.compare(other.name) <=> 0;
}

PeUpdateError CPeResourceUpdater::Load(std::span<const BYTE> file) {
  // The copy makes the updater independent of the caller's bytes; Write later takes headers and
  // raw data from it. The sections and tree of an earlier file are dropped before any check can
  // fail.
  file_.assign(file.begin(), file.end());
  sections_.clear();
  relocationSection_.reset();
  types_.clear();
  root_ = {};
  if (file_.size() > kMaxFile) return PeUpdateError::TooLarge;
  const PeUpdateError layout = ReadLayout();
  if (layout != PeUpdateError::None) return layout;
  const PeUpdateError tree = ReadTree();
  // ReadTree adds types as it goes, so a refusal halfway would otherwise leave part of a tree
  // behind.
  if (tree != PeUpdateError::None) types_.clear();
  return tree;
}

// Each step needs what the one before it found: the DOS header gives the PE header, the COFF
// header the size of the optional header, and that size the section table. Only then can the
// directories' RVAs be matched to sections.
PeUpdateError CPeResourceUpdater::ReadLayout() {
  const std::span<const BYTE> file(file_);
  DWORD peHeader = 0;
  if (const PeUpdateError e = readDosHeader(file, peHeader); e != PeUpdateError::None) return e;
  CoffHeader coff;
  if (const PeUpdateError e = readCoffHeader(file, peHeader, coff); e != PeUpdateError::None) return e;

  // With the PE header at 0x80 this is 0x80 + 4 + 20 = 0x98. The offset is widened first so that a
  // huge value from the file does not wrap in 32 bits.
  optionalHeader_ = std::size_t{peHeader} + pe_signature::kSize + coff_header::kSize;
  ByteCursor optionalBytes;
  if (!ByteCursor(file).sub(optionalHeader_, coff.optionalHeaderSize, optionalBytes))
    return PeUpdateError::Truncated;
  OptionalHeader optional;
  if (const PeUpdateError e = readOptionalHeader(optionalBytes.bytes(), optional); e != PeUpdateError::None)
    return e;
  plus_ = optional.plus;
  sectionAlignment_ = optional.sectionAlignment;
  fileAlignment_ = optional.fileAlignment;
  directoryCount_ = optional.directoryCount;
  directories_ = optionalHeader_ + optional.directories;

  DataDirectories directories;
  if (const PeUpdateError e = readDataDirectories(file, directories_, directoryCount_, directories);
      e != PeUpdateError::None)
    return e;
  // The table starts where the stated size of the optional header ends, whatever that header's
  // magic would suggest.
  const std::size_t sectionTable = optionalHeader_ + coff.optionalHeaderSize;
  if (const PeUpdateError e = ReadSectionTable(sectionTable, coff.sectionCount, optional.sizeOfHeaders);
      e != PeUpdateError::None)
    return e;
  if (const PeUpdateError e = PlaceResourceSection(directories.resource.rva, directories.relocation.rva);
      e != PeUpdateError::None)
    return e;
  return CheckDebugDirectory(directories.debug.rva, directories.debug.size);
}

// The section headers, each section's raw data inside the file, in the
// order of their addresses.
PeUpdateError CPeResourceUpdater::ReadSectionTable(std::size_t at, WORD count, DWORD sizeOfHeaders) {
  const std::size_t tableSize = std::size_t{count} * section_header::kSize;
  // Together with the lower bound on raw pointers below, this places the whole table in front of
  // all raw data. Write depends on it: it patches section headers inside the part of the file it
  // copies ahead of the resources.
  if (at + tableSize > sizeOfHeaders) return PeUpdateError::Truncated;
  ByteCursor table;
  if (!ByteCursor(file_).sub(at, tableSize, table)) return PeUpdateError::Truncated;
  // Grows to the end of the furthest raw data. Whatever the file holds from there on belongs to no
  // section, and Write carries it over behind the last one.
  rawEnd_ = sizeOfHeaders;
  if (sizeOfHeaders > file_.size()) return PeUpdateError::Truncated;
  for (WORD i = 0; i < count; ++i) {
    const std::span<const BYTE> header = table.bytes().subspan(std::size_t{i} * section_header::kSize);
    Section s;
    s.headerOffset = at + std::size_t{i} * section_header::kSize;
    u32At(header, section_header::kVirtualSize, s.virtualSize);
    u32At(header, section_header::kVirtualAddress, s.virtualAddress);
    u32At(header, section_header::kRawSize, s.rawSize);
    u32At(header, section_header::kRawPointer, s.rawPointer);
    // A section without raw data, such as one for uninitialised data, may hold any pointer; it is
    // neither checked nor counted in rawEnd_.
    if (s.rawSize != 0 &&
        (s.rawPointer < sizeOfHeaders || std::uint64_t{s.rawPointer} + s.rawSize > file_.size()))
      return PeUpdateError::Truncated;
    // PlaceResourceSection reads a later index as a higher address, so a table out of order is
    // refused.
    if (i > 0 && s.virtualAddress < sections_.back().virtualAddress) return PeUpdateError::UnsupportedLayout;
    if (s.rawSize != 0) rawEnd_ = std::max<std::size_t>(rawEnd_, std::size_t{s.rawPointer} + s.rawSize);
    sections_.push_back(s);
  }
  return PeUpdateError::None;
}

// The resource section is the one the resource directory starts, and the
// last but for the relocations' section.
PeUpdateError CPeResourceUpdater::PlaceResourceSection(DWORD resourceRva, DWORD relocationRva) {
  // Only an exact start matches. A directory somewhere inside a section would share it with other
  // content, which replacing the section would destroy.
  const auto starting = [&](DWORD rva) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < sections_.size(); ++i)
      if (sections_[i].virtualAddress == rva) return i;
    return std::nullopt;
  };
  const std::optional<std::size_t> resource = starting(resourceRva);
  if (!resource) return PeUpdateError::UnsupportedLayout;
  resourceSection_ = *resource;
  // With four sections and the resources at index 2, the relocations must start section 3. An
  // empty `reloc` never equals an index, so a different last section is refused. When the
  // resources come last, nothing behind them has to move in memory.
  if (resourceSection_ + 1 < sections_.size()) {
    const std::optional<std::size_t> reloc = relocationRva ? starting(relocationRva) : std::nullopt;
    if (resourceSection_ + 2 != sections_.size() || reloc != resourceSection_ + 1)
      return PeUpdateError::UnsupportedLayout;
    relocationSection_ = reloc;
  }
  // Every other section's raw data lies before the resources, the relocations after them.
  const Section& rsrc = sections_[resourceSection_];
  // ReadSectionTable does not check the raw pointer of an empty section, and Write copies the file
  // up to exactly that pointer.
  if (rsrc.rawSize == 0) return PeUpdateError::UnsupportedLayout;
  for (std::size_t i = 0; i < resourceSection_; ++i) {
    const Section& s = sections_[i];
    if (s.rawSize != 0 && std::uint64_t{s.rawPointer} + s.rawSize > rsrc.rawPointer)
      return PeUpdateError::UnsupportedLayout;
  }
  if (relocationSection_) {
    const Section& reloc = sections_[*relocationSection_];
    if (reloc.rawSize != 0 && reloc.rawPointer < std::uint64_t{rsrc.rawPointer} + rsrc.rawSize)
      return PeUpdateError::UnsupportedLayout;
  }
  return PeUpdateError::None;
}

// Debug data is found by file offset: none of it may lie where bytes move.
PeUpdateError CPeResourceUpdater::CheckDebugDirectory(DWORD rva, DWORD size) const {
  if (size == 0) return PeUpdateError::None;
  // Becomes the directory's file offset, taken from the first section whose raw data covers it
  // entirely: an RVA 0x40 past the section's address lies 0x40 past its raw pointer.
  std::optional<std::size_t> at;
  for (const Section& s : sections_)
    if (rva >= s.virtualAddress && std::uint64_t{rva} + size <= std::uint64_t{s.virtualAddress} + s.rawSize) {
      at = std::size_t{s.rawPointer} + (rva - s.virtualAddress);
      break;
    }
  if (!at) return PeUpdateError::Truncated;
  // Bytes before this offset keep their place in the new image; those from here on may shift when
  // the resource section changes size.
  const DWORD resources = sections_[resourceSection_].rawPointer;
  // A rest shorter than one 28-byte entry is ignored. An entry whose pointer is 0 passes, as does
  // one whose data starts before the resources.
  for (std::size_t entry = 0; entry + debug_directory::kEntrySize <= size;
       entry += debug_directory::kEntrySize) {
    DWORD pointer = 0;
    if (!u32At(file_, *at + entry + debug_directory::kRawPointer, pointer)) return PeUpdateError::Truncated;
    if (pointer >= resources) return PeUpdateError::UnsupportedLayout;
  }
  return PeUpdateError::None;
}

// Walks exactly three levels, type, name and language, and gives up at the first irregularity.
// Directory, string and data entry offsets count from the start of the section, while the data
// itself is addressed by RVA.
PeUpdateError CPeResourceUpdater::ReadTree() {
  const Section& rsrc = sections_[resourceSection_];
  const std::span<const BYTE> section = std::span<const BYTE>(file_).subspan(rsrc.rawPointer, rsrc.rawSize);
  // Each directory is read once: a shared or self-referring one is refused,
  // which also bounds the work by the section's size.
  std::set<DWORD> seen;
  // Adds up the sizes of all blobs, so that many entries naming the same bytes cannot multiply
  // them into copies larger than the section.
  std::uint64_t dataTotal = 0;

  const auto readHeader = [&](DWORD offset, DirectoryHeader& header, std::vector<RawEntry>& entries) {
    // The insertion fails for an offset visited before, which is how shared directories and loops
    // show up.
    if (!seen.insert(offset).second) return false;
    ByteCursor c(section);
    WORD named = 0, ids = 0;
    if (!c.seek(offset) || !c.u32le(header.characteristics) || !c.u32le(header.timeDateStamp) ||
        !c.u16le(header.majorVersion) || !c.u16le(header.minorVersion) || !c.u16le(named) || !c.u16le(ids))
      return false;
    const std::size_t count = std::size_t{named} + ids;
    // Checked before the resize, so the counts in the file cannot ask for more memory than the
    // section's own bytes justify. It also means that the entry reads below cannot run out of
    // data.
    if (count > c.remaining() / directory_entry::kSize) return false;
    entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      c.u32le(entries[i].name);
      // With 2 named entries and 1 id entry, the first two must have the high bit set and the
      // third must not.
      c.u32le(entries[i].offset);
      // Named entries come first.
      if (((entries[i].name & kHighBit) != 0) != (i < named)) return false;
    }
    return true;
  };
  // Without the high bit the field is an id and must fit 16 bits. With it, the field leads to a
  // string stored as a 16-bit length followed by that many UTF-16 units, with no terminator.
  const auto readKey = [&](DWORD field, PeResourceKey& key) {
    if ((field & kHighBit) == 0) {
      if (field > 0xFFFF) return false;
      key = PeResourceKey::ofId(static_cast<WORD>(field));
      return true;
    }
    ByteCursor c(section);
    WORD length = 0;
    if (!c.seek(field & ~kHighBit) || !c.u16le(length)) return false;
    std::u16string text(length, u'\0');
    for (char16_t& ch : text) {
      WORD unit = 0;
      if (!c.u16le(unit)) return false;
      ch = static_cast<char16_t>(unit);
    }
    key = PeResourceKey::ofName(std::move(text));
    return true;
  };
  const auto readData = [&](DWORD offset, Resource& out) {
    ByteCursor c(section);
    // `reserved` is read only to make sure the full 16-byte entry is there; its value is dropped,
    // and BuildSection writes 0 in its place.
    DWORD rva = 0, size = 0, reserved = 0;
    if (!c.seek(offset) || !c.u32le(rva) || !c.u32le(size) || !c.u32le(out.codePage) || !c.u32le(reserved))
      return false;
    // Resource data lives in the resource section; in a well-formed file no
    // two blobs overlap, so together they never exceed it.
    if (rva < rsrc.virtualAddress) return false;
    ByteCursor blob;
    // For a section at 0x5000, an RVA of 0x5120 means offset 0x120. The cut fails when offset and
    // size do not fit the section.
    if (!ByteCursor(section).sub(rva - rsrc.virtualAddress, size, blob)) return false;
    dataTotal += size;
    if (dataTotal > section.size()) return false;
    out.data.assign(blob.bytes().begin(), blob.bytes().end());
    return true;
  };
  // Types and names must lead to a further directory, so a data entry at either level makes the
  // tree invalid.
  const auto subdirectory = [](const RawEntry& e, DWORD& offset) {
    if ((e.offset & kHighBit) == 0) return false;
    offset = e.offset & ~kHighBit;
    return true;
  };

  std::vector<RawEntry> typeEntries;
  // The root lies at offset 0 and is recorded as seen first, so an entry leading back to it is
  // refused.
  if (!readHeader(0, root_, typeEntries)) return PeUpdateError::BadResourceTree;
  for (const RawEntry& t : typeEntries) {
    PeResourceKey typeKey;
    DWORD typeDir = 0;
    std::vector<RawEntry> nameEntries;
    TypeNode type;
    if (!readKey(t.name, typeKey) || !subdirectory(t, typeDir) ||
        !readHeader(typeDir, type.header, nameEntries))
      return PeUpdateError::BadResourceTree;
    for (const RawEntry& n : nameEntries) {
      PeResourceKey nameKey;
      DWORD nameDir = 0;
      std::vector<RawEntry> languageEntries;
      NameNode name;
      if (!readKey(n.name, nameKey) || !subdirectory(n, nameDir) ||
          !readHeader(nameDir, name.header, languageEntries))
        return PeUpdateError::BadResourceTree;
      for (const RawEntry& l : languageEntries) {
        Resource resource;
        // The third level is the reverse of the two above: the key must be a plain 16-bit language
        // and the offset must lead to data, not to a fourth directory.
        if ((l.name & kHighBit) != 0 || l.name > 0xFFFF || (l.offset & kHighBit) != 0 ||
            !readData(l.offset, resource))
          return PeUpdateError::BadResourceTree;
        // A repeated key is an error at every level, because the map would keep just one of the
        // two and silently lose the other.
        if (!name.languages.emplace(static_cast<WORD>(l.name), std::move(resource)).second)
          return PeUpdateError::BadResourceTree;
      }
      if (!type.names.emplace(std::move(nameKey), std::move(name)).second)
        return PeUpdateError::BadResourceTree;
    }
    if (!types_.emplace(std::move(typeKey), std::move(type)).second) return PeUpdateError::BadResourceTree;
  }
  return PeUpdateError::None;
}

// The layout and the root's header fields remain, so a following Write still gives an image, with
// a resource section of one empty 16-byte directory.
void CPeResourceUpdater::DeleteAll() { types_.clear(); }

// Non-null `data` adds or replaces a resource and is copied; null removes it. Removing one that
// does not exist changes nothing.
void CPeResourceUpdater::Update(const PeResourceKey& type, const PeResourceKey& name, WORD language,
                                const std::vector<BYTE>* data) {
  if (data) {
    // The lookups create missing levels on the way. A replaced resource also loses the code page
    // that Load read for it.
    Resource& r = types_[type].names[name].languages[language];
    r.data = *data;
    r.codePage = 0;
    return;
  }
  const auto t = types_.find(type);
  if (t == types_.end()) return;
  const auto n = t->second.names.find(name);
  if (n == t->second.names.end()) return;
  n->second.languages.erase(language);
  // A name without languages and a type without names are removed as well, so a deletion leaves no
  // empty directories for BuildSection to write.
  if (n->second.languages.empty()) t->second.names.erase(n);
  if (t->second.names.empty()) types_.erase(t);
}

// Null when any of the three levels is missing. The pointer leads into the tree, so it must not be
// used once its entry is removed or another file is loaded.
const CPeResourceUpdater::Resource* CPeResourceUpdater::Find(const PeResourceKey& type,
                                                             const PeResourceKey& name, WORD language) const {
  const auto t = types_.find(type);
  if (t == types_.end()) return nullptr;
  const auto n = t->second.names.find(name);
  if (n == t->second.names.end()) return nullptr;
  const auto l = n->second.languages.find(language);
  return l == n->second.languages.end() ? nullptr : &l->second;
}

// Counts languages, not names: one name in two languages adds 2.
std::size_t CPeResourceUpdater::Count() const {
  std::size_t count = 0;
  for (const auto& [key, type] : types_)
    for (const auto& [nameKey, name] : type.names) count += name.languages.size();
  return count;
}

// The section as linkers lay it out: every directory (breadth first), the
// data entries, the name strings, then the data, each blob 8-aligned.
std::vector<BYTE> CPeResourceUpdater::BuildSection(DWORD sectionRva) const {
  // A 16-byte header and 8 bytes per entry: three entries take 40.
  const auto directorySize = [](std::size_t entries) {
    return resource_directory::kSize + entries * directory_entry::kSize;
  };
  // The first pass only measures, so that the second can fill in offsets to parts not yet written.
  // One id type with one id name in one language puts directories at 0, 24 and 48, the data entry
  // at 72 and the data at 88; 5 bytes of data end at 93, rounded to 96. Both passes must add the
  // same sizes in the same order.
  std::size_t at = directorySize(types_.size());
  std::size_t leaves = 0;
  for (const auto& [key, type] : types_) at += directorySize(type.names.size());
  for (const auto& [key, type] : types_)
    for (const auto& [nameKey, name] : type.names) {
      at += directorySize(name.languages.size());
      leaves += name.languages.size();
    }
  const std::size_t entriesStart = at;
  at += leaves * data_entry::kEntrySize;
  const std::size_t stringsStart = at;
  // A name takes a 16-bit length and two bytes per unit, so "AB" needs 6 bytes; an id lives in the
  // entry itself and needs none.
  const auto stringSize = [](const PeResourceKey& key) { return key.id ? 0 : 2 + 2 * key.name.size(); };
  for (const auto& [key, type] : types_) {
    at += stringSize(key);
    for (const auto& [nameKey, name] : type.names) at += stringSize(nameKey);
  }
  at = alignUp(at, 8);
  std::size_t total = at;
  for (const auto& [key, type] : types_)
    for (const auto& [nameKey, name] : type.names)
      for (const auto& [language, resource] : name.languages)
        total = alignUp(total + resource.data.size(), 8);

  ByteWriter out;
  // The buffer has its final size from the start and is patched from here on; padding and reserved
  // fields keep these zeros.
  out.zeros(total);
  // Each of these four offsets points at the next free place in its own region and only moves
  // forward.
  std::size_t nextDirectory = directorySize(types_.size());
  std::size_t nextEntry = entriesStart;
  std::size_t nextString = stringsStart;
  std::size_t nextData = at;
  const auto writeHeader = [&](std::size_t offset, const DirectoryHeader& h, std::size_t named,
                               std::size_t ids) {
    out.patchU32le(offset, h.characteristics);
    out.patchU32le(offset + resource_directory::kTimeDateStamp, h.timeDateStamp);
    out.patchU16le(offset + resource_directory::kMajorVersion, h.majorVersion);
    out.patchU16le(offset + resource_directory::kMinorVersion, h.minorVersion);
    out.patchU16le(offset + resource_directory::kNamedEntries, static_cast<WORD>(named));
    out.patchU16le(offset + resource_directory::kIdEntries, static_cast<WORD>(ids));
  };
  // Also writes a name's string and advances nextString, so it must run once per key: a second
  // call would use up space the first pass did not count.
  const auto keyField = [&](const PeResourceKey& key) -> DWORD {
    if (key.id) return *key.id;
    const DWORD field = static_cast<DWORD>(nextString) | kHighBit;
    out.patchU16le(nextString, static_cast<WORD>(key.name.size()));
    for (std::size_t i = 0; i < key.name.size(); ++i) out.patchU16le(nextString + 2 + 2 * i, key.name[i]);
    nextString += stringSize(key);
    return field;
  };
  const auto countNamed = [](const auto& map) {
    return static_cast<std::size_t>(
        std::count_if(map.begin(), map.end(), [](const auto& e) { return !e.first.id; }));
  };

  // Breadth first: the root's entries point at the type directories, whose
  // entries point at the name directories laid out after all of them.
  writeHeader(0, root_, countNamed(types_), types_.size() - countNamed(types_));
  // The name directories start only after the last type directory, so the type offsets are settled
  // in this loop and their contents written in the next.
  std::vector<std::size_t> typeDirectories;
  std::size_t entry = resource_directory::kSize;
  for (const auto& [key, type] : types_) {
    typeDirectories.push_back(nextDirectory);
    out.patchU32le(entry, keyField(key));
    out.patchU32le(entry + directory_entry::kOffset, static_cast<DWORD>(nextDirectory) | kHighBit);
    entry += directory_entry::kSize;
    nextDirectory += directorySize(type.names.size());
  }
  std::size_t typeIndex = 0;
  std::vector<std::pair<std::size_t, const NameNode*>> nameDirectories;
  for (const auto& [key, type] : types_) {
    const std::size_t dir = typeDirectories[typeIndex++];
    const std::size_t named = countNamed(type.names);
    writeHeader(dir, type.header, named, type.names.size() - named);
    entry = dir + resource_directory::kSize;
    for (const auto& [nameKey, name] : type.names) {
      nameDirectories.emplace_back(nextDirectory, &name);
      out.patchU32le(entry, keyField(nameKey));
      out.patchU32le(entry + directory_entry::kOffset, static_cast<DWORD>(nextDirectory) | kHighBit);
      entry += directory_entry::kSize;
      nextDirectory += directorySize(name.languages.size());
    }
  }
  // Languages are plain ids, so the count of named entries is 0, and their offsets go without the
  // high bit because they lead to data entries.
  for (const auto& [dir, name] : nameDirectories) {
    writeHeader(dir, name->header, 0, name->languages.size());
    entry = dir + resource_directory::kSize;
    for (const auto& [language, resource] : name->languages) {
      out.patchU32le(entry, language);
      out.patchU32le(entry + directory_entry::kOffset, static_cast<DWORD>(nextEntry));
      entry += directory_entry::kSize;
      // Data entries hold RVAs, which is why the section's address is needed here: data at offset
      // 0x58 of a section at 0x5000 is entered as 0x5058.
      out.patchU32le(nextEntry, static_cast<DWORD>(sectionRva + nextData));
      out.patchU32le(nextEntry + data_entry::kSize, static_cast<DWORD>(resource.data.size()));
      out.patchU32le(nextEntry + data_entry::kCodePage, resource.codePage);
      nextEntry += data_entry::kEntrySize;
      std::copy(resource.data.begin(), resource.data.end(),
                out.data().begin() + static_cast<std::ptrdiff_t>(nextData));
      // The same rounding as in the measuring pass, so the last blob ends exactly within the
      // buffer.
      nextData = alignUp(nextData + resource.data.size(), 8);
    }
  }
  return std::move(out.data());
}

// The new image is built aside and moved to `out` at the very end; on an error `out` keeps what it
// held.
PeUpdateError CPeResourceUpdater::Write(std::vector<BYTE>& out) const {
  if (sections_.empty()) return PeUpdateError::NotExecutable;
  // A rough estimate, with 64 bytes added per resource, that turns away oversized trees before
  // BuildSection allocates anything. The exact size is checked once the section exists.
  std::uint64_t planned = 0;
  for (const auto& [key, type] : types_)
    for (const auto& [nameKey, name] : type.names)
      for (const auto& [language, resource] : name.languages) planned += resource.data.size() + 64;
  // Directories store their entry counts, and strings their lengths, in 16 bits; a larger number
  // would be cut off when written.
  if (planned > kMaxFile || types_.size() > 0xFFFF) return PeUpdateError::TooLarge;
  for (const auto& [key, type] : types_) {
    if (type.names.size() > 0xFFFF || (!key.id && key.name.size() > 0xFFFF)) return PeUpdateError::TooLarge;
    for (const auto& [nameKey, name] : type.names)
      if (name.languages.size() > 0xFFFF || (!nameKey.id && nameKey.name.size() > 0xFFFF))
        return PeUpdateError::TooLarge;
  }

  const Section& rsrc = sections_[resourceSection_];
  const std::vector<BYTE> section = BuildSection(rsrc.virtualAddress);
  // Raw data is padded to the file alignment, while addresses follow the section alignment. A
  // section of 0x1234 bytes at 0x5000, with alignments 0x200 and 0x1000, takes 0x1400 bytes in the
  // file, and the next section can start at 0x7000.
  const std::uint64_t rawSize = alignUp(section.size(), fileAlignment_);
  std::uint64_t newEnd = std::uint64_t{rsrc.rawPointer} + rawSize;
  std::uint64_t lastVirtualEnd =
      alignUp(std::uint64_t{rsrc.virtualAddress} + section.size(), sectionAlignment_);
  if (relocationSection_) {
    const Section& reloc = sections_[*relocationSection_];
    newEnd += reloc.rawSize;
    lastVirtualEnd = alignUp(lastVirtualEnd + std::max(reloc.virtualSize, reloc.rawSize), sectionAlignment_);
  }
  // Cannot go below zero, since ReadSectionTable kept rawEnd_ within the file.
  const std::uint64_t overlay = file_.size() - rawEnd_;
  // Passing this check is what lets the sizes and addresses below be narrowed to 32 bits without
  // loss.
  if (newEnd + overlay > kMaxFile || lastVirtualEnd > 0xFFFFFFFFu) return PeUpdateError::TooLarge;

  const std::span<const BYTE> file(file_);
  ByteWriter image;
  // The copied front part contains all headers, so the patches that follow always find their
  // fields in `image`.
  image.bytes(file.first(rsrc.rawPointer))
      .bytes(section)
      .zeros(static_cast<std::size_t>(rawSize - section.size()));
  // The section keeps its address and raw pointer, and the directory its RVA; only the sizes
  // change. The virtual size is the exact length, the raw size the padded one.
  image.patchU32le(rsrc.headerOffset + section_header::kVirtualSize, static_cast<DWORD>(section.size()));
  image.patchU32le(rsrc.headerOffset + section_header::kRawSize, static_cast<DWORD>(rawSize));
  const std::size_t resourceDirectory = directories_ + data_directory::kResource * data_directory::kSize;
  image.patchU32le(resourceDirectory + data_directory::kLength, static_cast<DWORD>(section.size()));

  if (relocationSection_) {
    // The relocations hold no address of their own, so moving them only
    // changes where the headers say they are.
    const Section& reloc = sections_[*relocationSection_];
    // The same value lastVirtualEnd had before the relocations were added to it: the first aligned
    // address behind the new resources.
    const DWORD newRva =
        static_cast<DWORD>(alignUp(std::uint64_t{rsrc.virtualAddress} + section.size(), sectionAlignment_));
    const std::size_t relocationDirectory =
        directories_ + data_directory::kRelocation * data_directory::kSize;
    DWORD oldRelocationRva = 0;
    u32At(file_, relocationDirectory + data_directory::kRva, oldRelocationRva);
    // The raw pointer is taken from the image's current size, which at this point is the end of
    // the padded resources. These patches therefore have to come before the relocation bytes are
    // appended.
    image.patchU32le(reloc.headerOffset + section_header::kVirtualAddress, newRva);
    image.patchU32le(reloc.headerOffset + section_header::kRawPointer,
                     reloc.rawSize ? static_cast<DWORD>(image.size()) : 0);
    image.patchU32le(relocationDirectory + data_directory::kRva,
                     newRva + (oldRelocationRva - reloc.virtualAddress));
    image.bytes(file.subspan(reloc.rawPointer, reloc.rawSize));
  }
  // Bytes behind the last section's raw data follow unchanged, at an offset shifted by the
  // difference in size.
  image.bytes(file.subspan(rawEnd_));

  image.patchU32le(optionalHeader_ + optional_header::kSizeOfImage, static_cast<DWORD>(lastVirtualEnd));
  DWORD initialized = 0;
  u32At(file_, optionalHeader_ + optional_header::kInitializedData, initialized);
  // Signed, because the section may shrink: going from 0x2000 to 0x1400 gives -0xC00. The result
  // is clamped to what the 32-bit field can hold.
  const std::int64_t grown = static_cast<std::int64_t>(rawSize) - static_cast<std::int64_t>(rsrc.rawSize);
  image.patchU32le(
      optionalHeader_ + optional_header::kInitializedData,
      static_cast<DWORD>(std::clamp<std::int64_t>(std::int64_t{initialized} + grown, 0, 0xFFFFFFFF)));
  const std::size_t checksumAt = optionalHeader_ + optional_header::kChecksum;
  DWORD checksum = 0;
  u32At(file_, checksumAt, checksum);
  // A checksum of 0 means the file carries none, and it stays that way. Otherwise this must be the
  // last patch, as the sum covers every other byte of the image.
  if (checksum != 0) image.patchU32le(checksumAt, peImageChecksum(image.data(), checksumAt));
  out = std::move(image.data());
  return PeUpdateError::None;
}

// Adds the file up as little-endian 16-bit words, folds the carries back in and adds the file's
// length.
DWORD peImageChecksum(std::span<const BYTE> file, std::size_t checksumOffset) {
  const auto byteAt = [&](std::size_t i) -> DWORD {
    // The checksum field itself counts as zero, so the old value left in the image does not
    // matter. So does the byte past the end, which completes the last word of a file of odd
    // length.
    if (i >= file.size() || (i >= checksumOffset && i - checksumOffset < 4)) return 0;
    return file[i];
  };
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < file.size(); i += 2) {
    sum += byteAt(i) | byteAt(i + 1) << 8;
    // Puts the carry back into the low 16 bits: 0xFFFF + 0xFFFF = 0x1FFFE becomes 0xFFFE + 1 =
    // 0xFFFF.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<DWORD>(sum + file.size());
}
