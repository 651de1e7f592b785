#include "server/report/ReportWriter.h"

#include <cerrno>
#include <new>
#include <string>

#include "platform/TextCodec.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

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

// Bytes gathered before they are written: the report is written in a few
// large writes rather than one per line.
constexpr std::size_t kWriteSize = 64 * 1024;

}  // namespace

bool ReportWriter::flushPending() {
  if (error_ == 0 && !pending_.empty()) {
    if (!writeFully(fd_, pending_.data(), pending_.size())) error_ = errno;
    pending_.clear();
  }
  return error_ == 0;
}

HRESULT ReportWriter::write(std::u16string_view text) {
  if (error_ != 0) return E_FAIL;
  try {
    for (const char16_t unit : text) {
      char byte = 0;
      // The pieces before the unconvertible character still reach the file.
      if (!ansiByteOf(unit, byte)) return E_FAIL;
      if (byte == '\n') pending_.push_back('\r');
      pending_.push_back(byte);
    }
    if (pending_.size() >= kWriteSize && !flushPending()) return E_FAIL;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ReportWriter::writeBounded(std::u16string_view text) {
  if (text.size() >= kLineBuffer) return E_FAIL;
  return write(text);
}

bool ReportWriter::finish(int& error) {
  if (flushPending()) return true;
  error = error_;
  return false;
}

HRESULT writeReportFile(LPCOLESTR path, const std::function<HRESULT(ReportWriter& out)>& text) {
  if (!path || !*path) return E_FAIL;
  try {
    HRESULT written = S_OK;
    bool begun = false;
    const FileWriter report = [&](int fd, int& error) {
      begun = true;
      ReportWriter out(fd);
      written = text(out);
      return out.finish(error);
    };
    int error = 0;
    const bool replaced = replaceFile(nativePath(std::u16string_view(path)), report, error);
    if (!begun) return error == kLinkNotFollowed ? E_ACCESSDENIED : E_FAIL;
    if (FAILED(written)) return written;
    return replaced ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
