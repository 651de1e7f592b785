// The module list's order on images made to test it: types in order of first
// appearance, short descriptions within a type, and of equal descriptions the
// later module first. Pinned against the order of the list as it used to be
// built, one insertion at a time.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "server/modules/FlexModuleList.h"
#include "server/modules/FlexModuleVelto.h"
#include "testing/builders/FlashImageBuilder.h"
#include "testing/builders/ManyModules.h"
#include "testing/modules/ModulesFixture.h"

namespace modules_test {
namespace {

struct Module {
  std::uint32_t kind;
  std::u16string name;
};

// Each module inserted in turn before the first module of its type whose
// name is not less than its own, else after its type's last module, else at
// the end: the order the list had when it was built that way.
std::vector<std::size_t> orderByInsertion(const std::vector<fixture::FlashModuleSpec>& modules) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const MODULE_TYPE type = moduleTypeOfKind(static_cast<LONG>(modules[i].kind));
    auto at = order.end();
    bool inRun = false;
    for (auto it = order.begin(); it != order.end(); ++it) {
      if (moduleTypeOfKind(static_cast<LONG>(modules[*it].kind)) != type) {
        if (inRun) {
          at = it;
          break;
        }
        continue;
      }
      inRun = true;
      if (!shortDescriptionLess(modules[*it].shortDescription, modules[i].shortDescription)) {
        at = it;
        break;
      }
    }
    order.insert(at, i);
  }
  return order;
}

fixture::FlashImageSpec imageOf(const std::vector<Module>& modules) {
  fixture::FlashImageSpec spec;
  spec.fixedSize = 16;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    fixture::FlashModuleSpec m;
    m.handle = GUID{static_cast<std::uint32_t>(i + 1), 0x6F72, 0x6465, {'o', 'r', 'd', 'e', 'r', 0, 0, 1}};
    m.kind = modules[i].kind;
    m.shortDescription = modules[i].name;
    spec.modules.push_back(std::move(m));
  }
  return spec;
}

// Modules of random kinds (every type, two kinds of the ordinary one) named
// from a few texts that are equal, differ in case, or are prefixes.
std::vector<Module> randomModules(unsigned seed, std::size_t count) {
  static const std::u16string kNames[] = {u"", u"a", u"A", u"ab", u"aB", u"AB", u"b", u"B", u"ba", u"abc"};
  static const std::uint32_t kKinds[] = {0, 1, 2, 3, 7};
  std::mt19937 random(seed);
  std::vector<Module> modules;
  for (std::size_t i = 0; i < count; ++i)
    modules.push_back({kKinds[random() % std::size(kKinds)], kNames[random() % std::size(kNames)]});
  return modules;
}

class ModuleOrderTest : public RegisteredComponents {};

TEST_F(ModuleOrderTest, ListKeepsTheOrderOfInsertingOneModuleAtATime) {
  const struct {
    const char* name;
    fixture::FlashImageSpec image;
  } cases[] = {
      {"no module", imageOf({})},
      {"one module", imageOf({{3, u"Only"}})},
      {"equal names: the later first", imageOf({{3, u"Same"}, {3, u"Same"}, {3, u"Other"}, {3, u"Same"}})},
      {"names that differ only in case",
       imageOf({{3, u"abc"}, {3, u"ABC"}, {3, u"Abc"}, {3, u"aBc"}, {3, u"abc"}, {3, u"ABC"}})},
      {"prefixes and the empty name",
       imageOf({{3, u"ab"}, {3, u"a"}, {3, u"abc"}, {3, u""}, {3, u"ab"}, {3, u""}})},
      {"two kinds of the ordinary type", imageOf({{3, u"b"}, {7, u"a"}, {3, u"c"}, {4, u"a"}, {7, u"b"}})},
      {"types in order of first appearance",
       imageOf({{2, u"z"}, {3, u"a"}, {1, u"m"}, {2, u"a"}, {0, u"x"}, {3, u"b"}, {1, u"a"}, {0, u"b"}})},
      {"letters beyond ASCII", imageOf({{1, u"\u00C9b\u00E8ne"},
                                        {1, u"\u00E9b\u00E8ne"},
                                        {1, u"Zeta"},
                                        {1, u"alpha"},
                                        {1, u"\u00C4"},
                                        {1, u"\u00E4"}})},
      {"random, seed 1", imageOf(randomModules(1, 300))},
      {"random, seed 2", imageOf(randomModules(2, 300))},
      {"the many-modules builder", fixture::manyModulesSpec(400)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlexUnderTest flex = flexOver(fixture::buildFlashImage(c.image));
    std::vector<GUID> listed;
    for (const CComPtr<IFlexModule>& module : modulesOf(flex.flex)) {
      GUID handle{};
      ASSERT_EQ(module->get_Handle(&handle), S_OK);
      listed.push_back(handle);
    }
    std::vector<GUID> expected;
    for (std::size_t index : orderByInsertion(c.image.modules))
      expected.push_back(c.image.modules[index].handle);
    EXPECT_EQ(listed, expected);
  }
}

}  // namespace
}  // namespace modules_test
