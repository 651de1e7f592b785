#include "platform/PeResourceUpdater.h"

#include <algorithm>
#include <set>

#include "platform/ByteCursor.h"

namespace {

constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr WORD kMaxSections = 96;
constexpr DWORD kHighBit = 0x80000000u;
constexpr std::uint64_t kMaxFile = 0x7FFFFFFF;

// Data directory indexes.
constexpr std::size_t kResourceDirectory = 2;
constexpr std::size_t kSecurityDirectory = 4;
constexpr std::size_t kRelocationDirectory = 5;
constexpr std::size_t kDebugDirectory = 6;

// Offsets inside the optional header (the same in PE32 and PE32+ up to the checksum).
constexpr std::size_t kOptInitializedData = 8;
constexpr std::size_t kOptSectionAlignment = 32;
constexpr std::size_t kOptFileAlignment = 36;
constexpr std::size_t kOptSizeOfImage = 56;
constexpr std::size_t kOptSizeOfHeaders = 60;
constexpr std::size_t kOptChecksum = 64;

std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

bool isPowerOfTwo(DWORD v) { return v != 0 && (v & (v - 1)) == 0; }

bool u32At(std::span<const BYTE> bytes, std::size_t at, DWORD& out) {
  ByteCursor c(bytes);
  return c.seek(at) && c.u32le(out);
}

void put16(std::vector<BYTE>& b, std::size_t at, WORD v) {
  b.at(at) = static_cast<BYTE>(v);
  b.at(at + 1) = static_cast<BYTE>(v >> 8);
}
void put32(std::vector<BYTE>& b, std::size_t at, DWORD v) {
  for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<BYTE>(v >> (8 * i));
}

// One directory entry as stored: the name or id field and the offset field.
struct RawEntry {
  DWORD name = 0;
  DWORD offset = 0;
};

}  // namespace

std::strong_ordering PeResourceKey::operator<=>(const PeResourceKey& other) const {
  if (id.has_value() != other.id.has_value())
    return id.has_value() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (id) return *id <=> *other.id;
  return name.compare(other.name) <=> 0;
}

PeUpdateError CPeResourceUpdater::Load(std::span<const BYTE> file) {
  file_.assign(file.begin(), file.end());
  sections_.clear();
  relocationSection_.reset();
  types_.clear();
  root_ = {};
  if (file_.size() > kMaxFile) return PeUpdateError::TooLarge;
  const PeUpdateError layout = ReadLayout();
  if (layout != PeUpdateError::None) return layout;
  const PeUpdateError tree = ReadTree();
  if (tree != PeUpdateError::None) types_.clear();
  return tree;
}

PeUpdateError CPeResourceUpdater::ReadLayout() {
  const std::span<const BYTE> f(file_);
  ByteCursor c(f);
  WORD mz = 0;
  DWORD peOffset = 0, signature = 0;
  if (!c.u16le(mz)) return PeUpdateError::NotExecutable;
  if (mz != 0x5A4D) return PeUpdateError::NotExecutable;
  if (!u32At(f, 0x3C, peOffset)) return PeUpdateError::Truncated;
  if (!u32At(f, peOffset, signature)) return PeUpdateError::Truncated;
  if (signature != 0x00004550) return PeUpdateError::NotExecutable;

  WORD machine = 0, sectionCount = 0, optionalSize = 0, characteristics = 0;
  DWORD timeStamp = 0, symbols = 0, symbolCount = 0;
  c.seek(peOffset + 4u);
  if (!c.u16le(machine) || !c.u16le(sectionCount) || !c.u32le(timeStamp) || !c.u32le(symbols) ||
      !c.u32le(symbolCount) || !c.u16le(optionalSize) || !c.u16le(characteristics))
    return PeUpdateError::Truncated;
  // A COFF symbol table would have to move with everything behind the resources.
  if (symbols != 0 || symbolCount != 0) return PeUpdateError::UnsupportedLayout;
  if (sectionCount == 0 || sectionCount > kMaxSections) return PeUpdateError::UnsupportedLayout;

  optionalHeader_ = static_cast<std::size_t>(peOffset) + 24;
  ByteCursor opt;
  if (!c.sub(optionalHeader_, optionalSize, opt)) return PeUpdateError::Truncated;
  WORD magic = 0;
  if (!opt.u16le(magic)) return PeUpdateError::Truncated;
  if (magic != 0x10B && magic != 0x20B) return PeUpdateError::NotExecutable;
  plus_ = magic == 0x20B;
  const std::size_t countAt = plus_ ? 108 : 92;
  DWORD sizeOfHeaders = 0;
  const std::span<const BYTE> optBytes = opt.bytes();
  if (!u32At(optBytes, kOptSectionAlignment, sectionAlignment_) ||
      !u32At(optBytes, kOptFileAlignment, fileAlignment_) ||
      !u32At(optBytes, kOptSizeOfHeaders, sizeOfHeaders) || !u32At(optBytes, countAt, directoryCount_))
    return PeUpdateError::Truncated;
  if (!isPowerOfTwo(fileAlignment_) || fileAlignment_ < 0x200 || fileAlignment_ > 0x10000 ||
      !isPowerOfTwo(sectionAlignment_) || sectionAlignment_ < fileAlignment_ || sectionAlignment_ > 0x100000)
    return PeUpdateError::UnsupportedLayout;
  directories_ = optionalHeader_ + countAt + 4;
  // The directories must fit the optional header as its size field gives it.
  if (directoryCount_ > (optionalSize - std::min<std::size_t>(optionalSize, countAt + 4)) / 8)
    return PeUpdateError::Truncated;
  if (directoryCount_ <= kResourceDirectory) return PeUpdateError::UnsupportedLayout;

  const auto directory = [&](std::size_t index, DWORD& rva, DWORD& size) {
    rva = size = 0;
    if (index >= directoryCount_) return true;
    return u32At(f, directories_ + index * 8, rva) && u32At(f, directories_ + index * 8 + 4, size);
  };
  DWORD resourceRva = 0, resourceSize = 0, securityRva = 0, securitySize = 0, relocRva = 0, relocSize = 0;
  if (!directory(kResourceDirectory, resourceRva, resourceSize) ||
      !directory(kSecurityDirectory, securityRva, securitySize) ||
      !directory(kRelocationDirectory, relocRva, relocSize))
    return PeUpdateError::Truncated;
  // A signature covers the file as it is; a changed file would carry a broken one.
  if (securityRva != 0 || securitySize != 0) return PeUpdateError::UnsupportedLayout;
  if (resourceRva == 0) return PeUpdateError::UnsupportedLayout;

  const std::size_t table = optionalHeader_ + optionalSize;
  if (table + std::size_t{sectionCount} * kSectionHeaderSize > sizeOfHeaders) return PeUpdateError::Truncated;
  ByteCursor sectionTable;
  if (!c.sub(table, std::size_t{sectionCount} * kSectionHeaderSize, sectionTable))
    return PeUpdateError::Truncated;
  rawEnd_ = sizeOfHeaders;
  if (sizeOfHeaders > file_.size()) return PeUpdateError::Truncated;
  for (WORD i = 0; i < sectionCount; ++i) {
    Section s;
    s.headerOffset = table + std::size_t{i} * kSectionHeaderSize;
    sectionTable.seek(std::size_t{i} * kSectionHeaderSize + 8);
    sectionTable.u32le(s.virtualSize);
    sectionTable.u32le(s.virtualAddress);
    sectionTable.u32le(s.rawSize);
    sectionTable.u32le(s.rawPointer);
    if (s.rawSize != 0 &&
        (s.rawPointer < sizeOfHeaders || std::uint64_t{s.rawPointer} + s.rawSize > file_.size()))
      return PeUpdateError::Truncated;
    if (i > 0 && s.virtualAddress < sections_.back().virtualAddress) return PeUpdateError::UnsupportedLayout;
    if (s.rawSize != 0) rawEnd_ = std::max<std::size_t>(rawEnd_, std::size_t{s.rawPointer} + s.rawSize);
    sections_.push_back(s);
  }

  const auto holding = [&](DWORD rva) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < sections_.size(); ++i)
      if (sections_[i].virtualAddress == rva) return i;
    return std::nullopt;
  };
  const std::optional<std::size_t> resource = holding(resourceRva);
  if (!resource) return PeUpdateError::UnsupportedLayout;
  resourceSection_ = *resource;
  if (resourceSection_ + 1 < sections_.size()) {
    const std::optional<std::size_t> reloc = relocRva ? holding(relocRva) : std::nullopt;
    if (resourceSection_ + 2 != sections_.size() || reloc != resourceSection_ + 1)
      return PeUpdateError::UnsupportedLayout;
    relocationSection_ = reloc;
  }
  // Every other section's raw data lies before the resources, the relocations after them.
  const Section& rsrc = sections_[resourceSection_];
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

  // Debug data is found by file offset: none of it may lie where bytes move.
  DWORD debugRva = 0, debugSize = 0;
  if (!directory(kDebugDirectory, debugRva, debugSize)) return PeUpdateError::Truncated;
  if (debugSize != 0) {
    const std::optional<std::size_t> in = [&]() -> std::optional<std::size_t> {
      for (std::size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (debugRva >= s.virtualAddress &&
            std::uint64_t{debugRva} + debugSize <= std::uint64_t{s.virtualAddress} + s.rawSize)
          return std::size_t{s.rawPointer} + (debugRva - s.virtualAddress);
      }
      return std::nullopt;
    }();
    if (!in) return PeUpdateError::Truncated;
    for (std::size_t at = 0; at + 28 <= debugSize; at += 28) {
      DWORD pointer = 0;
      if (!u32At(f, *in + at + 24, pointer)) return PeUpdateError::Truncated;
      if (pointer >= rsrc.rawPointer) return PeUpdateError::UnsupportedLayout;
    }
  }
  return PeUpdateError::None;
}

PeUpdateError CPeResourceUpdater::ReadTree() {
  const Section& rsrc = sections_[resourceSection_];
  const std::span<const BYTE> section = std::span<const BYTE>(file_).subspan(rsrc.rawPointer, rsrc.rawSize);
  // Each directory is read once: a shared or self-referring one is refused,
  // which also bounds the work by the section's size.
  std::set<DWORD> seen;
  std::uint64_t dataTotal = 0;

  const auto readHeader = [&](DWORD offset, DirectoryHeader& header, std::vector<RawEntry>& entries) {
    if (!seen.insert(offset).second) return false;
    ByteCursor c(section);
    WORD named = 0, ids = 0;
    if (!c.seek(offset) || !c.u32le(header.characteristics) || !c.u32le(header.timeDateStamp) ||
        !c.u16le(header.majorVersion) || !c.u16le(header.minorVersion) || !c.u16le(named) || !c.u16le(ids))
      return false;
    const std::size_t count = std::size_t{named} + ids;
    if (count > c.remaining() / kDirectoryEntrySize) return false;
    entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      c.u32le(entries[i].name);
      c.u32le(entries[i].offset);
      // Named entries come first.
      if (((entries[i].name & kHighBit) != 0) != (i < named)) return false;
    }
    return true;
  };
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
    DWORD rva = 0, size = 0, reserved = 0;
    if (!c.seek(offset) || !c.u32le(rva) || !c.u32le(size) || !c.u32le(out.codePage) || !c.u32le(reserved))
      return false;
    // Resource data lives in the resource section; in a well-formed file no
    // two blobs overlap, so together they never exceed it.
    if (rva < rsrc.virtualAddress) return false;
    ByteCursor blob;
    if (!ByteCursor(section).sub(rva - rsrc.virtualAddress, size, blob)) return false;
    dataTotal += size;
    if (dataTotal > section.size()) return false;
    out.data.assign(blob.bytes().begin(), blob.bytes().end());
    return true;
  };
  const auto subdirectory = [](const RawEntry& e, DWORD& offset) {
    if ((e.offset & kHighBit) == 0) return false;
    offset = e.offset & ~kHighBit;
    return true;
  };

  std::vector<RawEntry> typeEntries;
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
        if ((l.name & kHighBit) != 0 || l.name > 0xFFFF || (l.offset & kHighBit) != 0 ||
            !readData(l.offset, resource))
          return PeUpdateError::BadResourceTree;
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

void CPeResourceUpdater::DeleteAll() { types_.clear(); }

void CPeResourceUpdater::Update(const PeResourceKey& type, const PeResourceKey& name, WORD language,
                                const std::vector<BYTE>* data) {
  if (data) {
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
  if (n->second.languages.empty()) t->second.names.erase(n);
  if (t->second.names.empty()) types_.erase(t);
}

const CPeResourceUpdater::Resource* CPeResourceUpdater::Find(const PeResourceKey& type,
                                                             const PeResourceKey& name, WORD language) const {
  const auto t = types_.find(type);
  if (t == types_.end()) return nullptr;
  const auto n = t->second.names.find(name);
  if (n == t->second.names.end()) return nullptr;
  const auto l = n->second.languages.find(language);
  return l == n->second.languages.end() ? nullptr : &l->second;
}

std::size_t CPeResourceUpdater::Count() const {
  std::size_t count = 0;
  for (const auto& [key, type] : types_)
    for (const auto& [nameKey, name] : type.names) count += name.languages.size();
  return count;
}

// The section as linkers lay it out: every directory (breadth first), the
// data entries, the name strings, then the data, each blob 8-aligned.
std::vector<BYTE> CPeResourceUpdater::BuildSection(DWORD sectionRva) const {
  const auto directorySize = [](std::size_t entries) {
    return kDirectoryHeaderSize + entries * kDirectoryEntrySize;
  };
  std::size_t at = directorySize(types_.size());
  std::size_t leaves = 0;
  for (const auto& [key, type] : types_) at += directorySize(type.names.size());
  for (const auto& [key, type] : types_)
    for (const auto& [nameKey, name] : type.names) {
      at += directorySize(name.languages.size());
      leaves += name.languages.size();
    }
  const std::size_t entriesStart = at;
  at += leaves * kDataEntrySize;
  const std::size_t stringsStart = at;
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

  std::vector<BYTE> out(total, 0);
  std::size_t nextDirectory = directorySize(types_.size());
  std::size_t nextEntry = entriesStart;
  std::size_t nextString = stringsStart;
  std::size_t nextData = at;
  const auto writeHeader = [&](std::size_t offset, const DirectoryHeader& h, std::size_t named,
                               std::size_t ids) {
    put32(out, offset, h.characteristics);
    put32(out, offset + 4, h.timeDateStamp);
    put16(out, offset + 8, h.majorVersion);
    put16(out, offset + 10, h.minorVersion);
    put16(out, offset + 12, static_cast<WORD>(named));
    put16(out, offset + 14, static_cast<WORD>(ids));
  };
  const auto keyField = [&](const PeResourceKey& key) -> DWORD {
    if (key.id) return *key.id;
    const DWORD field = static_cast<DWORD>(nextString) | kHighBit;
    put16(out, nextString, static_cast<WORD>(key.name.size()));
    for (std::size_t i = 0; i < key.name.size(); ++i) put16(out, nextString + 2 + 2 * i, key.name[i]);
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
  std::vector<std::size_t> typeDirectories;
  std::size_t entry = kDirectoryHeaderSize;
  for (const auto& [key, type] : types_) {
    typeDirectories.push_back(nextDirectory);
    put32(out, entry, keyField(key));
    put32(out, entry + 4, static_cast<DWORD>(nextDirectory) | kHighBit);
    entry += kDirectoryEntrySize;
    nextDirectory += directorySize(type.names.size());
  }
  std::size_t typeIndex = 0;
  std::vector<std::pair<std::size_t, const NameNode*>> nameDirectories;
  for (const auto& [key, type] : types_) {
    const std::size_t dir = typeDirectories[typeIndex++];
    const std::size_t named = countNamed(type.names);
    writeHeader(dir, type.header, named, type.names.size() - named);
    entry = dir + kDirectoryHeaderSize;
    for (const auto& [nameKey, name] : type.names) {
      nameDirectories.emplace_back(nextDirectory, &name);
      put32(out, entry, keyField(nameKey));
      put32(out, entry + 4, static_cast<DWORD>(nextDirectory) | kHighBit);
      entry += kDirectoryEntrySize;
      nextDirectory += directorySize(name.languages.size());
    }
  }
  for (const auto& [dir, name] : nameDirectories) {
    writeHeader(dir, name->header, 0, name->languages.size());
    entry = dir + kDirectoryHeaderSize;
    for (const auto& [language, resource] : name->languages) {
      put32(out, entry, language);
      put32(out, entry + 4, static_cast<DWORD>(nextEntry));
      entry += kDirectoryEntrySize;
      put32(out, nextEntry, static_cast<DWORD>(sectionRva + nextData));
      put32(out, nextEntry + 4, static_cast<DWORD>(resource.data.size()));
      put32(out, nextEntry + 8, resource.codePage);
      nextEntry += kDataEntrySize;
      std::copy(resource.data.begin(), resource.data.end(),
                out.begin() + static_cast<std::ptrdiff_t>(nextData));
      nextData = alignUp(nextData + resource.data.size(), 8);
    }
  }
  return out;
}

PeUpdateError CPeResourceUpdater::Write(std::vector<BYTE>& out) const {
  if (sections_.empty()) return PeUpdateError::NotExecutable;
  std::uint64_t planned = 0;
  for (const auto& [key, type] : types_)
    for (const auto& [nameKey, name] : type.names)
      for (const auto& [language, resource] : name.languages) planned += resource.data.size() + 64;
  if (planned > kMaxFile || types_.size() > 0xFFFF) return PeUpdateError::TooLarge;
  for (const auto& [key, type] : types_) {
    if (type.names.size() > 0xFFFF || (!key.id && key.name.size() > 0xFFFF)) return PeUpdateError::TooLarge;
    for (const auto& [nameKey, name] : type.names)
      if (name.languages.size() > 0xFFFF || (!nameKey.id && nameKey.name.size() > 0xFFFF))
        return PeUpdateError::TooLarge;
  }

  const Section& rsrc = sections_[resourceSection_];
  const std::vector<BYTE> section = BuildSection(rsrc.virtualAddress);
  const std::uint64_t rawSize = alignUp(section.size(), fileAlignment_);
  std::uint64_t newEnd = std::uint64_t{rsrc.rawPointer} + rawSize;
  std::uint64_t lastVirtualEnd =
      alignUp(std::uint64_t{rsrc.virtualAddress} + section.size(), sectionAlignment_);
  if (relocationSection_) {
    const Section& reloc = sections_[*relocationSection_];
    newEnd += reloc.rawSize;
    lastVirtualEnd = alignUp(lastVirtualEnd + std::max(reloc.virtualSize, reloc.rawSize), sectionAlignment_);
  }
  const std::uint64_t overlay = file_.size() - rawEnd_;
  if (newEnd + overlay > kMaxFile || lastVirtualEnd > 0xFFFFFFFFu) return PeUpdateError::TooLarge;

  out.assign(file_.begin(), file_.begin() + rsrc.rawPointer);
  out.insert(out.end(), section.begin(), section.end());
  out.resize(static_cast<std::size_t>(std::uint64_t{rsrc.rawPointer} + rawSize), 0);
  put32(out, rsrc.headerOffset + 8, static_cast<DWORD>(section.size()));
  put32(out, rsrc.headerOffset + 16, static_cast<DWORD>(rawSize));
  put32(out, directories_ + kResourceDirectory * 8 + 4, static_cast<DWORD>(section.size()));

  if (relocationSection_) {
    // The relocations hold no address of their own, so moving them only
    // changes where the headers say they are.
    const Section& reloc = sections_[*relocationSection_];
    const DWORD newRva =
        static_cast<DWORD>(alignUp(std::uint64_t{rsrc.virtualAddress} + section.size(), sectionAlignment_));
    DWORD relocDirectory = 0;
    u32At(file_, directories_ + kRelocationDirectory * 8, relocDirectory);
    put32(out, reloc.headerOffset + 12, newRva);
    put32(out, reloc.headerOffset + 20, reloc.rawSize ? static_cast<DWORD>(out.size()) : 0);
    put32(out, directories_ + kRelocationDirectory * 8, newRva + (relocDirectory - reloc.virtualAddress));
    out.insert(out.end(), file_.begin() + reloc.rawPointer, file_.begin() + reloc.rawPointer + reloc.rawSize);
  }
  out.insert(out.end(), file_.begin() + static_cast<std::ptrdiff_t>(rawEnd_), file_.end());

  put32(out, optionalHeader_ + kOptSizeOfImage, static_cast<DWORD>(lastVirtualEnd));
  DWORD initialized = 0;
  u32At(file_, optionalHeader_ + kOptInitializedData, initialized);
  const std::int64_t grown = static_cast<std::int64_t>(rawSize) - static_cast<std::int64_t>(rsrc.rawSize);
  put32(out, optionalHeader_ + kOptInitializedData,
        static_cast<DWORD>(std::clamp<std::int64_t>(std::int64_t{initialized} + grown, 0, 0xFFFFFFFF)));
  DWORD checksum = 0;
  u32At(file_, optionalHeader_ + kOptChecksum, checksum);
  if (checksum != 0)
    put32(out, optionalHeader_ + kOptChecksum, peImageChecksum(out, optionalHeader_ + kOptChecksum));
  return PeUpdateError::None;
}

DWORD peImageChecksum(std::span<const BYTE> file, std::size_t checksumOffset) {
  const auto byteAt = [&](std::size_t i) -> DWORD {
    if (i >= file.size() || (i >= checksumOffset && i - checksumOffset < 4)) return 0;
    return file[i];
  };
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < file.size(); i += 2) {
    sum += byteAt(i) | byteAt(i + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<DWORD>(sum + file.size());
}
