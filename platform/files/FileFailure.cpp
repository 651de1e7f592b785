#include "platform/files/FileFailure.h"

#include <cstring>
#include <utility>

#include "platform/files/PosixFile.h"

namespace {
thread_local std::optional<FileFailure> lastFailure;
}  // namespace

void noteFileFailure(std::string path, int error) { lastFailure = FileFailure{std::move(path), error}; }

std::optional<FileFailure> takeFileFailure() { return std::exchange(lastFailure, std::nullopt); }

std::string systemErrorText(int error) {
  // The system's own words for this refusal speak of network links.
  if (error == kLinkNotFollowed) return "Not followed: a link that another user made";
  char buffer[256] = {};
  // The GNU strerror_r answers its own static text or fills the buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}
