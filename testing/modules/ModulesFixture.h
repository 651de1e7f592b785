#pragma once
// The modules object as the server meets it: the engine and the server
// libraries registered in the test's own registry, Flex objects over fixture
// releases written to temporary files, and short ways to look at them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "server/modules/Flex.h"
#include "testing/TempFile.h"

namespace modules_test {

class RegisteredComponents : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Registers or removes the engine's class, for tests of a missing engine.
  static void registerEngine(bool registered);
};

// A modules object of this library, with its C++ side for what IFlex lacks.
struct FlexUnderTest {
  CComPtr<IFlex> flex;
  CFlex* impl = nullptr;
  std::unique_ptr<fixture::TempFile> image;
  IFlex* operator->() const { return flex; }
};

// A new modules object without an engine.
FlexUnderTest newFlex();
// A new modules object over the image written to a temporary ".bio" file;
// InitFromBiosFile must answer S_OK.
FlexUnderTest flexOver(const std::vector<std::uint8_t>& image);

std::vector<CComPtr<IFlexModule>> modulesOf(IFlex* flex);
CComPtr<IFlexModule> moduleNamed(IFlex* flex, std::u16string_view shortDescription);
CComPtr<IFlexLogoModule> logoOf(IFlex* flex);
std::u16string shortName(IFlexModule* module);
bool inUpdate(IFlexModule* module);
LONG sizeRemaining(IFlex* flex);
// The short descriptions of the selected modules, in list order.
std::vector<std::u16string> selectedNames(IFlex* flex);
std::vector<std::u16string> listNames(IFlex* flex);

std::vector<std::uint8_t> bytesOfStream(IStream* stream);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace modules_test
