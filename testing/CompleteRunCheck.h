#pragma once
// Fails a run of tests that ends before its tests have, or that runs none.
// CTest runs a program once per test suite and reads only how it ended: a
// test, or a library it calls, that calls exit() would end the suite's entry
// with the status it chose, the suite's later tests never run, and a suite
// whose tests are all disabled would pass having run nothing. While the tests
// run, an exit() or quick_exit() of this process (not of a child it forked)
// prints which suite and test ended it and ends it with status 1; a run that
// ran no test prints so and makes passed() false.

#include <gtest/gtest.h>

namespace fixture {

class CompleteRunCheck : public ::testing::EmptyTestEventListener {
 public:
  CompleteRunCheck();

  void OnTestProgramStart(const ::testing::UnitTest& unit) override;
  void OnTestSuiteStart(const ::testing::TestSuite& suite) override;
  void OnTestStart(const ::testing::TestInfo& test) override;
  void OnTestEnd(const ::testing::TestInfo& test) override;
  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override;
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override;

  bool passed() const { return passed_; }

 private:
  bool passed_ = true;
};

}  // namespace fixture
