// A launcher for tests: its seed comes from QRN_TEST_LAUNCHER_SEED, so the
// installer file's name is known beforehand.

#include <cstdlib>
#include <ctime>

#include "launcher/InstallerPayload.h"
#include "launcher/Launcher.h"

int main() {
  LaunchSetup setup;
  setup.installer = InstallerPayload();
  const char* seed = std::getenv("QRN_TEST_LAUNCHER_SEED");
  setup.seed = seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10))
                    : static_cast<std::uint32_t>(std::time(nullptr));
  return RunLauncher(setup);
}
