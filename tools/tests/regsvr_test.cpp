// qrn-regsvr tells why a registration failed when a registry file was
// refused: beside its failure line, once, what was refused, why, and what to
// do, as the platform words it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ToolRun.h"
#include "platform/HResult.h"
#include "platform/Registry.h"
#include "platform/RegistryTrust.h"
#include "testing/ScopedVariable.h"

namespace tools_test {
namespace {

namespace fs = std::filesystem;

TEST(RegisterServer, ARefusedRegistryFileIsNamedOnceBesideTheFailure) {
  const ScratchFolder scratch;
  const fs::path& folder = scratch.path();
  const fs::path open = folder / "open";
  fs::create_directories(open);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);  // others may replace the file: it is not read
  const fs::path registry = open / "registry";
  const fixture::ScopedVariable userRegistry("QRN_REGISTRY_FILE", registry.string());

  // The platform's own words for this refusal, as this process meets it.
  // A registration writes the file, so it is its creation that is refused.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  const std::string refusal = takeRegistryRefusal();
  ASSERT_NE(refusal.find(open.string()), std::string::npos) << refusal;

  const ToolRun outcome = runTool(QRN_REGSVR_TOOL, {QRN_SERVER_LIBRARY}, folder);
  EXPECT_EQ(outcome.exitCode, 5);
  EXPECT_NE(outcome.errors.find("qrn-regsvr: DllRegisterServer failed with 0x80070005\n"), std::string::npos)
      << outcome.errors;
  const std::size_t said = outcome.errors.find(refusal + "\n");
  ASSERT_NE(said, std::string::npos) << outcome.errors;
  EXPECT_EQ(outcome.errors.find(refusal, said + refusal.size()), std::string::npos) << outcome.errors;
  EXPECT_FALSE(fs::exists(registry));
}

}  // namespace
}  // namespace tools_test
