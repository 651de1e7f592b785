#pragma once
// The outputs' tests: a generated workspace with one change in each
// component, and a folder's files captured whole, so that a failed output
// can be shown to have left every file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "WorkspaceFixture.h"
#include "server/fancontrol/tests/ThermTestSupport.h"
#include "server/setup/tests/ConfigBuildTestSupport.h"
#include "server/smbios/tests/SmbiosTestSupport.h"
#include "testing/IniTestFile.h"

namespace workspace_test {

inline CComBSTR wide(const std::filesystem::path& path) { return CComBSTR(path.u16string().c_str()); }

// Language set to Deutsch, the system manufacturer "Board X", the product a
// question, a fan zone's low temperature 30 and Network Boot selected.
inline CComPtr<IWorkspace> changedWorkspace(const ReleaseFolder& release) {
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  CComPtr<ICmos> cmos;
  EXPECT_EQ(workspace->get_Cmos(&cmos), S_OK);
  CComPtr<IGroupNode> root;
  EXPECT_EQ(cmos->get_DataTree(&root), S_OK);
  CSettingNode* language = build_test::settingAt(root, "Main/Language");
  if (language) {
    walkList<IChoiceNode>(build_test::choicesOf(language).p, [&](IChoiceNode* choice) {
      if (build_test::nameText(choice) == "Deutsch") {
        EXPECT_EQ(language->put_CurrentChoice(choice), S_OK);
      }
      return S_OK;
    });
  }

  CComPtr<ISmbiosList> smbios;
  EXPECT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  EXPECT_EQ(smbios_test::nodeAt(smbios, 0)->put_Value(CComBSTR(u"Board X")), S_OK);
  CComPtr<ISmbiosNode> product = smbios_test::nodeAt(smbios, 1);
  EXPECT_EQ(product->put_Prompt(VARIANT_TRUE), S_OK);
  EXPECT_EQ(product->put_Value(CComBSTR(u"Product name?")), S_OK);

  CComPtr<ITherm> therm;
  EXPECT_EQ(workspace->get_Therm(&therm), S_OK);
  EXPECT_EQ(therm_test::settingByTag(therm_test::rootOf(therm), 3100)->put_Value(CComVariant(u"30")), S_OK);

  CComPtr<IFlex> flex;
  EXPECT_EQ(workspace->get_Flex(&flex), S_OK);
  EXPECT_EQ(modules_test::moduleNamed(flex, u"Network Boot")->put_InUpdate(VARIANT_TRUE), S_OK);
  return workspace;
}

// What an output must leave of the modules as it found them: the engine's
// saved state, the dirty flag and the selection.
struct ModuleState {
  std::vector<std::uint8_t> saved;
  VARIANT_BOOL dirty = 0;
  std::vector<std::u16string> selected;
  bool operator==(const ModuleState&) const = default;
};

inline ModuleState moduleStateOf(IWorkspace* workspace) {
  CComPtr<IFlex> flex;
  EXPECT_EQ(workspace->get_Flex(&flex), S_OK);
  ModuleState state;
  CComPtr<IPersistStreamInit> persist;
  EXPECT_EQ(flex->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  CComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EXPECT_EQ(persist->Save(stream, FALSE), S_OK);
  state.saved = modules_test::bytesOfStream(stream);
  EXPECT_EQ(flex->get_IsDirty(&state.dirty), S_OK);
  state.selected = modules_test::selectedNames(flex);
  return state;
}

// Every file of a folder (not below it) by name, with its bytes.
using FolderFiles = std::map<std::string, std::string>;
inline FolderFiles filesIn(const std::filesystem::path& folder) {
  FolderFiles files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? ini_test::fileText(entry.path()) : "(folder)";
  return files;
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  modules_test::writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace workspace_test
