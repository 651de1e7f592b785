// Records of the older versions, made from a saved record by the layout's
// rules, and the report of a generated workspace.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "WorkspaceFixture.h"
#include "platform/ComBSTR.h"
#include "platform/Global.h"
#include "server/report/Report.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "testing/IniTestFile.h"
#include "testing/TempFile.h"
#include "testing/builders/FlashReleases.h"

namespace workspace_test {
namespace {

std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Where the five strings end in a record: each is a byte count and its bytes.
std::size_t stringsEnd(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 32;
  for (int i = 0; i < 5; ++i) at += 4 + u32At(bytes, at);
  return at;
}

class WorkspaceVersions : public modules_test::RegisteredComponents {};

TEST_F(WorkspaceVersions, OlderRecordsReadTheirOwnLayout) {
  ReleaseFolder release;
  CComPtr<IWorkspace> source = builtWorkspace(release);
  const std::vector<std::uint8_t> current = savedBytes(source, FALSE);
  implOf(source)->m_lFlexPresent = 0;
  const std::size_t flagAt = savedBytes(source, FALSE).size() - 4;
  const std::size_t gapAt = stringsEnd(current);

  const auto make = [&](float version, bool gap, bool flag, bool modules) {
    std::vector<std::uint8_t> bytes(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(gapAt));
    const auto bits = std::bit_cast<std::uint32_t>(version);
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    if (gap) bytes.insert(bytes.end(), {0xAB, 0xCD});
    bytes.insert(bytes.end(), current.begin() + static_cast<std::ptrdiff_t>(gapAt),
                 current.begin() + static_cast<std::ptrdiff_t>(flagAt));
    if (flag)
      bytes.insert(bytes.end(), current.begin() + static_cast<std::ptrdiff_t>(flagAt),
                   current.begin() + static_cast<std::ptrdiff_t>(flagAt + 4));
    if (modules)
      bytes.insert(bytes.end(), current.begin() + static_cast<std::ptrdiff_t>(flagAt + 4), current.end());
    return bytes;
  };
  const struct {
    const char* name;
    float version;
    bool gap, flag, modules;
    VARIANT_BOOL flexAvailable;
    bool resavedHasModules;
  } cases[] = {
      {"3.0", 3.0f, false, true, true, VARIANT_TRUE, true},
      {"2.9", 2.9f, false, true, true, VARIANT_TRUE, true},
      {"2.85", 2.85f, true, true, true, VARIANT_TRUE, true},
      // The modules follow the fan control without a flag; saving again
      // keeps them (a non-zero flag) although IsFlexAvailable stays false.
      {"2.5", 2.5f, true, false, true, VARIANT_FALSE, true},
      {"1.0", 1.0f, true, false, false, VARIANT_FALSE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CComPtr<IWorkspace> workspace;
    ASSERT_EQ(CWorkspace::CreateInstance(&workspace), S_OK);
    ASSERT_EQ(loadBytes(workspace, make(c.version, c.gap, c.flag, c.modules)), S_OK);
    VARIANT_BOOL flexAvailable = 1;
    EXPECT_EQ(workspace->IsFlexAvailable(&flexAvailable), S_OK);
    EXPECT_EQ(flexAvailable, c.flexAvailable);
    CComBSTR id, expectedId;
    EXPECT_EQ(workspace->get_BIOSID(&id), S_OK);
    EXPECT_EQ(source->get_BIOSID(&expectedId), S_OK);
    EXPECT_TRUE(id == expectedId);
    const std::vector<std::uint8_t> again = savedBytes(workspace, FALSE);
    EXPECT_EQ(again.size() > flagAt + 4, c.resavedHasModules);
    if (!c.resavedHasModules) {
      ASSERT_EQ(again.size(), flagAt + 4);
      EXPECT_EQ(u32At(again, flagAt), 0u);  // the stream ends with four zero bytes
    }
  }
}

TEST_F(WorkspaceVersions, StoredMaskKeepsOnlyTheOfferedComponents) {
  ReleaseFolder release;
  std::vector<std::uint8_t> bytes = savedBytes(builtWorkspace(release), FALSE);
  bytes[28] = 0x7F;  // the mask follows the two flags of the property block
  CComPtr<IWorkspace> workspace;
  ASSERT_EQ(CWorkspace::CreateInstance(&workspace), S_OK);
  ASSERT_EQ(loadBytes(workspace, bytes), S_OK);
  LONG mask = 0;
  EXPECT_EQ(workspace->get_SubsystemMask(&mask), S_OK);
  EXPECT_EQ(mask, SUB_SYS_MASK_OFFERED);
}

TEST_F(WorkspaceVersions, ReportOfAGeneratedWorkspaceHasItsSectionsInOrder) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release);
  CComPtr<IReport> first, second;
  ASSERT_EQ(workspace->get_Report(&first), S_OK);
  ASSERT_EQ(workspace->get_Report(&second), S_OK);
  EXPECT_NE(first.p, second.p);
  std::tm fixed{};
  fixed.tm_year = 126;
  fixed.tm_mday = 1;
  fixed.tm_hour = 15;
  static_cast<CReport*>(first.p)->m_clock = [fixed] { return fixed; };
  const std::filesystem::path file = release.folder() / "report.txt";
  ASSERT_EQ(first->GenerateReport(CComBSTR(file.u16string().c_str()), 0x3F), S_OK);
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The release's temporary folder is the one varying text.
  std::string stable = text;
  const std::string folder = release.folder().string();
  for (std::size_t found; (found = stable.find(folder)) != std::string::npos;)
    stable.replace(found, folder.size(), "<release>");
  EXPECT_EQ(stable, ini_test::goldenText("server/workspace/tests/golden/report.txt"));
  std::size_t at = 0;
  for (const char* piece :
       {"Sun Jan 01 03:00:00 PM\r\n", "\r\nMy System\r\n", "\r\nSMBIOS\r\n", "Lock/\r\n",
        "Hide       Advanced\r\n", "\r\nFlex Modules\r\n", "Boot Logo", "Yes\r\n", "End of Report\r\n"}) {
    const std::size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece;
    at = found;
  }
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

}  // namespace
}  // namespace workspace_test
