// Memory streams over global memory, file streams, and the whole-read helpers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CountingStream.h"
#include "platform/Global.h"
#include "platform/StreamIo.h"
#include "platform/TaskMem.h"
#include "platform/TextCodec.h"
#include "platform/files/FileStream.h"
#include "platform/tests/TestCaseNames.h"
#include "testing/faults/SyscallFaults.h"

namespace {
namespace fs = std::filesystem;

// Checks the platform's IStream implementations (memory, counting and file streams), the global
// memory calls beneath the memory ones, and the helpers writeAll and readExact. Small functions
// build a stream, fill it and read its position, size and bytes back through IStream itself, so
// the same checks serve more than one implementation. Tables of cases drive the parameterized
// tests, with expected values that follow from a fixed ten-byte content and a known starting
// position. Order matters inside a test: filling a stream leaves its position at the end and
// readAll moves it again, so positions are checked before contents. The file tests work in a
// folder under HOME, which must be set.
LARGE_INTEGER move(LONGLONG value) {
  LARGE_INTEGER li;
  li.QuadPart = value;
  return li;
}

ULARGE_INTEGER size(ULONGLONG value) {
  ULARGE_INTEGER ui;
  ui.QuadPart = value;
  return ui;
}

// A seek of zero from the current position moves nothing but still reports where the stream
// stands. The check is an EXPECT because gtest's ASSERT macros need a function returning void.
ULONGLONG positionOf(IStream* stream) {
  ULARGE_INTEGER at{};
  EXPECT_EQ(stream->Seek(move(0), STREAM_SEEK_CUR, &at), S_OK);
  return at.QuadPart;
}

// STATFLAG_NONAME keeps Stat from handing out a name that would have to be freed with
// CoTaskMemFree.
ULONGLONG sizeOf(IStream* stream) {
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  return stat.cbSize.QuadPart;
}

// Rewinds, sizes the buffer from Stat and expects a single Read to fill it. The position is at the
// end afterwards, so a test that cares about the earlier position must check it before calling
// this.
std::vector<BYTE> readAll(IStream* stream) {
  EXPECT_EQ(stream->Seek(move(0), STREAM_SEEK_SET, nullptr), S_OK);
  std::vector<BYTE> bytes(static_cast<std::size_t>(sizeOf(stream)));
  ULONG got = 0;
  EXPECT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got), S_OK);
  EXPECT_EQ(got, bytes.size());
  return bytes;
}

// The null handle makes the stream allocate its own block, and TRUE ties that block's life to the
// stream. The position is left just after the written bytes, at 10 for kTen, so tests that read or
// overwrite seek first.
CComPtr<IStream> memoryStreamWith(const std::vector<BYTE>& bytes) {
  CComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EXPECT_EQ(writeAll(stream, bytes), S_OK);
  return stream;
}

// Each byte equals its own offset, so a byte that was read tells which position it came from.
const std::vector<BYTE> kTen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

struct SeekCase {
  const char* what;
  DWORD origin;
  LONGLONG move;
  HRESULT result;
  ULONGLONG position;  // after the call; 4 when it failed
};

// From position 4, the seek of `c` answers its result and leaves its position.
void expectSeekFromFour(IStream* stream, const SeekCase& c) {
  ASSERT_EQ(stream->Seek(move(4), STREAM_SEEK_SET, nullptr), S_OK);
  // A marker that no case expects: a successful seek that failed to report its new position would
  // leave 12345 here and be caught.
  ULARGE_INTEGER at = size(12345);
  EXPECT_EQ(stream->Seek(move(c.move), c.origin, &at), c.result);
  if (SUCCEEDED(c.result)) {
    EXPECT_EQ(at.QuadPart, c.position);
  }
  // Compared after a refusal too, which is why refused cases carry 4: the stream must still stand
  // where the first seek put it.
  EXPECT_EQ(positionOf(stream), c.position);
}

class MemoryStreamSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(MemoryStreamSeek, MovesOrRefusesWithoutMoving) {
  CComPtr<IStream> stream = memoryStreamWith(kTen);
  expectSeekFromFour(stream, GetParam());
}

// Results follow from position 4 and size 10. Going back 4 gives 0, the lowest position allowed,
// while going back 5 would give -1 and is refused. From the end, 10 + 5 = 15 is accepted, as a
// seek may pass the end. 0x100000000 is the first position that no longer fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Origins, MemoryStreamSeek,
    testing::Values(SeekCase{"set", STREAM_SEEK_SET, 7, S_OK, 7},
                    SeekCase{"set zero", STREAM_SEEK_SET, 0, S_OK, 0},
                    SeekCase{"current forward", STREAM_SEEK_CUR, 3, S_OK, 7},
                    SeekCase{"current back", STREAM_SEEK_CUR, -4, S_OK, 0},
                    SeekCase{"end", STREAM_SEEK_END, 0, S_OK, 10},
                    SeekCase{"end back", STREAM_SEEK_END, -3, S_OK, 7},
                    SeekCase{"past the end", STREAM_SEEK_END, 5, S_OK, 15},
                    SeekCase{"set negative", STREAM_SEEK_SET, -1, STG_E_INVALIDFUNCTION, 4},
                    SeekCase{"current below zero", STREAM_SEEK_CUR, -5, STG_E_INVALIDFUNCTION, 4},
                    SeekCase{"end below zero", STREAM_SEEK_END, -11, STG_E_INVALIDFUNCTION, 4},
                    SeekCase{"beyond 32 bits", STREAM_SEEK_SET, 0x100000000LL, STG_E_INVALIDFUNCTION, 4},
                    SeekCase{"huge negative", STREAM_SEEK_CUR, INT64_MIN, STG_E_INVALIDFUNCTION, 4},
                    SeekCase{"unknown origin", 3, 0, STG_E_INVALIDFUNCTION, 4}),
    CaseNameFromWhat());

// The counting stream seeks as the memory stream does, without its 32-bit
// limit: anywhere from the start to the largest signed 64-bit position.
TEST(CountingStream, SeeksFromEachOriginAndRefusesWhatLeavesTheRange) {
  // The size is part of the case because seeks from the end are counted from it. With size 10, an
  // offset of INT64_MAX - 10 lands exactly on INT64_MAX, and one more is refused. With size 2^64 -
  // 1 the end itself is out of range, yet adding INT64_MIN gives 2^63 - 1, which is INT64_MAX and
  // allowed.
  struct Case {
    ULONGLONG size;  // set before the seek
    SeekCase seek;
  } const cases[] = {
      {10, {"current back", STREAM_SEEK_CUR, -4, S_OK, 0}},
      {10, {"end back", STREAM_SEEK_END, -3, S_OK, 7}},
      {10, {"beyond 32 bits", STREAM_SEEK_SET, 0x100000000LL, S_OK, 0x100000000ULL}},
      {10, {"to the largest position", STREAM_SEEK_END, INT64_MAX - 10, S_OK, INT64_MAX}},
      {10, {"past the largest position", STREAM_SEEK_END, INT64_MAX - 9, STG_E_INVALIDFUNCTION, 4}},
      {10, {"below zero", STREAM_SEEK_CUR, -5, STG_E_INVALIDFUNCTION, 4}},
      {10, {"huge negative", STREAM_SEEK_CUR, INT64_MIN, STG_E_INVALIDFUNCTION, 4}},
      {~0ULL, {"from a size past the range", STREAM_SEEK_END, 0, STG_E_INVALIDFUNCTION, 4}},
      {~0ULL, {"back into the range", STREAM_SEEK_END, INT64_MIN, S_OK, INT64_MAX}},
      {10, {"unknown origin", 3, 0, STG_E_INVALIDFUNCTION, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seek.what);
    CComPtr<IStream> stream;
    stream.Attach(CountingStream::create());
    // SetSize alone gives the stream its size, so sizes up to 2^64 - 1 can be tried without
    // writing a byte.
    ASSERT_EQ(stream->SetSize(size(c.size)), S_OK);
    expectSeekFromFour(stream, c.seek);
  }
}

struct ReadCase {
  ULONGLONG from;
  ULONG asked;
  ULONG got;
};

class MemoryStreamRead : public testing::TestWithParam<ReadCase> {};

// Running short is not an error for Read: from position 6, asking for 10 answers S_OK with the 4
// bytes left. At or past the end it answers S_OK with 0 bytes.
TEST_P(MemoryStreamRead, AnswersOkWithWhatIsLeft) {
  const ReadCase& c = GetParam();
  CComPtr<IStream> stream = memoryStreamWith(kTen);
  ASSERT_EQ(stream->Seek(move(static_cast<LONGLONG>(c.from)), STREAM_SEEK_SET, nullptr), S_OK);
  // The extra byte keeps buffer[got] valid even when everything asked for was delivered, and gives
  // Read a real buffer when 0 bytes are asked for.
  std::vector<BYTE> buffer(c.asked + 1, 0xEE);
  // No case expects 99, so a Read that never sets the count fails the test.
  ULONG got = 99;
  EXPECT_EQ(stream->Read(buffer.data(), c.asked, &got), S_OK);
  EXPECT_EQ(got, c.got);
  for (ULONG i = 0; i < got; ++i) EXPECT_EQ(buffer[i], c.from + i);
  // The first byte after the delivered ones must keep its filler, which shows that Read wrote no
  // further than it reported.
  EXPECT_EQ(buffer[got], 0xEE);
  // A read past the end must not pull the position back: from 20 with 0 bytes read it stays 20.
  EXPECT_EQ(positionOf(stream), c.from + got);
}

INSTANTIATE_TEST_SUITE_P(Positions, MemoryStreamRead,
                         testing::Values(ReadCase{0, 4, 4}, ReadCase{6, 10, 4}, ReadCase{10, 4, 0},
                                         ReadCase{20, 4, 0}, ReadCase{3, 0, 0}));

// The write starts at 5 in a stream of 2 bytes, so offsets 2 to 4 become zeros and the size ends
// at 5 + 2 = 7.
TEST(MemoryStream, GrowsOnWriteAndFillsAGapWithZeros) {
  CComPtr<IStream> stream = memoryStreamWith({1, 2});
  ASSERT_EQ(stream->Seek(move(5), STREAM_SEEK_SET, nullptr), S_OK);
  const BYTE tail[] = {7, 8};
  ULONG written = 0;
  ASSERT_EQ(stream->Write(tail, 2, &written), S_OK);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(readAll(stream), (std::vector<BYTE>{1, 2, 0, 0, 0, 7, 8}));
}

// Three bytes written at offset 2 replace the old 3 and add two more, for a size of 5. The
// position is then 5 as well, so the next write appends without a seek. The null count pointers
// show that the written count is optional.
TEST(MemoryStream, AWriteFromInsideOverwritesAndGrowsAndTheNextAppends) {
  CComPtr<IStream> stream = memoryStreamWith({1, 2, 3});
  ASSERT_EQ(stream->Seek(move(2), STREAM_SEEK_SET, nullptr), S_OK);
  const BYTE middle[] = {7, 8, 9};
  const BYTE tail[] = {4};
  ASSERT_EQ(stream->Write(middle, 3, nullptr), S_OK);
  ASSERT_EQ(stream->Write(tail, 1, nullptr), S_OK);
  EXPECT_EQ(readAll(stream), (std::vector<BYTE>{1, 2, 7, 8, 9, 4}));
}

// Only a write that carries bytes fills the gap: after a seek to 9, a write of length 0 succeeds
// and the size stays 2.
TEST(MemoryStream, WritingNothingPastTheEndDoesNotGrow) {
  CComPtr<IStream> stream = memoryStreamWith({1, 2});
  ASSERT_EQ(stream->Seek(move(9), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(stream->Write(kTen.data(), 0, nullptr), S_OK);
  EXPECT_EQ(sizeOf(stream), 2u);
}

// STATFLAG_DEFAULT does ask for a name, and a memory stream answers with a null one, so there is
// nothing to free.
TEST(MemoryStream, StatTellsSizeAndTypeWithoutAName) {
  CComPtr<IStream> stream = memoryStreamWith(kTen);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stream->Stat(nullptr, STATFLAG_DEFAULT), STG_E_INVALIDPOINTER);
}

// After the cut to 3 the position is still 10, beyond the end. Growing back to 5 must show zeros
// at offsets 3 and 4, not the old bytes 3 and 4. A size of 2^32 is refused.
TEST(MemoryStream, SetSizeCutsOrExtendsAndKeepsThePosition) {
  CComPtr<IStream> stream = memoryStreamWith(kTen);
  ASSERT_EQ(stream->SetSize(size(3)), S_OK);
  EXPECT_EQ(positionOf(stream), 10u);
  EXPECT_EQ(readAll(stream), (std::vector<BYTE>{0, 1, 2}));
  ASSERT_EQ(stream->SetSize(size(5)), S_OK);
  EXPECT_EQ(readAll(stream), (std::vector<BYTE>{0, 1, 2, 0, 0}));
  EXPECT_EQ(stream->SetSize(size(0x100000000ULL)), STG_E_INVALIDFUNCTION);
}

// The clone starts at the original's position, 2, and then moves on its own. Its write at offset 8
// is seen through the original, whose position is checked before readAll changes it.
TEST(MemoryStream, CloneSharesTheBytesButNotThePosition) {
  CComPtr<IStream> stream = memoryStreamWith(kTen);
  ASSERT_EQ(stream->Seek(move(2), STREAM_SEEK_SET, nullptr), S_OK);
  CComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  EXPECT_EQ(positionOf(clone), 2u);
  ASSERT_EQ(clone->Seek(move(8), STREAM_SEEK_SET, nullptr), S_OK);
  const BYTE x = 0x55;
  ASSERT_EQ(clone->Write(&x, 1, nullptr), S_OK);
  EXPECT_EQ(positionOf(stream), 2u);
  EXPECT_EQ(readAll(stream)[8], 0x55);
  // The clone keeps the bytes alive after the original goes.
  stream.Release();
  EXPECT_EQ(readAll(clone).size(), 10u);
}

struct CopyCase {
  ULONGLONG asked;
  ULONGLONG copied;
};

class MemoryStreamCopyTo : public testing::TestWithParam<CopyCase> {};

// The source stands at 3, so at most 10 - 3 = 7 bytes can be copied. The target stands at 1, after
// its 0xAA, so the copy is appended and the target ends at 1 + copied.
TEST_P(MemoryStreamCopyTo, CopiesFromThePositionAndMovesBoth) {
  const CopyCase& c = GetParam();
  CComPtr<IStream> from = memoryStreamWith(kTen);
  CComPtr<IStream> to = memoryStreamWith({0xAA});
  ASSERT_EQ(from->Seek(move(3), STREAM_SEEK_SET, nullptr), S_OK);
  ULARGE_INTEGER read{}, written{};
  ASSERT_EQ(from->CopyTo(to, size(c.asked), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, c.copied);
  EXPECT_EQ(written.QuadPart, c.copied);
  EXPECT_EQ(positionOf(from), 3 + c.copied);
  EXPECT_EQ(positionOf(to), 1 + c.copied);
  std::vector<BYTE> expected{0xAA};
  for (ULONGLONG i = 0; i < c.copied; ++i) expected.push_back(static_cast<BYTE>(3 + i));
  EXPECT_EQ(readAll(to), expected);
}

// Asking for more than is left, even for the largest 64-bit count, copies the 7 remaining bytes
// and still succeeds.
INSTANTIATE_TEST_SUITE_P(Counts, MemoryStreamCopyTo,
                         testing::Values(CopyCase{0, 0}, CopyCase{4, 4}, CopyCase{7, 7}, CopyCase{1000, 7},
                                         CopyCase{~0ULL, 7}));

// Null pointers are refused with a count of 1. Region locks are unsupported and answer an error,
// while Commit succeeds.
TEST(MemoryStream, RefusesNullBuffersAndLocking) {
  CComPtr<IStream> stream = memoryStreamWith(kTen);
  EXPECT_EQ(stream->Read(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(stream->Write(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(stream->CopyTo(nullptr, size(1), nullptr, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(stream->LockRegion(size(0), size(1), 1), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
}

// Multiplying by 31, which is odd, makes the byte pattern repeat only every 256 bytes, so data
// shifted by a smaller distance would not compare equal.
TEST(MemoryStream, LargeWritesGrowInOnePiece) {
  std::vector<BYTE> big(3 * 1024 * 1024 + 17);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 31);
  CComPtr<IStream> stream = memoryStreamWith(big);
  EXPECT_EQ(readAll(stream), big);
}

// A stream over an existing block takes the block's whole size as its content, so it starts at
// 4096 bytes rather than empty.
TEST(GlobalMemory, AStreamOverABlockStartsWithTheBlocksSize) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4096);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 4096u);
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
  EXPECT_EQ(sizeOf(stream), 4096u);
  // Writing at the start overwrites; the size stays until a write goes past it.
  ASSERT_EQ(writeAll(stream, kTen), S_OK);
  EXPECT_EQ(sizeOf(stream), 4096u);
  HGLOBAL behind = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &behind), S_OK);
  EXPECT_EQ(behind, block);
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[9], 9);
  EXPECT_EQ(bytes[10], 0);
  // GlobalUnlock answers FALSE once the lock count reaches zero, so FALSE is the expected result
  // of giving back the single lock.
  EXPECT_FALSE(GlobalUnlock(block));
  stream.Release();
  // Delete-on-release freed the block: the handle is dead now.
  EXPECT_EQ(GlobalSize(block), 0u);
  // GlobalFree returns the handle when it fails and null when it succeeds, so getting the block
  // back means there was nothing left to free.
  EXPECT_EQ(GlobalFree(block), block);
}

// With FALSE the block belongs to the caller, who must fetch the handle while the stream still
// lives and free it afterwards.
TEST(GlobalMemory, WithoutDeleteOnReleaseTheBlockOutlivesTheStream) {
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &stream), S_OK);
  ASSERT_EQ(writeAll(stream, kTen), S_OK);
  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  stream.Release();
  EXPECT_EQ(GlobalSize(block), 10u);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

// Two locks need two unlocks: the first answers TRUE with one lock left, the second FALSE at zero,
// and a further one is FALSE too. Growing the block keeps the same handle. Once freed, the handle
// is refused by lock, reallocation and stream creation alike.
TEST(GlobalMemory, LocksCountAndDeadHandlesFailCleanly) {
  HGLOBAL block = GlobalAlloc(GHND, 8);
  ASSERT_NE(GlobalLock(block), nullptr);
  ASSERT_NE(GlobalLock(block), nullptr);
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalReAlloc(block, 32, GMEM_MOVEABLE), block);
  EXPECT_EQ(GlobalSize(block), 32u);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalReAlloc(block, 4, 0), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  CComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), E_INVALIDARG);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

TEST(GlobalMemory, OnlyMemoryStreamsHaveABlock) {
  CComPtr<IStream> stream;
  ASSERT_EQ(SHCreateStreamOnFileEx(u"/dev/null", STGM_READ, 0, FALSE, nullptr, &stream), S_OK);
  // Starts non-null so that the test can see the failed call clear it.
  HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(GetHGlobalFromStream(stream, &block), E_INVALIDARG);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &block), E_INVALIDARG);
}

// Gives each file test the same folder and helpers that go around the stream, so what a stream did
// is checked on disk by other means.
class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(std::getenv("HOME")) / "streams";
    fs::create_directories(folder_);
  }
  std::u16string path(const char* name) const { return utf8ToUtf16((folder_ / name).string()); }
  // The unnamed ofstream is destroyed at the end of the statement, so the content is written and
  // the file closed before a stream opens it. An existing file is replaced.
  void createFile(const char* name, const std::string& content) const {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  // A file that cannot be opened also gives an empty string, so absence has to be checked
  // separately.
  std::string contentOf(const char* name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A new, empty file's stream opened with `mode`.
  CComPtr<IStream> createStream(const char* name, DWORD mode) const {
    // Creation with TRUE refuses a file that already exists, so one left under this name has to go
    // first.
    fs::remove(folder_ / name);
    CComPtr<IStream> stream;
    EXPECT_EQ(SHCreateStreamOnFileEx(path(name).c_str(), mode, 0, TRUE, nullptr, &stream), S_OK);
    return stream;
  }
  fs::path folder_;
};

struct OpenCase {
  const char* what;
  DWORD mode;
  BOOL create;
  bool exists;
  HRESULT result;
  const char* contentAfter;  // null: no file
};

// HRESULT_FROM_WIN32 puts the code into the low half of 0x80070000, so 2 becomes 0x80070002 and 80
// becomes 0x80070050.
constexpr HRESULT kFileNotFound = HRESULT_FROM_WIN32(2);
constexpr HRESULT kFileExists = HRESULT_FROM_WIN32(80);

// Taking the parameter through WithParamInterface lets the table-driven test share the folder
// fixture with the plain TEST_F tests.
class FileStreamModes : public FileStreamTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(FileStreamModes, FollowCreateAndFailIfThere) {
  const OpenCase& c = GetParam();
  const std::string name = std::string("mode-") + c.what;
  if (c.exists) createFile(name.c_str(), "old");
  CComPtr<IStream> stream;
  EXPECT_EQ(SHCreateStreamOnFileEx(path(name.c_str()).c_str(), c.mode, 0, c.create, nullptr, &stream),
            c.result);
  // A stream is handed out exactly when the call succeeds.
  EXPECT_EQ(stream == nullptr, FAILED(c.result));
  // The stream is let go before the disk is examined, so an open stream cannot affect what is
  // found there.
  stream.Release();
  if (c.contentAfter) {
    EXPECT_EQ(contentOf(name.c_str()), c.contentAfter);
  } else {
    EXPECT_FALSE(fs::exists(folder_ / name));
  }
}

// The create argument decides: FALSE opens only a file that exists, TRUE makes only one that does
// not. Refused cases must leave the old content, or no file, behind. Mode 3 is none of the read,
// write and read-write access values 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Table, FileStreamModes,
    // A file is emptied in place by nothing: STGM_CREATE is refused and touches nothing.
    testing::Values(OpenCase{"CreateExisting", STGM_CREATE | STGM_WRITE, FALSE, true, E_INVALIDARG, "old"},
                    OpenCase{"CreateMissing", STGM_CREATE | STGM_READWRITE, FALSE, false, E_INVALIDARG,
                             nullptr},
                    OpenCase{"CreateNew", STGM_CREATE | STGM_READWRITE, TRUE, false, E_INVALIDARG, nullptr},
                    OpenCase{"OpenExisting", STGM_READ, FALSE, true, S_OK, "old"},
                    OpenCase{"OpenMissing", STGM_READ, FALSE, false, kFileNotFound, nullptr},
                    OpenCase{"NewOverExisting", STGM_WRITE, TRUE, true, kFileExists, "old"},
                    OpenCase{"NewMissing", STGM_READWRITE, TRUE, false, S_OK, ""},
                    OpenCase{"BadAccess", 3, FALSE, true, E_INVALIDARG, "old"}),
    CaseNameFromWhat());

TEST_F(FileStreamTest, ReadsWritesSeeksAndStats) {
  CComPtr<IStream> stream = createStream("data.bin", STGM_READWRITE);
  ASSERT_TRUE(stream);
  ASSERT_EQ(writeAll(stream, kTen), S_OK);
  EXPECT_EQ(readAll(stream), kTen);
  // readAll left the position at the end, so this read finds nothing: as with memory streams, that
  // is S_OK with a count of 0.
  BYTE byte = 0;
  ULONG got = 7;
  EXPECT_EQ(stream->Read(&byte, 1, &got), S_OK);
  EXPECT_EQ(got, 0u);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
  // The name is the last part of the path, not the whole path. It is allocated for the caller,
  // hence the CoTaskMemFree that follows.
  EXPECT_EQ(std::u16string(stat.pwcsName), u"data.bin");
  CoTaskMemFree(stat.pwcsName);
  ASSERT_EQ(stream->SetSize(size(4)), S_OK);
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
  stream.Release();
  // The explicit length is needed because the first byte is zero, and a string built from the
  // literal alone would be empty.
  EXPECT_EQ(contentOf("data.bin"), std::string("\0\1\2\3", 4));
}

// A file system that cannot flush a file (EINVAL) has still taken what was
// written; a failing disk's flush fails the commit.
class FileStreamCommit : public FileStreamTest, public testing::WithParamInterface<fixture::CallRefusal> {};

TEST_P(FileStreamCommit, SurvivesOnlyWhatADestinationWithoutModesRefuses) {
  CComPtr<IStream> stream = createStream("commit.bin", STGM_WRITE);
  ASSERT_TRUE(stream);
  ASSERT_EQ(writeAll(stream, kTen), S_OK);
  // Put in place only after the write, so that the refused call can be met by Commit and not by
  // the setup.
  fixture::ScopedCallFailure refusal(GetParam().call, GetParam().error);
  const bool flushes = GetParam().call == fixture::FaultyCall::Fsync;
  // Only a refused fsync can concern Commit. It then succeeds if the case counts the error as
  // harmless and answers STG_E_WRITEFAULT otherwise; a refusal of some other call must make no
  // difference.
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), GetParam().succeeds || !flushes ? S_OK : STG_E_WRITEFAULT);
  // Shows that the injected failure was really met in the fsync cases, and that Commit never made
  // the refused call in the others.
  EXPECT_EQ(refusal.refusals() > 0, flushes);
}

INSTANTIATE_TEST_SUITE_P(Refusals, FileStreamCommit, testing::ValuesIn(fixture::destinationRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// Writing and resizing are both refused on a stream opened for reading, and the file is read back
// to show that neither touched it.
TEST_F(FileStreamTest, AReadOnlyStreamRefusesWrites) {
  createFile("ro.bin", "abc");
  CComPtr<IStream> stream;
  ASSERT_EQ(SHCreateStreamOnFileW(path("ro.bin").c_str(), STGM_READ, &stream), S_OK);
  EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  EXPECT_EQ(stream->SetSize(size(0)), STG_E_ACCESSDENIED);
  EXPECT_EQ(contentOf("ro.bin"), "abc");
}

// Every slash of the path is turned round, the leading one included, and the file must still be
// found.
TEST_F(FileStreamTest, BackslashesSeparateFolders) {
  createFile("slashes.bin", "abc");
  std::u16string windowsStyle = path("slashes.bin");
  for (char16_t& c : windowsStyle)
    if (c == u'/') c = u'\\';
  CComPtr<IStream> stream;
  EXPECT_EQ(SHCreateStreamOnFileW(windowsStyle.c_str(), STGM_READ, &stream), S_OK);
}

// Opening a folder answers access denied. A missing parent folder gives the same code 2 as a
// missing file.
TEST_F(FileStreamTest, AFolderIsNoStream) {
  CComPtr<IStream> stream;
  EXPECT_EQ(SHCreateStreamOnFileW(utf8ToUtf16(folder_.string()).c_str(), STGM_READ, &stream), E_ACCESSDENIED);
  EXPECT_EQ(SHCreateStreamOnFileW(path("missing/x.bin").c_str(), STGM_READ, &stream), HRESULT_FROM_WIN32(2));
}

// The first read takes 2 of the 3 bytes, so the second can get only 1 of its 2. The stream's own
// Read would call that S_OK; readExact turns it into E_FAIL, and answers a null stream with
// E_POINTER.
TEST(StreamIo, AShortReadIsAFailure) {
  CComPtr<IStream> stream = memoryStreamWith({1, 2, 3});
  ASSERT_EQ(stream->Seek(move(0), STREAM_SEEK_SET, nullptr), S_OK);
  BYTE buffer[4];
  EXPECT_EQ(readExact(stream, buffer, 2), S_OK);
  EXPECT_EQ(readExact(stream, buffer, 2), E_FAIL);
  EXPECT_EQ(readExact(nullptr, buffer, 2), E_POINTER);
}
}  // namespace
