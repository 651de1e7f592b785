#include "GuiFixture.h"
#include "gui/common/ProductKey.h"
#include "platform/Registry.h"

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
    EXPECT_EQ(ProductKey::packageVersion(), c.shown) << (c.stored ? c.stored->size() : -1);
  }
}

TEST_F(ProductKeyTest, DosLocationIsReadUpTo129Characters) {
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
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, qrn::gui::kProductKeyPath, 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD number = 42;
  ASSERT_EQ(RegSetValueExW(key, u"PackageVersion", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ProductKey::packageVersion(), QString());
}

}  // namespace
}  // namespace gui_test
