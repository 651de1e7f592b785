/*
 * Runs the launch as a chain of steps in which the first failure shows one message and returns 1.
 * The administrator check comes first, before anything on disk is touched. Then old folders are
 * cleared, a new one is made, and the installer is written into it and started.
 */
#include "launcher/Launcher.h"

#include <unistd.h>

#include <optional>

#include "launcher/InstallErrorBox.h"
#include "launcher/InstallerFile.h"
#include "launcher/MsvcRandom.h"
#include "launcher/PayloadFolder.h"

int RunLauncher(const LaunchSetup& setup) {
  const auto show = [&](std::string_view message) {
    if (setup.showError)
      setup.showError(message);
    else
      ShowInstallError(message);
  };
  if (CheckAdministratorAccess(setup.effectiveUserId) != S_OK) {
    show(kNotAdministratorMessage);
    return 1;
  }
  if (setup.installer.empty()) {
    show(kUnexpectedFailureMessage);
    return 1;
  }
  const std::string temporaryFolder = TemporaryFolder();
  RemoveAbandonedPayloadFolders(temporaryFolder);
  std::optional<PayloadFolder> folder = PayloadFolder::Create(temporaryFolder);
  if (!folder) {
    show(kUnexpectedFailureMessage);
    return 1;
  }
  // Seed 1 gives state 2745024, and 2745024 >> 16 is 41, so the file is QRN_INSTALL_41.EXE.
  MsvcRandom random(setup.seed);
  const std::string path = InstallerFileName(folder->Path(), random.Next());
  if (!WriteInstallerFile(path, setup.installer) || !StartInstaller(path)) {
    // No installer is running to remove the folder, so it goes here.
    folder->Remove();
    show(kUnexpectedFailureMessage);
    return 1;
  }
  return 0;
}
