/*
 * Builds an image spec for a long module list by emptying the logo release's list and refilling it
 * with generated modules, so whatever else that spec sets, apart from the fixed size, stays as it
 * was.
 */
#include "testing/builders/ManyModules.h"

#include <string>

#include "testing/builders/FlashReleases.h"

namespace fixture {
namespace {

// "Module <n>", n in seven digits falling, each n twice; every fifth in lower case.
std::u16string nameOf(std::size_t index, std::size_t count) {
  // With count 4000, index 0 gives 3999 / 2 = 1999 and index 1 gives 3998 / 2 = 1999: the pair
  // "module 0001999" and "Module 0001999". An odd count leaves index 0 without a partner.
  std::string number = std::to_string((count - 1 - index) / 2);
  // The size test keeps the unsigned subtraction from wrapping once a number has more than seven
  // digits.
  number.insert(0, number.size() < 7 ? 7 - number.size() : 0, '0');
  std::u16string name = index % 5 == 0 ? u"module " : u"Module ";
  for (char c : number) name.push_back(static_cast<char16_t>(c));
  return name;
}

}  // namespace

FlashImageSpec manyModulesSpec(std::size_t count) {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  spec.fixedSize = 16;
  spec.modules.clear();
  spec.modules.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    FlashModuleSpec m;
    // Names repeat, so the handle is what tells two modules of a pair apart; i + 1 starts it at 1.
    m.handle = GUID{static_cast<std::uint32_t>(i + 1), 0x6D6F, 0x6475, {'m', 'a', 'n', 'y', 0, 0, 0, 1}};
    m.defaultSelected = i % 3 == 0;
    m.shortDescription = nameOf(i, count);
    spec.modules.push_back(std::move(m));
  }
  return spec;
}

std::vector<std::uint8_t> manyModulesImage(std::size_t count) {
  return buildFlashImage(manyModulesSpec(count));
}

}  // namespace fixture
