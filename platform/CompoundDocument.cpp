#include "platform/CompoundDocument.h"

#include <unistd.h>

#include <cerrno>

#include "platform/CompoundFormat.h"
#include "platform/Stream.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/PosixFile.h"

CompoundDocument::CompoundDocument(std::string path, DWORD mode) : path_(std::move(path)), mode_(mode) {}

bool CompoundDocument::writable() const { return (mode_ & 3) == STGM_WRITE || (mode_ & 3) == STGM_READWRITE; }

bool CompoundDocument::transacted() const { return (mode_ & STGM_TRANSACTED) != 0; }

HRESULT CompoundDocument::create(std::string path, DWORD mode, std::shared_ptr<CompoundDocument>& out) {
  out.reset(new CompoundDocument(std::move(path), mode));
  out->root_ = CompoundElement::makeStorage(u"Root Entry");
  out->changed_ = true;  // a new document is written even when nothing is put into it
  return S_OK;
}

HRESULT CompoundDocument::createHeld(HeldTemporary file, DWORD mode, std::shared_ptr<CompoundDocument>& out) {
  const HRESULT hr = create(file.path(), mode, out);
  if (SUCCEEDED(hr)) out->held_ = std::move(file);
  return hr;
}

HRESULT CompoundDocument::open(std::string path, DWORD mode, std::shared_ptr<CompoundDocument>& out) {
  std::vector<BYTE> bytes;
  int error = 0;
  if (!readWholeFile(path, bytes, error)) return storageErrorFromErrno(error);
  auto document = std::shared_ptr<CompoundDocument>(new CompoundDocument(std::move(path), mode));
  document->root_ = CompoundElement::makeStorage(u"Root Entry");
  const HRESULT hr = parseCompoundFile(bytes, *document->root_);
  if (FAILED(hr)) return hr;
  out = std::move(document);
  return S_OK;
}

HRESULT CompoundDocument::commit() {
  if (closed_) return STG_E_REVERTED;
  if (!writable() || !changed_) return S_OK;
  const HRESULT hr = held_.held() ? writeHeld() : writeReplacement();
  if (FAILED(hr)) return hr;
  changed_ = false;
  committed_.reset();
  return S_OK;
}

// Written straight into the file that replaces the old one: no copy of the
// whole file is built in memory first.
HRESULT CompoundDocument::writeReplacement() {
  HRESULT written = S_OK;
  int error = 0;
  const auto write = [&](int fd, int& writeError) {
    written = writeCompoundFile(*root_, fd, writeError);
    return SUCCEEDED(written);
  };
  if (replaceFile(path_, write, error)) return S_OK;
  return FAILED(written) ? written : storageErrorFromErrno(error);
}

// A temporary has no old content to keep: it is rewritten where it is, and
// stays held, so no sweep takes it while it is in use.
HRESULT CompoundDocument::writeHeld() {
  const int fd = held_.fd();
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return storageErrorFromErrno(errno);
  int error = 0;
  return writeCompoundFile(*root_, fd, error);
}

void CompoundDocument::aboutToChange() {
  if (!closed_ && transacted() && !committed_) committed_ = root_->deepCopy();
}

HRESULT CompoundDocument::flush() {
  if (closed_) return STG_E_REVERTED;
  return transacted() ? S_OK : commit();
}

HRESULT CompoundDocument::revert() {
  if (closed_) return STG_E_REVERTED;
  if (!transacted()) return S_OK;
  // A fresh tree either way: objects open on the old one are reverted and
  // leave no open marks behind.
  root_ = committed_ ? std::move(committed_) : root_->deepCopy();
  ++generation_;
  changed_ = false;
  return S_OK;
}

void CompoundDocument::close() {
  if (closed_) return;
  // Direct mode: everything written is meant to be on disk. A release cannot
  // answer a failure, so callers that must know commit before it.
  if (!transacted() && writable() && changed_ && !(mode_ & STGM_DELETEONRELEASE)) commit();
  if (held_.held()) {
    held_.remove();
  } else if (mode_ & STGM_DELETEONRELEASE) {
    ::unlink(path_.c_str());
  }
  closed_ = true;
  root_.reset();
  committed_.reset();
}
