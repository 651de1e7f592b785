/*
 * Keeps a library's class table and serves lookup and registration from it. Init copies the table
 * in, GetClassObject wraps a matching entry's creator in a class factory, and ApplyScripts walks
 * the same table inside one registry transaction. Term empties the table, the replacements and the
 * resources but leaves the lock count, path and type library identifier as they were.
 */
#include "platform/ComModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "platform/Registrar.h"
#include "platform/RegistryTransaction.h"

CComModule& CComModule::instance() {
  static CComModule module;
  return module;
}

HRESULT CComModule::Init(std::span<const ObjectMapEntry> objectMap, const GUID& libid,
                         std::string modulePath) {
  try {
    objectMap_.assign(objectMap.begin(), objectMap.end());
    libid_ = libid;
    modulePath_ = std::move(modulePath);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void CComModule::Term() {
  objectMap_.clear();
  replacements_.clear();
  resources_.Clear();
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) const {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const ObjectMapEntry* entry = FindEntry(rclsid);
  if (!entry || !entry->creator) return CLASS_E_CLASSNOTAVAILABLE;
  return CComClassFactory::Create(entry->creator, riid, ppv);
}

// A linear search, so the first of two entries with the same clsid wins. The answer points into
// objectMap_ and is dangling after the next Init or Term.
const ObjectMapEntry* CComModule::FindEntry(REFCLSID rclsid) const {
  const auto it = std::find_if(objectMap_.begin(), objectMap_.end(),
                               [&](const ObjectMapEntry& e) { return e.clsid == rclsid; });
  return it == objectMap_.end() ? nullptr : &*it;
}

void CComModule::AddReplacement(std::string name, std::string value) {
  replacements_.emplace_back(std::move(name), std::move(value));
}

HRESULT CComModule::UpdateRegistryFromScript(std::string_view script, bool doRegister) const {
  try {
    CRegistrar registrar;
    registrar.AddReplacement("MODULE", modulePath_);
    for (const auto& [name, value] : replacements_) registrar.AddReplacement(name, value);
    return doRegister ? registrar.StringRegister(script) : registrar.StringUnregister(script);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CComModule::ApplyScripts(bool doRegister) const {
  RegistryTransaction transaction;
  if (transaction.Status() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(transaction.Status());
  for (const auto& entry : objectMap_) {
    // A return from inside this loop skips Commit, so when the second of three scripts fails, the
    // first one's changes are not kept either.
    if (entry.registrationScript.empty()) continue;
    if (const HRESULT hr = UpdateRegistryFromScript(entry.registrationScript, doRegister); FAILED(hr))
      return hr;
  }
  return HRESULT_FROM_WIN32(transaction.Commit());
}

HRESULT CComModule::RegisterServer() const { return ApplyScripts(true); }

HRESULT CComModule::UnregisterServer() const { return ApplyScripts(false); }

std::string CComModule::PathOfAddress(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || !info.dli_fname) return {};
  std::error_code ignored;
  // The error_code overload does not throw; on failure it answers an empty path, and the loader's
  // own name for the binary is used instead.
  const auto absolute = std::filesystem::weakly_canonical(info.dli_fname, ignored);
  return absolute.empty() ? std::string(info.dli_fname) : absolute.string();
}
