// The buffered bit stream and the JPEG entropy-data stream.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "imaging/core/BitStream.h"
#include "imaging/core/DiskFile.h"
#include "imaging/core/ImageJpegBitStream.h"
#include "imaging/core/MemFile.h"

namespace {

// Counts the calls that reach the file.
class CountingFile : public CMemFile {
 public:
  using CMemFile::CMemFile;
  UINT Read(void* buffer, UINT count) override {
    ++reads;
    return CMemFile::Read(buffer, count);
  }
  int reads = 0;
};

std::vector<BYTE> Written(const std::function<void(CBitStream&)>& write, bool jpeg = false) {
  CMemFile file;
  {
    std::unique_ptr<CBitStream> stream =
        jpeg ? std::make_unique<CImageJpegBitStream>(&file, 16) : std::make_unique<CBitStream>(&file, 16);
    write(*stream);
  }
  return file.Detach();
}

}  // namespace

TEST(BitStream, ReadsBitsMostSignificantFirst) {
  const std::vector<BYTE> bytes{0xAB, 0xCD, 0xEF};
  CMemFile file(bytes);
  CBitStream stream(&file, 4096);
  DWORD v = 0;
  EXPECT_TRUE(stream.ReadBits(v, 12));
  EXPECT_EQ(v, 0xABCu);
  EXPECT_TRUE(stream.ReadBits(v, 4));
  EXPECT_EQ(v, 0xDu);
  EXPECT_TRUE(stream.ReadBit(v));
  EXPECT_EQ(v, 1u);
  v = 0;
  EXPECT_TRUE(stream.AppendBit(v));
  EXPECT_EQ(v, 1u);
  EXPECT_FALSE(stream.ReadBits(v, 12));
}

TEST(BitStream, ReadsThirtyTwoBitsAcrossBytes) {
  const std::vector<BYTE> bytes{0xF1, 0x23, 0x45, 0x67, 0x89};
  CMemFile file(bytes);
  CBitStream stream(&file, 2);
  DWORD v = 0;
  stream.ReadBits(v, 4);
  EXPECT_TRUE(stream.ReadBits(v, 32));
  EXPECT_EQ(v, 0x12345678u);
}

struct WriteCase {
  const char* name;
  std::function<void(CBitStream&)> write;
  std::vector<BYTE> expected;
  bool jpeg;
};

class BitStreamWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(BitStreamWrites, ProduceTheBytes) {
  EXPECT_EQ(Written(GetParam().write, GetParam().jpeg), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitStreamWrites,
    ::testing::Values(
        WriteCase{"alignedFillsWithOnes",
                  [](CBitStream& s) {
                    s.WriteBits(5, 3);
                    const BYTE b = 0x42;
                    s.WriteAligned(&b, 1);
                  },
                  {0xBF, 0x42},
                  false},
        WriteCase{"flushPadsWithZeros", [](CBitStream& s) { s.WriteBits(5, 3); }, {0xA0}, false},
        WriteCase{"thirtyTwoBits",
                  [](CBitStream& s) { s.WriteBits(0xDEADBEEF, 32); },
                  {0xDE, 0xAD, 0xBE, 0xEF},
                  false},
        WriteCase{"bitsAcrossBytes",
                  [](CBitStream& s) {
                    s.WriteBit(1);
                    s.WriteBits(0x7F, 7);
                    s.WriteBits(0x3, 2);
                  },
                  {0xFF, 0xC0},
                  false},
        WriteCase{
            "jpegStuffsAfterFF", [](CBitStream& s) { s.WriteBits(0xFF12, 16); }, {0xFF, 0x00, 0x12}, true},
        WriteCase{"largeWriteBypassesBuffer",
                  [](CBitStream& s) {
                    std::vector<BYTE> big(40, 7);
                    s.WriteByte(1);
                    s.Write(big.data(), 40);
                  },
                  [] {
                    std::vector<BYTE> v(41, 7);
                    v[0] = 1;
                    return v;
                  }(),
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitStream, SingleByteReadsAreServedFromTheBuffer) {
  CountingFile file(std::vector<BYTE>(100, 1));
  CBitStream stream(&file, 64);
  BYTE b = 0;
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(stream.ReadByte(b));
  EXPECT_EQ(file.reads, 1);
  EXPECT_EQ(stream.GetPosition(), 64u);
  EXPECT_EQ(stream.Seek(10), 10u);
  EXPECT_EQ(file.reads, 1);
  EXPECT_EQ(stream.GetPosition(), 10u);
}

TEST(BitStream, DetachGivesUnreadBytesBack) {
  const std::vector<BYTE> bytes{1, 2, 3, 4, 5, 6};
  CMemFile file(bytes);
  CBitStream stream(&file, 4096);
  BYTE b = 0;
  stream.ReadByte(b);
  stream.ReadByte(b);
  stream.Detach();
  EXPECT_EQ(file.GetPosition(), 2u);
}

TEST(BitStream, WriteAfterReadsGoesToTheLogicalPosition) {
  const std::vector<BYTE> bytes{1, 2, 3, 4, 5, 6};
  CMemFile file(bytes);
  {
    CBitStream stream(&file, 4096);
    BYTE b = 0;
    stream.ReadByte(b);
    stream.ReadByte(b);
    const BYTE x = 9;
    stream.WriteByte(x);
  }
  EXPECT_EQ(file.Data(), (std::vector<BYTE>{1, 2, 9, 4, 5, 6}));
}

TEST(BitStream, SeekBackWhileWritingKeepsEarlierBytes) {
  CMemFile file;
  {
    CBitStream stream(&file, 4096);
    const BYTE data[] = {1, 2, 3, 4};
    stream.Write(data, 4);
    stream.Seek(1);
    const BYTE x = 9;
    stream.WriteByte(x);
  }
  EXPECT_EQ(file.Data(), (std::vector<BYTE>{1, 9, 3, 4}));
}

namespace {

// ReadInPlace step by step beside Read on a second file of the same kind,
// with reads and seeks between: the same bytes, the stream and the file
// (its read-ahead included) left at the same positions after every step and
// after Detach, short at the end. A plain memory file hands out its own
// memory; a derived one and a file on disk go through their Read into the
// copy.
enum class FileKind { Plain, Derived, Disk };

struct Step {
  enum How { InPlace, Read, Seek } how;
  UINT n;  // a count, or where to seek
};
constexpr Step P(UINT count) { return {Step::InPlace, count}; }
constexpr Step R(UINT count) { return {Step::Read, count}; }
constexpr Step S(UINT position) { return {Step::Seek, position}; }

struct InPlaceCase {
  const char* name;
  UINT buffer;
  std::vector<Step> steps;  // over a file of 100 bytes
};

class BitStreamInPlace : public ::testing::TestWithParam<std::tuple<FileKind, InPlaceCase>> {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<BYTE>(i * 7 + 3);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    disk_ = std::filesystem::temp_directory_path() /
            ("qrn-bit-stream-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(disk_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  }
  void TearDown() override { std::filesystem::remove(disk_); }

  std::unique_ptr<CFile> Open(FileKind kind) {
    if (kind == FileKind::Plain) return std::make_unique<CMemFile>(bytes_);
    if (kind == FileKind::Derived) return std::make_unique<CountingFile>(bytes_);
    auto file = std::make_unique<CDiskFile>();
    EXPECT_TRUE(file->Open(disk_.string(), CFile::modeRead | CFile::typeBinary));
    return file;
  }

  std::vector<BYTE> bytes_ = std::vector<BYTE>(100);
  std::filesystem::path disk_;
};

TEST_P(BitStreamInPlace, HandsOutWhatReadReadsAndMovesAsFar) {
  const auto& [kind, c] = GetParam();
  const std::unique_ptr<CFile> file = Open(kind), reference = Open(kind);
  CBitStream stream(file.get(), c.buffer), reading(reference.get(), c.buffer);
  imaging::FreshVector<BYTE> copy;
  for (std::size_t step = 0; step < c.steps.size(); ++step) {
    const auto [how, n] = c.steps[step];
    if (how == Step::Seek) {
      EXPECT_EQ(stream.Seek(n), reading.Seek(n)) << "step " << step;
      continue;
    }
    const ULONGLONG from = stream.GetPosition();
    std::vector<BYTE> expected(n), got(n);
    expected.resize(reading.Read(expected.data(), n));
    if (how == Step::Read) {
      got.resize(stream.Read(got.data(), n));
    } else {
      const std::span<const BYTE> bytes = stream.ReadInPlace(n, copy);
      got.assign(bytes.begin(), bytes.end());
      const BYTE* where =
          kind == FileKind::Plain ? static_cast<CMemFile&>(*file).Data().data() + from : copy.data();
      if (!bytes.empty()) {
        EXPECT_EQ(bytes.data(), where) << "step " << step;
      }
    }
    EXPECT_EQ(got, expected) << "step " << step;
    EXPECT_EQ(stream.GetPosition(), reading.GetPosition()) << "step " << step;
    EXPECT_EQ(file->GetPosition(), reference->GetPosition()) << "step " << step;
  }
  if (kind == FileKind::Derived) {
    EXPECT_EQ(static_cast<CountingFile&>(*file).reads, static_cast<CountingFile&>(*reference).reads);
  }
  stream.Detach();
  reading.Detach();
  EXPECT_EQ(file->GetPosition(), reference->GetPosition());
}

const InPlaceCase kInPlaceCases[] = {
    {"Unbuffered", 0, {P(0), P(7), R(3), P(50), S(20), P(60), P(5)}},
    // Through the buffer and past it, then reads of the bytes it moved past.
    {"SmallBuffer",
     16,
     {P(1), R(1), P(5), P(10), R(2), P(3), P(16), P(40), S(60), P(2), S(58), R(4), P(30), P(9), P(4)}},
    {"ExactlyToTheEnd", 16, {P(16), P(16), P(68), P(1), R(1)}},
    {"BufferPastTheEnd", 4096, {P(10), P(1), R(20), P(80), P(20), S(5), R(10), P(4)}},
};

std::string InPlaceName(const ::testing::TestParamInfo<BitStreamInPlace::ParamType>& info) {
  static const char* const kKinds[] = {"PlainMemFile", "DerivedMemFile", "DiskFile"};
  return std::string(kKinds[static_cast<int>(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Reads, BitStreamInPlace,
                         ::testing::Combine(::testing::Values(FileKind::Plain, FileKind::Derived,
                                                              FileKind::Disk),
                                            ::testing::ValuesIn(kInPlaceCases)),
                         InPlaceName);

}  // namespace

TEST(ImageJpegBitStream, UnstuffsDataAndStopsAtMarkers) {
  const std::vector<BYTE> bytes{0x12, 0xFF, 0x00, 0xFF, 0xFF, 0xD9};
  CMemFile file(bytes);
  CImageJpegBitStream stream(&file, 4096);
  BYTE b = 0;
  EXPECT_TRUE(stream.ReadByte(b));
  EXPECT_EQ(b, 0x12);
  EXPECT_TRUE(stream.ReadByte(b));
  EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(stream.GetMarker(), 0);
  EXPECT_FALSE(stream.ReadByte(b));
  EXPECT_EQ(stream.GetMarker(), 0xD9);
}
