/*
 * Checks the ground that GuiFixture lays for the GUI tests: the server library is registered in a
 * registry the test owns, the profile and the runtime folder lie in the test's own places, and
 * release() writes the files that belong to a release kind. The registration is read back through
 * the registry calls by a small helper, so the result doesn't rest on the fixture's own word.
 */
#include <QStandardPaths>
#include <filesystem>

#include "GuiFixture.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/ProductKey.h"
#include "gui/common/Profile.h"
#include "platform/ComBSTR.h"
#include "platform/Registry.h"
#include "server/typelib/QrnSEServer.h"

namespace gui_test {
namespace {

using FixtureTest = GuiFixture;

// Reads the unnamed value of the class's InprocServer32 key. A missing key and a failed query both
// give an empty string, so the caller's endsWith() check fails instead of crashing.
QString registeredLibrary(const CLSID& clsid) {
  const std::u16string key = u"CLSID\\" + std::u16string(CComBSTR(clsid).view()) + u"\\InprocServer32";
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return {};
  char16_t path[1024] = {};
  // Holds back one zeroed char16_t, 2048 - 2 = 2046 bytes, so the text is terminated even if the
  // stored value isn't.
  DWORD size = sizeof path - sizeof(char16_t);
  const LSTATUS status =
      RegQueryValueExW(handle, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(handle);
  return status == ERROR_SUCCESS ? QString::fromUtf16(path) : QString();
}

TEST_F(FixtureTest, TheServerIsRegisteredInTheTestsOwnRegistry) {
  EXPECT_TRUE(std::filesystem::exists(registryFile()));
  EXPECT_TRUE(registeredLibrary(CLSID_Server).endsWith(QStringLiteral("libQrnSEServer.so")));
  EXPECT_EQ(qrn::gui::ProductKey::packageVersion(), QStringLiteral("1.1.0.0042"));
}

TEST_F(FixtureTest, ProfileAndRuntimeFolderAreTheTestsOwn) {
  qrn::gui::Profile profile;
  profile.writeRecentFiles({QStringLiteral("/w/a.qrw")});
  EXPECT_FALSE(profile.sync());
  EXPECT_EQ(profile.fileName().toStdString(), profileFile().string());
  EXPECT_TRUE(std::filesystem::exists(profileFile()));
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), qstr(runtimeFolder()));
}

TEST_F(FixtureTest, ReleasesAreWrittenAsPairsExceptWithoutBio) {
  const Release kinds[] = {Release::Plain,        Release::FanControl,           Release::ModulesWithLogo,
                           Release::NoBio,        Release::UnknownFormsRevision, Release::MapRevision3,
                           Release::IncompleteMap};
  for (Release kind : kinds) {
    const std::filesystem::path map = release(kind, releaseName(kind)).toStdString();
    EXPECT_TRUE(std::filesystem::file_size(map) > 0) << releaseName(kind);
    // replace_extension() changes the path it is called on, hence the temporary copy of `map`.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::path(map).replace_extension(".bio")),
              kind != Release::NoBio)
        << releaseName(kind);
  }
}

}  // namespace
}  // namespace gui_test
