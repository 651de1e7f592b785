#pragma once
// The registry of a workspace fuzz target or its seed program: the user's and
// the system file both of the process's own (never the user's or the
// machine's), with the module engine of this build registered in it, so that
// a modules record is read through the engine as the server reads it. Header
// only; QRN_ENGINE_LIBRARY names the engine library.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ComRuntime.h"
#include "platform/HResult.h"

namespace workspace_fuzz {

inline const std::filesystem::path& registryFolder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qrn-workspace-fuzz-" + std::to_string(::getpid()));
  return folder;
}

// Exits with a message when the engine cannot be registered: a run without it
// would never reach the modules record.
inline void registerEngine() {
  const std::filesystem::path& folder = registryFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  setenv("QRN_REGISTRY_FILE", (folder / "registry.qreg").c_str(), 1);
  setenv("QRN_SYSTEM_REGISTRY_FILE", (folder / "system-registry.qreg").c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(registryFolder(), ignored);
  });
  using Registration = HRESULT (*)();
  void* engine = dlopen(std::filesystem::absolute(QRN_ENGINE_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto registration =
      engine ? reinterpret_cast<Registration>(dlsym(engine, "DllRegisterServer")) : nullptr;
  if (FAILED(CoInitialize(nullptr)) || !registration || registration() != S_OK) {
    std::fprintf(stderr, "the module engine %s cannot be registered: %s\n", QRN_ENGINE_LIBRARY,
                 engine ? "its registration failed" : dlerror());
    std::exit(1);
  }
}

}  // namespace workspace_fuzz
