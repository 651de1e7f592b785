#pragma once
// The flash images of the test releases, shared by every test that needs a
// module image, and the .qrn + .bio pair writer.
//
// The first release of board A (flashReleaseWithLogo), in image order:
//   Boot Logo        logo, default-selected, takes a picture of up to 256 KiB
//   Board Badge      badge, default-selected
//   Francais, English, Deutsch   languages (image order is not name order); English is the default
//   Network Boot     requires Network Stack; neither is a default
//   Network Stack
//   Platform Security  locked and selected, not user-updateable
//   Diagnostics Suite  too large for the space left: selecting it makes size remaining negative
// and a variable store with "Setup" and "OemDefault" of kSetupVendor, the
// release map's own "Setup" and "Extra" (RealisticRelease), and the eight
// SMBIOS string variables of kSmbiosVendor. Every module stores its default
// as its selection.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/builders/FlashImageBuilder.h"

namespace fixture {

inline constexpr GUID kFlashLogo = makeGuid("0A1E0001-0000-4000-8000-00000000A001");
inline constexpr GUID kFlashBadge = makeGuid("0A1E0002-0000-4000-8000-00000000A002");
inline constexpr GUID kFlashFrench = makeGuid("0A1E0003-0000-4000-8000-00000000A003");
inline constexpr GUID kFlashEnglish = makeGuid("0A1E0004-0000-4000-8000-00000000A004");
inline constexpr GUID kFlashGerman = makeGuid("0A1E0005-0000-4000-8000-00000000A005");
inline constexpr GUID kFlashNetworkBoot = makeGuid("0A1E0006-0000-4000-8000-00000000A006");
inline constexpr GUID kFlashNetworkStack = makeGuid("0A1E0007-0000-4000-8000-00000000A007");
inline constexpr GUID kFlashSecurity = makeGuid("0A1E0008-0000-4000-8000-00000000A008");
inline constexpr GUID kFlashDiagnostics = makeGuid("0A1E0009-0000-4000-8000-00000000A009");
// Only in the second release.
inline constexpr GUID kFlashRemoteManagement = makeGuid("0A1E000A-0000-4000-8000-00000000A00A");

inline constexpr GUID kSetupVendor = makeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
inline constexpr GUID kSmbiosVendor = makeGuid("70E56C5E-280C-44B0-A497-09681ABC375E");
// The 8-character keys that follow an SMBIOS variable's name: one for the
// first seven strings, one for the asset tag.
inline constexpr char16_t kSmbiosKeyStrings[] = u"SMBIOS01";
inline constexpr char16_t kSmbiosKeyAssetTag[] = u"SMBIOS02";

inline constexpr std::uint32_t kFlashCapacity = 1u << 20;
inline constexpr std::uint32_t kFlashFixedSize = 128u << 10;
inline constexpr std::uint32_t kFlashLogoMax = 256u << 10;
inline constexpr std::uint32_t kFlashSetupSize = 256;
// Each SMBIOS variable's declared room: a question of 70 characters and its zero.
inline constexpr std::uint32_t kSmbiosVariableRoom = 71;

// The description of the first release, for tests that change one thing.
FlashImageSpec flashReleaseWithLogoSpec();
std::vector<std::uint8_t> flashReleaseWithLogo();
// The same board's next release: Francais gone, Remote Management new, logo kept.
std::vector<std::uint8_t> flashSecondRelease();
// The first release without its logo module.
std::vector<std::uint8_t> flashReleaseWithoutLogo();
// A flash image that is no module image (no modules, module flag clear).
std::vector<std::uint8_t> flashPlainImage();
// The first release without a variable store.
std::vector<std::uint8_t> flashReleaseWithoutVariableStore();
// The first release as older releases declared the SMBIOS variables: room for
// each string's maximum length and its zero only, too little for a question.
std::vector<std::uint8_t> flashReleaseWithNarrowSmbiosVariables();

// The release fixtures by name, for the command-line writer: "logo",
// "second", "nologo", "plain", "novars"; empty for another name.
std::vector<std::uint8_t> flashReleaseByName(const std::string& name);

// Writes <folder>/<name>.qrn (the realistic map file) and <folder>/<name>.bio.
void writeFlashReleasePair(const std::filesystem::path& folder, const std::string& name,
                           const std::vector<std::uint8_t>& flashImage);
// Writes <folder>/<name>.qrn and <folder>/<name>.bio from the given bytes.
void writeReleasePair(const std::filesystem::path& folder, const std::string& name,
                      const std::vector<std::uint8_t>& mapFile, const std::vector<std::uint8_t>& flashImage);

}  // namespace fixture
