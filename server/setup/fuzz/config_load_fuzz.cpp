// Any bytes as a stored setup configuration: the stream load, then what the
// workspace does with a loaded one: walk the tree, build each variable's
// image and save it again.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "platform/StreamIo.h"
#include "platform/TaskMem.h"
#include "server/common/ListWalk.h"
#include "server/setup/Config.h"

namespace {

// Deeper trees are the loader's to refuse; the walk stops there so that the
// harness's own recursion is never what fails.
constexpr int kWalkDepth = 300;

void walkGroup(IGroupNode* group, int depth) {
  CComBSTR name;
  group->get_Name(&name);
  CComPtr<ISettingList> settings;
  if (SUCCEEDED(group->get_SettingList(&settings)) && settings) {
    walkList<ISettingNode>(settings.p, [](ISettingNode* setting) {
      CComBSTR settingName;
      setting->get_Name(&settingName);
      CComPtr<IChoiceNode> current;
      setting->get_CurrentChoice(&current);
      CComPtr<IChoiceList> choices;
      if (SUCCEEDED(setting->get_ChoiceList(&choices)) && choices) {
        walkList<IChoiceNode>(choices.p, [](IChoiceNode* choice) {
          CComBSTR choiceName;
          choice->get_Name(&choiceName);
          return S_OK;
        });
      }
      return S_OK;
    });
  }
  if (depth >= kWalkDepth) return;
  CComPtr<IGroupList> children;
  if (SUCCEEDED(group->get_ChildList(&children)) && children) {
    walkList<IGroupNode>(children.p, [depth](IGroupNode* child) {
      walkGroup(child, depth + 1);
      return S_OK;
    });
  }
}

void buildImages(CConfig* config) {
  ULONG count = 0;
  if (FAILED(config->GetVariableCount(&count))) return;
  for (ULONG i = 0; i < count; ++i) {
    BYTE* data = nullptr;
    BYTE* mask = nullptr;
    ULONG size = 0, nameSize = 0;
    OLECHAR* name = nullptr;
    GUID* guid = nullptr;
    if (FAILED(config->GetVariableImage(i, &data, &mask, &size, &name, &nameSize, &guid))) continue;
    CoTaskMemFree(data);
    CoTaskMemFree(mask);
    CoTaskMemFree(name);
    CoTaskMemFree(guid);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return 0;
  if (size > 0 && FAILED(writeAll(stream, std::span<const BYTE>(data, size)))) return 0;
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);

  CComPtr<ICmos> cmos;
  if (FAILED(CConfig::CreateInstance(&cmos))) return 0;
  auto* config = static_cast<CConfig*>(cmos.p);
  if (FAILED(config->Load(stream))) return 0;
  CComPtr<IGroupNode> root;
  if (SUCCEEDED(cmos->get_DataTree(&root)) && root) walkGroup(root, 0);
  buildImages(config);
  CComPtr<IStream> saved;
  if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &saved))) config->Save(saved, TRUE);
  return 0;
}
