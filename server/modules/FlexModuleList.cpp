#include "server/modules/FlexModuleList.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/ComBSTR.h"
#include "platform/TextCase.h"
#include "server/modules/FlexEngineAccess.h"
#include "server/modules/FlexLogoModule.h"
#include "server/modules/FlexModuleVelto.h"

bool shortDescriptionLess(std::u16string_view left, std::u16string_view right) {
  const auto folded = [](char16_t a, char16_t b) { return lowerCaseOf(a) < lowerCaseOf(b); };
  if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), folded)) return true;
  if (std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(), folded))
    return false;
  return left < right;
}

HRESULT modulesOfList(IFlexModuleList* pList, std::vector<CComPtr<IFlexModule>>& modules) {
  modules.clear();
  if (!pList) return S_OK;
  CComPtr<IFlexModule> module;
  HRESULT hr = pList->GetFirst(&module);
  while (SUCCEEDED(hr) && module) {
    modules.push_back(module);
    module.Release();
    hr = pList->GetNext(&module);
  }
  return FAILED(hr) ? hr : S_OK;
}

namespace {

// An engine module with what the list's order needs, asked of it once.
struct ListedModule {
  CComPtr<IFlexEngineModule> module;
  std::size_t typeRank = 0;  // its type's place in order of first appearance
  CComBSTR shortDescription;
  std::u16string folded;    // the short description in lower case
  std::size_t arrival = 0;  // its place in the engine's enumeration
};

// The list's order: types in order of first appearance, short descriptions
// within a type as shortDescriptionLess orders them (each folded once here,
// not at every comparison), and of equal ones the later module first.
bool listedBefore(const ListedModule& left, const ListedModule& right) {
  if (left.typeRank != right.typeRank) return left.typeRank < right.typeRank;
  if (const int byFolded = left.folded.compare(right.folded)) return byFolded < 0;
  if (const int byUnit = left.shortDescription.view().compare(right.shortDescription.view()))
    return byUnit < 0;
  return left.arrival > right.arrival;
}

// Every module of the engine's image, in list order.
HRESULT listedModulesOf(IFlexEngine* engine, std::vector<ListedModule>& listed) {
  CComPtr<IFlexEngineEnum> modules;
  HRESULT hr = engine->GetModuleEnum(&modules);
  if (SUCCEEDED(hr) && !modules) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = modules->Reset();
  std::vector<MODULE_TYPE> typesSeen;
  while (SUCCEEDED(hr)) {
    VARIANT_BOOL more = VARIANT_FALSE;
    hr = modules->HasMore(&more);
    if (FAILED(hr) || !more) break;
    ListedModule entry;
    hr = modules->Next(&entry.module);
    if (SUCCEEDED(hr) && !entry.module) hr = E_FAIL;
    LONG kind = 0;
    if (SUCCEEDED(hr)) hr = entry.module->GetKind(&kind);
    if (SUCCEEDED(hr)) hr = entry.module->GetShortDescription(&entry.shortDescription);
    if (FAILED(hr)) break;
    for (char16_t unit : entry.shortDescription.view()) entry.folded.push_back(lowerCaseOf(unit));
    const MODULE_TYPE type = moduleTypeOfKind(kind);
    entry.typeRank =
        static_cast<std::size_t>(std::find(typesSeen.begin(), typesSeen.end(), type) - typesSeen.begin());
    if (entry.typeRank == typesSeen.size()) typesSeen.push_back(type);
    entry.arrival = listed.size();
    listed.push_back(std::move(entry));
  }
  if (FAILED(hr)) return hr;
  std::sort(listed.begin(), listed.end(), listedBefore);
  return S_OK;
}

}  // namespace

HRESULT CFlexModuleList::Build(IFlexEngine* pEngine, IFlexModuleList** ppList) {
  if (!ppList) return E_POINTER;
  *ppList = nullptr;
  if (!pEngine) return E_FAIL;
  std::vector<CComPtr<IFlexEngineModule>> ordered;
  try {
    std::vector<ListedModule> listed;
    const HRESULT hr = listedModulesOf(pEngine, listed);
    if (FAILED(hr)) return hr;
    ordered.reserve(listed.size());
    for (ListedModule& entry : listed) ordered.push_back(std::move(entry.module));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  CComObject<CFlexModuleList>* object = nullptr;
  HRESULT hr = CComObject<CFlexModuleList>::CreateInstance(&object);
  if (FAILED(hr)) return hr;
  object->AddRef();
  object->m_spEngine = pEngine;
  object->m_modules = std::move(ordered);
  object->m_cursor = object->m_modules.size();
  hr = object->QueryInterface(IID_IFlexModuleList, reinterpret_cast<void**>(ppList));
  object->Release();
  return hr;
}

HRESULT CFlexModuleList::wrapperAtCursor(IFlexModule** ppModule) {
  if (m_cursor >= m_modules.size()) return S_OK;
  IFlexEngineModule* module = m_modules[m_cursor];
  LONG kind = 0;
  const HRESULT hr = module->GetKind(&kind);
  if (FAILED(hr)) return hr;
  return kind == FLEX_KIND_LOGO ? CFlexLogoModule::Create(module, ppModule)
                                : CFlexModuleVelto::Create(module, ppModule);
}

HRESULT CFlexModuleList::get_Count(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = static_cast<LONG>(m_modules.size());
  return S_OK;
}

HRESULT CFlexModuleList::get_EOL(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = toVariantBool(m_cursor >= m_modules.size());
  return S_OK;
}

HRESULT CFlexModuleList::GetFirst(IFlexModule** ppModule) {
  if (!ppModule) return E_POINTER;
  *ppModule = nullptr;
  m_cursor = 0;
  return wrapperAtCursor(ppModule);
}

HRESULT CFlexModuleList::GetNext(IFlexModule** ppModule) {
  if (!ppModule) return E_POINTER;
  *ppModule = nullptr;
  if (m_cursor >= m_modules.size()) return S_OK;
  ++m_cursor;
  return wrapperAtCursor(ppModule);
}

HRESULT CFlexModuleList::GetModule(GUID* pHandle, IFlexModule** ppModule) {
  if (!ppModule) return E_POINTER;
  *ppModule = nullptr;
  if (!pHandle) return E_POINTER;
  CComPtr<IFlexEngineModule> module;
  if (FAILED(findEngineModule(m_spEngine, *pHandle, &module))) return E_FAIL;
  return module ? CFlexModuleVelto::Create(module, ppModule) : S_OK;
}
