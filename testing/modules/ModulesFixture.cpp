/*
 * Loads the engine and server libraries, registers their components once per process, and gives
 * the module tests short ways to open a BIOS image and read its modules. The engine is registered
 * before the server, and each test then runs between CoInitialize and CoUninitialize. The readers
 * of names and modules build on modulesOf, which asks the object for its list at each call, so
 * nothing is cached here. Failed calls are recorded as gtest failures, and a helper that returns a
 * value still returns one.
 */
#include "testing/modules/ModulesFixture.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ComBSTR.h"
#include "platform/ComRuntime.h"
#include "platform/Global.h"
#include "platform/Stream.h"
#include "server/modules/FlexModuleList.h"

namespace modules_test {
namespace {

using RegistrationFunction = HRESULT (*)();

void* openLibrary(const char* path) {
  // Without a slash in it, dlopen would look the name up in the library search path and not in the
  // working folder.
  const std::string absolute = std::filesystem::absolute(path).string();
  void* library = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  return library;
}

RegistrationFunction exported(void* library, const char* name) {
  // On Linux dlsym with a null handle searches the libraries already loaded, so it could find
  // another library's function of that name.
  auto function = library ? reinterpret_cast<RegistrationFunction>(dlsym(library, name)) : nullptr;
  EXPECT_NE(function, nullptr) << name;
  return function;
}

// The server library is closed before the program ends: its unload function
// must run before its statics go, which only dlclose guarantees.
class ServerLibrary : public ::testing::Environment {
 public:
  void* handle = nullptr;
  void TearDown() override {
    if (handle) dlclose(handle);
    handle = nullptr;
  }
};

ServerLibrary* const serverLibrary =
    static_cast<ServerLibrary*>(::testing::AddGlobalTestEnvironment(new ServerLibrary));

void* engineLibrary() {
  static void* library = openLibrary(QRN_ENGINE_LIBRARY);
  return library;
}

}  // namespace

void RegisteredComponents::SetUpTestSuite() {
  // Runs once however many suites share the fixture, and a failed result is kept, so later suites
  // fail as well.
  static const bool registered = [] {
    registerEngine(true);
    serverLibrary->handle = openLibrary(QRN_SERVER_LIBRARY);
    RegistrationFunction registerServer = exported(serverLibrary->handle, "DllRegisterServer");
    return registerServer && registerServer() == S_OK;
  }();
  ASSERT_TRUE(registered);
}

// A test that passes false has to pass true again itself, because SetUpTestSuite will not repeat
// the registration.
void RegisteredComponents::registerEngine(bool registered) {
  RegistrationFunction function =
      exported(engineLibrary(), registered ? "DllRegisterServer" : "DllUnregisterServer");
  ASSERT_NE(function, nullptr);
  ASSERT_EQ(function(), S_OK);
}

// SUCCEEDED also lets S_FALSE through, the answer when COM is already initialized on this thread;
// that call needs its CoUninitialize too.
void RegisteredComponents::SetUp() { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }

void RegisteredComponents::TearDown() { CoUninitialize(); }

FlexUnderTest newFlex() {
  FlexUnderTest out;
  EXPECT_EQ(CFlex::CreateInstance(&out.flex), S_OK);
  out.impl = static_cast<CFlex*>(out.flex.p);
  return out;
}

FlexUnderTest flexOver(const std::vector<std::uint8_t>& image) {
  FlexUnderTest out = newFlex();
  out.image = std::make_unique<fixture::TempFile>(image, "release.bio");
  EXPECT_EQ(out.impl->InitFromBiosFile(out.image->wide().c_str()), S_OK);
  return out;
}

std::vector<CComPtr<IFlexModule>> modulesOf(IFlex* flex) {
  std::vector<CComPtr<IFlexModule>> modules;
  CComPtr<IFlexModuleList> list;
  EXPECT_EQ(flex->get_OptionalModuleList(&list), S_OK);
  EXPECT_EQ(modulesOfList(list, modules), S_OK);
  return modules;
}

std::u16string shortName(IFlexModule* module) {
  CComBSTR name;
  EXPECT_EQ(module->get_ShortDescription(&name), S_OK);
  return std::u16string(name.view());
}

CComPtr<IFlexModule> moduleNamed(IFlex* flex, std::u16string_view shortDescription) {
  for (const CComPtr<IFlexModule>& module : modulesOf(flex)) {
    if (shortName(module) == shortDescription) return module;
  }
  // A non-fatal failure: the test goes on with a null pointer.
  ADD_FAILURE() << "no module of that name";
  return {};
}

CComPtr<IFlexLogoModule> logoOf(IFlex* flex) {
  CComQIPtr<IFlexLogoModule> logo(moduleNamed(flex, u"Boot Logo").p);
  EXPECT_TRUE(logo);
  return CComPtr<IFlexLogoModule>(logo.p);
}

bool inUpdate(IFlexModule* module) {
  VARIANT_BOOL value = VARIANT_FALSE;
  EXPECT_EQ(module->get_InUpdate(&value), S_OK);
  // VARIANT_TRUE is -1, so a getter that answers 1 is caught here.
  EXPECT_TRUE(value == VARIANT_TRUE || value == VARIANT_FALSE);
  return value == VARIANT_TRUE;
}

LONG sizeRemaining(IFlex* flex) {
  LONG size = 0;
  EXPECT_EQ(flex->get_SizeRemaining(&size), S_OK);
  return size;
}

std::vector<std::u16string> selectedNames(IFlex* flex) {
  std::vector<std::u16string> names;
  for (const CComPtr<IFlexModule>& module : modulesOf(flex)) {
    if (inUpdate(module)) names.push_back(shortName(module));
  }
  return names;
}

std::vector<std::u16string> listNames(IFlex* flex) {
  std::vector<std::u16string> names;
  for (const CComPtr<IFlexModule>& module : modulesOf(flex)) names.push_back(shortName(module));
  return names;
}

std::vector<std::uint8_t> bytesOfStream(IStream* stream) {
  HGLOBAL block = nullptr;
  // The block still belongs to the stream, so it is locked and copied but not freed; the whole
  // block is taken, whatever the stream's position.
  EXPECT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  const SIZE_T size = GlobalSize(block);
  const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block));
  std::vector<std::uint8_t> out(data, data + size);
  GlobalUnlock(block);
  return out;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out write errors that the destructor would swallow.
  ASSERT_TRUE(out.flush());
}

}  // namespace modules_test
