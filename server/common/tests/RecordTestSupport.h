/*
 * Moves an object's record between a memory stream and a plain byte vector. savedBytes saves into
 * a new stream and collects the content through bytesOf; loadFrom goes the other way through
 * streamOf. Failures of the stream plumbing and of Save are recorded as test failures, while the
 * answers of Load and IsDirty go back to the test to judge.
 */
#pragma once
// Helpers of the tests of the server's stream records (setup, SMBIOS, fan
// control): memory streams, and an object's save, load and dirty state.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "platform/Persist.h"
#include "platform/StreamIo.h"

namespace record_test {

inline CComPtr<IStream> newStream() {
  CComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  return stream;
}

// ASSERT_EQ needs a void function, which is why the helpers that return a value use EXPECT_EQ. A
// failure leaves this function but not its caller.
inline void rewind(IStream* stream) {
  LARGE_INTEGER zero{};
  ASSERT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
}

inline CComPtr<IStream> streamOf(const std::vector<std::uint8_t>& bytes) {
  CComPtr<IStream> stream = newStream();
  if (!bytes.empty()) {
    EXPECT_EQ(writeAll(stream, bytes), S_OK);
  }
  rewind(stream);
  return stream;
}

// Everything written to the stream so far.
inline std::vector<std::uint8_t> bytesOf(IStream* stream) {
  // Seeking zero bytes from the end reports the stream's length in `end`; the rewind then lets the
  // read start at the first byte.
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_END, &end), S_OK);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end.QuadPart));
  rewind(stream);
  if (!bytes.empty()) {
    EXPECT_EQ(readExact(stream, bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  }
  return bytes;
}

// By default the save is asked to keep the dirty flags, so a test can compare bytes and still
// check dirtiness afterwards.
template <class Persisted>
std::vector<std::uint8_t> savedBytes(Persisted* object, BOOL clearDirty = FALSE) {
  CComPtr<IStream> stream = newStream();
  CComPtr<IPersistStreamInit> persist;
  EXPECT_EQ(object->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist)), S_OK);
  EXPECT_EQ(persist->Save(stream, clearDirty), S_OK);
  return bytesOf(stream);
}

template <class Persisted>
HRESULT loadFrom(Persisted* object, const std::vector<std::uint8_t>& bytes) {
  CComPtr<IPersistStreamInit> persist;
  EXPECT_EQ(object->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist)), S_OK);
  CComPtr<IStream> stream = streamOf(bytes);
  return persist->Load(stream);
}

template <class Persisted>
HRESULT dirtyOf(Persisted* object) {
  CComPtr<IPersistStreamInit> persist;
  EXPECT_EQ(object->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist)), S_OK);
  return persist->IsDirty();
}

}  // namespace record_test
