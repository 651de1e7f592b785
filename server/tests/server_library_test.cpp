// The built QrnSEServer library as a client meets it: loaded with dlopen or
// through its registration, in the test's own temporary registry.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ComCoClass.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "platform/Dispatch.h"
#include "platform/ErrorInfo.h"
#include "platform/Registry.h"
#include "platform/TaskMem.h"
#include "platform/TextCodec.h"
#include "platform/Variant.h"
#include "server/tests/error_server/ErrorServerClasses.h"
#include "server/typelib/QrnSEServer.h"
#include "server/typelib/TypeLibrary.h"

namespace {

using RegistrationFunction = HRESULT (*)();
using ClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

struct Library {
  void* handle = nullptr;
  RegistrationFunction registerServer = nullptr;
  RegistrationFunction unregisterServer = nullptr;
  RegistrationFunction canUnloadNow = nullptr;
  ClassObjectFunction getClassObject = nullptr;
};

const std::string& libraryPath() {
  static const std::string path = std::filesystem::absolute(QRN_SERVER_LIBRARY).string();
  return path;
}

std::optional<std::u16string> readText(const std::u16string& keyPath, const char16_t* valueName = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::u16string text(1024, u'\0');
  DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t));
  DWORD type = 0;
  const LSTATUS status =
      RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  text.resize(size / sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

bool keyExists(const std::u16string& keyPath) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::u16string classKey(const CLSID& clsid) { return u"CLSID\\" + guidToString16(clsid); }

class ServerLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_.handle = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_.handle, nullptr) << dlerror();
    library_.registerServer =
        reinterpret_cast<RegistrationFunction>(dlsym(library_.handle, "DllRegisterServer"));
    library_.unregisterServer =
        reinterpret_cast<RegistrationFunction>(dlsym(library_.handle, "DllUnregisterServer"));
    library_.canUnloadNow = reinterpret_cast<RegistrationFunction>(dlsym(library_.handle, "DllCanUnloadNow"));
    library_.getClassObject =
        reinterpret_cast<ClassObjectFunction>(dlsym(library_.handle, "DllGetClassObject"));
  }
  static void TearDownTestSuite() {
    if (library_.handle) dlclose(library_.handle);
    library_ = {};
  }
  void SetUp() override {
    ASSERT_NE(library_.registerServer, nullptr);
    ASSERT_EQ(library_.registerServer(), S_OK);
  }
  void TearDown() override {
    if (library_.unregisterServer) library_.unregisterServer();
  }

  static Library library_;
};
Library ServerLibrary::library_;

TEST_F(ServerLibrary, ExportsOnlyTheFourEntryPoints) {
  EXPECT_NE(library_.canUnloadNow, nullptr);
  EXPECT_NE(library_.getClassObject, nullptr);
  // The module inside stays private to the library; runtime calls such as
  // SysAllocString resolve to the shared platform runtime, never to a copy
  // defined by the server itself.
  for (const char* symbol : {"SysAllocString", "_ZN10CComModule8instanceEv"}) {
    void* address = dlsym(library_.handle, symbol);
    if (!address) continue;
    Dl_info info{};
    ASSERT_NE(dladdr(address, &info), 0) << symbol;
    EXPECT_NE(std::filesystem::path(info.dli_fname).filename(),
              std::filesystem::path(libraryPath()).filename())
        << symbol << " is defined by the server library";
  }
}

TEST_F(ServerLibrary, CanUnloadWhileNoObjectLives) { EXPECT_EQ(library_.canUnloadNow(), S_OK); }

struct ClassObjectCase {
  const char* name;
  const CLSID* clsid;
};

class ClassObjects : public ServerLibrary, public ::testing::WithParamInterface<ClassObjectCase> {};

// Non-creatable classes never have a factory, and no identifier that is not
// a class of the library has one.
TEST_P(ClassObjects, AreNotAvailableWithoutACreator) {
  void* factory = reinterpret_cast<void*>(1);
  EXPECT_EQ(library_.getClassObject(*GetParam().clsid, IID_IClassFactory, &factory),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassObjects,
                         ::testing::Values(ClassObjectCase{"CoTherm", &CLSID_CoTherm},
                                           ClassObjectCase{"CoThermChoice", &CLSID_CoThermChoice},
                                           ClassObjectCase{"NotAClass", &IID_IServer}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerLibrary, RegisteredLibraryIsFoundThroughTheRegistry) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IClassFactory* factory = nullptr;
  EXPECT_EQ(CoGetClassObject(CLSID_CoTherm, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  CoUninitialize();
}

struct ProgIdCase {
  const char16_t* progId;
  const char* clsid;
};

class ProgIds : public ServerLibrary, public ::testing::WithParamInterface<ProgIdCase> {};

TEST_P(ProgIds, ResolveToTheirClass) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(GetParam().progId, &clsid), S_OK);
  EXPECT_EQ(guidToString(clsid), GetParam().clsid);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProgIds,
    ::testing::Values(ProgIdCase{u"qUarnex.Server", "{5593C5E3-006F-4658-BE1D-8E9E18159224}"},
                      ProgIdCase{u"qUarnex.Server.1", "{5593C5E3-006F-4658-BE1D-8E9E18159224}"},
                      ProgIdCase{u"QrnSEServer.Config.1", "{D293EDE3-3284-447E-BB6A-6F5A4F925AAE}"},
                      ProgIdCase{u"QrnSEServer.Report", "{BA4C2AF7-CE2D-4587-94C6-B3863957A10A}"},
                      ProgIdCase{u"QrnSEServer.CoTherm.1", "{4B2DFF47-E144-4A0A-8E8D-D6D149DC4C6D}"}));

TEST_F(ServerLibrary, EveryClassKeyCarriesItsRegistration) {
  const std::u16string path = utf8ToUtf16(libraryPath());
  const std::u16string libid = guidToString16(LIBID_QRNSESERVERLib);
  for (const CoclassInfo& info : serverTypeLibrary().coclasses) {
    const std::u16string key = classKey(*info.clsid);
    const bool report = std::u16string_view(info.name) == u"Report";
    SCOPED_TRACE(utf16ToUtf8(info.name));
    EXPECT_EQ(readText(key), info.description);
    EXPECT_EQ(readText(key + u"\\ProgID"), info.progId);
    EXPECT_EQ(readText(key + u"\\VersionIndependentProgID"), info.versionIndependentProgId);
    EXPECT_EQ(readText(key + u"\\InprocServer32"), path);
    EXPECT_EQ(readText(key + u"\\InprocServer32", u"ThreadingModel"), report ? u"both" : u"Apartment");
    EXPECT_EQ(keyExists(key + u"\\Programmable"), !report);
    EXPECT_EQ(readText(key + u"\\TypeLib"), report ? std::nullopt : std::optional(libid));
    const std::u16string independent = info.versionIndependentProgId;
    EXPECT_EQ(readText(independent), info.description);
    EXPECT_EQ(readText(independent + u"\\CurVer"),
              report ? std::nullopt : std::optional<std::u16string>(info.progId));
  }
}

TEST_F(ServerLibrary, TypeLibraryIsRegistered) {
  const std::u16string library = u"TypeLib\\" + guidToString16(LIBID_QRNSESERVERLib) + u"\\1.0";
  const std::u16string path = utf8ToUtf16(libraryPath());
  EXPECT_EQ(readText(library), u"QrnSEServer 1.0 Type Library");
  EXPECT_EQ(readText(library + (sizeof(void*) == 8 ? u"\\409\\linux64" : u"\\409\\linux32")), path);
  EXPECT_EQ(readText(library + u"\\FLAGS"), u"0");
  EXPECT_EQ(readText(library + u"\\HELPDIR"),
            utf8ToUtf16(std::filesystem::path(libraryPath()).parent_path().string()));
  const std::u16string server = u"Interface\\" + guidToString16(IID_IServer);
  EXPECT_EQ(readText(server), u"IServer");
  EXPECT_EQ(readText(server + u"\\TypeLib"), guidToString16(LIBID_QRNSESERVERLib));
  EXPECT_EQ(readText(server + u"\\TypeLib", u"Version"), u"1.0");
  EXPECT_EQ(readText(server + u"\\ProxyStubClsid32"), u"{00020424-0000-0000-C000-000000000046}");
  EXPECT_FALSE(keyExists(u"Interface\\" + guidToString16(IID_IUnitTest)));
}

TEST_F(ServerLibrary, RegisteringTwiceKeepsOneRegistration) {
  EXPECT_EQ(library_.registerServer(), S_OK);
  EXPECT_EQ(readText(classKey(CLSID_Server) + u"\\ProgID"), u"qUarnex.Server.1");
}

TEST_F(ServerLibrary, UnregisteringLeavesNoKeyOfTheServer) {
  ASSERT_EQ(library_.unregisterServer(), S_OK);
  for (const CoclassInfo& info : serverTypeLibrary().coclasses) {
    SCOPED_TRACE(utf16ToUtf8(info.name));
    EXPECT_FALSE(keyExists(classKey(*info.clsid)));
    EXPECT_FALSE(keyExists(info.progId));
    EXPECT_FALSE(keyExists(info.versionIndependentProgId));
  }
  EXPECT_FALSE(keyExists(u"TypeLib\\" + guidToString16(LIBID_QRNSESERVERLib)));
  for (const InterfaceInfo& itf : serverTypeLibrary().interfaces)
    EXPECT_FALSE(keyExists(u"Interface\\" + guidToString16(*itf.iid)));
  // Unregistering what is gone already is not an error.
  EXPECT_EQ(library_.unregisterServer(), S_OK);
}

TEST_F(ServerLibrary, ARefusalWithATextNamesTheClassProgIdAsItsSource) {
  EXPECT_EQ(
      ComReportError(CLSID_Config, u"Invalid request for subsystems.", 0, nullptr, GUID_NULL, E_ACCESSDENIED),
      E_ACCESSDENIED);
  IErrorInfo* error = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
  BSTR source = nullptr;
  GUID guid = IID_IServer;
  EXPECT_EQ(error->GetSource(&source), S_OK);
  EXPECT_EQ(error->GetGUID(&guid), S_OK);
  EXPECT_EQ(std::u16string(source, SysStringLen(source)), u"QrnSEServer.Config.1");
  EXPECT_EQ(guid, GUID_NULL);
  SysFreeString(source);
  error->Release();
}

// A client meets a built class only through the registry and its interfaces:
// created by ProgID, driven late-bound, and holding the library while it lives.
TEST_F(ServerLibrary, ServerComesFromItsClassFactoryAsAValidServer) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(library_.getClassObject(CLSID_Server, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    CComPtr<IServer> server;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IServer, reinterpret_cast<void**>(&server)), S_OK);
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(server->get_Valid(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
  }
  EXPECT_EQ(library_.canUnloadNow(), S_OK);
  CoUninitialize();
}

TEST_F(ServerLibrary, ConfigIsCreatedThroughTheRegistryAndDrivenByName) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"QrnSEServer.Config.1", &clsid), S_OK);
    CComPtr<IDispatch> config;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&config)),
              S_OK);
    CComQIPtr<ICmos> cmos(config);
    ASSERT_TRUE(cmos);

    LPOLESTR name = const_cast<LPOLESTR>(u"valid");
    DISPID dispid = 0;
    ASSERT_EQ(config->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispid), S_OK);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(config->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                             nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE);  // nothing built or loaded yet

    EXPECT_EQ(library_.canUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(library_.canUnloadNow(), S_OK);
  CoFreeUnusedLibraries();
  CoUninitialize();
}

// Error information crossing from a server library to its client: the error
// test server (built as QrnSEServer is) refuses with a text, and a later
// failure that sets none, there or in QrnSEServer, must not report that text.
class ErrorInfoAcrossLibraries : public ServerLibrary {
 protected:
  void SetUp() override {
    ServerLibrary::SetUp();
    errorServer_ = dlopen(QRN_ERROR_SERVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(errorServer_, nullptr) << dlerror();
    const auto registerServer =
        reinterpret_cast<RegistrationFunction>(dlsym(errorServer_, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    initialized_ = true;
    logo_ = create(kRefusingLogoProgId);
    ASSERT_TRUE(logo_);
  }
  void TearDown() override {
    logo_.Release();
    if (initialized_) CoUninitialize();
    if (errorServer_) {
      if (const auto unregister =
              reinterpret_cast<RegistrationFunction>(dlsym(errorServer_, "DllUnregisterServer")))
        unregister();
      dlclose(errorServer_);
    }
    ServerLibrary::TearDown();
  }

  static CComPtr<IDispatch> create(const char16_t* progId) {
    CLSID clsid{};
    CComPtr<IDispatch> object;
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
  }

  static HRESULT invoke(IDispatch* object, const char16_t* name, WORD flags, DISPPARAMS* params,
                        EXCEPINFO* exception) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << utf16ToUtf8(name);
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, nullptr, exception, nullptr);
  }

  // A late-bound property put, as a script client makes it.
  static HRESULT put(IDispatch* object, const char16_t* name, LONG value, EXCEPINFO* exception) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &named, 1, 1};
    return invoke(object, name, DISPATCH_PROPERTYPUT, &params, exception);
  }

  static std::u16string text(BSTR value) { return value ? std::u16string(value, SysStringLen(value)) : u""; }

  struct PendingError {
    HRESULT found;
    std::u16string source, description;
  };
  static PendingError takeError() {
    CComPtr<IErrorInfo> error;
    PendingError pending{GetErrorInfo(0, &error), u"", u""};
    if (error) {
      BSTR source = nullptr, description = nullptr;
      error->GetSource(&source);
      error->GetDescription(&description);
      pending.source = text(source);
      pending.description = text(description);
      SysFreeString(source);
      SysFreeString(description);
    }
    return pending;
  }

  // Leaves the refusal's error information pending on the thread.
  void refuseWithAText() {
    CComQIPtr<IFlexLogoModule> logo(logo_);
    ASSERT_TRUE(logo);
    ASSERT_EQ(logo->put_BadgeLocX(-1), E_INVALIDARG);
  }

  void* errorServer_ = nullptr;
  bool initialized_ = false;
  CComPtr<IDispatch> logo_;
};

TEST_F(ErrorInfoAcrossLibraries, ARefusalReachesTheClientThroughGetErrorInfo) {
  refuseWithAText();
  PendingError early = takeError();
  EXPECT_EQ(early.found, S_OK);
  EXPECT_EQ(early.source, kRefusingLogoProgId);
  EXPECT_EQ(early.description, kBadgeRefusal);
  // Late-bound without an EXCEPINFO: the method's result, its error left pending.
  EXPECT_EQ(put(logo_, u"BadgeLocX", -1, nullptr), E_INVALIDARG);
  PendingError late = takeError();
  EXPECT_EQ(late.found, S_OK);
  EXPECT_EQ(late.description, kBadgeRefusal);
}

TEST_F(ErrorInfoAcrossLibraries, ARefusalReachesTheClientThroughExcepInfo) {
  EXCEPINFO exception{};
  EXPECT_EQ(put(logo_, u"BadgeLocX", -1, &exception), DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_INVALIDARG);
  EXPECT_EQ(text(exception.bstrSource), kRefusingLogoProgId);
  EXPECT_EQ(text(exception.bstrDescription), kBadgeRefusal);
  ClearExcepInfo(&exception);
}

TEST_F(ErrorInfoAcrossLibraries, ABareFailureAfterARefusalReportsNoOldText) {
  refuseWithAText();
  EXCEPINFO exception{};
  EXPECT_EQ(put(logo_, u"BadgeLocY", -1, &exception), DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_FAIL);
  EXPECT_EQ(exception.bstrSource, nullptr);
  EXPECT_EQ(exception.bstrDescription, nullptr);
  ClearExcepInfo(&exception);

  refuseWithAText();
  EXPECT_EQ(put(logo_, u"BadgeLocY", -1, nullptr), E_FAIL);
  EXPECT_EQ(takeError().found, S_FALSE);
}

TEST_F(ErrorInfoAcrossLibraries, AServerFailureAfterARefusalElsewhereReportsNoOldText) {
  CComPtr<IDispatch> config = create(u"QrnSEServer.Config.1");
  ASSERT_TRUE(config);
  refuseWithAText();
  // Nothing is built yet: restoring the defaults fails without error information.
  DISPPARAMS none{};
  EXCEPINFO exception{};
  EXPECT_EQ(invoke(config, u"RestoreTavixDefaults", DISPATCH_METHOD, &none, &exception), DISP_E_EXCEPTION);
  EXPECT_TRUE(FAILED(exception.scode));
  EXPECT_EQ(exception.bstrSource, nullptr);
  EXPECT_EQ(exception.bstrDescription, nullptr);
  ClearExcepInfo(&exception);
}

// The SMBIOS list is built into the library: created by ProgID, it answers
// its count by name.
TEST_F(ServerLibrary, SmbiosListIsCreatedThroughTheRegistryAndCountsItsStrings) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"QrnSEServer.SmbiosList.1", &clsid), S_OK);
    CComPtr<IDispatch> list;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&list)),
              S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(u"Count");
    DISPID dispid = 0;
    ASSERT_EQ(list->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispid), S_OK);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(list->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                           nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 8);
  }
  CoFreeUnusedLibraries();
  CoUninitialize();
}

}  // namespace
