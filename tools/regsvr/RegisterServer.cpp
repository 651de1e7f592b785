// qrn-regsvr: registers or unregisters an in-process server library by calling
// its DllRegisterServer / DllUnregisterServer export, as the platform's
// registration tool does.
//   qrn-regsvr [-u] [--system] <library>
// --system writes the system registry file, which every user of the machine
// reads beneath their own, instead of the user's. The library reaches the
// registry through the same platform runtime as this program, so the choice
// made here holds for its registration.

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Registry.h"
#include "platform/Types.h"

namespace {
using RegistrationFunction = HRESULT (*)();

int run(const char* library, bool unregister) {
  const std::string path = std::filesystem::absolute(library).string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "qrn-regsvr: cannot load %s: %s\n", path.c_str(), dlerror());
    return 3;
  }
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto function = reinterpret_cast<RegistrationFunction>(dlsym(handle, name));
  if (!function) {
    std::fprintf(stderr, "qrn-regsvr: %s has no %s\n", path.c_str(), name);
    dlclose(handle);
    return 4;
  }
  const HRESULT hr = function();
  dlclose(handle);
  if (FAILED(hr)) {
    std::fprintf(stderr, "qrn-regsvr: %s failed with 0x%08X\n", name, static_cast<unsigned>(hr));
    return 5;
  }
  std::printf("%s succeeded for %s\n", name, path.c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool system = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0)
      unregister = true;
    else if (std::strcmp(argv[i], "--system") == 0)
      system = true;
    else
      library = argv[i];
  }
  if (!library) {
    std::fprintf(stderr, "usage: qrn-regsvr [-u] [--system] <library>\n");
    return 2;
  }
  if (system) RegistrySetChangedFile(RegistryFileChoice::System);
  return run(library, unregister);
}
