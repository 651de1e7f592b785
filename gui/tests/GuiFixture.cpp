/*
 * Gives each test of this fixture private surroundings inside one process. A global googletest
 * environment creates the single QApplication and loads the engine and server libraries once; each
 * test then gets its own temporary folder, with environment variables pointing the registry,
 * runtime and configuration paths into it. Both libraries' classes are registered and the product
 * key written only after those variables are set, so that the writes land in the test's folder.
 * Teardown checks the scripted dialogs, closes COM, restores the variables and deletes the folder
 * last.
 */
#include "GuiFixture.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCursor>
#include <QLocalSocket>
#include <cstdlib>
#include <memory>

#include "XServer.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "platform/ComRuntime.h"
#include "platform/Registry.h"
#include "productkey/ProductKey.h"

namespace gui_test {
namespace {

using RegistrationFunction = HRESULT (*)();

// One QApplication for the program, and the server and engine libraries kept
// open until it is gone: the server's statics must outlive its last object.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Offscreen, unless the program runs under its own X server (XServer.h).
    if (!onXServer()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Each test has its own runtime folder; this one serves the time between.
    std::string runtime = (std::filesystem::temp_directory_path() / "qrn-gui-runtime-XXXXXX").string();
    // mkdtemp fills in the X's within the string itself, so the real name is in it afterwards. On
    // failure runtimeFolder stays empty, which keeps TearDown from removing anything.
    if (mkdtemp(runtime.data())) {
      runtimeFolder = runtime;
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    application = std::make_unique<QApplication>(argc, argv);
    engine = open(QRN_ENGINE_LIBRARY);
    server = open(QRN_SERVER_LIBRARY);
  }
  // The QApplication goes while both libraries are still loaded, and they are then closed in the
  // reverse of their opening order.
  void TearDown() override {
    application.reset();
    if (server) dlclose(server);
    if (engine) dlclose(engine);
    server = engine = nullptr;
    std::error_code ignored;
    if (!runtimeFolder.empty()) std::filesystem::remove_all(runtimeFolder, ignored);
  }

  // RTLD_NOW makes an unresolved symbol fail here instead of at its first call. A failed load is
  // reported and returns null, and callExport fails again on the null handle.
  static void* open(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) ADD_FAILURE() << dlerror();
    return library;
  }

  void* engine = nullptr;
  void* server = nullptr;
  std::filesystem::path runtimeFolder;

 private:
  // QApplication keeps references to argc and argv, so they are members declared before it and
  // outlive it.
  int argc = 1;
  char name[8] = "gui";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
};

GuiEnvironment* const environment =
    static_cast<GuiEnvironment*>(::testing::AddGlobalTestEnvironment(new GuiEnvironment));

void callExport(void* library, const char* name) {
  ASSERT_NE(library, nullptr);
  auto function = reinterpret_cast<RegistrationFunction>(dlsym(library, name));
  ASSERT_NE(function, nullptr) << name;
  ASSERT_EQ(function(), S_OK) << name;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// An empty value means unset, the counterpart of environmentValue, which reads a missing variable
// as empty.
void restore(const char* name, const std::string& value) {
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
}

void setProductValue(const char16_t* name, const std::optional<QString>& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (text) {
    // The size passed below is in bytes and counts the terminator: the ten characters of
    // "1.1.0.0042" give (10 + 1) * 2 = 22.
    const std::u16string value = text->toStdU16String();
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
  } else {
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

}  // namespace

// A socket stays a child until it is deleted, so one still waiting for deleteLater keeps this
// false.
bool noClientLeft(const qrn::gui::SingleInstance& guard) {
  return guard.findChildren<QLocalSocket*>().isEmpty();
}

void GuiFixture::SetUp() {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "qrn-gui-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  fs::create_directories(settingsFolder());
  // The XDG rules want the runtime folder open to its owner only, and the mode create_directories
  // gives depends on the umask.
  fs::create_directories(runtimeFolder());
  ::chmod(runtimeFolder().c_str(), 0700);

  savedRegistryFile_ = environmentValue("QRN_REGISTRY_FILE");
  savedRuntimeFolder_ = environmentValue("XDG_RUNTIME_DIR");
  savedConfigFolder_ = environmentValue("XDG_CONFIG_HOME");
  setenv("QRN_REGISTRY_FILE", registryFile().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
  setenv("XDG_CONFIG_HOME", settingsFolder().c_str(), 1);

  registerEngine(true);
  registerServer(true);
  setPackageVersion(QStringLiteral("1.1.0.0042"));
  setDosLocation(qstr(folder_ / "dos"));
  // The offscreen pointer stays where the last test left it; a pointer that
  // is already at a test's point sends that test no move.
  if (!onXServer()) QCursor::setPos(0, 0);
  // S_FALSE, COM already initialised on this thread, also counts as success; either way TearDown's
  // CoUninitialize balances the call.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
}

void GuiFixture::TearDown() {
  prompter.verifyAllAsked();
  dialogs.verifyAllRun();
  CoUninitialize();
  restore("QRN_REGISTRY_FILE", savedRegistryFile_);
  restore("XDG_RUNTIME_DIR", savedRuntimeFolder_);
  restore("XDG_CONFIG_HOME", savedConfigFolder_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path GuiFixture::profileFile() const {
  return settingsFolder() / qrn::gui::loadString(qrn::gui::IDS_REGISTRY_KEY).toStdString() /
         (qrn::gui::loadString(qrn::gui::IDS_APP_NAME).toStdString() + ".conf");
}

QString GuiFixture::release(Release kind, const std::string& name) {
  return qstr(writeRelease(folder_ / "releases" / name, kind, name));
}

void GuiFixture::setPackageVersion(const std::optional<QString>& version) {
  setProductValue(u"PackageVersion", version);
}

void GuiFixture::setDosLocation(const QString& folder) { setProductValue(u"DOS Location", folder); }

void GuiFixture::registerEngine(bool registered) {
  callExport(environment->engine, registered ? "DllRegisterServer" : "DllUnregisterServer");
}

void GuiFixture::registerServer(bool registered) {
  callExport(environment->server, registered ? "DllRegisterServer" : "DllUnregisterServer");
}

}  // namespace gui_test
