#include "server/report/ReportWriter.h"

#include <cerrno>
#include <new>
#include <string>

#include "platform/TextCodec.h"
#include "platform/files/FileFailure.h"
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

HRESULT ReportWriter::open(LPCOLESTR path) {
  if (!path || !*path || open_) return E_FAIL;
  try {
    path_ = nativePath(std::u16string_view(path));
    // Root could open a read-only file or folder; the owner's write bit decides.
    std::string atFault;
    int error = fileWriteRefusal(path_, atFault);
    open_ = error == 0 && file_.begin(path_, error);
    if (open_) return S_OK;
    noteFileFailure(atFault, error);
    return error == kLinkNotFollowed ? E_ACCESSDENIED : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ReportWriter::failed(int error) {
  noteFileFailure(path_, error);
  return E_FAIL;
}

bool ReportWriter::flushPending() {
  if (!failed_ && !pending_.empty()) {
    if (!writeFully(file_.fd(), pending_.data(), pending_.size())) {
      failed_ = true;
      noteFileFailure(path_, errno);
    }
    pending_.clear();
  }
  return !failed_;
}

HRESULT ReportWriter::write(std::u16string_view text) {
  if (!open_ || failed_) return E_FAIL;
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

HRESULT ReportWriter::close() {
  if (!open_) return E_FAIL;
  open_ = false;
  int error = 0;
  if (!flushPending()) {
    file_.abandon();
    return E_FAIL;
  }
  if (!file_.commit(defaultNewFileMode(), error)) {
    file_.abandon();
    return failed(error);
  }
  return S_OK;
}
