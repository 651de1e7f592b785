// Every tool answers -h and --help with its usage and refuses an option it
// does not take, before it writes anything: an option is never taken for a
// folder or a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ToolRun.h"

namespace tools_test {
namespace {

namespace fs = std::filesystem;

// Runs each tool of a table as a separate process in a scratch folder and checks its exit code,
// its two output streams and what it left behind. The parameterized tests put one option before
// operands the tool could act on, so an option mistaken for a folder or file would show up as
// something written. A last test covers "--" with one tool.
struct Tool {
  const char* name;
  const char* program;
  std::vector<std::string> operands;  // ones the tool would act on
};
void PrintTo(const Tool& tool, std::ostream* out) { *out << tool.name; }

// The name has to match the tool's own usage text, because usage() builds the expected "usage:
// qrn-regsvr " from it.
const Tool kTools[] = {
    {"qrn-sample-release", QRN_SAMPLE_RELEASE_TOOL, {"out"}},
    {"qrn-flash-release", QRN_FLASH_RELEASE_TOOL, {"out", "board"}},
    {"qrn-sample-workspace", QRN_SAMPLE_WORKSPACE_TOOL, {"board.qrn", "board.qrw"}},
    {"qrn-regsvr", QRN_REGSVR_TOOL, {QRN_SERVER_LIBRARY}},
    {"qrn-app-icon", QRN_APP_ICON_TOOL, {"icon.png", "32"}},
    {"qrn-product-key", QRN_PRODUCT_KEY_TOOL, {"dos"}},
    {"qrn-swap-folders", QRN_SWAP_FOLDERS_TOOL, {"one", "two"}},
};

class ToolArgumentsTest : public ::testing::TestWithParam<Tool> {
 protected:
  // For qrn-flash-release and "-x" the arguments become "-x", "out", "board".
  ToolRun run(const std::string& first) {
    std::vector<std::string> arguments{first};
    arguments.insert(arguments.end(), GetParam().operands.begin(), GetParam().operands.end());
    return runTool(GetParam().program, arguments, folder_.path());
  }
  bool madeNothing() const { return fs::is_empty(folder_.path()); }
  std::string usage() const { return std::string("usage: ") + GetParam().name + " "; }

  // gtest builds a new fixture for each test and tool, but the runs within one loop share this
  // folder, so something left by the first option also fails the later ones.
  const ScratchFolder folder_;
};

TEST_P(ToolArgumentsTest, HelpWritesTheUsageAndEndsWithZero) {
  for (const char* help : {"--help", "-h"}) {
    const ToolRun outcome = run(help);
    EXPECT_EQ(outcome.exitCode, 0) << help;
    // rfind with position 0 can match only at the start, so the usage must be the first thing
    // written.
    EXPECT_EQ(outcome.output.rfind(usage(), 0), 0u) << help << ": " << outcome.output;
    EXPECT_EQ(outcome.errors, "") << help;
    EXPECT_TRUE(madeNothing()) << help;
  }
}

TEST_P(ToolArgumentsTest, AnOptionItDoesNotTakeIsRefusedWithTheUsage) {
  for (const char* option : {"-x", "--folder", "-"}) {
    const ToolRun outcome = run(option);
    EXPECT_EQ(outcome.exitCode, 2) << option;
    EXPECT_EQ(outcome.output, "") << option;
    // The newline closes the match: without it, a message about "-x" would also satisfy the search
    // for "-".
    EXPECT_NE(outcome.errors.find(std::string("unknown option ") + option + "\n"), std::string::npos)
        << option << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(usage()), std::string::npos) << option << ": " << outcome.errors;
    EXPECT_TRUE(madeNothing()) << option;
  }
}

// gtest allows no dashes in parameter names, so "qrn-app-icon" becomes "qrnappicon"; names must
// stay distinct once the dashes are gone.
INSTANTIATE_TEST_SUITE_P(Tools, ToolArgumentsTest, ::testing::ValuesIn(kTools), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (*c != '-') name += *c;
  return name;
});

// After "--" an argument that starts with '-' is an operand.
TEST(ToolOperands, AfterTwoDashesAnOperandMayStartWithADash) {
  const ScratchFolder folder;
  const ToolRun outcome = runTool(QRN_SAMPLE_RELEASE_TOOL, {"--", "-release"}, folder.path());
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_TRUE(fs::exists(folder.path() / "-release" / "QSMB0412.qrn"));
}

}  // namespace
}  // namespace tools_test
