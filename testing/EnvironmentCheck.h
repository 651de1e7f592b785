#pragma once
// Fails a test that leaves the process's environment other than it found it:
// the tests of a program share one process, and a variable one test set or
// removed would meet the tests after it.

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fixture {

class EnvironmentCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override;
  void OnTestEnd(const ::testing::TestInfo&) override;

 private:
  std::set<std::string> before_;
};

}  // namespace fixture
