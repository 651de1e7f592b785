// Compound files: writing, reading back (also with an outside reader), files
// written by others, bad files, modes, transactions and safe replacement.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ByteCursor.h"
#include "platform/ComPtr.h"
#include "platform/CompoundFile.h"
#include "platform/StreamIo.h"
#include "platform/TaskMem.h"
#include "platform/TextCodec.h"
#include "platform/tests/TestCaseNames.h"
#include "testing/builders/CompoundFileBuilder.h"

// After the platform's headers, whose TRUE and FALSE glib defines as macros.
#include <gsf/gsf-input.h>

namespace {
namespace fs = std::filesystem;

// With STGM_CREATE an existing file or element of that name is replaced. Elements must be opened
// with exclusive sharing: STGM_READWRITE alone is answered with STG_E_INVALIDFLAG further down.
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr DWORD kReadWrite = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// The two ids differ, so mixing up the root's class and the inner storage's would show.
// Neighbouring bytes within a field differ too, so a wrong byte order in the file would show as
// well.
constexpr CLSID kRootClass = makeGuid("{1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0}");
constexpr CLSID kSubClass = makeGuid("{00112233-4455-6677-8899-AABBCCDDEEFF}");

// Byte i is seed + 7 * i, cut to its low eight bits: seed 1 gives 1, 8, 15 and, at i = 37, 260 -
// 256 = 4. The Perl script further down repeats this formula, so the two have to change together.
std::vector<BYTE> pattern(std::size_t size, BYTE seed) {
  std::vector<BYTE> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(seed + i * 7);
  return bytes;
}

// Takes the length from Stat and then demands exactly that many bytes. The stream is released on
// return, so the same element can be opened again afterwards. The checks are EXPECT because ASSERT
// needs a function that returns void.
std::vector<BYTE> readStream(IStorage* storage, const char16_t* name) {
  CComPtr<IStream> stream;
  EXPECT_EQ(storage->OpenStream(name, nullptr, kRead, 0, &stream), S_OK);
  // The test has already failed at this point; returning early keeps the null pointer from being
  // used.
  if (!stream) return {};
  STATSTG stat{};
  // STATFLAG_NONAME leaves the name out, so there is no string to free.
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
  EXPECT_EQ(readExact(stream, bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  return bytes;
}

// Replaces a stream of the same name. An ASSERT that fails leaves this helper but not the test
// that called it. The Commit at the end writes the file in direct mode, while in transacted mode
// the change still waits for the root's Commit.
void writeStream(IStorage* storage, const char16_t* name, const std::vector<BYTE>& bytes) {
  CComPtr<IStream> stream;
  ASSERT_EQ(storage->CreateStream(name, kCreate, 0, 0, &stream), S_OK);
  ASSERT_EQ(writeAll(stream, bytes), S_OK);
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
}

// Names come back in the order of the enumeration, shorter ones first and not in order of
// creation, so expected lists must be written that way.
std::vector<std::u16string> elementNames(IStorage* storage) {
  CComPtr<IEnumSTATSTG> elements;
  EXPECT_EQ(storage->EnumElements(0, nullptr, 0, &elements), S_OK);
  std::vector<std::u16string> names;
  STATSTG stat{};
  ULONG fetched = 0;
  // Next answers something other than S_OK once no element is left, which ends the loop. The name
  // it returns belongs to the caller, so it is copied and then freed.
  while (elements && elements->Next(1, &stat, &fetched) == S_OK) {
    names.emplace_back(stat.pwcsName);
    CoTaskMemFree(stat.pwcsName);
  }
  return names;
}

std::string run(const std::string& command) {
  std::string output;
  // A pipe that cannot be opened gives an empty string, and the exit status is not passed on.
  // Callers therefore judge a command by its text alone.
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

// Two lower-case digits for a byte, high half first, as Python's bytes.hex() prints them: 0x1F
// becomes "1f".
std::string hex(const std::vector<BYTE>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (BYTE b : bytes) {
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 15]);
  }
  return text;
}

// Gives a test its own folder, named after the test, so files of the same name in different tests
// do not meet and filesInFolder() counts just what the running test made.
class CompoundFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // HOME has to be set. For a parameterized test the name also holds a slash and the case's
    // name, so the folder can be more than one level deep, which create_directories allows.
    folder_ = fs::path(std::getenv("HOME")) / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
  }
  std::string native(const char* name) const { return (folder_ / name).string(); }
  // The storage functions take UTF-16 names, while the standard library and the scripts use
  // native().
  std::u16string path(const char* name) const { return utf8ToUtf16(native(name)); }
  void writeFile(const char* name, const std::vector<BYTE>& bytes) const {
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // next call opens it. Existing content is dropped first.
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<BYTE> fileBytes(const char* name) const {
    // A file that is not there reads as an empty vector, without an error.
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
  }
  // A workspace-like file: one stream, a class, and a storage with a stream inside.
  void writeSample(const char* name, const std::vector<BYTE>& data) const {
    CComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path(name).c_str(), kCreate, 0, &root), S_OK);
    writeStream(root, u"qRNData", data);
    ASSERT_EQ(root->SetClass(kRootClass), S_OK);
    CComPtr<IStorage> sub;
    ASSERT_EQ(root->CreateStorage(u"Sub", kCreate, 0, 0, &sub), S_OK);
    ASSERT_EQ(sub->SetClass(kSubClass), S_OK);
    // 6000 bytes is above the format's limit of 4096, below which a stream lives in the mini
    // stream. With short data in qRNData the sample therefore covers both ways of storing a
    // stream.
    writeStream(sub, u"Inner", pattern(6000, 3));
    sub.Release();
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  }
  // Output and errors of `script`, saved as `name` in the test's folder and run with one argument.
  std::string runScript(const std::string& interpreter, const char* name, const std::string& script,
                        const std::string& argument) const {
    const fs::path file = folder_ / name;
    // The script's file is closed at the end of this statement, before the interpreter starts to
    // read it.
    std::ofstream(file) << script;
    // Standard error is joined to the output, so a script that dies shows its message in the
    // comparison. The parts are joined by plain spaces for the shell, so none of them may contain
    // a blank.
    return run(interpreter + " " + file.string() + " " + argument + " 2>&1");
  }
  // Counts files and folders directly in the test's folder, without going deeper. Comparing the
  // number before and after a failed save reveals a temporary file left behind.
  std::size_t filesInFolder() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
};

TEST_F(CompoundFileTest, WhatIsWrittenReadsBack) {
  const std::vector<BYTE> data = pattern(300, 1);
  writeSample("round.qrw", data);
  CComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path("round.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  EXPECT_EQ(readStream(root, u"qRNData"), data);
  EXPECT_EQ(elementNames(root), (std::vector<std::u16string>{u"Sub", u"qRNData"}));  // shorter names first
  STATSTG stat{};
  ASSERT_EQ(root->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, STGTY_STORAGE);
  EXPECT_EQ(stat.clsid, kRootClass);
  CComPtr<IStorage> sub;
  ASSERT_EQ(root->OpenStorage(u"sub", nullptr, kRead, nullptr, 0, &sub), S_OK);  // names ignore case
  // The default flag also returns the name, allocated for the caller. It is the stored spelling,
  // "Sub", although the storage was opened as "sub".
  ASSERT_EQ(sub->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.clsid, kSubClass);
  EXPECT_EQ(std::u16string(stat.pwcsName), u"Sub");
  CoTaskMemFree(stat.pwcsName);
  EXPECT_EQ(readStream(sub, u"Inner"), pattern(6000, 3));
}

TEST_F(CompoundFileTest, EmptyAndLargeStreamsReadBack) {
  {
    CComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path("sizes.qrw").c_str(), kCreate, 0, &root), S_OK);
    writeStream(root, u"empty", {});
    // The 5 extra bytes leave the last sector partly filled, so the exact length must come from
    // the directory entry and not from the number of sectors.
    writeStream(root, u"large", pattern(2 * 1024 * 1024 + 5, 9));
    // 4096 is the first length that belongs in the ordinary sectors; a stream of 4095 bytes would
    // still go into the mini stream.
    writeStream(root, u"edge", pattern(4096, 4));
  }  // direct mode: the last release writes the file
  CComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path("sizes.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  EXPECT_TRUE(readStream(root, u"empty").empty());
  EXPECT_EQ(readStream(root, u"large"), pattern(2 * 1024 * 1024 + 5, 9));
  EXPECT_EQ(readStream(root, u"edge"), pattern(4096, 4));
}

TEST_F(CompoundFileTest, AnOutsideReaderSeesOurStreamsAndClass) {
  ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "the oracle is missing: install python3 and python3-olefile";
  const std::vector<BYTE> data = pattern(1000, 5);
  writeSample("outside.qrw", data);
  // The script prints the sorted element paths, the content of qRNData, both class ids and the
  // length of Inner, one to a line. The expected text below follows the same order.
  const std::string script =
      "import olefile,sys\n"
      "o=olefile.OleFileIO(sys.argv[1])\n"
      "print(sorted('/'.join(e) for e in o.listdir(streams=True, storages=True)))\n"
      "print(o.openstream('qRNData').read().hex())\n"
      "print(o.root.clsid)\n"
      "print(o.getclsid('Sub'))\n"
      "print(len(o.openstream('Sub/Inner').read()))\n";
  const std::string output = runScript("/usr/bin/python3", "read.py", script, native("outside.qrw"));
  // Python sorts capitals before small letters, which puts qRNData last. olefile prints a class id
  // without braces, so 36 characters from position 1 are cut out of the 38 that guidToString
  // gives.
  const std::string expected = "['Sub', 'Sub/Inner', 'qRNData']\n" + hex(data) + "\n" +
                               guidToString(kRootClass).substr(1, 36) + "\n" +
                               guidToString(kSubClass).substr(1, 36) + "\n6000\n";
  EXPECT_EQ(output, expected);
}

// A compound file laid out by hand: a 5000-byte stream in the big sectors, and
// a storage holding a 100-byte stream in the mini stream.
std::vector<BYTE> handMadeCompoundFile() {
  using Link = fixture::CompoundFileBuilder::Link;
  // Entries are numbered in the order they are added after the root, which is 0: Big is 1, Sub is
  // 2 and Small is 3. The tables of bad files below patch entries by these numbers, so the order
  // of the calls matters.
  fixture::CompoundFileBuilder file;
  file.setClass(fixture::CompoundFileBuilder::kRoot, kRootClass);
  const DWORD big = file.stream(u"Big", pattern(5000, 60));
  const DWORD sub = file.storage(u"Sub", kSubClass);
  const DWORD small = file.stream(u"Small", pattern(100, 50));
  // Big is the top of the root's tree, with Sub as its right sibling. Names of equal length are
  // ordered by their letters, so Sub belongs to the right of Big. Small hangs below Sub alone.
  file.link(fixture::CompoundFileBuilder::kRoot, Link::Child, big).link(big, Link::Right, sub);
  file.link(sub, Link::Child, small);
  return file.bytes();
}

TEST_F(CompoundFileTest, AFileWrittenByAnotherWriterReads) {
  writeFile("foreign.qrw", handMadeCompoundFile());
  EXPECT_EQ(StgIsStorageFile(path("foreign.qrw").c_str()), S_OK);
  CComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path("foreign.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  EXPECT_EQ(readStream(root, u"Big"), pattern(5000, 60));
  STATSTG stat{};
  ASSERT_EQ(root->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.clsid, kRootClass);
  CComPtr<IStorage> sub;
  ASSERT_EQ(root->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, &sub), S_OK);
  // 100 bytes take two mini sectors of 64, so this read goes through the mini stream, while Big
  // above comes from ordinary sectors.
  EXPECT_EQ(readStream(sub, u"Small"), pattern(100, 50));
  ASSERT_EQ(sub->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.clsid, kSubClass);
}

// OLE::Storage_Lite ends its FAT with 0xFFFFFFFD entries for sectors past
// the end of the file; libgsf and olefile read such files.
TEST_F(CompoundFileTest, AFileWrittenByOleStorageLiteReads) {
  // Builds the same tree as writeSample, with pat as the Perl counterpart of pattern(), so the
  // usual helpers can check the content.
  const std::string script =
      "use strict; use OLE::Storage_Lite;\n"
      "sub pat { my ($n, $seed) = @_; join('', map { chr(($seed + $_ * 7) & 255) } 0 .. $n - 1) }\n"
      "sub name { OLE::Storage_Lite::Asc2Ucs($_[0]) }\n"
      "my $inner = OLE::Storage_Lite::PPS::File->new(name('Inner'), pat(6000, 3));\n"
      "my $sub = OLE::Storage_Lite::PPS::Dir->new(name('Sub'), undef, undef, [$inner]);\n"
      "my $small = OLE::Storage_Lite::PPS::File->new(name('qRNData'), pat(100, 1));\n"
      "my $root = OLE::Storage_Lite::PPS::Root->new(undef, undef, [$small, $sub]);\n"
      "$root->save($ARGV[0]) or die 'save failed';\n";
  // The script prints nothing when it succeeds. Any text, such as the complaint about a module
  // that is not installed, fails the test here and appears in the message.
  ASSERT_EQ(runScript("perl", "write.pl", script, native("perl.qrw")), "");
  const std::vector<BYTE> bytes = fileBytes("perl.qrw");
  // The file is what the fault needs: a FAT entry past the end that is not "free".
  ByteCursor header(bytes.data(), bytes.size());
  DWORD fatSector = 0, entry = 0;
  // Offset 0x4C of the header holds the number of the first FAT sector.
  ASSERT_TRUE(header.seek(0x4C) && header.u32le(fatSector));
  ByteCursor fat;
  // The header takes up the first 512 bytes, so sector n starts at (n + 1) * 512: sector 0 at 512,
  // sector 1 at 1024.
  ASSERT_TRUE(header.sub((fatSector + 1) * 512, 512, fat));
  bool markerPastTheEnd = false;
  // Entry number index describes the sector that ends at byte (index + 2) * 512. In a file of
  // 10240 bytes the last sector is 18, ending at 20 * 512 = 10240; entry 19 would end at 10752 and
  // so lies past the end. The loop stops when the 128 entries of this FAT sector are used up.
  for (std::size_t index = 0; fat.u32le(entry); ++index)
    markerPastTheEnd = markerPastTheEnd || ((index + 2) * 512 > bytes.size() && entry == 0xFFFFFFFD);
  // Without such an entry the rest could pass without touching the case this test is about.
  ASSERT_TRUE(markerPastTheEnd);

  CComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path("perl.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  EXPECT_EQ(elementNames(root), (std::vector<std::u16string>{u"Sub", u"qRNData"}));
  EXPECT_EQ(readStream(root, u"qRNData"), pattern(100, 1));
  CComPtr<IStorage> sub;
  ASSERT_EQ(root->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, &sub), S_OK);
  EXPECT_EQ(readStream(sub, u"Inner"), pattern(6000, 3));
}

// One damaged file and the two answers expected for it. The text in what becomes part of the
// test's name, so it has to be unique within its table.
struct BadFileCase {
  const char* what;
  std::vector<BYTE> bytes;
  HRESULT open;
  // Kept apart from open because StgIsStorageFile looks at less: the signature alone, 8 bytes, is
  // enough for S_OK, while opening the same file fails.
  HRESULT isStorage;
};

// CompoundFileTest already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CompoundFileBadInput : public CompoundFileTest, public testing::WithParamInterface<BadFileCase> {};

// The open is refused with `open`, and nothing reaches standard error.
TEST_P(CompoundFileBadInput, GivesAnErrorCode) {
  const BadFileCase& c = GetParam();
  writeFile("bad.qrw", c.bytes);
  CComPtr<IStorage> root;
  // The capture works on the file descriptor, so text printed by the C library underneath is
  // caught as well.
  testing::internal::CaptureStderr();
  const HRESULT opened = StgOpenStorage(path("bad.qrw").c_str(), nullptr, kRead, nullptr, 0, &root);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(opened, c.open);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(StgIsStorageFile(path("bad.qrw").c_str()), c.isStorage);
}

// Takes the bytes by value, so the caller's vector is untouched. size is meant to be smaller than
// the file; a larger one would pad it with zeros.
std::vector<BYTE> cut(std::vector<BYTE> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The hand-made file with one 32-bit value changed at `at`. Its FAT is
// sector 0 and its directory sector 1, with the entries 0 root, 1 "Big",
// 2 "Sub" and 3 "Small" (inside "Sub").
std::vector<BYTE> withValue(std::size_t at, DWORD value) {
  std::vector<BYTE> bytes = handMadeCompoundFile();
  // Stores the value in little-endian order, as the format does: 0x77 becomes 77 00 00 00. The
  // index is not checked, so at + 3 must lie inside the file.
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
  return bytes;
}
// The FAT is sector 0, right behind the 512-byte header, with four bytes to an entry: entry 5 is
// at 532.
constexpr std::size_t fatEntry(std::size_t index) { return 512 + 4 * index; }
// Byte offsets within a directory entry of 128 bytes.
enum class Field { Left = 68, Right = 72, Child = 76, Start = 116, Size = 120 };
// Sector 1 starts at 1024. The child link of entry 2 is therefore at 1024 + 2 * 128 + 76 = 1356.
constexpr std::size_t field(std::size_t entry, Field f) {
  return 1024 + entry * 128 + static_cast<std::size_t>(f);
}
std::vector<BYTE> withLink(std::size_t entry, Field link, DWORD target) {
  return withValue(field(entry, link), target);
}

// The intact tree runs from the root to Big (1), right to Sub (2) and down to Small (3). A tree is
// refused if an entry can be reached twice: in "two entry cycle" 2 points back to 1, and in
// "shared subtree" 3 hangs below both 1 and 2. The directory has entries 0 to 3, so 4 is the first
// number outside it. The signature stays intact, so StgIsStorageFile still answers S_OK.
INSTANTIATE_TEST_SUITE_P(
    Directories, CompoundFileBadInput,
    testing::Values(
        BadFileCase{"self loop", withLink(1, Field::Right, 1), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"two entry cycle", withLink(2, Field::Left, 1), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"child past the directory", withLink(2, Field::Child, 4), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"shared subtree", withLink(1, Field::Left, 3), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"root points back at itself", withLink(3, Field::Right, 0), STG_E_DOCFILECORRUPT, S_OK},
        // The root has no siblings; libgsf would read them as roots of their own and leak them.
        BadFileCase{"root with a left sibling", withLink(0, Field::Left, 1), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"root with a right sibling", withLink(0, Field::Right, 3), STG_E_DOCFILECORRUPT, S_OK}),
    CaseNameFromWhat());

// A file without a complete 512-byte header is answered with STG_E_FILEALREADYEXISTS, and damage
// behind a complete header with STG_E_DOCFILECORRUPT. The cut at 1100 falls inside the directory,
// which starts at 1024. A small stream of 200 bytes needs four mini sectors of 64, but the chain
// made for 100 bytes has two.
INSTANTIATE_TEST_SUITE_P(
    Files, CompoundFileBadInput,
    testing::Values(
        BadFileCase{"empty", {}, STG_E_FILEALREADYEXISTS, S_FALSE},
        BadFileCase{"text", {'h', 'e', 'l', 'l', 'o'}, STG_E_FILEALREADYEXISTS, S_FALSE},
        BadFileCase{"signature only", cut(handMadeCompoundFile(), 8), STG_E_FILEALREADYEXISTS, S_OK},
        BadFileCase{"header cut", cut(handMadeCompoundFile(), 300), STG_E_FILEALREADYEXISTS, S_OK},
        BadFileCase{"header only", cut(handMadeCompoundFile(), 512), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"directory cut", cut(handMadeCompoundFile(), 1100), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"stream cut", cut(handMadeCompoundFile(), 4000), STG_E_DOCFILECORRUPT, S_OK},
        // the big stream's chain points far outside the file
        BadFileCase{"bad chain", withValue(fatEntry(5), 0x77), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"link past the end", withValue(fatEntry(100), 5), STG_E_DOCFILECORRUPT, S_OK},
        BadFileCase{"stream starts past the end", withValue(field(1, Field::Start), 40), STG_E_DOCFILECORRUPT,
                    S_OK},
        // libgsf finds the mini stream chain short and logs it.
        BadFileCase{"small stream longer than its chain", withValue(field(3, Field::Size), 200),
                    STG_E_DOCFILECORRUPT, S_OK}),
    CaseNameFromWhat());

// Directory trees at and beyond their bounds: storages nested `depth` deep,
// the innermost holding `streams` streams chained through left links.
struct TreeCase {
  const char* what;
  // With 0 the streams sit directly in the root.
  std::size_t depth;
  // The directory has 1 + depth + streams entries. With depth 64, 4031 streams make 4096 entries,
  // the largest number that opens, and 4032 make one too many. Depth has its own bound: 65 levels
  // are refused with just 66 entries.
  std::size_t streams;
  HRESULT open;
};

class CompoundFileTreeBounds : public CompoundFileTest, public testing::WithParamInterface<TreeCase> {};

TEST_P(CompoundFileTreeBounds, AreCheckedBeforeTheTreeIsRead) {
  const TreeCase& c = GetParam();
  writeFile("tree.qrw", fixture::nestedStoragesFile(c.depth, c.streams));
  CComPtr<IStorage> storage;
  // A refusal has to come from the platform's own check and stay silent, even for a tree 33000
  // levels deep.
  testing::internal::CaptureStderr();
  const HRESULT opened = StgOpenStorage(path("tree.qrw").c_str(), nullptr, kRead, nullptr, 0, &storage);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(opened, c.open);
  // A refused file leaves no storage to walk through, so the case ends here.
  if (FAILED(c.open)) {
    EXPECT_EQ(storage, nullptr);
    return;
  }
  // Every storage on the way stays open: releasing the root reverts the rest.
  std::vector<CComPtr<IStorage>> path{storage};
  // Walks down one storage at a time, so path.back() ends up as the innermost one. With depth 0
  // the loop does not run and the root itself is counted below. The vector hides the fixture's
  // path() from here on.
  for (std::size_t level = 1; level <= c.depth; ++level) {
    const std::vector<std::u16string> names = elementNames(path.back());
    // This must be fatal, because names[0] is used right below.
    ASSERT_EQ(names.size(), 1u) << "level " << level;
    CComPtr<IStorage> inner;
    ASSERT_EQ(path.back()->OpenStorage(names[0].c_str(), nullptr, kRead, nullptr, 0, &inner), S_OK);
    path.push_back(inner);
  }
  EXPECT_EQ(elementNames(path.back()).size(), c.streams);
}

// The counts of entries include the root.
INSTANTIATE_TEST_SUITE_P(
    Table, CompoundFileTreeBounds,
    testing::Values(TreeCase{"storages nested 33000 deep", 33000, 0, STG_E_DOCFILECORRUPT},
                    TreeCase{"33000 siblings in a storage at depth 1", 1, 33000, STG_E_DOCFILECORRUPT},
                    TreeCase{"30000 siblings in the root", 0, 30000, STG_E_DOCFILECORRUPT},
                    TreeCase{"storages nested 64 deep", 64, 1, S_OK},
                    TreeCase{"storages nested 65 deep", 65, 0, STG_E_DOCFILECORRUPT},
                    TreeCase{"4096 entries in the root", 0, 4095, S_OK},
                    TreeCase{"4097 entries in the root", 0, 4096, STG_E_DOCFILECORRUPT},
                    TreeCase{"4096 entries 64 storages deep", 64, 4031, S_OK},
                    TreeCase{"4097 entries 64 storages deep", 64, 4032, STG_E_DOCFILECORRUPT}),
    CaseNameFromWhat());

TEST_F(CompoundFileTest, MissingFilesAndFoldersAreTold) {
  CComPtr<IStorage> root;
  EXPECT_EQ(StgOpenStorage(path("none.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), STG_E_FILENOTFOUND);
  // Here the folder is missing and not just the file, which gets a different code. Creating a file
  // in a missing folder is answered the same way.
  EXPECT_EQ(StgOpenStorage(path("no/none.qrw").c_str(), nullptr, kRead, nullptr, 0, &root),
            STG_E_PATHNOTFOUND);
  EXPECT_EQ(StgCreateDocfile(path("no/new.qrw").c_str(), kCreate, 0, &root), STG_E_PATHNOTFOUND);
  // The path of an existing folder is refused as a denied access, not as a missing file.
  EXPECT_EQ(StgOpenStorage(utf8ToUtf16(folder_.string()).c_str(), nullptr, kRead, nullptr, 0, &root),
            STG_E_ACCESSDENIED);
  EXPECT_EQ(StgIsStorageFile(path("none.qrw").c_str()), STG_E_FILENOTFOUND);
  EXPECT_EQ(StgOpenStorage(nullptr, nullptr, kRead, nullptr, 0, &root), STG_E_INVALIDNAME);
  EXPECT_EQ(StgOpenStorage(path("none.qrw").c_str(), nullptr, kRead, nullptr, 0, nullptr),
            STG_E_INVALIDPOINTER);
}

struct CreateModeCase {
  const char* what;
  DWORD mode;
  // Whether a sample file is put in place before the call.
  bool exists;
  HRESULT result;
};

class CompoundFileCreateModes : public CompoundFileTest,
                                public testing::WithParamInterface<CreateModeCase> {};

TEST_P(CompoundFileCreateModes, AreCheckedBeforeAnythingIsWritten) {
  const CreateModeCase& c = GetParam();
  if (c.exists) writeSample("target.qrw", {1});
  // If there is no target this is an empty vector, so the comparison below can be written once for
  // both kinds of case.
  const std::vector<BYTE> before = fileBytes("target.qrw");
  CComPtr<IStorage> root;
  EXPECT_EQ(StgCreateDocfile(path("target.qrw").c_str(), c.mode, 0, &root), c.result);
  if (FAILED(c.result)) {
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(fileBytes("target.qrw"), before);
  }
}

// "CreateNew" and "FailIfThere" use the same mode and differ only in whether the file exists:
// without STGM_CREATE nothing is replaced. Access bits of 3 are neither read (0), write (1) nor
// read and write (2).
INSTANTIATE_TEST_SUITE_P(
    Table, CompoundFileCreateModes,
    testing::Values(
        CreateModeCase{"ReplaceExisting", kCreate, true, S_OK},
        CreateModeCase{"CreateNew", STGM_SHARE_EXCLUSIVE | STGM_READWRITE, false, S_OK},
        CreateModeCase{"FailIfThere", STGM_SHARE_EXCLUSIVE | STGM_READWRITE, true, STG_E_FILEALREADYEXISTS},
        CreateModeCase{"ReadOnly", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READ, false, STG_E_INVALIDFLAG},
        CreateModeCase{"BadAccessBits", STGM_CREATE | 3, false, STG_E_INVALIDFLAG},
        CreateModeCase{"Convert", kCreate | STGM_CONVERT, false, STG_E_INVALIDFLAG}),
    CaseNameFromWhat());

TEST_F(CompoundFileTest, AReadOnlyStorageRefusesChanges) {
  writeSample("ro.qrw", {1, 2, 3});
  CComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path("ro.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  CComPtr<IStream> stream;
  EXPECT_EQ(root->CreateStream(u"new", kCreate, 0, 0, &stream), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->OpenStream(u"qRNData", nullptr, kReadWrite, 0, &stream), STG_E_ACCESSDENIED);
  // The stream itself opens for reading, so the refused Write below shows that the stream keeps to
  // its mode too.
  ASSERT_EQ(root->OpenStream(u"qRNData", nullptr, kRead, 0, &stream), S_OK);
  EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->DestroyElement(u"qRNData"), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->SetClass(CLSID_NULL), STG_E_ACCESSDENIED);
  // Nothing can have changed in a read-only storage, and its Commit counts as a success.
  EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
}

struct NameCase {
  const char16_t* name;
  HRESULT result;
};

class CompoundFileElementNames : public CompoundFileTest, public testing::WithParamInterface<NameCase> {};

TEST_P(CompoundFileElementNames, AreChecked) {
  CComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(path("names.qrw").c_str(), kCreate, 0, &root), S_OK);
  CComPtr<IStream> stream;
  EXPECT_EQ(root->CreateStream(GetParam().name, kCreate, 0, 0, &stream), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompoundFileElementNames,
    testing::Values(NameCase{u"qRNData", S_OK}, NameCase{u"\u0005SummaryInformation", S_OK},
                    NameCase{u"0123456789012345678901234567890", S_OK},
                    NameCase{u"01234567890123456789012345678901", STG_E_INVALIDNAME},
                    NameCase{u"", STG_E_INVALIDNAME}, NameCase{u"a/b", STG_E_INVALIDNAME},
                    NameCase{u"a\\b", STG_E_INVALIDNAME}, NameCase{u"a:b", STG_E_INVALIDNAME},
                    NameCase{u"a!b", STG_E_INVALIDNAME}, NameCase{nullptr, STG_E_INVALIDPOINTER}));

TEST_F(CompoundFileTest, ElementsOpenExclusivelyAndCreateRespectsExisting) {
  CComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(path("open.qrw").c_str(), kCreate, 0, &root), S_OK);
  CComPtr<IStream> first, second;
  ASSERT_EQ(root->CreateStream(u"data", kCreate, 0, 0, &first), S_OK);
  EXPECT_EQ(root->OpenStream(u"data", nullptr, kReadWrite, 0, &second), STG_E_ACCESSDENIED);
  // DATA and data are the same element. STGM_CREATE does not replace it while it is open.
  EXPECT_EQ(root->CreateStream(u"DATA", kCreate, 0, 0, &second), STG_E_ACCESSDENIED);
  ASSERT_EQ(writeAll(first, pattern(10, 0)), S_OK);
  // The open stream holds the element; without this release the calls below would be answered with
  // STG_E_ACCESSDENIED.
  first.Release();
  EXPECT_EQ(root->OpenStream(u"data", nullptr, STGM_READWRITE, 0, &second), STG_E_INVALIDFLAG);
  EXPECT_EQ(root->OpenStream(u"missing", nullptr, kReadWrite, 0, &second), STG_E_FILENOTFOUND);
  EXPECT_EQ(root->OpenStorage(u"data", nullptr, kReadWrite, nullptr, 0, nullptr), STG_E_INVALIDPOINTER);
  // kReadWrite lacks STGM_CREATE, so the existing stream is kept and the call fails.
  EXPECT_EQ(root->CreateStream(u"data", kReadWrite, 0, 0, &second), STG_E_FILEALREADYEXISTS);
  ASSERT_EQ(root->CreateStream(u"data", kCreate, 0, 0, &second), S_OK);  // replaced: empty again
  STATSTG stat{};
  ASSERT_EQ(second->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);
  EXPECT_EQ(std::u16string(stat.pwcsName), u"data");
  CoTaskMemFree(stat.pwcsName);
}

TEST_F(CompoundFileTest, DestroyRenameAndEnumerate) {
  writeSample("edit.qrw", {1, 2});
  {
    CComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(path("edit.qrw").c_str(), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
    CComPtr<IStream> open;
    ASSERT_EQ(root->OpenStream(u"qRNData", nullptr, kReadWrite, 0, &open), S_OK);
    // An open element cannot be renamed, but the next call shows that it can be destroyed. The
    // stream left open then answers STG_E_REVERTED.
    EXPECT_EQ(root->RenameElement(u"qRNData", u"Renamed"), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->DestroyElement(u"qRNData"), S_OK);
    BYTE byte = 0;
    EXPECT_EQ(open->Read(&byte, 1, nullptr), STG_E_REVERTED);
    EXPECT_EQ(root->DestroyElement(u"qRNData"), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->RenameElement(u"Sub", u"Moved"), S_OK);
    writeStream(root, u"Extra", {9});
    // "moved" clashes with "Moved", because names are compared without regard to case.
    EXPECT_EQ(root->RenameElement(u"Extra", u"moved"), STG_E_FILEALREADYEXISTS);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  }
  CComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path("edit.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  // Both names have five letters, so here the alphabet decides the order.
  EXPECT_EQ(elementNames(root), (std::vector<std::u16string>{u"Extra", u"Moved"}));
  CComPtr<IEnumSTATSTG> elements;
  ASSERT_EQ(root->EnumElements(0, nullptr, 0, &elements), S_OK);
  STATSTG stats[3]{};
  ULONG fetched = 0;
  // Three elements are asked for and two exist, which gives S_FALSE and not an error. fetched
  // tells how many entries are filled, and just their names are freed below.
  EXPECT_EQ(elements->Next(3, stats, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(stats[0].type, STGTY_STREAM);
  EXPECT_EQ(stats[0].cbSize.QuadPart, 1u);
  EXPECT_EQ(stats[1].type, STGTY_STORAGE);
  EXPECT_EQ(stats[1].clsid, kSubClass);
  for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(stats[i].pwcsName);
  EXPECT_EQ(elements->Reset(), S_OK);
  // Five is more than the two elements left after Reset, hence S_FALSE.
  EXPECT_EQ(elements->Skip(5), S_FALSE);
}

TEST_F(CompoundFileTest, TransactedChangesWaitForCommitAndRevert) {
  writeSample("tx.qrw", {1, 1, 1});
  const std::vector<BYTE> original = fileBytes("tx.qrw");
  {
    CComPtr<IStorage> root;
    ASSERT_EQ(
        StgOpenStorage(path("tx.qrw").c_str(), nullptr, kReadWrite | STGM_TRANSACTED, nullptr, 0, &root),
        S_OK);
    // writeStream commits the stream, but inside a transaction that does not reach the file, and
    // the root's Revert below still undoes it.
    writeStream(root, u"qRNData", {2, 2});
    CComPtr<IStream> open;
    ASSERT_EQ(root->OpenStream(u"qRNData", nullptr, kRead, 0, &open), S_OK);
    ASSERT_EQ(root->Revert(), S_OK);
    BYTE byte = 0;
    EXPECT_EQ(open->Read(&byte, 1, nullptr), STG_E_REVERTED);
    // The stream opened before the Revert is dead but no longer holds the name, so the element can
    // be opened afresh with its old content.
    EXPECT_EQ(readStream(root, u"qRNData"), (std::vector<BYTE>{1, 1, 1}));
    writeStream(root, u"qRNData", {3});
  }  // released without Commit: nothing reached the file
  EXPECT_EQ(fileBytes("tx.qrw"), original);
  {
    CComPtr<IStorage> root;
    ASSERT_EQ(
        StgOpenStorage(path("tx.qrw").c_str(), nullptr, kReadWrite | STGM_TRANSACTED, nullptr, 0, &root),
        S_OK);
    writeStream(root, u"qRNData", {4});
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  }
  CComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path("tx.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  EXPECT_EQ(readStream(root, u"qRNData"), (std::vector<BYTE>{4}));
}

// Revert after a commit goes back to what was committed, whichever way the
// tree changed since, also a second time.
struct ChangeAfterCommitCase {
  const char* what;
  // If this is false, change receives a null stream and must work through root alone.
  bool throughStream;  // the change goes through stream "a", opened before the commit
  // A plain function pointer, so the lambdas in the table cannot capture anything; what they need
  // comes through the two parameters.
  HRESULT (*change)(IStorage* root, IStream* a);
};

class TransactedRevertAfterCommit : public CompoundFileTest,
                                    public testing::WithParamInterface<ChangeAfterCommitCase> {};

TEST_P(TransactedRevertAfterCommit, GoesBackToTheCommittedTree) {
  CComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(path("revert.qrw").c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
  writeStream(root, u"a", {1, 2, 3});
  {
    // Sub is closed at the end of this block. The checks and the "element moved" case open it
    // again, which would be refused while it is still open.
    CComPtr<IStorage> sub;
    ASSERT_EQ(root->CreateStorage(u"Sub", kCreate, 0, 0, &sub), S_OK);
    ASSERT_EQ(sub->SetClass(kSubClass), S_OK);
  }
  CComPtr<IStream> a;
  if (GetParam().throughStream) {
    ASSERT_EQ(root->OpenStream(u"a", nullptr, kReadWrite, 0, &a), S_OK);
  }
  ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  // The second round guards the committed state itself. If Revert handed out the saved tree
  // instead of a copy, the first round would pass, the second change would alter the saved tree,
  // and the second Revert would bring back the wrong content.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    if (GetParam().throughStream && round > 1) {
      a.Release();  // reverted with the tree it was open on
      ASSERT_EQ(root->OpenStream(u"a", nullptr, kReadWrite, 0, &a), S_OK);
    }
    ASSERT_EQ(GetParam().change(root, a), S_OK);
    ASSERT_EQ(root->Revert(), S_OK);
    // From here on the checks cover what the cases can change: names, content, the root's class
    // and state bits, and Sub, which must be empty again after "element moved".
    EXPECT_EQ(elementNames(root), (std::vector<std::u16string>{u"a", u"Sub"}));
    EXPECT_EQ(readStream(root, u"a"), (std::vector<BYTE>{1, 2, 3}));
    STATSTG stat{};
    ASSERT_EQ(root->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.clsid, CLSID_NULL);
    EXPECT_EQ(stat.grfStateBits, 0u);
    CComPtr<IStorage> sub;
    ASSERT_EQ(root->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, &sub), S_OK);
    ASSERT_EQ(sub->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.clsid, kSubClass);
    EXPECT_TRUE(elementNames(sub).empty());
  }
}

// Stream "a" holds 1, 2, 3 when it is committed. Writing one byte turns it into 9, 2, 3, and
// sizing it leaves just the 1. The cases that do not go through the stream need "a" closed, as an
// open element cannot be replaced or renamed.
INSTANTIATE_TEST_SUITE_P(
    Changes, TransactedRevertAfterCommit,
    testing::Values(
        ChangeAfterCommitCase{"stream written", true,
                              [](IStorage*, IStream* a) { return a->Write("\x09", 1, nullptr); }},
        ChangeAfterCommitCase{"stream sized", true,
                              [](IStorage*, IStream* a) {
                                // The inner braces set the low and the high half of the 64-bit
                                // size, so the new length is 1.
                                return a->SetSize(ULARGE_INTEGER{{1, 0}});
                              }},
        ChangeAfterCommitCase{"stream replaced", false,
                              [](IStorage* root, IStream*) {
                                CComPtr<IStream> stream;
                                const HRESULT hr = root->CreateStream(u"a", kCreate, 0, 0, &stream);
                                // The stream is released when the lambda returns, so the later
                                // checks can open "a" again.
                                return FAILED(hr) ? hr : stream->Write("\x07", 1, nullptr);
                              }},
        ChangeAfterCommitCase{"stream added", false,
                              [](IStorage* root, IStream*) {
                                CComPtr<IStream> stream;
                                return root->CreateStream(u"b", kCreate, 0, 0, &stream);
                              }},
        ChangeAfterCommitCase{"storage added", false,
                              [](IStorage* root, IStream*) {
                                CComPtr<IStorage> storage;
                                return root->CreateStorage(u"T", kCreate, 0, 0, &storage);
                              }},
        ChangeAfterCommitCase{"element destroyed", false,
                              [](IStorage* root, IStream*) { return root->DestroyElement(u"a"); }},
        ChangeAfterCommitCase{"element renamed", false,
                              [](IStorage* root, IStream*) { return root->RenameElement(u"a", u"c"); }},
        ChangeAfterCommitCase{"element moved", false,
                              [](IStorage* root, IStream*) {
                                CComPtr<IStorage> sub;
                                const HRESULT hr =
                                    root->OpenStorage(u"Sub", nullptr, kReadWrite, nullptr, 0, &sub);
                                // Sub needs write access here, because it receives the element.
                                return FAILED(hr) ? hr : root->MoveElementTo(u"a", sub, u"a", STGMOVE_MOVE);
                              }},
        ChangeAfterCommitCase{"class set", false,
                              [](IStorage* root, IStream*) { return root->SetClass(kRootClass); }},
        ChangeAfterCommitCase{"state bits set", false,
                              [](IStorage* root, IStream*) { return root->SetStateBits(1, 1); }}),
    CaseNameFromWhat());

TEST_F(CompoundFileTest, ObjectsLeftOpenAfterTheRootAreReverted) {
  CComPtr<IStream> stream;
  {
    CComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path("late.qrw").c_str(), kCreate, 0, &root), S_OK);
    ASSERT_EQ(root->CreateStream(u"s", kCreate, 0, 0, &stream), S_OK);
  }
  // The stream outlives the storage it came from. Its calls must still answer, here with an error,
  // although the tree behind it is gone.
  EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_REVERTED);
  // Direct mode wrote the file at the root's last release, without any Commit.
  EXPECT_EQ(StgIsStorageFile(path("late.qrw").c_str()), S_OK);
}

TEST_F(CompoundFileTest, ATemporaryDocfileIsDeletedOnRelease) {
  CComPtr<IStorage> root;
  // No name is given, so the storage picks one itself; Stat is the way to learn it.
  ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE | STGM_TRANSACTED, 0, &root), S_OK);
  writeStream(root, u"1", pattern(5000, 1));
  ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  STATSTG stat{};
  ASSERT_EQ(root->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  const std::string file = utf16ToUtf8(stat.pwcsName);
  CoTaskMemFree(stat.pwcsName);
  EXPECT_TRUE(fs::exists(file));
  // The smart pointer gives up the last reference here and not at the end of the test, so the
  // deletion can be checked.
  root.Release();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(CompoundFileTest, AFailedSaveKeepsThePreviousFile) {
  writeSample("keep.qrw", {7, 7, 7});
  const std::vector<BYTE> before = fileBytes("keep.qrw");
  const std::size_t files = filesInFolder();
  CComPtr<IStorage> root;
  // Creating over an existing file must leave the old content in place until a save succeeds,
  // which the comparison with before checks.
  ASSERT_EQ(StgCreateDocfile(path("keep.qrw").c_str(), kCreate, 0, &root), S_OK);
  {
    CComPtr<IStream> stream;  // not committed: the root's Commit is the first write
    ASSERT_EQ(root->CreateStream(u"qRNData", kCreate, 0, 0, &stream), S_OK);
    ASSERT_EQ(writeAll(stream, pattern(1024 * 1024, 2)), S_OK);
  }
  // Files may not grow past 64 KiB for a moment: writing the new content fails.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Growing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails with an error code instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // special rights. The stream's 1 MiB is well above these 64 KiB.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after the limit and the handler are restored, so that a failing
  // check cannot leave the process with the small limit.
  const HRESULT committed = root->Commit(STGC_DEFAULT);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(committed, STG_E_MEDIUMFULL);
  EXPECT_EQ(fileBytes("keep.qrw"), before);
  EXPECT_EQ(filesInFolder(), files);  // no temporary file left behind
  // Once there is room again the same storage saves.
  ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  root.Release();
  ASSERT_EQ(StgOpenStorage(path("keep.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  EXPECT_EQ(readStream(root, u"qRNData"), pattern(1024 * 1024, 2));
}

// In direct mode the root's Commit, a storage's inside it and a stream's each
// write the file and answer a failure: the write at the root's last release
// has nobody to tell.
enum class CommitOf { Root, Storage, Stream };
struct DirectCommitCase {
  const char* what;
  CommitOf target;
};

class DirectModeCommit : public CompoundFileTest, public testing::WithParamInterface<DirectCommitCase> {};

TEST_P(DirectModeCommit, WritesTheFileAndAnswersAFailure) {
  CComPtr<IStorage> root, sub;
  CComPtr<IStream> stream;
  ASSERT_EQ(StgCreateDocfile(path("direct.qrw").c_str(), kCreate, 0, &root), S_OK);
  ASSERT_EQ(root->CreateStorage(u"Sub", kCreate, 0, 0, &sub), S_OK);
  ASSERT_EQ(sub->CreateStream(u"qRNData", kCreate, 0, 0, &stream), S_OK);
  ASSERT_EQ(writeAll(stream, pattern(3000, 8)), S_OK);
  // Picks the Commit under test, so the failing and the successful attempt below run the same
  // call. The last return covers a value outside the enumeration.
  const auto commit = [&] {
    switch (GetParam().target) {
      case CommitOf::Root:
        return root->Commit(STGC_DEFAULT);
      case CommitOf::Storage:
        return sub->Commit(STGC_DEFAULT);
      case CommitOf::Stream:
        return stream->Commit(STGC_DEFAULT);
    }
    return E_UNEXPECTED;
  };
  // A folder where the file should go: renaming the new file over it fails, also for root.
  ASSERT_TRUE(fs::create_directory(folder_ / "direct.qrw"));
  // Counted after the blocking folder was made, so that the folder itself does not look like a
  // leftover.
  const std::size_t files = filesInFolder();
  const HRESULT failed = commit();
  // Just a failure is asked for, without naming the code; it is printed in hexadecimal if the
  // check fails.
  EXPECT_TRUE(FAILED(failed)) << std::hex << failed;
  EXPECT_TRUE(fs::is_directory(folder_ / "direct.qrw"));
  EXPECT_EQ(filesInFolder(), files);  // no temporary file left behind
  // remove takes away a folder only if it is empty, so this also shows that nothing was written
  // into it.
  ASSERT_TRUE(fs::remove(folder_ / "direct.qrw"));
  // The failed attempt must not have lost the changes: the same call now saves them, and the
  // content is read back below.
  EXPECT_EQ(commit(), S_OK);
  ASSERT_EQ(StgIsStorageFile(path("direct.qrw").c_str()), S_OK);
  // Released from the inside out, before the root goes. The same variables are filled again below,
  // which needs them empty.
  stream.Release();
  sub.Release();
  root.Release();
  ASSERT_EQ(StgOpenStorage(path("direct.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  ASSERT_EQ(root->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, &sub), S_OK);
  EXPECT_EQ(readStream(sub, u"qRNData"), pattern(3000, 8));
}

INSTANTIATE_TEST_SUITE_P(Targets, DirectModeCommit,
                         testing::Values(DirectCommitCase{"root", CommitOf::Root},
                                         DirectCommitCase{"storage inside", CommitOf::Storage},
                                         DirectCommitCase{"stream", CommitOf::Stream}),
                         CaseNameFromWhat());

TEST_F(CompoundFileTest, InTransactedModeOnlyTheRootsCommitWrites) {
  CComPtr<IStorage> root, sub;
  CComPtr<IStream> stream;
  ASSERT_EQ(StgCreateDocfile(path("later.qrw").c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
  ASSERT_EQ(root->CreateStorage(u"Sub", kCreate, 0, 0, &sub), S_OK);
  ASSERT_EQ(sub->CreateStream(u"qRNData", kCreate, 0, 0, &stream), S_OK);
  ASSERT_EQ(writeAll(stream, pattern(10, 1)), S_OK);
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
  EXPECT_EQ(sub->Commit(STGC_DEFAULT), S_OK);
  // Both inner commits answered S_OK, yet the file does not exist until the root commits.
  EXPECT_FALSE(fs::exists(folder_ / "later.qrw"));
  EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  EXPECT_EQ(StgIsStorageFile(path("later.qrw").c_str()), S_OK);
}

TEST_F(CompoundFileTest, CopyToAndMoveElementTo) {
  writeSample("from.qrw", {5, 6});
  CComPtr<IStorage> from, to;
  ASSERT_EQ(StgOpenStorage(path("from.qrw").c_str(), nullptr, kReadWrite, nullptr, 0, &from), S_OK);
  ASSERT_EQ(StgCreateDocfile(path("to.qrw").c_str(), kCreate, 0, &to), S_OK);
  // No interface and no name is excluded, so the whole tree is copied, including the stream inside
  // Sub.
  ASSERT_EQ(from->CopyTo(0, nullptr, nullptr, to), S_OK);
  EXPECT_EQ(elementNames(to), (std::vector<std::u16string>{u"Sub", u"qRNData"}));
  // The copy already put a qRNData into the target, so the stream is moved under a new name. It is
  // gone from the source afterwards.
  ASSERT_EQ(from->MoveElementTo(u"qRNData", to, u"Moved", STGMOVE_MOVE), S_OK);
  EXPECT_EQ(elementNames(from), (std::vector<std::u16string>{u"Sub"}));
  EXPECT_EQ(readStream(to, u"Moved"), (std::vector<BYTE>{5, 6}));
  CComPtr<IStorage> sub;
  ASSERT_EQ(to->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, &sub), S_OK);
  EXPECT_EQ(readStream(sub, u"Inner"), pattern(6000, 3));
}
}  // namespace

namespace {
TEST_F(CompoundFileTest, DamagedBytesAnywhereNeverCrashNorPrint) {
  const std::vector<BYTE> good = handMadeCompoundFile();
  // A step of 5 shares no factor with the format's field and sector sizes, so all four byte
  // positions of a 32-bit field get hit in turn: offsets 0, 5, 10 and 15 are positions 0, 1, 2 and
  // 3.
  for (std::size_t at = 0; at < good.size(); at += 5) {
    std::vector<BYTE> bytes = good;
    // Flipping all eight bits changes the byte whatever its value was.
    bytes[at] ^= 0xFF;
    writeFile("damaged.qrw", bytes);
    CComPtr<IStorage> root;
    testing::internal::CaptureStderr();
    const HRESULT hr = StgOpenStorage(path("damaged.qrw").c_str(), nullptr, kRead, nullptr, 0, &root);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "byte " << at;
    // Some damage, such as a changed byte of stream content, need not prevent opening. Either
    // outcome is accepted, as long as the result and the pointer agree.
    EXPECT_EQ(SUCCEEDED(hr), root != nullptr) << "byte " << at;
    // The names are not compared, because the damage may have changed them. The walk just has to
    // come to an end.
    if (root) elementNames(root);
  }
}

// Damaged files are silenced (the test above), a wrong call into the library is not.
TEST_F(CompoundFileTest, AWrongCallIntoTheLibraryReachesStandardError) {
  writeFile("good.qrw", handMadeCompoundFile());
  CComPtr<IStorage> root;
  // A real open comes first, so the library has been used through the platform before its messages
  // are tested.
  ASSERT_EQ(StgOpenStorage(path("good.qrw").c_str(), nullptr, kRead, nullptr, 0, &root), S_OK);
  testing::internal::CaptureStderr();
  // The null argument fails the library's check of its parameters, which logs a critical message
  // and returns -1.
  EXPECT_EQ(gsf_input_size(nullptr), -1);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("CRITICAL"), std::string::npos) << printed;
  EXPECT_NE(printed.find("gsf_input_size: assertion"), std::string::npos) << printed;
  for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:open_pkg"}) {
    testing::internal::CaptureStderr();
    // Warnings are what damaged files cause and must be swallowed, while critical messages must
    // pass. Both are logged in each of the three domains, so a domain that is filtered wrongly
    // shows up by name.
    g_log(domain, G_LOG_LEVEL_WARNING, "a warning of %s", domain);
    g_log(domain, G_LOG_LEVEL_CRITICAL, "a critical message of %s", domain);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find("a warning"), std::string::npos) << logged;
    EXPECT_NE(logged.find(std::string("a critical message of ") + domain), std::string::npos) << logged;
  }
}
}  // namespace
