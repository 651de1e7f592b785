#pragma once
// A written flash image read back by the engine's own image reader: its
// module selection, its variables, and the setup and SMBIOS variables a
// workspace lays in, as the firmware takes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WorkspaceFixture.h"
#include "engine/FlashImage.h"
#include "platform/TaskMem.h"
#include "server/setup/Config.h"

namespace workspace_test {

using Bytes = std::vector<std::uint8_t>;

inline std::shared_ptr<const FlashImage> imageAt(const std::filesystem::path& file) {
  auto image = FlashImage::read(modules_test::readFile(file));
  EXPECT_NE(image, nullptr) << file;
  return image;
}

inline std::vector<std::u16string> selectedIn(const FlashImage& image) {
  std::vector<std::u16string> names;
  for (const FlashModule& module : image.modules())
    if (module.has(0x02)) names.push_back(module.shortDescription);
  return names;
}

inline Bytes contentsOf(const FlashImage& image, const GUID& vendor, std::u16string_view name) {
  const std::size_t index = image.findVariable(vendor, name);
  EXPECT_NE(index, FlashImage::npos) << std::string(name.begin(), name.end());
  if (index == FlashImage::npos) return {};
  const auto contents = image.contents(image.variables()[index]);
  return Bytes(contents.begin(), contents.end());
}

// The SMBIOS string's variable name: its name followed by its key.
inline std::u16string smbiosVariableName(ISmbiosNode* node) {
  CComBSTR name, key;
  EXPECT_EQ(node->get_VarName(&name), S_OK);
  EXPECT_EQ(node->get_VarKey(&key), S_OK);
  return std::u16string(name.view()) + std::u16string(key.view());
}

// The release's stored variable with the workspace's setup image laid over
// it, as the firmware takes it: (stored & ~mask) | (data & mask).
// `storedName` names the image's variable when it differs from the record's.
inline Bytes setupVariableExpected(IWorkspace* workspace, const FlashImage& release, std::u16string_view name,
                                   std::u16string_view storedName = {}) {
  CComPtr<ICmos> cmos;
  EXPECT_EQ(workspace->get_Cmos(&cmos), S_OK);
  CConfig* config = static_cast<CConfig*>(cmos.p);
  ULONG count = 0;
  EXPECT_EQ(config->GetVariableCount(&count), S_OK);
  for (ULONG i = 0; i < count; ++i) {
    BYTE *data = nullptr, *mask = nullptr;
    OLECHAR* recordName = nullptr;
    GUID* vendor = nullptr;
    ULONG size = 0, nameSize = 0;
    EXPECT_EQ(config->GetVariableImage(i, &data, &mask, &size, &recordName, &nameSize, &vendor), S_OK);
    Bytes merged;
    if (name == recordName) {
      merged = contentsOf(release, *vendor, storedName.empty() ? name : storedName);
      merged.resize(std::max<std::size_t>(merged.size(), size));
      for (ULONG b = 0; b < size; ++b)
        merged[b] = static_cast<std::uint8_t>((merged[b] & ~mask[b]) | (data[b] & mask[b]));
    }
    CoTaskMemFree(data);
    CoTaskMemFree(mask);
    CoTaskMemFree(recordName);
    CoTaskMemFree(vendor);
    if (!merged.empty()) return merged;
  }
  ADD_FAILURE() << "no setup variable record";
  return {};
}

}  // namespace workspace_test
