/*
 * Makes fixed board images for tests and writes them to disk as release pairs. One description
 * with nine modules and twelve variables is the base; the other releases take it, change a few
 * fields and build it again, except the plain image, which starts from the defaults. A change to
 * the base therefore reaches the derived releases too. The file writers put an image beside a map
 * file under one name.
 */
#include "testing/builders/FlashReleases.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "testing/builders/RealisticRelease.h"

namespace fixture {
namespace {

// Payload sizes are given in KiB: 900 becomes 921,600 bytes. The module is unlocked and
// user-updateable by default; a caller that needs otherwise sets it afterwards.
FlashModuleSpec module(const GUID& handle, std::uint32_t kind, std::u16string name, std::uint32_t payloadKiB,
                       bool isDefault) {
  FlashModuleSpec m;
  m.handle = handle;
  m.kind = kind;
  m.shortDescription = name;
  m.longDescription = name + u" module";
  m.payloadSize = payloadKiB << 10;
  m.defaultSelected = isDefault;
  return m;
}

// With storedSize 0 the variable has room declared but no contents; otherwise the contents are
// zero bytes.
FlashVariableSpec variable(const GUID& vendor, std::u16string name, std::uint32_t maxSize,
                           std::uint32_t storedSize = 0) {
  return {vendor, std::move(name), maxSize, std::vector<std::uint8_t>(storedSize, 0)};
}

// The eight SMBIOS string variables: structure type and field offset, then
// the key. `narrow` declares room for each string's maximum length and its
// zero only, as older releases did.
std::vector<FlashVariableSpec> smbiosVariables(bool narrow) {
  const struct {
    const char16_t* name;
    std::uint32_t maxLength;
    const char16_t* key;
  } smbios[] = {{u"1.4", 31, kSmbiosKeyStrings}, {u"1.5", 31, kSmbiosKeyStrings},
                {u"1.6", 23, kSmbiosKeyStrings}, {u"1.7", 31, kSmbiosKeyStrings},
                {u"3.4", 31, kSmbiosKeyStrings}, {u"3.6", 23, kSmbiosKeyStrings},
                {u"3.7", 31, kSmbiosKeyStrings}, {u"3.8", 31, kSmbiosKeyAssetTag}};
  std::vector<FlashVariableSpec> v;
  // The name is number and key joined. Narrow room for a length of 23 is 24 bytes, for 31 it is
  // 32.
  for (const auto& s : smbios)
    v.push_back(variable(kSmbiosVendor, std::u16string(s.name) + s.key,
                         narrow ? s.maxLength + 1 : kSmbiosVariableRoom));
  return v;
}

std::vector<FlashVariableSpec> variableStore(bool narrowSmbios = false) {
  std::vector<FlashVariableSpec> v = {
      variable(kSetupVendor, u"Setup", kFlashSetupSize, kFlashSetupSize),
      variable(kSetupVendor, u"OemDefault", kFlashSetupSize, kFlashSetupSize),
      variable(RealisticRelease::kSetupStore, u"Setup", 64, 64),
      variable(RealisticRelease::kExtraStore, u"Extra", 8, 8),
  };
  for (FlashVariableSpec& s : smbiosVariables(narrowSmbios)) v.push_back(std::move(s));
  return v;
}

// Other modules' required lists are not touched, so erase a module that none of them names, as
// holds for the logo and the French module.
void erase(FlashImageSpec& spec, const GUID& handle) {
  std::erase_if(spec.modules, [&](const FlashModuleSpec& m) { return m.handle == handle; });
}

}  // namespace

FlashImageSpec flashReleaseWithLogoSpec() {
  FlashImageSpec spec;
  spec.identity = "QRN-BOARD-A 1.00";
  spec.capacity = kFlashCapacity;
  spec.fixedSize = kFlashFixedSize;
  FlashModuleSpec logo = module(kFlashLogo, 0, u"Boot Logo", 16, true);
  // Room for user data is declared, but none is stored.
  logo.userMax = kFlashLogoMax;
  FlashModuleSpec networkBoot = module(kFlashNetworkBoot, 3, u"Network Boot", 64, false);
  // The module it requires is off by default too and comes later in the table.
  networkBoot.required = {kFlashNetworkStack};
  FlashModuleSpec security = module(kFlashSecurity, 3, u"Platform Security", 128, true);
  security.locked = true;
  security.userUpdateable = false;
  spec.modules = {logo,
                  module(kFlashBadge, 2, u"Board Badge", 4, true),
                  module(kFlashFrench, 1, u"Francais", 32, false),
                  module(kFlashEnglish, 1, u"English", 32, true),
                  module(kFlashGerman, 1, u"Deutsch", 32, false),
                  networkBoot,
                  module(kFlashNetworkStack, 3, u"Network Stack", 32, false),
                  security,
                  module(kFlashDiagnostics, 3, u"Diagnostics Suite", 900, false)};
  spec.variables = variableStore();
  return spec;
}

// Built once per program: tests take it hundreds of times, and the image
// depends on nothing but its fixed list of modules and variables.
std::vector<std::uint8_t> flashReleaseWithLogo() {
  static const std::vector<std::uint8_t> image = buildFlashImage(flashReleaseWithLogoSpec());
  // Returned by value, so a test may change its copy without touching the shared image.
  return image;
}

// Drops a language and adds a module at the end of the table, under a new identity, so a
// comparison with the first release meets both a missing and a new module.
std::vector<std::uint8_t> flashSecondRelease() {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.identity = "QRN-BOARD-A 1.10";
  erase(spec, kFlashFrench);
  spec.modules.push_back(module(kFlashRemoteManagement, 3, u"Remote Management", 48, false));
  return buildFlashImage(spec);
}

std::vector<std::uint8_t> flashReleaseWithoutLogo() {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  erase(spec, kFlashLogo);
  return buildFlashImage(spec);
}

// With no modules or variables both table offsets and counts are 0; the body is just the default
// 0x10000 bytes of fixed firmware.
std::vector<std::uint8_t> flashPlainImage() {
  FlashImageSpec spec;
  spec.identity = "QRN-BOARD-P 1.00";
  spec.moduleImage = false;
  spec.variableStore = false;
  return buildFlashImage(spec);
}

std::vector<std::uint8_t> flashReleaseWithoutVariableStore() {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  // The flag and the table are separate in the builder: clearing just the flag would still write
  // the twelve variables.
  spec.variableStore = false;
  spec.variables.clear();
  return buildFlashImage(spec);
}

std::vector<std::uint8_t> flashReleaseWithNarrowSmbiosVariables() {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.variables = variableStore(true);
  return buildFlashImage(spec);
}

// An unknown name gives an empty vector, not an error.
std::vector<std::uint8_t> flashReleaseByName(const std::string& name) {
  if (name == "logo") return flashReleaseWithLogo();
  if (name == "second") return flashSecondRelease();
  if (name == "nologo") return flashReleaseWithoutLogo();
  if (name == "plain") return flashPlainImage();
  if (name == "novars") return flashReleaseWithoutVariableStore();
  return {};
}

void writeFlashReleasePair(const std::filesystem::path& folder, const std::string& name,
                           const std::vector<std::uint8_t>& flashImage) {
  writeReleasePair(folder, name, RealisticRelease().bytes(), flashImage);
}

void writeReleasePair(const std::filesystem::path& folder, const std::string& name,
                      const std::vector<std::uint8_t>& mapFile, const std::vector<std::uint8_t>& flashImage) {
  std::filesystem::create_directories(folder);
  // Existing files are replaced. The map file goes first; if it fails, the image is not written.
  const auto write = [&](const std::string& extension, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(folder / (name + extension), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test after flushing
    // catches both.
    if (!out.flush()) throw std::runtime_error("cannot write " + (folder / (name + extension)).string());
  };
  write(".qrn", mapFile);
  write(".bio", flashImage);
}

}  // namespace fixture
