#pragma once
// The resources of a Windows executable (PE32 or PE32+), read from its bytes,
// changed by type, name and language, and written back into a copy of the
// file in which every byte outside the resource section stays as it was.
//
// Only the layout linkers give a program is accepted: the resource section
// is the last section, or is followed only by the base-relocation section,
// which then moves behind the rebuilt resource section. Anything else, and
// any header, table or directory that does not lie inside the file, fails
// cleanly before anything is changed.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Types.h"

// A resource type or name: an integer identifier or a string.
struct PeResourceKey {
  std::optional<WORD> id;
  std::u16string name;

  static PeResourceKey ofId(WORD value) { return {value, {}}; }
  static PeResourceKey ofName(std::u16string text) { return {std::nullopt, std::move(text)}; }
  // Named entries sort before integer ones, as the directory stores them.
  std::strong_ordering operator<=>(const PeResourceKey& other) const;
  bool operator==(const PeResourceKey& other) const = default;
};

enum class PeUpdateError {
  None,
  NotExecutable,      // no DOS or PE signature, or an optional header of another kind
  Truncated,          // a header, table or directory lies outside the file
  UnsupportedLayout,  // resource section not last (but for relocations), signed, no resources, ...
  BadResourceTree,    // the resource directory is not a well-formed three-level tree
  TooLarge,           // the rebuilt file would not fit the format's 32-bit fields
};

class CPeResourceUpdater {
 public:
  struct Resource {
    std::vector<BYTE> data;
    DWORD codePage = 0;
  };

  // Reads the executable's layout and resources; the bytes are copied.
  PeUpdateError Load(std::span<const BYTE> file);
  // Forgets every resource (the executable keeps its other contents).
  void DeleteAll();
  // Adds or replaces one resource; a null `data` deletes it (and an emptied
  // name or type with it).
  void Update(const PeResourceKey& type, const PeResourceKey& name, WORD language,
              const std::vector<BYTE>* data);
  // The executable with the resources as they now are.
  PeUpdateError Write(std::vector<BYTE>& out) const;

  // The resource of that type, name and language, or null.
  const Resource* Find(const PeResourceKey& type, const PeResourceKey& name, WORD language) const;
  std::size_t Count() const;

 private:
  struct DirectoryHeader {
    DWORD characteristics = 0;
    DWORD timeDateStamp = 0;
    WORD majorVersion = 0;
    WORD minorVersion = 0;
  };
  struct NameNode {
    DirectoryHeader header;
    std::map<WORD, Resource> languages;
  };
  struct TypeNode {
    DirectoryHeader header;
    std::map<PeResourceKey, NameNode> names;
  };
  struct Section {
    std::size_t headerOffset = 0;
    DWORD virtualSize = 0;
    DWORD virtualAddress = 0;
    DWORD rawSize = 0;
    DWORD rawPointer = 0;
  };

  PeUpdateError ReadLayout();
  PeUpdateError ReadSectionTable(std::size_t at, WORD count, DWORD sizeOfHeaders);
  PeUpdateError PlaceResourceSection(DWORD resourceRva, DWORD relocationRva);
  PeUpdateError CheckDebugDirectory(DWORD rva, DWORD size) const;
  PeUpdateError ReadTree();
  std::vector<BYTE> BuildSection(DWORD sectionRva) const;

  std::vector<BYTE> file_;
  bool plus_ = false;  // PE32+
  std::size_t optionalHeader_ = 0;
  std::size_t directories_ = 0;  // file offset of the data directories
  DWORD directoryCount_ = 0;
  DWORD fileAlignment_ = 0;
  DWORD sectionAlignment_ = 0;
  std::vector<Section> sections_;
  std::size_t resourceSection_ = 0;
  std::optional<std::size_t> relocationSection_;
  std::size_t rawEnd_ = 0;  // end of the last section's raw data; an overlay may follow
  DirectoryHeader root_;
  std::map<PeResourceKey, TypeNode> types_;
};

// The PE image checksum of `file`, the checksum field at `checksumOffset`
// counted as zero.
DWORD peImageChecksum(std::span<const BYTE> file, std::size_t checksumOffset);
