// The component runtime: apartments, creating objects through a registered
// server library end to end, ProgIDs and class identifier text, OleRun, and
// the failures of classes that are not registered or cannot be loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ComClassFactory.h"
#include "platform/ComObject.h"
#include "platform/ComRuntime.h"
#include "platform/Registry.h"
#include "platform/TaskMem.h"
#include "platform/TextCodec.h"
#include "platform/tests/ScopedRegistryFile.h"
#include "platform/tests/test_server/TestServerInterfaces.h"

namespace {
namespace fs = std::filesystem;

// Both macros have to expand to string literals, because they initialise char arrays.
constexpr char kServerPath[] = QRN_TEST_SERVER_PATH;
constexpr char kNotAServerPath[] = QRN_TEST_NOT_A_SERVER_PATH;
// A class id that the test server does not register. The tests use it for failed creation, for a
// foreign class that must survive unregistering, and for a factory registered in process.
inline constexpr CLSID CLSID_Elsewhere = makeGuid("{D4D4D4D4-0000-4000-8000-000000000001}");

using ServerFunction = HRESULT (*)();

// Calls one export of the test server the way the registration tool does.
HRESULT callServer(const char* exportName) {
  // E_FAIL stands both for a library that does not load and for an export that is not there.
  void* library = dlopen(kServerPath, RTLD_NOW | RTLD_LOCAL);
  if (!library) return E_FAIL;
  auto function = reinterpret_cast<ServerFunction>(dlsym(library, exportName));
  const HRESULT hr = function ? function() : E_FAIL;
  // Gives back the load reference taken above. If it stayed, the later RTLD_NOLOAD check would
  // still find the server after the runtime had let it go.
  dlclose(library);
  return hr;
}

// Writes the unnamed value of a key under HKEY_CLASSES_ROOT, creating the key if needed. A failed
// ASSERT_ leaves only this helper, not the test that called it.
void setDefault(const std::u16string& path, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  // The size is in bytes and includes the terminator: "/elsewhere.so" has 13 characters, so (13 +
  // 1) * 2 = 28 bytes are stored.
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Answers marker texts instead of failing, so that a mismatch in EXPECT_EQ shows whether the key
// or its value was absent.
std::u16string readDefault(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<missing>";
  char16_t buffer[512] = {};
  // Two bytes are held back from the 1024. The last char16_t therefore keeps its zero, and the
  // text ends inside the buffer even if the stored value has no terminator.
  DWORD size = sizeof buffer - 2;
  const LONG status =
      RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::u16string(buffer) : u"<no value>";
}

// Opens the key instead of creating it, so that asking does not itself make the answer true.
bool keyExists(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

class ComRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // As a member it is built before SetUp and destroyed after TearDown, so the registry file is in
  // place for as long as COM is initialised on the test's thread.
  ScopedRegistryFile registry_;
};

// Follows one object through its whole life: the server writes its keys, the ProgID leads to the
// class id, the runtime loads the library and creates the object, and the library goes away once
// nothing uses it.
TEST_F(ComRuntimeTest, RegisteredServerCreatesRunsAndReleasesAnObject) {
  ASSERT_EQ(callServer("DllRegisterServer"), S_OK);
  // The server is expected to register its canonical path, so the build's path is made canonical
  // before the two are compared.
  EXPECT_EQ(readDefault(u"CLSID\\{C3C3C3C3-0000-4000-8000-000000000001}\\InprocServer32"),
            utf8ToUtf16(fs::weakly_canonical(kServerPath).string()));

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Tests.Calculator", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_TestCalculator);

  IUnknown* unknown = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
            S_OK);
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(OleRun(unknown), S_OK);
  ITestCalculator* calculator = nullptr;
  ASSERT_EQ(unknown->QueryInterface(ITestCalculator::iid, reinterpret_cast<void**>(&calculator)), S_OK);
  // The calculator pointer carries its own reference from QueryInterface, so the object lives on
  // after this release.
  unknown->Release();

  LONG sum = 0, runs = 0;
  EXPECT_EQ(calculator->Add(2, 40, &sum), S_OK);
  EXPECT_EQ(sum, 42);
  // Nothing but OleRun could have started the object, so a count of 1 shows that the call reached
  // it, and reached it once.
  EXPECT_EQ(calculator->RunCount(&runs), S_OK);
  EXPECT_EQ(runs, 1);

  // RTLD_NOLOAD answers a handle only if the library is already in the process, which makes it a
  // test of whether the runtime still holds it. A successful call also adds a reference that needs
  // its own dlclose.
  void* library = dlopen(kServerPath, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "the runtime keeps the server loaded";
  auto canUnloadNow = reinterpret_cast<ServerFunction>(dlsym(library, "DllCanUnloadNow"));
  ASSERT_NE(canUnloadNow, nullptr);
  EXPECT_EQ(canUnloadNow(), S_FALSE) << "an object is alive";
  CoFreeUnusedLibraries();  // must not unload a library whose objects live
  EXPECT_EQ(calculator->Add(1, 1, &sum), S_OK);
  EXPECT_EQ(calculator->Release(), 0u);
  EXPECT_EQ(canUnloadNow(), S_OK);
  // This handle has to go before the last check. While it is open the library stays mapped
  // whatever CoFreeUnusedLibraries does, and the dlopen below would find it.
  dlclose(library);
  CoFreeUnusedLibraries();
  EXPECT_EQ(dlopen(kServerPath, RTLD_NOW | RTLD_NOLOAD), nullptr) << "an unused server is unloaded";
}

TEST_F(ComRuntimeTest, ClassFactoryOfTheServerLocksItAndRefusesAggregation) {
  ASSERT_EQ(callServer("DllRegisterServer"), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCalculator, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* outer = factory;  // any object will do as the would-be outer one
  // Starts as a non-null value so that the check for null proves the failing call wrote to it.
  void* object = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, outer, CLSCTX_ALL, IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);

  void* library = dlopen(kServerPath, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto canUnloadNow = reinterpret_cast<ServerFunction>(dlsym(library, "DllCanUnloadNow"));
  EXPECT_EQ(canUnloadNow(), S_FALSE) << "a held factory keeps the library";
  // The lock is taken while the factory is still held, so the server has a reason to stay at every
  // moment. After the release, the lock is the sole reason left.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  EXPECT_EQ(canUnloadNow(), S_FALSE) << "a server lock keeps the library";
  // The lock outlives the factory pointer it was taken through, so a pointer fetched later can
  // undo it. Each LockServer(TRUE) needs one LockServer(FALSE), or DllCanUnloadNow would go on
  // answering S_FALSE.
  ASSERT_EQ(CoGetClassObject(CLSID_TestCalculator, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
  dlclose(library);
}

TEST_F(ComRuntimeTest, UnregisteringRemovesTheClassKeysAndProgIdsOnly) {
  ASSERT_EQ(callServer("DllRegisterServer"), S_OK);
  LPOLESTR progId = nullptr;
  // The runtime answers the versioned ProgID, while the unversioned key names it through CurVer.
  // The text is allocated for the caller, who frees it with CoTaskMemFree.
  ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCalculator, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"Tests.Calculator.1");
  CoTaskMemFree(progId);
  EXPECT_EQ(readDefault(u"Tests.Calculator\\CurVer"), u"Tests.Calculator.1");
  // Planted before unregistering, so that a server which cleared more of CLSID than its own keys
  // would be caught.
  setDefault(u"CLSID\\{D4D4D4D4-0000-4000-8000-000000000001}\\InprocServer32", u"/elsewhere.so");

  ASSERT_EQ(callServer("DllUnregisterServer"), S_OK);
  EXPECT_FALSE(keyExists(u"CLSID\\{C3C3C3C3-0000-4000-8000-000000000001}"));
  EXPECT_FALSE(keyExists(u"CLSID\\{C3C3C3C3-0000-4000-8000-000000000002}"));
  EXPECT_FALSE(keyExists(u"Tests.Calculator"));
  EXPECT_FALSE(keyExists(u"Tests.Calculator.1"));
  EXPECT_TRUE(keyExists(u"CLSID\\{D4D4D4D4-0000-4000-8000-000000000001}")) << "another library's class stays";
  // progId still holds the address freed above. The null check after this call shows that a failed
  // lookup overwrites the pointer, so a caller is not left with the old one.
  EXPECT_EQ(ProgIDFromCLSID(CLSID_TestCalculator, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
  EXPECT_EQ(callServer("DllUnregisterServer"), S_OK) << "unregistering twice is no error";
}

struct CreateFailureCase {
  // Serves twice: as the message of a failed check and, with blanks and hyphens replaced, as the
  // name of the test.
  const char* label;
  // Default text for InprocServer32. "<text file>" and "<no exports>" are markers that the test
  // body swaps for real paths. With null the test adds no key, but the class may still be one that
  // DllRegisterServer has written.
  const char16_t* inprocServer;  // null: the class is not registered
  CLSID clsid;
  DWORD context;
  HRESULT expected;
};

// Joins the COM and registry set-up of the base fixture with the parameter access that TEST_P
// needs.
class ComRuntimeCreateFailures : public ComRuntimeTest,
                                 public ::testing::WithParamInterface<CreateFailureCase> {};

TEST_P(ComRuntimeCreateFailures, AnswerTheRuntimeError) {
  const CreateFailureCase& c = GetParam();
  // The server is registered for every row, so "not registered" fails because of the class id and
  // not because the registry is empty.
  ASSERT_EQ(callServer("DllRegisterServer"), S_OK);
  const std::u16string notALibrary =
      utf8ToUtf16((registry_.path().parent_path() / "not-a-library.so").string());
  { std::ofstream(utf16ToUtf8(notALibrary)) << "text"; }
  if (c.inprocServer) {
    std::u16string path = c.inprocServer;
    if (path == u"<text file>") path = notALibrary;
    if (path == u"<no exports>") path = utf8ToUtf16(kNotAServerPath);
    setDefault(u"CLSID\\" + guidToString16(c.clsid) + u"\\InprocServer32", path);
  }
  void* object = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, IID_IUnknown, &object), c.expected) << c.label;
  EXPECT_EQ(object, nullptr);
}

// The rows separate the stages of creation. No path, or an empty one, counts as not registered; a
// path that cannot be loaded is CO_E_DLLNOTFOUND; a library without the entry points is
// CO_E_ERRORINDLL; a server that declines the class answers CLASS_E_CLASSNOTAVAILABLE. The last
// row has valid keys, but its context leaves out in-process servers.
INSTANTIATE_TEST_SUITE_P(
    Failures, ComRuntimeCreateFailures,
    ::testing::Values(
        CreateFailureCase{"not registered", nullptr, CLSID_Elsewhere, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
        CreateFailureCase{"empty path", u"", CLSID_Elsewhere, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
        CreateFailureCase{"missing library", u"/no/such/library.so", CLSID_Elsewhere, CLSCTX_ALL,
                          CO_E_DLLNOTFOUND},
        CreateFailureCase{"backslash path to nothing", u"C:\\Program Files\\x.dll", CLSID_Elsewhere,
                          CLSCTX_ALL, CO_E_DLLNOTFOUND},
        CreateFailureCase{"not a library", u"<text file>", CLSID_Elsewhere, CLSCTX_ALL, CO_E_DLLNOTFOUND},
        CreateFailureCase{"library without exports", u"<no exports>", CLSID_Elsewhere, CLSCTX_ALL,
                          CO_E_ERRORINDLL},
        CreateFailureCase{"registered-only class", nullptr, CLSID_TestRegisteredOnly, CLSCTX_ALL,
                          CLASS_E_CLASSNOTAVAILABLE},
        CreateFailureCase{"local server only", nullptr, CLSID_TestCalculator, CLSCTX_LOCAL_SERVER,
                          REGDB_E_CLASSNOTREG}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names, and they must be
      // unique: "registered-only class" becomes registered_only_class.
      std::string name = info.param.label;
      for (char& ch : name)
        if (ch == ' ' || ch == '-') ch = '_';
      return name;
    });

// The same damage gives two answers. Creating an object reports the read error itself, while the
// ProgID lookup reports it as an invalid class string, just as it does for an unknown ProgID.
TEST_F(ComRuntimeTest, DamagedRegistryAnswersReadError) {
  { std::ofstream(registry_.path()) << "not a registry\n"; }
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
            REGDB_E_READREGDB);
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Tests.Calculator", &clsid), CO_E_CLASSSTRING);
}

struct ClassStringCase {
  const char* label;
  const char16_t* text;
  HRESULT expected;
  // The id expected in the output: CLSID_NULL wherever the text is refused.
  CLSID clsid;
};

class ComRuntimeClassStrings : public ComRuntimeTest,
                               public ::testing::WithParamInterface<ClassStringCase> {};

TEST_P(ComRuntimeClassStrings, CLSIDFromStringTakesBracedGuidsAndProgIds) {
  const ClassStringCase& c = GetParam();
  ASSERT_EQ(callServer("DllRegisterServer"), S_OK);
  // Starts as an id that no row expects, so an output left untouched cannot pass.
  CLSID clsid = CLSID_Elsewhere;
  EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.expected) << c.label;
  EXPECT_EQ(clsid, c.clsid);
}

// Null text is a success that gives CLSID_NULL, but empty text is an error. "bad braced" is one
// digit short in its last group. A GUID without braces is not read as a GUID and fails like an
// unknown ProgID.
INSTANTIATE_TEST_SUITE_P(
    Texts, ComRuntimeClassStrings,
    ::testing::Values(
        ClassStringCase{"braced", u"{C3C3C3C3-0000-4000-8000-000000000001}", S_OK, CLSID_TestCalculator},
        ClassStringCase{"braced lower case", u"{c3c3c3c3-0000-4000-8000-000000000001}", S_OK,
                        CLSID_TestCalculator},
        ClassStringCase{"versioned ProgID", u"Tests.Calculator.1", S_OK, CLSID_TestCalculator},
        ClassStringCase{"ProgID without case", u"tests.calculator", S_OK, CLSID_TestCalculator},
        ClassStringCase{"unknown ProgID", u"Tests.Nothing", CO_E_CLASSSTRING, CLSID_NULL},
        ClassStringCase{"bad braced", u"{C3C3C3C3-0000-4000-8000-00000000000}", CO_E_CLASSSTRING, CLSID_NULL},
        ClassStringCase{"unbraced guid", u"C3C3C3C3-0000-4000-8000-000000000001", CO_E_CLASSSTRING,
                        CLSID_NULL},
        ClassStringCase{"empty", u"", CO_E_CLASSSTRING, CLSID_NULL},
        ClassStringCase{"null", nullptr, S_OK, CLSID_NULL}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(ComRuntimeTest, GuidTextNeedsRoomForBracesAndTerminator) {
  char16_t buffer[40];
  // The text takes 36 characters plus two braces, and the terminator makes 39. A buffer of 38 is
  // refused with 0, and on success the result counts the terminator.
  EXPECT_EQ(StringFromGUID2(CLSID_TestCalculator, buffer, 38), 0);
  EXPECT_EQ(StringFromGUID2(CLSID_TestCalculator, buffer, 39), 39);
  EXPECT_EQ(std::u16string(buffer), u"{C3C3C3C3-0000-4000-8000-000000000001}");
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(CLSID_TestCalculator, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"{C3C3C3C3-0000-4000-8000-000000000001}");
  CoTaskMemFree(text);
  IID iid{};
  EXPECT_EQ(IIDFromString(u"{C3C3C3C3-0000-4000-8000-000000000010}", &iid), S_OK);
  EXPECT_EQ(iid, ITestCalculator::iid);
  // Interface ids have no ProgIDs, so other text is an invalid argument here, where
  // CLSIDFromString would answer CO_E_CLASSSTRING.
  EXPECT_EQ(IIDFromString(u"Tests.Calculator", &iid), E_INVALIDARG);
  EXPECT_TRUE(IsEqualGUID(CLSID_TestCalculator, CLSID_TestCalculator));
  EXPECT_FALSE(IsEqualCLSID(CLSID_TestCalculator, CLSID_Elsewhere));
}

TEST_F(ComRuntimeTest, OleRunRunsOnlyObjectsThatHaveARunningState) {
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
  IClassFactory* factory = nullptr;  // a factory has no running state
  // The creator only fills the parameter: no instance is asked for, so its E_NOTIMPL does not show
  // up in the result.
  ASSERT_EQ(CComClassFactory::Create([](IUnknown*, REFIID, void**) { return E_NOTIMPL; }, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(OleRun(factory), S_OK);
  factory->Release();
}

// A class object registered by the process answers before the registry.
class CElsewhere : public CComObjectRootEx<CComSingleThreadModel>, public ITestCalculator {
 public:
  // Add multiplies and RunCount answers -1, so results tell this class from the server's: 6 and 7
  // give 42 here, but would give 13 there.
  QRN_COM_MAP(ITestCalculator)
  HRESULT Add(LONG a, LONG b, LONG* sum) override {
    *sum = a * b;
    return S_OK;
  }
  HRESULT RunCount(LONG* count) override {
    *count = -1;
    return S_OK;
  }
};

TEST_F(ComRuntimeTest, ClassObjectsRegisteredInProcessAnswerUntilRevoked) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CComClassFactory::Create(
                [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
                  if (outer) return CLASS_E_NOAGGREGATION;
                  CComObject<CElsewhere>* object = nullptr;
                  HRESULT hr = CComObject<CElsewhere>::CreateInstance(&object);
                  if (FAILED(hr)) return hr;
                  // The new object starts without a reference. With this one QueryInterface brings
                  // the count to 2 and the Release below leaves the caller's 1; if QueryInterface
                  // fails, the same Release drops the count to 0 and destroys the object.
                  object->AddRef();
                  hr = object->QueryInterface(riid, ppv);
                  object->Release();
                  return hr;
                },
                IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(
      CoRegisterClassObject(CLSID_Elsewhere, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
      S_OK);
  // The registration has to hold its own reference, because the creation below still goes through
  // this factory.
  factory->Release();

  ITestCalculator* calculator = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_Elsewhere, nullptr, CLSCTX_ALL, ITestCalculator::iid,
                             reinterpret_cast<void**>(&calculator)),
            S_OK);
  LONG product = 0;
  calculator->Add(6, 7, &product);
  EXPECT_EQ(product, 42);
  calculator->Release();

  // A cookie is good for one revocation. After it the runtime falls back to the registry, which
  // has no entry for this class.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_Elsewhere, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
}

struct ApartmentCase {
  // This suite has no naming function, so the label appears only in the messages of failed checks.
  const char* label;
  DWORD first;
  DWORD second;
  HRESULT expectedSecond;
};

class ComRuntimeApartments : public ::testing::TestWithParam<ApartmentCase> {};

TEST_P(ComRuntimeApartments, SecondInitialisationAnswersByKind) {
  const ApartmentCase& c = GetParam();
  // Written by the thread and read after join, so they need no lock.
  HRESULT first = E_FAIL, second = E_FAIL, afterUninit = E_FAIL;
  std::thread([&] {  // a fresh thread: nothing initialised yet
    first = CoInitializeEx(nullptr, c.first);
    second = CoInitializeEx(nullptr, c.second);
    // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize.
    // RPC_E_CHANGED_MODE took no reference, and a CoUninitialize for it would use up the one that
    // belongs to the first call.
    if (SUCCEEDED(second)) CoUninitialize();
    CoUninitialize();
    // Asks for the second kind on purpose: once the count is back to zero, the thread is no longer
    // bound to the first kind.
    afterUninit = CoInitializeEx(nullptr, c.second);
    CoUninitialize();
  })
      .join();
  EXPECT_EQ(first, S_OK) << c.label;
  EXPECT_EQ(second, c.expectedSecond) << c.label;
  EXPECT_EQ(afterUninit, S_OK) << "a thread can start again after its last CoUninitialize";
}

// The last row adds COINIT_DISABLE_OLE1DDE, which must not hide that the apartment kind differs.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ComRuntimeApartments,
    ::testing::Values(ApartmentCase{"same single", COINIT_APARTMENTTHREADED, COINIT_APARTMENTTHREADED,
                                    S_FALSE},
                      ApartmentCase{"same multi", COINIT_MULTITHREADED, COINIT_MULTITHREADED, S_FALSE},
                      ApartmentCase{"single then multi", COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED,
                                    RPC_E_CHANGED_MODE},
                      ApartmentCase{"multi then single", COINIT_MULTITHREADED,
                                    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, RPC_E_CHANGED_MODE}));
}  // namespace
