// The object frame: reference counts and lifetime hooks, QueryInterface over
// the interface list, the module lock, class factories, and error reporting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bstr.h"
#include "platform/ComCoClass.h"
#include "platform/ComObject.h"
#include "platform/ComRuntime.h"
#include "platform/ErrorInfo.h"
#include "platform/Registry.h"
#include "platform/SupportErrorInfo.h"
#include "platform/tests/ScopedRegistryFile.h"

namespace {
struct ITestAlpha : IUnknown {
  QRN_INTERFACE_IID("{A1A1A1A1-0000-4000-8000-000000000001}");
  virtual int Alpha() = 0;
};
struct ITestBeta : IUnknown {
  QRN_INTERFACE_IID("{A1A1A1A1-0000-4000-8000-000000000002}");
  virtual int Beta() = 0;
};
struct ITestBase : IUnknown {
  QRN_INTERFACE_IID("{A1A1A1A1-0000-4000-8000-000000000003}");
  virtual int Which() = 0;
};
// ITestLeft and ITestRight derive from ITestBase without virtual inheritance, so an object with
// both holds two ITestBase parts at two addresses, and a plain cast to ITestBase is ambiguous.
struct ITestLeft : ITestBase {
  QRN_INTERFACE_IID("{A1A1A1A1-0000-4000-8000-000000000004}");
};
struct ITestRight : ITestBase {
  QRN_INTERFACE_IID("{A1A1A1A1-0000-4000-8000-000000000005}");
};
constexpr IID IID_NotImplemented = makeGuid("{A1A1A1A1-0000-4000-8000-0000000000FF}");

inline constexpr CLSID CLSID_FrameObject = makeGuid("{B2B2B2B2-0000-4000-8000-000000000001}");
inline constexpr CLSID CLSID_Unregistered = makeGuid("{B2B2B2B2-0000-4000-8000-000000000002}");

// Counts what happens to the CFrameObject instances, kept outside them so that a test can still
// read it after they are destroyed. finalConstructResult goes the other way: a test sets it to
// choose what the next FinalConstruct returns.
struct Lifetime {
  int constructed = 0;
  int finalConstructs = 0;
  int finalReleases = 0;
  int destroyed = 0;
  HRESULT finalConstructResult = S_OK;
};
Lifetime lifetime;

// The main test object. Error information is declared for ITestAlpha alone although ITestBeta is
// served too, which lets the tests tell a supported interface from one that is merely implemented.
class CFrameObject : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CFrameObject, &CLSID_FrameObject>,
                     public ISupportErrorInfoImpl<&ITestAlpha::iid>,
                     public ITestAlpha,
                     public ITestBeta {
 public:
  QRN_COM_MAP(ITestAlpha, ITestBeta, ISupportErrorInfo)

  CFrameObject() { ++lifetime.constructed; }
  ~CFrameObject() { ++lifetime.destroyed; }
  // Runs inside CreateInstance, before the caller has any reference. The AddRef and Release pair
  // would take a count of 0 to 1 and back to 0, which is normally the signal to delete, so the
  // creator has to guard the object for this time and leave the count at 0 afterwards.
  HRESULT FinalConstruct() {
    ++lifetime.finalConstructs;
    // A reference handed out and taken back during construction must not destroy the object.
    GetUnknown()->AddRef();
    GetUnknown()->Release();
    return lifetime.finalConstructResult;
  }
  void FinalRelease() { ++lifetime.finalReleases; }

  int Alpha() override { return 1; }
  int Beta() override { return 2; }
  LONG References() const { return m_dwRef; }
};

// Two interfaces share a base; the list says which path answers for it.
class CDiamond : public CComObjectRootEx<CComMultiThreadModel>, public ITestLeft, public ITestRight {
 public:
  // The third entry answers for ITestBase with the part inside ITestRight; without a named path
  // the compiler could not choose between the two.
  QRN_COM_MAP(ITestLeft, ITestRight, InterfaceVia<ITestBase, ITestRight>)
  int Which() override { return 7; }
};

// Serves one interface by a member object, through the list's hook.
class CWithHook : public CComObjectRootEx<CComSingleThreadModel>, public ITestAlpha {
 public:
  QRN_COM_MAP(ITestAlpha)
  int Alpha() override { return 3; }
  // Asked for interfaces that the list does not hold. It hands out the member's address without an
  // AddRef, which works here because the member keeps no count; the pointer is good only as long
  // as the owning object lives.
  HRESULT QueryOtherInterface(REFIID riid, void** ppv) {
    if (riid != uuidof<ITestBeta>()) return E_NOINTERFACE;
    *ppv = static_cast<ITestBeta*>(&member_);
    return S_OK;
  }

 private:
  // Its counts are constants, so Release never destroys it and a reference to it does not keep the
  // owner alive. It also refuses every QueryInterface, so there is no way back from it to the
  // owner.
  struct Member : ITestBeta {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int Beta() override { return 4; }
  } member_;
};

class ObjectFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters are global, so they are reset before each test; this also puts
    // finalConstructResult back to S_OK after a test that made construction fail.
    lifetime = Lifetime{};
    // The lock count belongs to the one module instance that the tests share. Starting from 0 lets
    // them compare exact counts, and the same check in TearDown shows an object or factory that
    // was not released.
    ASSERT_EQ(CComModule::instance().GetLockCount(), 0);
  }
  void TearDown() override { EXPECT_EQ(CComModule::instance().GetLockCount(), 0) << "an object leaked"; }
};

TEST_F(ObjectFrameTest, CreatedObjectStartsAtZeroReferencesAndDiesOnTheLastRelease) {
  CComObject<CFrameObject>* object = nullptr;
  ASSERT_EQ(CComObject<CFrameObject>::CreateInstance(&object), S_OK);
  ASSERT_NE(object, nullptr);
  // CreateInstance of CComObject gives out the object with no reference, so the caller must AddRef
  // before using it as an interface. CFrameObject::CreateInstance differs: it returns an interface
  // that already carries one reference.
  EXPECT_EQ(object->References(), 0);
  EXPECT_EQ(lifetime.finalConstructs, 1);
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(lifetime.destroyed, 0);
  // The Release that reaches 0 runs FinalRelease and then the destructor, so the object must not
  // be touched from here on; the checks below read only the global counters.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(lifetime.finalReleases, 1);
  EXPECT_EQ(lifetime.destroyed, 1);
}

TEST_F(ObjectFrameTest, EachLiveObjectHoldsTheModuleLock) {
  CComObject<CFrameObject>* first = nullptr;
  CComObject<CFrameObject>* second = nullptr;
  ASSERT_EQ(CComObject<CFrameObject>::CreateInstance(&first), S_OK);
  first->AddRef();
  ASSERT_EQ(CComObject<CFrameObject>::CreateInstance(&second), S_OK);
  second->AddRef();
  EXPECT_EQ(CComModule::instance().GetLockCount(), 2);
  EXPECT_EQ(CComModule::instance().DllCanUnloadNow(), S_FALSE);
  first->Release();
  // One of the two objects is gone, but the other still holds a lock, so the library has to stay
  // loaded. The answer turns to S_OK only when the count falls from 1 to 0.
  EXPECT_EQ(CComModule::instance().DllCanUnloadNow(), S_FALSE);
  second->Release();
  EXPECT_EQ(CComModule::instance().DllCanUnloadNow(), S_OK);

  // The NoLock variant lives without adding to the lock count, so it would not keep the library
  // loaded.
  CComObjectNoLock<CFrameObject>* unlocked = nullptr;
  ASSERT_EQ(CComObjectNoLock<CFrameObject>::CreateInstance(&unlocked), S_OK);
  unlocked->AddRef();
  EXPECT_EQ(CComModule::instance().GetLockCount(), 0);
  unlocked->Release();
}

TEST_F(ObjectFrameTest, FailedFinalConstructDestroysTheObjectAndAnswersTheFailure) {
  // Set before creation, since FinalConstruct reads it while CreateInstance runs.
  lifetime.finalConstructResult = E_OUTOFMEMORY;
  // A pointer that is neither null nor valid shows that the failing call really writes null, where
  // a variable starting as null would pass either way.
  CComObject<CFrameObject>* object = reinterpret_cast<CComObject<CFrameObject>*>(0x1);
  EXPECT_EQ(CComObject<CFrameObject>::CreateInstance(&object), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(lifetime.destroyed, 1);
  // FinalRelease runs even when FinalConstruct failed, so a class has to cope with releasing what
  // it only partly set up.
  EXPECT_EQ(lifetime.finalReleases, 1);
  EXPECT_EQ(CComObject<CFrameObject>::CreateInstance(nullptr), E_POINTER);
}

struct QueryCase {
  const char* label;
  IID iid;
  HRESULT expected;
};

class ObjectFrameQuery : public ObjectFrameTest, public ::testing::WithParamInterface<QueryCase> {};

// Runs once for each QueryCase. A served interface must arrive with a reference of its own, which
// is given back here; a refused one must overwrite the 0x1 with null.
TEST_P(ObjectFrameQuery, AnswersTheListedInterfacesOnly) {
  const QueryCase& c = GetParam();
  ITestAlpha* alpha = nullptr;
  ASSERT_EQ(CFrameObject::CreateInstance(&alpha), S_OK);
  void* answered = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(alpha->QueryInterface(c.iid, &answered), c.expected) << c.label;
  if (c.expected == S_OK) {
    ASSERT_NE(answered, nullptr);
    // The cast holds for whichever interface was asked for, because each COM interface begins with
    // the three methods of IUnknown.
    static_cast<IUnknown*>(answered)->Release();
  } else {
    EXPECT_EQ(answered, nullptr);
  }
  // A result of 0 shows that the query left no reference behind, neither on success nor on
  // refusal.
  EXPECT_EQ(alpha->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, ObjectFrameQuery,
                         ::testing::Values(QueryCase{"IUnknown", IID_IUnknown, S_OK},
                                           QueryCase{"first", ITestAlpha::iid, S_OK},
                                           QueryCase{"second", ITestBeta::iid, S_OK},
                                           QueryCase{"error info", IID_ISupportErrorInfo, S_OK},
                                           QueryCase{"not listed", IID_NotImplemented, E_NOINTERFACE},
                                           QueryCase{"class factory", IID_IClassFactory, E_NOINTERFACE},
                                           QueryCase{"null", IID_NULL, E_NOINTERFACE}));

// COM identifies an object by its IUnknown pointer, so the query must give the same address
// whichever interface it starts from, even though alpha and beta point to different parts of the
// object.
TEST_F(ObjectFrameTest, IUnknownIsTheSameFromEveryInterface) {
  ITestAlpha* alpha = nullptr;
  ASSERT_EQ(CFrameObject::CreateInstance(&alpha), S_OK);
  ITestBeta* beta = nullptr;
  ASSERT_EQ(alpha->QueryInterface(ITestBeta::iid, reinterpret_cast<void**>(&beta)), S_OK);
  EXPECT_EQ(beta->Beta(), 2);
  IUnknown* fromAlpha = nullptr;
  IUnknown* fromBeta = nullptr;
  alpha->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromAlpha));
  beta->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromBeta));
  EXPECT_EQ(fromAlpha, fromBeta);
  EXPECT_EQ(alpha->QueryInterface(ITestBeta::iid, nullptr), E_POINTER);
  fromAlpha->Release();
  fromBeta->Release();
  beta->Release();
  // Four references were held: alpha, beta and the two IUnknown pointers. Three are back by now,
  // and the refused query with a null target added none, so this one must reach 0.
  EXPECT_EQ(alpha->Release(), 0u);
}

TEST_F(ObjectFrameTest, SharedBaseAnswersThroughTheNamedPath) {
  CComObject<CDiamond>* object = nullptr;
  ASSERT_EQ(CComObject<CDiamond>::CreateInstance(&object), S_OK);
  object->AddRef();
  ITestBase* base = nullptr;
  ASSERT_EQ(object->QueryInterface(&base), S_OK);
  // Both sides become void pointers so that raw addresses are compared. Comparing typed pointers
  // would first convert ITestRight to ITestBase and hide which part was answered.
  EXPECT_EQ(static_cast<void*>(base), static_cast<void*>(static_cast<ITestRight*>(object)));
  EXPECT_EQ(base->Which(), 7);
  base->Release();
  EXPECT_EQ(object->Release(), 0u);
}

TEST_F(ObjectFrameTest, HookServesInterfacesBeyondTheList) {
  CComObject<CWithHook>* object = nullptr;
  ASSERT_EQ(CComObject<CWithHook>::CreateInstance(&object), S_OK);
  object->AddRef();
  ITestBeta* beta = nullptr;
  ASSERT_EQ(object->QueryInterface(&beta), S_OK);
  EXPECT_EQ(beta->Beta(), 4);
  void* none = nullptr;
  // The hook's own E_NOINTERFACE must come through to the caller unchanged.
  EXPECT_EQ(object->QueryInterface(IID_NotImplemented, &none), E_NOINTERFACE);
  object->Release();
}

TEST_F(ObjectFrameTest, SupportErrorInfoAnswersForTheClassInterfaceOnly) {
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(CFrameObject::CreateInstance(&support), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(ITestAlpha::iid), S_OK);
  // ITestBeta is implemented by the class but is not the interface named in ISupportErrorInfoImpl,
  // so the answer is S_FALSE and not an error code.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(ITestBeta::iid), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
  support->Release();
}

TEST_F(ObjectFrameTest, ClassFactoryRefusesAggregationAndCreatesOtherwise) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CComClassFactory::Create(&CFrameObject::CreatorFunction, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(CComModule::instance().GetLockCount(), 1) << "a factory held by a client keeps the library";

  CComObject<CFrameObject>* outer = nullptr;
  ASSERT_EQ(CComObject<CFrameObject>::CreateInstance(&outer), S_OK);
  outer->AddRef();
  void* object = reinterpret_cast<void*>(0x1);
  // Any outer object is refused, and the target must be set to null as well. The outer object is a
  // real one, so the refusal cannot come from a bad pointer.
  EXPECT_EQ(factory->CreateInstance(outer->GetUnknown(), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  outer->Release();

  ITestBeta* beta = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, ITestBeta::iid, reinterpret_cast<void**>(&beta)), S_OK);
  EXPECT_EQ(beta->Beta(), 2);
  EXPECT_EQ(beta->Release(), 0u);

  // The object has to exist before it can be asked for an interface, so a refusal at this point
  // must also destroy it. The two counters are compared with each other, which holds however many
  // objects were made before.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_NotImplemented, &object), E_NOINTERFACE);
  EXPECT_EQ(lifetime.destroyed, lifetime.constructed) << "an object lacking the interface is destroyed again";

  // LockServer adds to the lock the factory holds itself, so the count goes from 1 to 2. Each TRUE
  // needs its FALSE, or TearDown finds a count above 0.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(CComModule::instance().GetLockCount(), 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
}

// A map entry without a creator function gets the same answer as a class id that is not in the map
// at all. IID_NotImplemented serves as that unknown id, as class and interface ids are both plain
// GUIDs.
TEST_F(ObjectFrameTest, ModuleHandsOutFactoriesOfCreatableEntriesOnly) {
  const ObjectMapEntry map[] = {
      {CLSID_FrameObject, &CFrameObject::CreatorFunction, "", u"Frame"},
      {CLSID_Unregistered, nullptr, "", u"Registered only"},
  };
  ASSERT_EQ(CComModule::instance().Init(map, GUID_NULL, "/lib/test.so"), S_OK);
  void* factory = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CComModule::instance().GetClassObject(CLSID_Unregistered, IID_IClassFactory, &factory),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(CComModule::instance().GetClassObject(IID_NotImplemented, IID_IClassFactory, &factory),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(CComModule::instance().GetClassObject(CLSID_FrameObject, IID_IClassFactory, &factory), S_OK);
  static_cast<IClassFactory*>(factory)->Release();
  // The module instance outlives this test while the map is a local array, so the module is closed
  // before the array goes out of scope.
  CComModule::instance().Term();
}

// ---- error reporting ----

struct ReportedError {
  HRESULT result;
  std::u16string source;
  std::u16string description;
  GUID guid;
  std::u16string helpFile;
  DWORD helpContext;
};

// Takes over the string: copies it and frees it, so the caller must not use the BSTR afterwards.
// The length comes from SysStringLen, which keeps embedded nulls, and a null BSTR gives an empty
// string.
std::u16string take(BSTR text) {
  std::u16string copy = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
  SysFreeString(text);
  return copy;
}

// Fetches the current error object and copies its fields into out. It returns false and leaves out
// unchanged when there is no error to fetch. The result code is not part of the error object, so
// the caller passes it in.
bool readError(HRESULT result, ReportedError& out) {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return false;
  BSTR text = nullptr;
  out.result = result;
  info->GetSource(&text);
  out.source = take(text);
  // take has just freed the string that text points to, so text is cleared before its address is
  // passed again; otherwise a getter that wrote nothing would leave a dangling pointer to be freed
  // twice.
  info->GetDescription(&(text = nullptr));
  out.description = take(text);
  info->GetHelpFile(&(text = nullptr));
  out.helpFile = take(text);
  info->GetGUID(&out.guid);
  info->GetHelpContext(&out.helpContext);
  info->Release();
  return true;
}

// Adds what error reporting looks up: a ProgID for CLSID_FrameObject, which becomes the error's
// source, and two strings for messages given by number. CLSID_Unregistered deliberately gets no
// ProgID.
class ErrorReportTest : public ObjectFrameTest {
 protected:
  void SetUp() override {
    ObjectFrameTest::SetUp();
    HKEY key = nullptr;
    // The key spells out the same GUID as CLSID_FrameObject; if the two differ, the source of
    // every reported error comes back empty.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{B2B2B2B2-0000-4000-8000-000000000001}\\ProgID", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string progId = u"Tests.FrameObject.1";
    // The size is in bytes and includes the terminator: the ProgID has 19 characters, so (19 + 1)
    // * 2 = 40.
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId.c_str()),
                             static_cast<DWORD>((progId.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    CComModule::instance().Resources().SetString(113, u"Nesska 6 Fan Configuration Object");
    CComModule::instance().Resources().SetString(200, std::u16string(1500, u'x'));
  }
  void TearDown() override {
    // The strings belong to the shared module instance, so they would stay visible to later tests
    // if they were not cleared.
    CComModule::instance().Resources().Clear();
    ObjectFrameTest::TearDown();
  }

  ScopedRegistryFile registry_;
};

using ErrorCall = HRESULT (*)();

struct ErrorCase {
  const char* label;
  ErrorCall call;
  HRESULT result;
  std::u16string description;
};

class ErrorReportCases : public ErrorReportTest, public ::testing::WithParamInterface<ErrorCase> {};

// Here the id passed in is IID_NULL or left out, and the error must then carry GUID_NULL and not
// an interface picked by the class.
TEST_P(ErrorReportCases, SetsErrorInfoFromTheClassProgIdWithANullGuid) {
  const ErrorCase& c = GetParam();
  const HRESULT hr = c.call();
  EXPECT_EQ(hr, c.result) << c.label;
  ReportedError error{};
  ASSERT_TRUE(readError(hr, error)) << c.label;
  EXPECT_EQ(error.source, u"Tests.FrameObject.1");
  EXPECT_EQ(error.guid, GUID_NULL);
  EXPECT_EQ(error.description, c.description);
  EXPECT_EQ(error.helpFile, u"");
  EXPECT_EQ(error.helpContext, 0u);
}

// Without an explicit result, text reports E_FAIL, while a string number is added to 0x80040000:
// 113 is 0x71, giving 0x80040071, and 999 is 0x3E7, giving 0x800403E7 even though no such string
// exists. The 1500 character string is cut to 1024. A help file given with context 0 is dropped,
// as the shared checks expect an empty one.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ErrorReportCases,
    ::testing::Values(
        ErrorCase{
            "text and result",
            [] { return CFrameObject::Error(u"Invalid request for subsystems.", IID_NULL, E_ACCESSDENIED); },
            E_ACCESSDENIED, u"Invalid request for subsystems."},
        ErrorCase{"text without result", [] { return CFrameObject::Error(u"No code"); }, E_FAIL, u"No code"},
        ErrorCase{"string without result", [] { return CFrameObject::Error(113u); }, hresultOf(0x80040071),
                  u"Nesska 6 Fan Configuration Object"},
        ErrorCase{"string with result", [] { return CFrameObject::Error(113u, IID_NULL, E_INVALIDARG); },
                  E_INVALIDARG, u"Nesska 6 Fan Configuration Object"},
        ErrorCase{"missing string", [] { return CFrameObject::Error(999u); }, hresultOf(0x800403E7),
                  u"Unknown Error"},
        ErrorCase{"long string cut", [] { return CFrameObject::Error(200u); }, hresultOf(0x800400C8),
                  std::u16string(1024, u'x')},
        ErrorCase{"help file without context",
                  [] { return CFrameObject::Error(u"t", 0, u"help.chm", IID_NULL, E_FAIL); }, E_FAIL, u"t"}),
    [](const auto& info) {
      // Test names may not contain spaces, so "text and result" becomes text_and_result. The
      // labels must therefore stay free of other punctuation and differ from each other.
      std::string name = info.param.label;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(ErrorReportTest, HelpFileAndContextAreSetOnlyTogether) {
  const HRESULT hr = CFrameObject::Error(u"With help", 42, u"quarnex.chm", ITestAlpha::iid, E_FAIL);
  ReportedError error{};
  ASSERT_TRUE(readError(hr, error));
  EXPECT_EQ(error.helpFile, u"quarnex.chm");
  EXPECT_EQ(error.helpContext, 42u);
  EXPECT_EQ(error.guid, ITestAlpha::iid) << "an interface given explicitly is kept";
}

// A missing ProgID must not stop the report: the source stays empty while the description and the
// result still arrive.
TEST_F(ErrorReportTest, ClassWithoutRegisteredProgIdReportsNoSource) {
  const HRESULT hr = ComReportError(CLSID_Unregistered, u"Refused", 0, nullptr, IID_NULL, E_ACCESSDENIED);
  EXPECT_EQ(hr, E_ACCESSDENIED);
  ReportedError error{};
  ASSERT_TRUE(readError(hr, error));
  EXPECT_EQ(error.source, u"");
  EXPECT_EQ(error.description, u"Refused");
}

// buffer is the size passed to LoadString, in characters with the terminator included; expected is
// the number of characters copied, without it.
struct LoadStringCase {
  const char* label;
  UINT id;
  int buffer;
  int expected;
  std::u16string text;
};

class ModuleStrings : public ::testing::TestWithParam<LoadStringCase> {};

TEST_P(ModuleStrings, LoadStringCopiesWhatFitsWithATerminator) {
  const LoadStringCase& c = GetParam();
  CModuleResources resources;
  resources.SetString(100, u"QrnSEServer");
  // One element more than LoadString is told about. It keeps its '#' unless the call writes past
  // the given size, which the last check looks for.
  std::vector<char16_t> buffer(static_cast<std::size_t>(c.buffer) + 1, u'#');
  EXPECT_EQ(resources.LoadString(c.id, buffer.data(), c.buffer), c.expected) << c.label;
  // With a size of 0 not even a terminator may be written, so there is no string to read back; the
  // only element is the guard.
  if (c.buffer > 0) {
    EXPECT_EQ(std::u16string(buffer.data()), c.text);
  }
  EXPECT_EQ(buffer[static_cast<std::size_t>(c.buffer)], u'#') << "wrote past the buffer";
}

// The string has 11 characters, so a buffer of 12 is the smallest that takes it whole. A buffer of
// 4 leaves room for 3 characters and the terminator, hence "Qrn".
INSTANTIATE_TEST_SUITE_P(Buffers, ModuleStrings,
                         ::testing::Values(LoadStringCase{"fits", 100, 64, 11, u"QrnSEServer"},
                                           LoadStringCase{"exact", 100, 12, 11, u"QrnSEServer"},
                                           LoadStringCase{"cut", 100, 4, 3, u"Qrn"},
                                           LoadStringCase{"missing", 101, 8, 0, u""},
                                           LoadStringCase{"no room", 100, 0, 0, u""}));
}  // namespace
