// Archive records whose counts promise far more data than the archive holds:
// loading fails with endOfFile, and no single allocation exceeds what the
// archive holds by more than one read step. The program replaces operator new
// to see the largest request.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "imaging/core/Archive.h"
#include "imaging/core/ImageChannel.h"
#include "imaging/core/ImageObjectData.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/MemFile.h"
#include "platform/ByteCursor.h"

namespace {

std::atomic<std::size_t> g_largestRequest{0};

}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = g_largestRequest.load();
  while (size > seen && !g_largestRequest.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The compiler sees free() meet operator new's pointer; here operator new is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr std::size_t kReadStepBound = 2u << 20;

struct HostileRecord {
  const char* name;
  std::vector<BYTE> bytes;
  CObject* (*make)();
};

ByteWriter ChannelHeader(LONG width, LONG height, LONG sampleSize = 1, LONG tileSide = 0) {
  ByteWriter out;
  for (LONG v : {width, height, sampleSize, LONG{1}, LONG{1}, tileSide, tileSide})
    out.u32le(static_cast<DWORD>(v));
  return out;
}

std::vector<HostileRecord> Records() {
  std::vector<HostileRecord> records;
  // One 40000 x 40000 tile of 1.6 GB, with four bytes of it present.
  records.push_back({"channelPromisingAHugeTile", ChannelHeader(40000, 40000).u32le(0).data(),
                     [] { return static_cast<CObject*>(new CImageChannel); }});
  // Nine million tiles of 400 MB each: a block list of 216 MB.
  records.push_back({"channelOfNineMillionHugeTiles", ChannelHeader(30000000, 30000000, 4, 10000).data(),
                     [] { return static_cast<CObject*>(new CImageChannel); }});
  // A name of 16 million units (32 MB) with none present.
  records.push_back({"textPromisingSixteenMillionUnits", ByteWriter().u32le(1u << 24).data(),
                     [] { return static_cast<CObject*>(new CImageObjectData); }});
  // A full-size buffer whose first colour plane stops after its header.
  ByteWriter buffer;
  buffer.u16le(1).u32le(16384).u32le(4096).u64le(0).u64le(0).u8(0).u8(6);
  buffer.bytes(ChannelHeader(16384, 4096).data());
  records.push_back({"bufferWithAFullSizePlaneCutShort", buffer.data(),
                     [] { return static_cast<CObject*>(new CImageRgbBuffer); }});
  return records;
}

void PrintTo(const HostileRecord& record, std::ostream* out) { *out << record.name; }

class HostileArchive : public testing::TestWithParam<HostileRecord> {};

TEST_P(HostileArchive, FailsAtTheEndWithoutAllocatingWhatItPromises) {
  std::unique_ptr<CObject> object(GetParam().make());
  CMemFile file(GetParam().bytes);
  CArchive ar(&file, CArchive::load);
  int cause = CArchiveException::none;
  g_largestRequest = 0;
  try {
    object->Serialize(ar);
  } catch (const CArchiveException& e) {
    cause = e.m_cause;
  }
  const std::size_t largest = g_largestRequest;
  EXPECT_EQ(cause, CArchiveException::endOfFile);
  EXPECT_LE(largest, kReadStepBound);
}

INSTANTIATE_TEST_SUITE_P(Records, HostileArchive, testing::ValuesIn(Records()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
