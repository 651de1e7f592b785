#pragma once
// What QrnWrapper does: refuses anyone but the administrator, writes the
// installer it carries into a folder of its own in the temporary folder
// (PayloadFolder.h) and starts it. It does not wait for the installer, which
// removes the file and its folder when it ends.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "launcher/AdministratorAccess.h"

struct LaunchSetup {
  std::span<const std::byte> installer;
  // Seeds the number in the installer file's name (the time in seconds).
  std::uint32_t seed = 0;
  EffectiveUserIdSource effectiveUserId = &::geteuid;
  std::function<void(std::string_view message)> showError;
};

// The exit code: 0 when the installer was started, 1 otherwise.
int RunLauncher(const LaunchSetup& setup);
