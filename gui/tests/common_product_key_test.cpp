/*
 * Checks how the GUI reads the package version and the DOS location from the registry, and that
 * unusable values come out as empty text. The first tests store values directly; the last one
 * writes them with the installer's function into a system registry file and reads them back
 * through the GUI's class. That test depends on process-wide state: an environment variable that
 * names the file, and the choice of which file takes changes.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GuiFixture.h"
#include "gui/common/ProductKey.h"
#include "platform/Registry.h"
#include "productkey/ProductKey.h"

namespace gui_test {
namespace {

using qrn::gui::ProductKey;

using ProductKeyTest = GuiFixture;

TEST_F(ProductKeyTest, PackageVersionIsShownUpToTwentyFourCharacters) {
  const struct {
    std::optional<QString> stored;
    QString shown;
  } cases[] = {
      {QStringLiteral("1.1.0.0042"), QStringLiteral("1.1.0.0042")},
      {QString(24, QLatin1Char('9')), QString(24, QLatin1Char('9'))},
      {QString(25, QLatin1Char('9')), QString()},
      {QString(80, QLatin1Char('9')), QString()},
      {QString(), QString()},
      {std::nullopt, QString()},
  };
  for (const auto& c : cases) {
    setPackageVersion(c.stored);
    // A text over the limit is dropped whole, not cut: 25 nines read as empty. The -1 in the
    // message marks the case with no stored text, since an empty text has size 0.
    EXPECT_EQ(ProductKey::packageVersion(), c.shown) << (c.stored ? c.stored->size() : -1);
  }
}

TEST_F(ProductKeyTest, DosLocationIsReadUpTo129Characters) {
  // One slash and 128 letters make the 129 characters that still fit.
  const QString fits = QStringLiteral("/") + QString(128, QLatin1Char('d'));
  setDosLocation(fits);
  EXPECT_EQ(ProductKey::dosLocation(), fits);
  setDosLocation(fits + QLatin1Char('d'));
  EXPECT_EQ(ProductKey::dosLocation(), QString());
}

TEST_F(ProductKeyTest, MissingKeyOrNonTextValueGivesEmptyText) {
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVIX"), ERROR_SUCCESS);
  EXPECT_EQ(ProductKey::packageVersion(), QString());

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The value has the right name but the wrong type, so the reader must check the type before it
  // takes the bytes as text.
  const DWORD number = 42;
  ASSERT_EQ(RegSetValueExW(key, u"PackageVersion", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ProductKey::packageVersion(), QString());
}

// The test's own system registry file, for as long as it lives.
class ScopedSystemFile {
 public:
  explicit ScopedSystemFile(const std::filesystem::path& file)
      : saved_(std::getenv("QRN_SYSTEM_REGISTRY_FILE")) {
    setenv("QRN_SYSTEM_REGISTRY_FILE", file.c_str(), 1);
  }
  // Runs on an early return from a failed ASSERT too, so later tests get the earlier value back.
  ~ScopedSystemFile() { setenv("QRN_SYSTEM_REGISTRY_FILE", saved_.c_str(), 1); }
  // A copy's destructor would put the old value back while the first object still needs its own.
  ScopedSystemFile(const ScopedSystemFile&) = delete;
  ScopedSystemFile& operator=(const ScopedSystemFile&) = delete;

 private:
  std::string saved_;
};

// The installer's writer into the system file, as qrn-product-key runs it, and the GUI's reader.
TEST_F(ProductKeyTest, WhatTheInstallerWritesTheGuiReads) {
  const ScopedSystemFile systemFile(folder() / "system.qreg");
  // Left in place, these values could answer the reads below and hide a write that went astray.
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVIX"), ERROR_SUCCESS);  // the fixture's own
  const QString longest = QStringLiteral("/") + QString(128, QLatin1Char('d'));
  const struct {
    QString version;
    QString location;
    QString shownVersion;
    QString shownLocation;
  } cases[] = {
      {QStringLiteral("1.1.0"), QStringLiteral("/opt/qrnse/dos"), QStringLiteral("1.1.0"),
       QStringLiteral("/opt/qrnse/dos")},
      {QString(24, QLatin1Char('9')), longest, QString(24, QLatin1Char('9')), longest},
      {QString(25, QLatin1Char('9')), longest + QLatin1Char('d'), QString(), QString()},
  };
  for (const auto& c : cases) {
    // Only the write runs with the system file chosen; the choice returns to User before the
    // reads, so later changes do not land in the system file.
    RegistrySetChangedFile(RegistryFileChoice::System);
    // The writer accepts even the 25-character version and the 130-character path; it is the
    // reader that turns them into empty text.
    EXPECT_EQ(WriteProductKey(c.version.toStdU16String(), c.location.toStdU16String()), ERROR_SUCCESS);
    RegistrySetChangedFile(RegistryFileChoice::User);
    EXPECT_EQ(ProductKey::packageVersion(), c.shownVersion) << c.version.toStdString();
    EXPECT_EQ(ProductKey::dosLocation(), c.shownLocation) << c.location.toStdString();
  }
  // Shows that the writes reached the system file and were not merely read back from elsewhere.
  EXPECT_TRUE(std::filesystem::exists(folder() / "system.qreg"));
}

}  // namespace
}  // namespace gui_test
