#pragma once
// The module of a component library: its lock count, its object map, its
// registration and its string table. There is one module per binary that
// links the platform library (CComModule::instance()); a server library
// fills it when it is loaded and empties it when it is unloaded.

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ComClassFactory.h"
#include "platform/Guid.h"
#include "platform/ModuleResources.h"

// One class of the module.
struct ObjectMapEntry {
  CLSID clsid;
  // Null for a class that is registered only and has no class factory.
  ComCreatorFunction creator = nullptr;
  // Registrar text (Registrar.h), applied with %MODULE% replaced by the
  // library's path; empty for a class without registration.
  std::string registrationScript;
  std::u16string description;
};

class CComModule {
 public:
  static CComModule& instance();

  // Takes the object map (copied), the type library's identifier and the
  // library's path (UTF-8; see PathOfAddress).
  HRESULT Init(std::span<const ObjectMapEntry> objectMap, const GUID& libid, std::string modulePath);
  void Term();

  LONG Lock() { return ++lockCount_; }
  LONG Unlock() { return --lockCount_; }
  LONG GetLockCount() const { return lockCount_; }
  // S_OK when no object, factory or server lock is alive, else S_FALSE.
  HRESULT DllCanUnloadNow() const { return lockCount_ == 0 ? S_OK : S_FALSE; }

  // A class factory of a map entry with a creator; CLASS_E_CLASSNOTAVAILABLE
  // for any other class identifier.
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) const;

  // Applies (removes) the registration script of every entry, in one registry
  // transaction: a failure leaves the registry as it was.
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;
  // One script, with the module's replacements.
  HRESULT UpdateRegistryFromScript(std::string_view script, bool doRegister) const;
  // A further %NAME% replacement for the scripts; MODULE is always the path.
  void AddReplacement(std::string name, std::string value);

  const ObjectMapEntry* FindEntry(REFCLSID rclsid) const;
  std::span<const ObjectMapEntry> ObjectMap() const { return objectMap_; }
  const std::string& GetModuleFileName() const { return modulePath_; }
  const GUID& GetTypeLibId() const { return libid_; }
  CModuleResources& Resources() { return resources_; }
  const CModuleResources& Resources() const { return resources_; }

  // The path of the binary (program or shared library) that holds `address`,
  // for example the address of the library's DllGetClassObject.
  static std::string PathOfAddress(const void* address);

 private:
  HRESULT ApplyScripts(bool doRegister) const;

  std::atomic<LONG> lockCount_{0};
  std::vector<ObjectMapEntry> objectMap_;
  GUID libid_{};
  std::string modulePath_;
  std::vector<std::pair<std::string, std::string>> replacements_;
  CModuleResources resources_;
};
