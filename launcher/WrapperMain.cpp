// QrnWrapper: installs the product from the installer it carries.

#include <ctime>

#include "launcher/InstallerPayload.h"
#include "launcher/Launcher.h"

int main() {
  LaunchSetup setup;
  setup.installer = InstallerPayload();
  setup.seed = static_cast<std::uint32_t>(std::time(nullptr));
  return RunLauncher(setup);
}
