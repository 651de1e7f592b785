#include "launcher/PayloadFolder.h"

namespace {
constexpr std::string_view kPrefix = "qrnse-installer-";
}  // namespace

std::optional<PayloadFolder> PayloadFolder::Create(const std::string& temporaryFolder) {
  // Not closed on exec: the installer holds the lock from here on.
  std::optional<HeldFolder> folder =
      HeldFolder::Create(temporaryFolder, kPrefix, HeldFolder::OnExec::Inherit);
  if (!folder) return std::nullopt;
  return PayloadFolder(std::move(*folder));
}

void RemoveAbandonedPayloadFolders(const std::string& temporaryFolder) {
  removeAbandonedFolders(temporaryFolder, kPrefix);
}
