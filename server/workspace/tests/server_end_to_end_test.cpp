// A client's whole session through the registry: the server created by its
// ProgID, a workspace made from a generated release, changed in every
// component, saved, opened, written out as the settings INI, the flash image,
// the floppy's batch file and its autoexec.bat call, reported and moved to
// the board's next release; once more with the move driven by name through
// IDispatch. Each step is a member of the fixture.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ImageReadBack.h"
#include "ServerFixture.h"
#include "platform/ComRuntime.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/Variant.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/IniTestFile.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/RealisticRelease.h"

namespace server_test {
namespace {

// Calls a member by name; the arguments in declaration order.
HRESULT invokeByName(IDispatch* object, const char16_t* member, std::vector<VARIANT> args, VARIANT* result,
                     WORD flags = DISPATCH_METHOD) {
  // GetIDsOfNames takes a pointer to non-const text, hence the cast.
  LPOLESTR name = const_cast<LPOLESTR>(member);
  DISPID dispid = 0;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispid);
  if (FAILED(hr)) return hr;
  // DISPPARAMS holds the arguments last to first, so (a, b, c) is passed as {c, b, a}. The vector
  // is the function's own copy, but the strings, interfaces and references in it still belong to
  // the caller and are not cleared here.
  std::reverse(args.begin(), args.end());
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  // Callers may pass a VARIANT that was never initialized.
  if (result) VariantInit(result);
  return object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

CComBSTR wide(const std::filesystem::path& path) { return CComBSTR(path.u16string().c_str()); }

// The text of one INI section, from its header to the next one.
std::string sectionOf(const std::string& ini, const std::string& name) {
  // The header is matched together with the line end before it, so a section on the very first
  // line is not found. A missing section gives an empty string.
  const std::size_t start = ini.find("\r\n[" + name + "]\r\n");
  if (start == std::string::npos) return {};
  // The match itself begins with a line end and a bracket, so the search starts two characters
  // further on to reach the next header. The last section runs to the end of the text.
  const std::size_t end = ini.find("\r\n[", start + 2);
  return ini.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The callee writes straight into the caller's variable, which must match the type given and live
// until the call returns.
VARIANT byRef(VARTYPE type, void* value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = static_cast<VARTYPE>(VT_BYREF | type);
  v.byref = value;
  return v;
}

// The steps share the server, the workspace and the values chosen, so their order in a test
// matters. An ASSERT that fails leaves only the step it stands in.
class EndToEndTest : public modules_test::RegisteredComponents {
 protected:
  void TearDown() override {
    // The workspace goes before the server that made it, and both before the base fixture's own
    // teardown.
    workspace.Release();
    server.Release();
    RegisteredComponents::TearDown();
  }

  void createServerByProgId() {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"qUarnex.Server", &clsid), S_OK);
    CLSID versioned{};
    ASSERT_EQ(CLSIDFromProgID(u"qUarnex.Server.1", &versioned), S_OK);
    // The ProgID with and without a version must lead to the same class.
    EXPECT_EQ(clsid, versioned);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IServer, reinterpret_cast<void**>(&server)),
              S_OK);
    ASSERT_TRUE(server);
  }

  void askAboutTheRelease() {
    // Both answers start as false, so a true one has to come from the server.
    VARIANT_BOOL flex = VARIANT_FALSE, zephrane = VARIANT_FALSE;
    ASSERT_EQ(server->IsFlexBios(releases.first(), &flex), S_OK);
    EXPECT_EQ(flex, VARIANT_TRUE);
    ASSERT_EQ(server->IsZephraneBIOS(releases.first(), &zephrane), S_OK);
    EXPECT_EQ(zephrane, VARIANT_TRUE);
  }

  void createWorkspace() {
    ASSERT_EQ(server->NewWorkspace(SUB_SYS_MASK_OFFERED, releases.first(), &workspace), S_OK);
    EXPECT_EQ(maskOf(workspace), SUB_SYS_MASK_OFFERED);
    EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_BIOSID), u"QRN.86A.0042.2007.0805");
  }

  // Picks values that differ from the current ones instead of fixed ones and keeps them in the
  // fixture, so that expectTheChanges can look for them after reopening and after the move.
  void changeEveryComponent() {
    const CComPtr<ISettingNode> quietBoot = settingNamed(workspace, u"[CHECKBOX] Quiet Boot");
    chosenQuietBoot = chooseAnotherChoice(quietBoot);
    ASSERT_EQ(quietBoot->put_Locked(VARIANT_TRUE), S_OK);
    chosenLanguage = chooseAnotherChoice(settingNamed(workspace, u"Language"));
    ASSERT_EQ(firstSmbiosNode(workspace)->put_Value(CComBSTR(u"Board 7")), S_OK);
    const CComPtr<IThermSetting> fan = firstRangeSetting(workspace);
    fanValue = anotherAllowedValue(fan);
    ASSERT_EQ(fan->put_Value(CComVariant(fanValue)), S_OK);
    ASSERT_EQ(modules_test::moduleNamed(flexOf(workspace), u"Network Stack")->put_InUpdate(VARIANT_TRUE),
              S_OK);
    // This module is expected to be missing from the second release, whereas Network Stack should
    // carry over; the move needs one of each.
    ASSERT_EQ(modules_test::moduleNamed(flexOf(workspace), u"Francais")->put_InUpdate(VARIANT_TRUE), S_OK);
  }

  // Runs both on the reopened workspace and on the moved one. It therefore leaves out Francais,
  // which does not survive the move; saveAndOpen checks that module itself.
  void expectTheChanges(const std::u16string& biosId) {
    EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_BIOSID), biosId);
    const CComPtr<ISettingNode> quietBoot = settingNamed(workspace, u"[CHECKBOX] Quiet Boot");
    EXPECT_EQ(currentChoiceName(quietBoot), chosenQuietBoot);
    VARIANT_BOOL locked = VARIANT_FALSE;
    EXPECT_EQ(quietBoot->get_Locked(&locked), S_OK);
    EXPECT_EQ(locked, VARIANT_TRUE);
    EXPECT_EQ(currentChoiceName(settingNamed(workspace, u"Language")), chosenLanguage);
    CComBSTR smbios;
    EXPECT_EQ(firstSmbiosNode(workspace)->get_Value(&smbios), S_OK);
    EXPECT_EQ(text(smbios), u"Board 7");
    EXPECT_EQ(longValue(firstRangeSetting(workspace)), fanValue);
    EXPECT_TRUE(contains(modules_test::selectedNames(flexOf(workspace)), u"Network Stack"));
  }

  void saveAndOpen() {
    const CComBSTR file = releases.path("session.qrw");
    ASSERT_EQ(server->SaveWorkspace(workspace, file), S_OK);
    ASSERT_EQ(server->CloseWorkspace(workspace), S_OK);
    // The old workspace is closed and let go first, so what is checked below was read from the
    // file. This also empties the pointer before its address is handed out for the new one.
    workspace.Release();
    ASSERT_EQ(server->OpenWorkspace(file, &workspace), S_OK);
    VARIANT_BOOL requiresSave = VARIANT_TRUE;
    EXPECT_EQ(workspace->get_RequiresSave(&requiresSave), S_OK);
    EXPECT_EQ(requiresSave, VARIANT_FALSE);
    EXPECT_TRUE(contains(modules_test::selectedNames(flexOf(workspace)), u"Francais"));
    expectTheChanges(u"QRN.86A.0042.2007.0805");
  }

  // The settings INI as the workspace now writes it; every line ends in CR LF.
  std::string dumpedIni(const char* name) {
    const std::filesystem::path file = releases.folder() / name;
    EXPECT_EQ(workspace->DumpIni(wide(file), SUB_SYS_MASK_OFFERED, 0), S_OK);
    const std::string ini = ini_test::fileText(file);
    EXPECT_FALSE(ini.empty());
    // Visits each LF and looks at the character before it. An LF at position 0 has none and fails
    // through the at > 0 test without an access before the start.
    for (std::size_t at = ini.find('\n'); at != std::string::npos; at = ini.find('\n', at + 1))
      EXPECT_TRUE(at > 0 && ini[at - 1] == '\r') << "a bare LF at " << at;
    return ini;
  }

  // Has to run before changeEveryComponent, since this text is the baseline for the changed setup
  // data.
  void keepTheNewWorkspacesIni() { unchangedIni = dumpedIni("unchanged.ini"); }

  void expectIniShowsTheChanges(const std::string& biosId) {
    const std::string ini = dumpedIni("settings.ini");
    // Header and key are matched as one piece, so the key must be the first in its section. With a
    // fanValue of 60, the fan line sought below is TempLow(Celsius)=60 directly under
    // [Therm.ZoneA].
    EXPECT_NE(ini.find("\r\n[ReferenceSystem]\r\nReferenceID=" + biosId + "\r\n"), std::string::npos);
    EXPECT_NE(ini.find("\r\n[SMBIOS.Values]\r\nSystemManufacturer=Board 7\r\n"), std::string::npos);
    EXPECT_NE(ini.find("\r\n[Therm.ZoneA]\r\nTempLow(Celsius)=" + std::to_string(fanValue) + "\r\n"),
              std::string::npos);
    const auto setupData = [](const std::string& text) {
      // Both sections are joined, so a difference in either one counts as a change.
      return sectionOf(text, "Configuration.ImageData0") + sectionOf(text, "Configuration.ImageData1");
    };
    EXPECT_NE(ini.find("\r\nVariableData1="), std::string::npos);
    EXPECT_NE(setupData(ini), setupData(unchangedIni)) << "the changed settings";
  }

  // The image, read back by the engine, holds the selection and the setup and
  // SMBIOS variables as changed; the workspace's own selection stays.
  void expectImageCarriesTheChanges() {
    // Taken before the image is written and compared again at the end, to show that writing it
    // does not alter the workspace's selection.
    const std::vector<std::u16string> selected = modules_test::selectedNames(flexOf(workspace));
    const std::filesystem::path file = releases.folder() / "custom.bio";
    ASSERT_EQ(workspace->DumpBio(wide(file), SUB_SYS_MASK_FLEX | SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS),
              S_OK);
    const auto image = workspace_test::imageAt(file);
    const auto stored = workspace_test::imageAt(releases.folder() / "first.bio");
    // imageAt gives null for a file the reader does not accept, and both images are dereferenced
    // below.
    ASSERT_TRUE(image && stored);
    // The image keeps its own module order.
    std::vector<std::u16string> inImage = workspace_test::selectedIn(*image), inWorkspace = selected;
    std::sort(inImage.begin(), inImage.end());
    std::sort(inWorkspace.begin(), inWorkspace.end());
    EXPECT_EQ(inImage, inWorkspace);
    EXPECT_TRUE(contains(selected, u"Network Stack"));
    EXPECT_TRUE(contains(selected, u"Francais"));
    // Equality with the expected bytes would also hold if no setting had changed, so at least one
    // of the two stores must differ from the stored image as well.
    bool setupChanged = false;
    for (const auto& [vendor, name] : {std::pair{fixture::RealisticRelease::kSetupStore, u"Setup"},
                                       std::pair{fixture::RealisticRelease::kExtraStore, u"Extra"}}) {
      const workspace_test::Bytes written = workspace_test::contentsOf(*image, vendor, name);
      // The expected bytes take the masked bits from the workspace and the others from the
      // release: stored 0x5A, mask 0x0F and data 0x03 give 0x50 | 0x03 = 0x53.
      EXPECT_EQ(written, workspace_test::setupVariableExpected(workspace, *stored, name));
      setupChanged = setupChanged || written != workspace_test::contentsOf(*stored, vendor, name);
    }
    EXPECT_TRUE(setupChanged);
    // The length 8 keeps the terminating zero, which the variable holds too; without it the string
    // would end after the 7 visible characters.
    const std::string board("Board 7\0", 8);
    EXPECT_EQ(workspace_test::contentsOf(*image, fixture::kSmbiosVendor,
                                         workspace_test::smbiosVariableName(firstSmbiosNode(workspace))),
              workspace_test::Bytes(board.begin(), board.end()));
    EXPECT_EQ(modules_test::selectedNames(flexOf(workspace)), selected);
  }

  // The floppy's batch file with every step, as the batch output's golden
  // file; autoexec.bat gets the call after what it held.
  void expectFloppyFiles() {
    const CComBSTR folder = wide(releases.folder());
    ASSERT_EQ(workspace->DumpBatchToFloppy(folder, CComBSTR(u"SETUP"), CComBSTR(u"BIOS.BIO"),
                                           SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_ENVCTL, 3),
              S_OK);
    EXPECT_EQ(ini_test::fileText(releases.folder() / "qrn.bat"),
              ini_test::goldenText("server/workspace/tests/golden/qrn_full.bat"));
    const std::filesystem::path autoexec = releases.folder() / "autoexec.bat";
    const std::string before = "PATH A:\\\r\n";
    // The file is given a line of its own first, so the comparison shows that the call is appended
    // and the old text kept.
    modules_test::writeFile(autoexec, std::vector<std::uint8_t>(before.begin(), before.end()));
    ASSERT_EQ(workspace->ModifyAutoexecBatFile(folder), S_OK);
    EXPECT_EQ(
        ini_test::fileText(autoexec),
        before + "\r\n@echo off\r\n\r\n\r\n:: Call Tavix(R) Quarnel batch file.\r\n\r\nCall qrn.bat \r\n");
  }

  // The report names the release and shows what was changed.
  void expectReportShows(const std::string& biosId) {
    CComPtr<IReport> report;
    ASSERT_EQ(workspace->get_Report(&report), S_OK);
    const std::filesystem::path file = releases.folder() / "report.txt";
    ASSERT_EQ(report->GenerateReport(CComBSTR(file.u16string().c_str()), SUB_SYS_MASK_OFFERED), S_OK);
    const std::vector<std::uint8_t> bytes = modules_test::readFile(file);
    const std::string content(bytes.begin(), bytes.end());
    // The tabs and the space before the ID are part of the match, so the report's column layout is
    // checked with it.
    EXPECT_NE(content.find("BIOS ID\t\t\t " + biosId), std::string::npos);
    EXPECT_NE(content.find("Board 7"), std::string::npos);
  }

  void queryTheMove() {
    const CComPtr<IFlex> modules = flexOf(workspace);
    // The variable works both ways: it carries the request in and holds the server's answer
    // afterwards.
    HRESULT flags = QRN_UPDATE_QUERY;
    CComBSTR splash;
    ASSERT_EQ(server->UpdateFlexWorkspace(workspace, releases.second(), &flags, &splash), S_OK);
    EXPECT_EQ(flags, QRN_S_LOGO_BOTH);
    EXPECT_EQ(splash.Length(), 0u);
    // The reference in modules keeps the old object alive, so an equal address proves that the
    // component was not replaced.
    EXPECT_EQ(flexOf(workspace).p, modules.p);
    EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_MapFilePath), text(releases.first()));
    VARIANT_BOOL requiresSave = VARIANT_TRUE;
    EXPECT_EQ(workspace->get_RequiresSave(&requiresSave), S_OK);
    // The query must leave the workspace clean, which can be seen only because saveAndOpen left it
    // without unsaved changes.
    EXPECT_EQ(requiresSave, VARIANT_FALSE);
  }

  void moveToTheSecondRelease() {
    HRESULT flags = QRN_UPDATE_CARRY_MODULES;
    CComBSTR splash;
    ASSERT_EQ(server->UpdateFlexWorkspace(workspace, releases.second(), &flags, &splash), S_OK);
    // The list is read right after the module step, before the other components are moved.
    const std::vector<std::u16string> missing = missingModules(flexOf(workspace));
    EXPECT_TRUE(contains(missing, u"Francais"));
    EXPECT_FALSE(contains(missing, u"Network Stack"));
    ASSERT_EQ(server->UpdateNonFlexWorkspace(workspace, releases.second()), S_OK);
    VARIANT_BOOL lost = VARIANT_TRUE;
    // This call names no workspace, so it comes last, on the same server that made the two calls
    // before it. The flag starts as true so that a false has to come from the server.
    ASSERT_EQ(server->UpdateThermalSettings(&lost), S_OK);
    EXPECT_EQ(lost, VARIANT_FALSE);
    expectMovedWorkspace();
  }

  void expectMovedWorkspace() {
    expectTheChanges(kSecondBiosId);
    EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_MapFilePath), text(releases.second()));
    // A module expected from the second release, which shows that the list is the new one and not
    // the old one with a new path.
    EXPECT_TRUE(contains(modules_test::listNames(flexOf(workspace)), u"Remote Management"));
    EXPECT_TRUE(bolded(firstRangeSetting(workspace)));
    VARIANT_BOOL requiresSave = VARIANT_FALSE;
    EXPECT_EQ(workspace->get_RequiresSave(&requiresSave), S_OK);
    EXPECT_EQ(requiresSave, VARIANT_TRUE);
  }

  // Declared first and so destroyed last: the releases outlast the server and the workspace that
  // use them.
  TwoReleases releases;
  CComPtr<IServer> server;
  CComPtr<IWorkspace> workspace;
  std::u16string chosenQuietBoot, chosenLanguage;
  std::string unchangedIni;
  LONG fanValue = 0;
};

// The baseline INI comes before the changes, and the query before the move, while the workspace is
// still saved and on the first release. The INI and the report are then written again to show the
// same changes under the second BIOS ID.
TEST_F(EndToEndTest, ASessionCreatesChangesSavesOpensWritesOutputsReportsAndMovesAWorkspace) {
  createServerByProgId();
  askAboutTheRelease();
  createWorkspace();
  keepTheNewWorkspacesIni();
  changeEveryComponent();
  saveAndOpen();
  expectIniShowsTheChanges("QRN.86A.0042.2007.0805");
  expectImageCarriesTheChanges();
  expectFloppyFiles();
  expectReportShows("QRN.86A.0042.2007.0805");
  queryTheMove();
  moveToTheSecondRelease();
  expectIniShowsTheChanges("QRN.86A.0043.2007.1012");
  expectReportShows("QRN.86A.0043.2007.1012");
}

// Makes the same calls as moveToTheSecondRelease, with a query first, but through names and
// VARIANT arguments, and ends in the same expectations.
TEST_F(EndToEndTest, TheMoveDrivenByNameThroughIDispatch) {
  createServerByProgId();
  createWorkspace();
  changeEveryComponent();
  CComQIPtr<IDispatch> dispatch(server.p);
  ASSERT_TRUE(dispatch);
  CComQIPtr<IDispatch> workspaceDispatch(workspace.p);
  // Kept in a variable because the arguments below only borrow its string, which must last through
  // all the calls.
  const CComBSTR second = releases.second();
  const auto inWorkspace = [&] {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    // The pointer is stored without a reference of its own. That holds because workspaceDispatch
    // outlives the calls and the VARIANT is never cleared.
    v.pdispVal = workspaceDispatch;
    return v;
  };
  const auto inText = [](BSTR value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = value;
    return v;
  };

  VARIANT answer;
  ASSERT_EQ(invokeByName(dispatch, u"IsFlexBios", {inText(second)}, &answer), S_OK);
  EXPECT_EQ(answer.vt, VT_BOOL);
  EXPECT_EQ(answer.boolVal, VARIANT_TRUE);

  SCODE flags = QRN_UPDATE_QUERY;
  BSTR splash = nullptr;
  ASSERT_EQ(invokeByName(dispatch, u"UpdateFlexWorkspace",
                         {inWorkspace(), inText(second), byRef(VT_ERROR, &flags), byRef(VT_BSTR, &splash)},
                         nullptr),
            S_OK);
  EXPECT_EQ(flags, QRN_S_LOGO_BOTH);
  EXPECT_EQ(workspaceText(workspace, &IWorkspace::get_MapFilePath), text(releases.first()));
  // The returned string belongs to the caller. It is freed and set to null before the variable is
  // used for the next call.
  SysFreeString(splash);
  splash = nullptr;
  // The query has overwritten flags with its answer, so the request must be set anew.
  flags = QRN_UPDATE_CARRY_MODULES;
  ASSERT_EQ(invokeByName(dispatch, u"UpdateFlexWorkspace",
                         {inWorkspace(), inText(second), byRef(VT_ERROR, &flags), byRef(VT_BSTR, &splash)},
                         nullptr),
            S_OK);
  SysFreeString(splash);
  ASSERT_EQ(invokeByName(dispatch, u"UpdateNonFlexWorkspace", {inWorkspace(), inText(second)}, nullptr),
            S_OK);
  VARIANT_BOOL lost = VARIANT_TRUE;
  ASSERT_EQ(invokeByName(dispatch, u"UpdateThermalSettings", {byRef(VT_BOOL, &lost)}, nullptr), S_OK);
  EXPECT_EQ(lost, VARIANT_FALSE);
  expectMovedWorkspace();
}

}  // namespace
}  // namespace server_test
