#pragma once
// The server object over generated releases: a folder with the first and
// the second release of the board, and short ways to change and read the
// components a move carries over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorkspaceFixture.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "server/typelib/QrnSEServer.h"
#include "server/typelib/SubsystemMask.h"

namespace server_test {

// "first" (the board's release with a logo) and "second" (its next release,
// with another BIOS ID), each a .qrn + .bio pair, in one temporary folder.
struct TwoReleases {
  TwoReleases();
  std::filesystem::path folder() const { return anchor.path().parent_path(); }
  CComBSTR path(const std::string& name) const { return CComBSTR((folder() / name).u16string().c_str()); }
  CComBSTR first() const { return path("first.qrn"); }
  CComBSTR second() const { return path("second.qrn"); }
  // Writes another release pair into the folder; answers its map file.
  CComBSTR add(const std::string& name, const std::vector<std::uint8_t>& image) const;
  fixture::TempFile anchor;
};

// A server object of this library (not through the registry) beside the two
// releases; the engine and the server are registered.
class ServerOverReleases : public modules_test::RegisteredComponents {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new workspace that must be created.
  CComPtr<IWorkspace> created(const CComBSTR& mapFile, LONG mask = SUB_SYS_MASK_OFFERED);
  CComPtr<IServer> server;
  TwoReleases releases;
};

inline constexpr char16_t kSecondBiosId[] = u"QRN.86A.0043.2007.1012";

std::u16string text(const CComBSTR& value);
bool contains(const std::vector<std::u16string>& names, std::u16string_view name);

// Setup settings by their name anywhere in the tree.
CComPtr<ISettingNode> settingNamed(IWorkspace* workspace, std::u16string_view name);
std::u16string currentChoiceName(ISettingNode* setting);
// Makes the first choice that is not the current one current; answers its name.
std::u16string chooseAnotherChoice(ISettingNode* setting);

// Fan-control settings in walk order.
std::vector<CComPtr<IThermSetting>> thermSettings(IWorkspace* workspace);
// The first fan-control setting that is a range (no choices).
CComPtr<IThermSetting> firstRangeSetting(IWorkspace* workspace);
LONG longValue(IThermSetting* setting);
// The range's maximum, or its minimum where the maximum is the current value.
LONG anotherAllowedValue(IThermSetting* setting);
bool bolded(IThermSetting* setting);

CComPtr<ISmbiosNode> firstSmbiosNode(IWorkspace* workspace);
std::u16string workspaceText(IWorkspace* workspace, HRESULT (IWorkspace::*getter)(BSTR*));
LONG maskOf(IWorkspace* workspace);
CComPtr<IFlex> flexOf(IWorkspace* workspace);
std::vector<std::u16string> missingModules(IFlex* flex);

}  // namespace server_test
