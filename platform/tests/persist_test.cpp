// Property-map persistence and OLE stream persistence of objects.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "platform/Global.h"
#include "platform/OleStream.h"
#include "platform/PersistStreamInitImpl.h"
#include "platform/RefCounted.h"
#include "platform/StreamIo.h"
#include "platform/Variant.h"
#include "platform/tests/TestCaseNames.h"

namespace {
// Saves objects to memory streams and loads them back, comparing the exact bytes, members and
// result codes. Choice and Widths describe their members in a property map, which the shared save
// and load code turns into a version and a packed block. Counter writes its own four bytes, and
// CounterFactory, registered for each OleStreamTest, lets OleLoadFromStream recreate it from the
// class id at the head of a stream. A stream has one position for reading and writing, so a test
// that saves and then loads must seek back to the start in between.
constexpr CLSID kChoiceClass = makeGuid("{0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9}");

// A record in the style of the setup model: a float version, the property
// block, then a string field (here always null: the count 0).
class Choice final : public RefCounted<IPersistStreamInitImpl<Choice>> {
 public:
  static const CLSID& GetObjectCLSID() { return kChoiceClass; }

  // The order of the entries is the order in the stream, and each VT gives the width written: four
  // VT_BOOL of two bytes and one VT_I2 make 10 bytes after the four-byte version. Reordering
  // entries or changing a type changes the stored format.
  BEGIN_PROP_MAP(Choice)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Valid", m_valid, VT_BOOL)
  PROP_DATA_ENTRY("Current", m_current, VT_BOOL)
  PROP_DATA_ENTRY("Default", m_default, VT_BOOL)
  PROP_DATA_ENTRY("CmosValue", m_cmosValue, VT_I2)
  END_PROP_MAP()

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return answer<IPersist, IPersistStreamInit>(riid, ppv);
  }
  // Writes three parts in a fixed order, each tried only if the one before succeeded, so the first
  // failure is what the caller gets. The float and the name count are not in the map, so a block
  // handed straight to IPersistStreamInit_Load must not contain them.
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override {
    if (!pStm) return E_POINTER;
    const BYTE version[] = {0x00, 0x00, 0x80, 0x3F};  // 1.0f
    HRESULT hr = writeAll(pStm, version, sizeof version);
    if (SUCCEEDED(hr)) hr = IPersistStreamInit_Save(pStm, fClearDirty, GetPropertyMap());
    const BYTE nullName[] = {0, 0, 0, 0};
    if (SUCCEEDED(hr)) hr = writeAll(pStm, nullName, sizeof nullName);
    return hr;
  }

  // This is the dirty flag as well as the first stored member: IsDirty answers S_OK while it is
  // set. A new object starts dirty.
  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  VARIANT_BOOL m_valid = VARIANT_TRUE;
  VARIANT_BOOL m_current = VARIANT_FALSE;
  VARIANT_BOOL m_default = VARIANT_FALSE;
  SHORT m_cmosValue = 0;
};

// Members of every width the block holds, with the default Save and Load.
class Widths final : public RefCounted<IPersistStreamInitImpl<Widths>> {
 public:
  // Shares the id of Choice. No factory is registered for it here, so these objects are not
  // recreated through OleLoadFromStream.
  static const CLSID& GetObjectCLSID() { return kChoiceClass; }

  BEGIN_PROP_MAP(Widths)
  PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
  PROP_DATA_ENTRY("Byte", m_byte, VT_UI1)
  PROP_DATA_ENTRY("Mask", m_mask, VT_I4)
  PROP_DATA_ENTRY("Ratio", m_ratio, VT_R4)
  PROP_DATA_ENTRY("Big", m_big, VT_UI8)
  END_PROP_MAP()

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return answer<IPersistStreamInit>(riid, ppv); }

  VARIANT_BOOL m_bRequiresSave = VARIANT_TRUE;
  // The bytes within the wider values differ from one another, so a swapped byte order shows in
  // the comparison.
  BYTE m_byte = 0xAB;
  LONG m_mask = 0x12345678;
  FLOAT m_ratio = 1.0f;
  ULONGLONG m_big = 0x0102030405060708ULL;
};

// The TRUE makes the stream own its memory and free it on the last release. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
CComPtr<IStream> newStream() {
  CComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  return stream;
}

CComPtr<IStream> streamWith(const std::vector<BYTE>& bytes) {
  CComPtr<IStream> stream = newStream();
  EXPECT_EQ(writeAll(stream, bytes), S_OK);
  // Writing left the position at the end, where a load would find nothing to read.
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  return stream;
}

// Copies the whole memory block whatever the stream position is, and leaves that position alone.
// The block still belongs to the stream, so it is unlocked but not freed, and the copy must be
// made before the unlock. Callers compare complete vectors, so GlobalSize has to equal the number
// of bytes written.
std::vector<BYTE> contentOf(IStream* stream) {
  HGLOBAL block = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  const auto* data = static_cast<const BYTE*>(GlobalLock(block));
  std::vector<BYTE> bytes(data, data + GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

template <class T>
CComPtr<T> make() {
  CComPtr<T> object;
  // Attach takes over the reference the new object already holds. Plain assignment would add a
  // second one, and the object would never be destroyed.
  object.Attach(new T);
  return object;
}

TEST(PropertyBlock, AChoiceWithANullNameIsTheEighteenBytesAndFourZeros) {
  auto choice = make<Choice>();
  choice->m_cmosValue = 0x0102;
  choice->m_current = VARIANT_TRUE;
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(choice->Save(stream, FALSE), S_OK);
  // Four bytes of float, four of version 0x0800, then the flags: VARIANT_TRUE is -1 and gives FF
  // FF, VARIANT_FALSE gives 00 00. The value 0x0102 comes out as 02 01, and the null name closes
  // the 22 bytes.
  EXPECT_EQ(contentOf(stream),
            (std::vector<BYTE>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x08, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x01, 0,    0,    0,    0}));
}

TEST(PropertyBlock, EveryWidthIsWrittenLittleEndianInMapOrder) {
  auto widths = make<Widths>();
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(widths->Save(stream, FALSE), S_OK);
  EXPECT_EQ(contentOf(stream),
            (std::vector<BYTE>{0x00, 0x08, 0x00, 0x00, 0xFF, 0xFF, 0xAB, 0x78, 0x56, 0x34, 0x12, 0x00,
                               0x00, 0x80, 0x3F, 8,    7,    6,    5,    4,    3,    2,    1}));
  ULARGE_INTEGER size{};
  ASSERT_EQ(widths->GetSizeMax(&size), S_OK);
  // 4 for the version, then 2 + 1 + 4 + 4 + 8 for the members, with no padding after the single
  // byte.
  EXPECT_EQ(size.QuadPart, 23u);
  EXPECT_EQ(widths->GetSizeMax(nullptr), E_POINTER);
}

struct DirtyCase {
  BOOL clearDirty;
  HRESULT dirtyAfter;
};

class PropertyBlockSave : public testing::TestWithParam<DirtyCase> {};

TEST_P(PropertyBlockSave, StoresTheFlagAsItWasAndClearsItWhenAsked) {
  auto widths = make<Widths>();
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(widths->IsDirty(), S_OK);
  ASSERT_EQ(widths->Save(stream, GetParam().clearDirty), S_OK);
  // Index 4 is the first byte after the version, the low byte of RequiresSave. It must be FF in
  // both cases; a flag cleared before the block was written would be stored as 0.
  EXPECT_EQ(contentOf(stream)[4], 0xFF);
  EXPECT_EQ(widths->IsDirty(), GetParam().dirtyAfter);
}

INSTANTIATE_TEST_SUITE_P(Flags, PropertyBlockSave,
                         testing::Values(DirtyCase{TRUE, S_FALSE}, DirtyCase{FALSE, S_OK}));

TEST(PropertyBlock, LoadFillsTheMembersAndLeavesTheObjectClean) {
  auto stored = make<Widths>();
  // Each value differs from the default in Widths, so a load that skipped a member would be
  // noticed.
  stored->m_byte = 0x11;
  stored->m_mask = -2;
  stored->m_ratio = 2.5f;
  stored->m_big = 42;
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(stored->Save(stream, FALSE), S_OK);  // the block holds RequiresSave -1
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  auto loaded = make<Widths>();
  loaded->m_byte = 0;
  ASSERT_EQ(loaded->Load(stream), S_OK);
  EXPECT_EQ(loaded->m_byte, 0x11);
  EXPECT_EQ(loaded->m_mask, -2);
  EXPECT_EQ(loaded->m_ratio, 2.5f);
  EXPECT_EQ(loaded->m_big, 42u);
  // The block held -1 for this member, so the load must reset the flag after filling the members,
  // not before.
  EXPECT_EQ(loaded->m_bRequiresSave, 0);
  EXPECT_EQ(loaded->IsDirty(), S_FALSE);
}

struct LoadCase {
  const char* what;
  std::vector<BYTE> bytes;
  HRESULT result;
};

class PropertyBlockLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(PropertyBlockLoad, RefusesNewerOrShortBlocksWithoutTouchingMembers) {
  const LoadCase& c = GetParam();
  auto choice = make<Choice>();
  CComPtr<IStream> stream = streamWith(c.bytes);
  // Calls the block loader directly, since these bytes start at the version without the leading
  // float of Choice::Save.
  EXPECT_EQ(choice->IPersistStreamInit_Load(stream, Choice::GetPropertyMap()), c.result);
  if (SUCCEEDED(c.result)) {
    EXPECT_EQ(choice->m_cmosValue, 0x0201);
    EXPECT_EQ(choice->m_bRequiresSave, 0);
  } else {
    // These are the defaults of a new Choice. The object must also stay dirty, as nothing was
    // loaded into it.
    EXPECT_EQ(choice->m_cmosValue, 0);
    EXPECT_EQ(choice->m_bRequiresSave, VARIANT_TRUE);
  }
}

// The version is compared as a number: 0x0800 and the older 0x0700 load, while 0x0801 is refused
// although its members are complete. The block cut in the members ends in the middle of the second
// flag.
INSTANTIATE_TEST_SUITE_P(
    Blocks, PropertyBlockLoad,
    testing::Values(
        LoadCase{"current", {0x00, 0x08, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x01, 0x02}, S_OK},
        LoadCase{"older", {0x00, 0x07, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x01, 0x02}, S_OK},
        LoadCase{"newer", {0x01, 0x08, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x01, 0x02}, E_FAIL},
        LoadCase{"cut in the members", {0x00, 0x08, 0, 0, 0xFF, 0xFF, 0xFF}, E_FAIL},
        LoadCase{"cut in the version", {0x00, 0x08}, E_FAIL}, LoadCase{"empty", {}, E_FAIL}),
    CaseNameFromWhat());

TEST(PropertyBlock, AnswersTheClassNullStreamsAndInitNew) {
  auto choice = make<Choice>();
  CLSID clsid{};
  EXPECT_EQ(choice->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, kChoiceClass);
  EXPECT_EQ(choice->GetClassID(nullptr), E_POINTER);
  EXPECT_EQ(choice->Load(nullptr), E_POINTER);
  EXPECT_EQ(choice->Save(nullptr, TRUE), E_POINTER);
  EXPECT_EQ(choice->InitNew(), S_OK);
}

// An object with plain stream persistence: a 32-bit value.
constexpr CLSID kCounterClass = makeGuid("{6E1F0C9A-3B2D-4C5E-9F80-A1B2C3D4E5F6}");

class Counter final : public RefCounted<IPersistStream> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return answer<IPersist, IPersistStream>(riid, ppv);
  }
  HRESULT GetClassID(CLSID* pClassID) override {
    *pClassID = kCounterClass;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* pStm) override {
    BYTE bytes[4];
    const HRESULT hr = readExact(pStm, bytes, 4);
    // The value is assigned only after all four bytes have arrived, so a short stream leaves it
    // unchanged.
    if (SUCCEEDED(hr)) ByteCursor(bytes, 4).u32le(value);
    return hr;
  }
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override {
    // Kept so that a test can see which flag OleSaveToStream passed; Counter itself tracks no
    // changes.
    savedWithClearDirty = fClearDirty;
    ByteWriter out;
    out.u32le(value);
    return writeAll(pStm, out.data());
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override {
    pcbSize->QuadPart = 4;
    return S_OK;
  }
  DWORD value = 0;
  BOOL savedWithClearDirty = FALSE;
};

class CounterFactory final : public RefCounted<IClassFactory> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return answer<IClassFactory>(riid, ppv); }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto counter = make<Counter>();
    // QueryInterface adds the caller's reference, and the local pointer drops its own on return.
    // If the interface is refused, that drop destroys the new object.
    return counter->QueryInterface(riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

class OleStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    CComPtr<IClassFactory> factory;
    factory.Attach(new CounterFactory);
    ASSERT_EQ(
        CoRegisterClassObject(kCounterClass, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
        S_OK);
  }
  void TearDown() override {
    // The class is revoked while COM is still initialized, the reverse of the order in SetUp.
    CoRevokeClassObject(cookie_);
    CoUninitialize();
  }
  DWORD cookie_ = 0;
};

TEST_F(OleStreamTest, SaveWritesTheClassThenTheObjectAndLoadMakesItAgain) {
  auto counter = make<Counter>();
  counter->value = 0xCAFE;
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(OleSaveToStream(counter, stream), S_OK);
  EXPECT_TRUE(counter->savedWithClearDirty);
  std::vector<BYTE> expected(16);
  guidToBytes(kCounterClass, expected.data());
  // 0xCAFE as a 32-bit little-endian value follows the 16 bytes of the class id, 20 bytes in all.
  expected.insert(expected.end(), {0xFE, 0xCA, 0, 0});
  EXPECT_EQ(contentOf(stream), expected);

  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  CComPtr<IPersistStream> loaded;
  ASSERT_EQ(OleLoadFromStream(stream, IID_IPersistStream, reinterpret_cast<void**>(&loaded)), S_OK);
  // The cast holds because the factory runs in this process and creates a Counter, so the pointer
  // is the object itself.
  EXPECT_EQ(static_cast<Counter*>(loaded.p)->value, 0xCAFEu);
}

TEST_F(OleStreamTest, ANullObjectIsTheNullClass) {
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(OleSaveToStream(static_cast<IPersistStream*>(nullptr), stream), S_OK);
  EXPECT_EQ(contentOf(stream), std::vector<BYTE>(16, 0));
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  // A non-null start value shows that the failed load itself sets the pointer to null. It is never
  // dereferenced.
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(OleLoadFromStream(stream, IID_IUnknown, reinterpret_cast<void**>(&object)), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

struct LoadFailureCase {
  const char* what;
  std::vector<BYTE> bytes;
  HRESULT result;
};

std::vector<BYTE> classThen(const CLSID& clsid, std::vector<BYTE> rest) {
  std::vector<BYTE> bytes(16);
  guidToBytes(clsid, bytes.data());
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from OleStreamTest.
class OleStreamLoadFailures : public OleStreamTest, public testing::WithParamInterface<LoadFailureCase> {};

TEST_P(OleStreamLoadFailures, AnswerTheCauseAndNoObject) {
  CComPtr<IStream> stream = streamWith(GetParam().bytes);
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(OleLoadFromStream(stream, IID_IUnknown, reinterpret_cast<void**>(&object)), GetParam().result);
  EXPECT_EQ(object, nullptr);
}

// One case for each stage of a load: 3 of the 16 class bytes, a complete class id without a
// factory, and a Counter that is created but finds 2 of its 4 bytes. In the last case the object
// exists already and still must not be handed out.
INSTANTIATE_TEST_SUITE_P(
    Streams, OleStreamLoadFailures,
    testing::Values(LoadFailureCase{"ClassCut", {1, 2, 3}, STG_E_READFAULT},
                    LoadFailureCase{"Unregistered", classThen(kChoiceClass, {1, 2, 3, 4}),
                                    REGDB_E_CLASSNOTREG},
                    LoadFailureCase{"DataCut", classThen(kCounterClass, {1, 2}), E_FAIL}),
    CaseNameFromWhat());

// Choice does not answer IPersistStream, so the save has to work through IPersistStreamInit. The
// size is the class id plus the 22 bytes of Choice::Save, and the clean object afterwards shows
// that clearing was requested.
TEST_F(OleStreamTest, AnObjectWithOnlyStreamInitPersistenceSavesToo) {
  auto choice = make<Choice>();
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(OleSaveToStream(static_cast<IPersistStreamInit*>(choice), stream), S_OK);
  const std::vector<BYTE> bytes = contentOf(stream);
  ASSERT_EQ(bytes.size(), 16u + 22u);
  EXPECT_EQ(guidFromBytes(bytes.data()), kChoiceClass);
  EXPECT_EQ(choice->IsDirty(), S_FALSE);
}

TEST(ClassStm, RoundTripsTheSixteenBytesInFileOrder) {
  CComPtr<IStream> stream = newStream();
  ASSERT_EQ(WriteClassStm(stream, kCounterClass), S_OK);
  const std::vector<BYTE> bytes = contentOf(stream);
  // The first three fields of the id are little-endian, so 6E1F0C9A becomes 9A 0C 1F 6E, while the
  // last eight bytes keep their written order.
  EXPECT_EQ(bytes, (std::vector<BYTE>{0x9A, 0x0C, 0x1F, 0x6E, 0x2D, 0x3B, 0x5E, 0x4C, 0x9F, 0x80, 0xA1, 0xB2,
                                      0xC3, 0xD4, 0xE5, 0xF6}));
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  CLSID read{};
  ASSERT_EQ(ReadClassStm(stream, &read), S_OK);
  EXPECT_EQ(read, kCounterClass);
  // The first read used up all 16 bytes, so this one starts at the end of the stream.
  EXPECT_EQ(ReadClassStm(stream, &read), STG_E_READFAULT);
  EXPECT_EQ(ReadClassStm(nullptr, &read), E_INVALIDARG);
  EXPECT_EQ(WriteClassStm(nullptr, kCounterClass), E_INVALIDARG);
}
}  // namespace
