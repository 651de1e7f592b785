// The executable resource updater, on the update package template as the
// build makes it, read back by pefile and wrestool; and on the template
// patched into every kind of broken file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ByteCursor.h"
#include "platform/PeResourceUpdater.h"
#include "platform/ResourceUpdate.h"
#include "testing/ScopedFileSizeLimit.h"
#include "testing/TempFile.h"
#include "testing/builders/PeOracle.h"
#include "testing/faults/SyscallFaults.h"

namespace {

using Bytes = std::vector<BYTE>;

// A file that cannot be opened gives an empty result and no error, which is why the fixture checks
// the template for emptiness first.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

const Bytes& templateBytes() {
  static const Bytes bytes = readFile(QRN_PELLAR_TEMPLATE);
  return bytes;
}

DWORD u32(const Bytes& b, std::size_t at) {
  ByteCursor c(b);
  DWORD v = 0;
  c.seek(at);
  c.u32le(v);
  return v;
}
WORD u16(const Bytes& b, std::size_t at) {
  ByteCursor c(b);
  WORD v = 0;
  c.seek(at);
  c.u16le(v);
  return v;
}
// Writes the lowest byte first, as the format stores its numbers. The checked at() throws when a
// position lies outside the data, so a wrong offset fails the test and does not damage memory.
void set32(Bytes& b, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<BYTE>(v >> (8 * i));
}
void set16(Bytes& b, std::size_t at, WORD v) {
  b.at(at) = static_cast<BYTE>(v);
  b.at(at + 1) = static_cast<BYTE>(v >> 8);
}

// Where the template's structures lie, found the plain way.
struct Layout {
  // All are offsets into the file except count, rsrcRawSize, and rsrcRva, which is the address of
  // the resources once loaded. The rsrc fields stay 0 if no section matches.
  std::size_t pe = 0, optional = 0, sections = 0, count = 0, directories = 0;
  std::size_t rsrcHeader = 0, rsrcRaw = 0, rsrcRawSize = 0, rsrcRva = 0;
};
// Follows the headers from the offset stored at 0x3C. The optional header starts 24 bytes after
// the PE signature, that is 4 for the signature and 20 for the COFF header. The data directories
// follow 112 bytes into it for the 64-bit form (0x20B) and 96 for the 32-bit one; the resource
// entry is the third, at 2 * 8 = 16.
Layout layoutOf(const Bytes& b) {
  Layout l;
  l.pe = u32(b, 0x3C);
  l.optional = l.pe + 24;
  l.count = u16(b, l.pe + 6);
  l.sections = l.optional + u16(b, l.pe + 20);
  l.directories = l.optional + (u16(b, l.optional) == 0x20B ? 112 : 96);
  l.rsrcRva = u32(b, l.directories + 16);
  for (std::size_t i = 0; i < l.count; ++i) {
    const std::size_t h = l.sections + i * 40;
    // Matches only a section that begins exactly where the resource directory does. The patches
    // rely on this, as they treat rsrcRaw as the start of the root directory.
    if (u32(b, h + 12) == l.rsrcRva) {
      l.rsrcHeader = h;
      l.rsrcRawSize = u32(b, h + 16);
      l.rsrcRaw = u32(b, h + 20);
    }
  }
  return l;
}

// Makes repeatable bytes that differ from their neighbours, so shifted or cut data shows up: seed
// 7 gives 7, 38, 69 and so on, modulo 256. Different seeds tell two payloads apart.
Bytes payload(std::size_t size, BYTE seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<BYTE>(i * 31 + seed);
  return b;
}

const PeResourceKey kRawFile = PeResourceKey::ofName(u"RAW_FILE");

// Runs the whole cycle of load, one change and write, always under the key RAW_FILE, 125, language
// 0. Calling it on its own output therefore replaces the resource and does not add another.
Bytes withImage(const Bytes& exe, const Bytes& image) {
  CPeResourceUpdater updater;
  EXPECT_EQ(updater.Load(exe), PeUpdateError::None);
  updater.Update(kRawFile, PeResourceKey::ofId(125), 0, &image);
  Bytes out;
  EXPECT_EQ(updater.Write(out), PeUpdateError::None);
  return out;
}

class PeResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the template the other checks would fail in confusing ways, so a missing build
    // product is reported here by its path.
    ASSERT_FALSE(templateBytes().empty()) << "the template was not built: " << QRN_PELLAR_TEMPLATE;
  }
};

TEST_F(PeResourceTest, TemplateLoadsWithItsVersionBlockAndManifest) {
  CPeResourceUpdater updater;
  ASSERT_EQ(updater.Load(templateBytes()), PeUpdateError::None);
  // Other tests build on these two resources: 3 after one is added, and the same two again after
  // it is deleted.
  EXPECT_EQ(updater.Count(), 2u);
  EXPECT_NE(updater.Find(PeResourceKey::ofId(16), PeResourceKey::ofId(1), 1033), nullptr);
  EXPECT_NE(updater.Find(PeResourceKey::ofId(24), PeResourceKey::ofId(1), 1033), nullptr);
}

// Sizes around the file alignment and one large enough to move the relocations far.
class PeResourceAddTest : public PeResourceTest, public ::testing::WithParamInterface<std::size_t> {};

// Two independent readers must agree on the result, so a mistake shared by the updater's own
// reading and writing cannot hide.
TEST_P(PeResourceAddTest, AddedResourceIsReadBackByPefileAndWrestoolAndTheRestIsKept) {
  const Bytes image = payload(GetParam(), 7);
  const fixture::TempFile before(templateBytes(), "template.exe");
  const fixture::TempFile after(withImage(templateBytes(), image), "package.exe");

  const fixture::PeOracleView old = fixture::pefileView(before.path());
  const fixture::PeOracleView now = fixture::pefileView(after.path());
  EXPECT_TRUE(now.checksumValid);
  // Compared with the warnings for the template and not with an empty list, since the template may
  // already cause some that the update did not bring in.
  EXPECT_EQ(now.warnings, old.warnings);
  ASSERT_EQ(now.resources.size(), old.resources.size() + 1);
  for (const fixture::PeOracleResource& r : old.resources)
    EXPECT_NE(std::find(now.resources.begin(), now.resources.end(), r), now.resources.end())
        << r.type << "/" << r.name;
  const fixture::PeOracleResource added{"RAW_FILE", "125", 0, image};
  EXPECT_NE(std::find(now.resources.begin(), now.resources.end(), added), now.resources.end());
  EXPECT_EQ(fixture::wrestoolExtract(after.path(), "RAW_FILE", "125", 0), image);
  EXPECT_EQ(fixture::wrestoolExtract(after.path(), "16", "1", 1033),
            fixture::wrestoolExtract(before.path(), "16", "1", 1033));

  // Every section before the resources is untouched, byte for byte.
  const Bytes& t = templateBytes();
  const Bytes out = readFile(after.path());
  const Layout l = layoutOf(t);
  // The file offset of the first section's data, taken from its header. From there to the start of
  // the resources, the output must hold the same bytes at the same offsets.
  const std::size_t firstRaw = u32(t, l.sections + 20);
  EXPECT_TRUE(std::equal(t.begin() + static_cast<std::ptrdiff_t>(firstRaw),
                         t.begin() + static_cast<std::ptrdiff_t>(l.rsrcRaw),
                         out.begin() + static_cast<std::ptrdiff_t>(firstRaw)));
  // The relocations moved whole.
  const std::size_t relocHeader = l.rsrcHeader + 40;
  // The section after the resources has to move when they grow. Its place and size are therefore
  // read from each file's own header, and only the contents are compared.
  const Bytes relocBefore(t.begin() + u32(t, relocHeader + 20),
                          t.begin() + u32(t, relocHeader + 20) + u32(t, relocHeader + 16));
  const Bytes relocAfter(out.begin() + u32(out, relocHeader + 20),
                         out.begin() + u32(out, relocHeader + 20) + u32(out, relocHeader + 16));
  EXPECT_EQ(relocAfter, relocBefore);
}

// 511 and 512 lie just below and exactly on a 512-byte boundary, 4097 is one past 4096, and 3 <<
// 20 is 3 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, PeResourceAddTest, ::testing::Values(1u, 511u, 512u, 4097u, 3u << 20));

// The second payload is much smaller than the first, so replacing has to shrink the section too,
// and the checksum must match the new bytes.
TEST_F(PeResourceTest, ReplacingKeepsOneResourceWithTheNewBytesAndDeletingRemovesIt) {
  const Bytes first = payload(300000, 1), second = payload(1000, 2);
  const Bytes twice = withImage(withImage(templateBytes(), first), second);
  const fixture::TempFile file(twice, "package.exe");
  const fixture::PeOracleView view = fixture::pefileView(file.path());
  ASSERT_EQ(view.resources.size(), 3u);
  EXPECT_EQ(fixture::wrestoolExtract(file.path(), "RAW_FILE", "125", 0), second);
  EXPECT_TRUE(view.checksumValid);

  CPeResourceUpdater updater;
  ASSERT_EQ(updater.Load(twice), PeUpdateError::None);
  // A null image deletes the resource under this key.
  updater.Update(kRawFile, PeResourceKey::ofId(125), 0, nullptr);
  Bytes out;
  ASSERT_EQ(updater.Write(out), PeUpdateError::None);
  const fixture::TempFile back(out, "back.exe");
  const fixture::TempFile original(templateBytes(), "template.exe");
  // Compares the resources and not the files byte for byte, because deleting need not restore the
  // original layout.
  EXPECT_EQ(fixture::pefileView(back.path()).resources, fixture::pefileView(original.path()).resources);
}

TEST_F(PeResourceTest, Win32CallsUpdateTheFileAndDiscardLeavesIt) {
  const fixture::TempFile file(templateBytes(), "package.exe");
  const Bytes image = payload(5000, 9);
  HANDLE h = BeginUpdateResourceW(file.wide().c_str(), FALSE);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(UpdateResourceW(h, u"RAW_FILE", MAKEINTRESOURCEW(125), 0, image.data(),
                              static_cast<DWORD>(image.size())));
  // TRUE discards the changes, so the file must still equal the template although an update was
  // queued.
  ASSERT_TRUE(EndUpdateResourceW(h, TRUE));
  EXPECT_EQ(readFile(file.path()), templateBytes());

  h = BeginUpdateResourceW(file.wide().c_str(), FALSE);
  ASSERT_NE(h, nullptr);
  // The text "#125" means the number 125, so this names the same resource as
  // MAKEINTRESOURCEW(125), and wrestool finds it under that number.
  ASSERT_TRUE(UpdateResourceW(h, u"RAW_FILE", u"#125", 0, image.data(), static_cast<DWORD>(image.size())));
  ASSERT_TRUE(EndUpdateResourceW(h, FALSE));
  EXPECT_EQ(fixture::wrestoolExtract(file.path(), "RAW_FILE", "125", 0), image);
  EXPECT_EQ(fixture::pefileView(file.path()).resources.size(), 3u);

  // Deleting the existing resources keeps only what is added after.
  h = BeginUpdateResourceW(file.wide().c_str(), TRUE);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(UpdateResourceW(h, u"DATA", u"ONE", 7, image.data(), 10));
  ASSERT_TRUE(EndUpdateResourceW(h, FALSE));
  const fixture::PeOracleView view = fixture::pefileView(file.path());
  ASSERT_EQ(view.resources.size(), 1u);
  EXPECT_EQ(view.resources[0],
            (fixture::PeOracleResource{"DATA", "ONE", 7, Bytes(image.begin(), image.begin() + 10)}));
}

TEST_F(PeResourceTest, Win32CallsRefuseMissingFilesAndBadArguments) {
  EXPECT_EQ(BeginUpdateResourceW(u"/nonexistent/folder/x.exe", FALSE), nullptr);
  EXPECT_EQ(GetLastError(), 2u);  // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(BeginUpdateResourceW(nullptr, FALSE), nullptr);
  EXPECT_FALSE(UpdateResourceW(nullptr, u"A", u"B", 0, nullptr, 0));
  EXPECT_FALSE(EndUpdateResourceW(nullptr, FALSE));
  const fixture::TempFile file(templateBytes(), "package.exe");
  HANDLE h = BeginUpdateResourceW(file.wide().c_str(), FALSE);
  ASSERT_NE(h, nullptr);
  // Three refusals on a valid handle: an empty type name, a number above the 16-bit limit of
  // 65535, and a size of 5 with no data. None of them spoils the handle, which can still be closed
  // below.
  EXPECT_FALSE(UpdateResourceW(h, u"", u"B", 0, "x", 1));
  EXPECT_FALSE(UpdateResourceW(h, u"A", u"#70000", 0, "x", 1));
  EXPECT_FALSE(UpdateResourceW(h, u"A", u"B", 0, nullptr, 5));
  EXPECT_TRUE(EndUpdateResourceW(h, TRUE));
}

// Ends an update of a copy of the template while a `Fault` made of `faultArgs`
// holds: it fails with `error`, and the file stays as it was.
template <typename Fault, typename... Args>
void expectWriteFailsWith(DWORD error, Args... faultArgs) {
  const fixture::TempFile file(templateBytes(), "package.exe");
  const Bytes image = payload(5000, 3);
  HANDLE h = BeginUpdateResourceW(file.wide().c_str(), FALSE);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(UpdateResourceW(h, u"RAW_FILE", MAKEINTRESOURCEW(125), 0, image.data(),
                              static_cast<DWORD>(image.size())));
  {
    // The fault covers only the final write: it is created after the update is prepared and ends
    // with this block, so reading the file back afterwards is not affected.
    const Fault fault(faultArgs...);
    EXPECT_FALSE(EndUpdateResourceW(h, FALSE));
    // Read right after the failing call, before another call can replace the error code.
    EXPECT_EQ(GetLastError(), error);
  }
  EXPECT_EQ(readFile(file.path()), templateBytes());
  // The file must be alone in its folder, so a failed update may not leave a temporary file next
  // to it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.path().parent_path()), {}), 1);
}

// A write that fails leaves the platform's code of the write, which a caller
// tells from the codes of a refused executable.
TEST_F(PeResourceTest, AFailedWriteLeavesTheFileAndTheWritesError) {
  // The limit lies 1000 bytes above the template's size while the payload adds 5000, so the write
  // starts but cannot finish. The second case lets the data be written and fails when it is
  // flushed to disk.
  expectWriteFailsWith<fixture::ScopedFileSizeLimit>(ERROR_DISK_FULL, templateBytes().size() + 1000);
  expectWriteFailsWith<fixture::ScopedCallFailure>(ERROR_WRITE_FAULT, fixture::FaultyCall::Fsync, EIO);
}

// Broken executables made from the template: each fails cleanly and the file stays as it was.
struct HostileCase {
  // patch receives the bytes to break and the layout of the intact template, so it can still find
  // its place after earlier changes to the bytes.
  const char* name;
  std::function<void(Bytes&, const Layout&)> patch;
};
// GoogleTest uses this to print a case by name; it would otherwise dump the raw bytes of the
// struct.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Only ever shortens: a size beyond the end leaves the data as it is and adds no zero bytes.
void cutAt(Bytes& b, std::size_t size) { b.resize(std::min(size, b.size())); }

// The cases go inward through the file: cuts at each header, wrong signatures, counts and offsets
// that point outside, layouts the updater refuses to rewrite, and at last faults inside the
// resource tree. Except for the cuts, they change a few fields and leave the rest valid, so that
// the refusal comes from the field named.
const HostileCase kHostile[] = {
    {"Empty", [](Bytes& b, const Layout&) { b.clear(); }},
    {"CutInDosHeader", [](Bytes& b, const Layout&) { cutAt(b, 0x3E); }},
    {"CutAtPeSignature", [](Bytes& b, const Layout& l) { cutAt(b, l.pe + 2); }},
    {"CutInCoffHeader", [](Bytes& b, const Layout& l) { cutAt(b, l.pe + 12); }},
    {"CutInOptionalHeader", [](Bytes& b, const Layout& l) { cutAt(b, l.optional + 70); }},
    {"CutInDataDirectories", [](Bytes& b, const Layout& l) { cutAt(b, l.directories + 20); }},
    {"CutInSectionTable", [](Bytes& b, const Layout& l) { cutAt(b, l.sections + 50); }},
    {"CutInResourceSection", [](Bytes& b, const Layout& l) { cutAt(b, l.rsrcRaw + 100); }},
    {"NoDosSignature", [](Bytes& b, const Layout&) { b[0] = 'X'; }},
    {"NoPeSignature", [](Bytes& b, const Layout& l) { b[l.pe] = 'X'; }},
    {"PeHeaderOutsideTheFile", [](Bytes& b, const Layout&) { set32(b, 0x3C, 0xFFFFFFF0u); }},
    {"UnknownOptionalHeader", [](Bytes& b, const Layout& l) { set16(b, l.optional, 0x107); }},
    {"HugeSectionCount", [](Bytes& b, const Layout& l) { set16(b, l.pe + 6, 0xFFFF); }},
    {"SectionTableOutsideTheHeaders", [](Bytes& b, const Layout& l) { set16(b, l.pe + 20, 0xF000); }},
    {"HugeDirectoryCount", [](Bytes& b, const Layout& l) { set32(b, l.directories - 4, 0x7FFFFFFF); }},
    {"SectionDataOutsideTheFile", [](Bytes& b, const Layout& l) { set32(b, l.rsrcHeader + 20, 0x7FFFFF00); }},
    {"SectionSizeOutsideTheFile",
     [](Bytes& b, const Layout& l) { set32(b, l.rsrcHeader + 16, 0xFFFFFE00u); }},
    {"ResourceDirectoryInNoSection",
     [](Bytes& b, const Layout& l) { set32(b, l.directories + 16, 0x7FFF0000); }},
    {"NoResourceDirectory", [](Bytes& b, const Layout& l) { set32(b, l.directories + 16, 0); }},
    {"ResourcesNotLast",
     [](Bytes& b, const Layout& l) { set32(b, l.directories + 16, u32(b, l.sections + 12)); }},
    {"Signed",
     [](Bytes& b, const Layout& l) {
       // The fifth data directory, at 4 * 8 = 32, is where a signature is recorded, with its size
       // 4 bytes later. Changing the file would make a signature invalid, so such a file is
       // refused.
       set32(b, l.directories + 32, 0x1000);
       set32(b, l.directories + 36, 8);
     }},
    {"SymbolTable", [](Bytes& b, const Layout& l) { set32(b, l.pe + 12, 0x100); }},
    {"BadFileAlignment", [](Bytes& b, const Layout& l) { set32(b, l.optional + 36, 0x300); }},
    {"HugeRootEntryCount",
     [](Bytes& b, const Layout& l) {
       // Sets both the named and the numbered entry counts to 65535. At 8 bytes an entry, that
       // asks for about 1 MiB of entries.
       set16(b, l.rsrcRaw + 14, 0xFFFF);
       set16(b, l.rsrcRaw + 12, 0xFFFF);
     }},
    {"RootRefersToItself", [](Bytes& b, const Layout& l) { set32(b, l.rsrcRaw + 20, 0x80000000u); }},
    {"TypeDirectoryOutsideTheSection",
     [](Bytes& b, const Layout& l) { set32(b, l.rsrcRaw + 20, 0xFFFFFFF0u); }},
    {"NameStringOutsideTheSection", [](Bytes& b, const Layout& l) { set32(b, l.rsrcRaw + 16, 0xFFFFFFF0u); }},
    {"TypeEntryIsData", [](Bytes& b, const Layout& l) { set32(b, l.rsrcRaw + 20, 0x10); }},
    {"DataOutsideTheSection",
     [](Bytes& b, const Layout& l) {
       // The first data entry of the first type: root -> type -> name -> language -> entry.
       const std::size_t type = l.rsrcRaw + (u32(b, l.rsrcRaw + 20) & 0x7FFFFFFF);
       const std::size_t name = l.rsrcRaw + (u32(b, type + 20) & 0x7FFFFFFF);
       const std::size_t entry = l.rsrcRaw + u32(b, name + 20);
       // The second field of a data entry is its size, so the data now reaches far beyond the
       // section while its start stays valid.
       set32(b, entry + 4, 0x7FFFFFFF);
     }},
    {"SharedDirectories",
     [](Bytes& b, const Layout& l) {
       // The second type entry points at the first type's directory.
       set32(b, l.rsrcRaw + 28, u32(b, l.rsrcRaw + 20));
     }},
};

class PeResourceHostileTest : public PeResourceTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(PeResourceHostileTest, FailsCleanlyAndLeavesTheFile) {
  Bytes broken = templateBytes();
  // The layout is taken from the intact template, since reading it from bytes that are already
  // broken could give wrong offsets.
  GetParam().patch(broken, layoutOf(templateBytes()));
  CPeResourceUpdater updater;
  EXPECT_NE(updater.Load(broken), PeUpdateError::None);

  const fixture::TempFile file(broken, "broken.exe");
  // The same file is refused through the Win32 call as well, already when the update begins, so
  // there is no handle to close and the file keeps its broken bytes.
  EXPECT_EQ(BeginUpdateResourceW(file.wide().c_str(), FALSE), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(readFile(file.path()), broken);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeResourceHostileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeChecksumTest, MatchesTheLinkersChecksumOfTheTemplate) {
  const Bytes& t = templateBytes();
  ASSERT_FALSE(t.empty());
  const Layout l = layoutOf(t);
  // A zero field would mean that the linker stored no checksum, and there would be nothing to
  // compare with.
  ASSERT_NE(u32(t, l.optional + 64), 0u);
  // The function is given the position of the checksum field, 64 bytes into the optional header,
  // because the stored value must not count towards its own sum.
  EXPECT_EQ(peImageChecksum(t, l.optional + 64), u32(t, l.optional + 64));
}

}  // namespace
