/*
 * Walks the fan-control tree depth first and hands each setting to a visitor with the chain of
 * groups above it. walkThermSettings fetches the root and owns the one path, which walkGroup
 * extends on entry and shortens on exit. The path holds plain pointers without references, so a
 * visitor must not keep them after its call.
 */
#include "server/workspace/ThermTreeWalk.h"

#include "platform/ComPtr.h"
#include "server/common/ListWalk.h"

namespace {

// Groups nest only as deep as the builder makes them; the bound keeps a
// hostile loaded tree from exhausting the stack.
constexpr std::size_t kMaxGroupDepth = 64;

HRESULT walkGroup(IThermGroup* group, const ThermSettingVisitor& visit, ThermGroupPath& path) {
  // The size before the push is the number of ancestors: a group with 64 is still walked, one with
  // 65 fails the walk.
  if (path.size() > kMaxGroupDepth) return E_FAIL;
  path.push_back(group);
  VARIANT_BOOL has = VARIANT_FALSE;
  HRESULT hr = group->get_HasChildren(&has);
  if (SUCCEEDED(hr) && has) {
    CComPtr<IThermGroupList> children;
    hr = group->get_ChildList(&children);
    if (SUCCEEDED(hr) && !children) hr = E_FAIL;
    if (SUCCEEDED(hr))
      hr = walkList<IThermGroup>(children.p,
                                 [&](IThermGroup* child) { return walkGroup(child, visit, path); });
  }
  if (SUCCEEDED(hr)) hr = group->get_HasSettings(&has);
  if (SUCCEEDED(hr) && has) {
    CComPtr<IThermSettingList> settings;
    hr = group->get_SettingList(&settings);
    if (SUCCEEDED(hr) && !settings) hr = E_FAIL;
    if (SUCCEEDED(hr))
      hr = walkList<IThermSetting>(settings.p, [&](IThermSetting* setting) { return visit(path, setting); });
  }
  // Reached on failure too, since nothing after the push returns early; push and pop stay paired.
  path.pop_back();
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace

HRESULT walkThermSettings(ITherm* therm, const ThermSettingVisitor& visit) {
  if (!therm) return E_FAIL;
  CComPtr<IThermGroup> root;
  HRESULT hr = therm->get_DataTree(&root);
  if (FAILED(hr)) return hr;
  if (!root) return E_FAIL;
  ThermGroupPath path;
  return walkGroup(root, visit, path);
}
