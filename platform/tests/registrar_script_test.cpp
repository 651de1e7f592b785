// The registration script parser on scripts that nest keys deeply.

#include <gtest/gtest.h>

#include <string>

#include "platform/RegistrarScript.h"
#include "platform/tests/TestCaseNames.h"

namespace {

// HKCR with `depth` keys, each inside the block of the one before.
std::string nestedScript(int depth) {
  std::string script = "HKCR {";
  for (int i = 0; i < depth; ++i) script += " k {";
  for (int i = 0; i < depth; ++i) script += " }";
  return script + " }";
}

int depthOf(const RegistrarRoot& root) {
  int depth = 0;
  for (const std::vector<RegistrarKey>* keys = &root.keys; !keys->empty(); keys = &keys->front().subkeys)
    ++depth;
  return depth;
}

struct NestingCase {
  const char* what;
  int depth;
  bool parses;
};

class RegistrarNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(RegistrarNesting, KeysNestUpTo512LevelsAndDeeperScriptsAreMalformed) {
  const auto roots = ParseRegistrarScript(nestedScript(GetParam().depth), {});
  ASSERT_EQ(roots.has_value(), GetParam().parses);
  if (roots) {
    ASSERT_EQ(roots->size(), 1u);
    EXPECT_EQ(depthOf(roots->front()), GetParam().depth);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, RegistrarNesting,
    ::testing::Values(NestingCase{"one level", 1, true}, NestingCase{"at the limit", 512, true},
                      NestingCase{"one past the limit", 513, false},
                      // Deep enough to exhaust the stack of an unbounded recursive parser.
                      NestingCase{"two hundred thousand levels", 200000, false}),
    CaseNameFromWhat());

}  // namespace
