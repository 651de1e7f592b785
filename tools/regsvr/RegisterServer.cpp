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
#include <filesystem>
#include <string>

#include "platform/Registry.h"
#include "platform/Types.h"
#include "tools/common/CommandLine.h"

namespace {
using RegistrationFunction = HRESULT (*)();

const ToolSyntax kSyntax{"qrn-regsvr",
                         "[-u] [--system] <library>",
                         {"-u", "--system"},
                         1,
                         1,
                         "  -u        unregister: call DllUnregisterServer\n"
                         "  --system  write the system registry file instead of the user's\n"};

int run(const std::string& library, bool unregister) {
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
    // A refused registry file, the usual cause and the one the user can mend,
    // the platform has already named on standard error, with what to do.
    return 5;
  }
  std::printf("%s succeeded for %s\n", name, path.c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  ToolArguments arguments;
  if (const auto exitCode = readToolArguments(argc, argv, kSyntax, arguments)) return *exitCode;
  if (arguments.has("--system")) RegistrySetChangedFile(RegistryFileChoice::System);
  return run(arguments.operands[0], arguments.has("-u"));
}
