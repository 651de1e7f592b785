#pragma once
// The fixture of every GUI test: one QApplication on the offscreen platform
// for the program (on xcb for the programs of XServer.h), and per test a fresh temporary folder holding the
// registry file (with the real server and module engine registered), the profile, the runtime
// folder and the product key; the scripted prompter, dialog runner and help launcher; releases written by the
// builders.

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "ScriptedDialogs.h"
#include "ScriptedPrompter.h"
#include "TestReleases.h"
#include "testing/ScopedTemporaryFolder.h"

namespace qrn::gui {
class SingleInstance;
}

// Texts in failure messages as text, not as 16-bit units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace gui_test {

// Whether the guard holds no channel end: every client that came has been
// served and has gone, so the command it carried has been run or dropped.
bool noClientLeft(const qrn::gui::SingleInstance& guard);

using fixture::ScopedTemporaryFolder;

class GuiFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& folder() const { return folder_; }
  // The user's configuration folder (XDG_CONFIG_HOME), which holds the profile.
  std::filesystem::path settingsFolder() const { return folder_ / "settings"; }
  std::filesystem::path runtimeFolder() const { return folder_ / "runtime"; }
  std::filesystem::path registryFile() const { return folder_ / "registry.qreg"; }
  // The profile file the program writes.
  std::filesystem::path profileFile() const;

  // A release in its own folder under the test's folder; answers the map file.
  QString release(Release kind, const std::string& name = "release");

  // The product key's "PackageVersion" (no value when empty).
  static void setPackageVersion(const std::optional<QString>& version);
  static void setDosLocation(const QString& folder);
  // Registers (or removes) the module engine's class in the test's registry.
  static void registerEngine(bool registered);
  // Registers (or removes) the server's class in the test's registry.
  static void registerServer(bool registered);

  static QString qstr(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

  ScriptedPrompter prompter;
  ScriptedDialogRunner dialogs;
  RecordingHelpLauncher help;

 private:
  std::filesystem::path folder_;
  std::string savedRegistryFile_;
  std::string savedRuntimeFolder_;
  std::string savedConfigFolder_;
};

}  // namespace gui_test
