#include "server/report/ReportWriter.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/FileFailure.h"
#include "platform/NativePath.h"
#include "platform/PosixFile.h"
#include "platform/TextCodec.h"

namespace {

// The code page's byte for a code unit; false for one it has no byte for.
bool ansiByteOf(char16_t unit, char& byte) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
    byte = static_cast<char>(unit);
    return true;
  }
  for (int candidate = 0x80; candidate < 0xA0; ++candidate) {
    if (ansiToUtf16(static_cast<char>(candidate)) == unit && unit != static_cast<char16_t>(candidate)) {
      byte = static_cast<char>(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace

ReportWriter::~ReportWriter() {
  if (file_) std::fclose(file_);
}

HRESULT ReportWriter::open(LPCOLESTR path) {
  if (!path || !*path) return E_FAIL;
  try {
    path_ = nativePath(std::u16string_view(path));
    // Root could open a read-only file or folder; the owner's write bit decides.
    if (const int refusal = fileWriteRefusal(path_)) return failed(refusal);
    file_ = std::fopen(path_.c_str(), "wb");
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return file_ ? S_OK : failed(errno);
}

HRESULT ReportWriter::failed(int error) {
  noteFileFailure(path_, error);
  return E_FAIL;
}

HRESULT ReportWriter::write(std::u16string_view text) {
  if (!file_) return E_FAIL;
  try {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8);
    for (const char16_t unit : text) {
      char byte = 0;
      // The pieces before the unconvertible character still reach the file.
      if (!ansiByteOf(unit, byte)) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
          return failed(errno);
        return E_FAIL;
      }
      if (byte == '\n') bytes.push_back('\r');
      bytes.push_back(byte);
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      return failed(errno);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ReportWriter::writeBounded(std::u16string_view text) {
  if (text.size() >= kLineBuffer) return E_FAIL;
  return write(text);
}

HRESULT ReportWriter::close() {
  if (!file_) return E_FAIL;
  int error = 0;
  if (std::fflush(file_) != 0) error = errno;
  // On the disk before it counts as written; a file system that keeps no flush refuses it harmlessly.
  if (error == 0 && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) error = errno;
  const bool clean = std::ferror(file_) == 0;
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  if (error != 0) return failed(error);
  return clean ? S_OK : E_FAIL;
}
