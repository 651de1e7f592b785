#include "testing/EnvironmentCheck.h"

#include <unistd.h>

namespace fixture {
namespace {

std::set<std::string> environmentNow() {
  std::set<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.insert(*entry);
  return entries;
}

std::string entriesOnlyIn(const std::set<std::string>& one, const std::set<std::string>& other) {
  std::string text;
  for (const std::string& entry : one)
    if (!other.contains(entry)) text += "\n  " + entry;
  return text.empty() ? "\n  (none)" : text;
}

}  // namespace

void EnvironmentCheck::OnTestStart(const ::testing::TestInfo&) { before_ = environmentNow(); }

void EnvironmentCheck::OnTestEnd(const ::testing::TestInfo&) {
  const std::set<std::string> after = environmentNow();
  EXPECT_EQ(after, before_) << "the test left the environment changed; gone:" << entriesOnlyIn(before_, after)
                            << "\nnew:" << entriesOnlyIn(after, before_);
}

}  // namespace fixture
