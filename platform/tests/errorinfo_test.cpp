// Error information: created by a failing method, read once by its caller, per thread.

#include "platform/ErrorInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

namespace {
// Must differ from GUID_NULL, or a getter that wrote nothing could not be told from one that
// cleared its output.
constexpr GUID kInterface = makeGuid("{6F965220-E2D5-4DFF-967C-CC511CC60896}");

// An error object that only counts its references, to see who releases it.
class CountingError final : public IErrorInfo {
 public:
  // Starts at 0, and Release never deletes, so a test can keep the object on its stack and still
  // read the count after the last release.
  ULONG references = 0;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // A plain increment is enough: the one test that uses this object from another thread reads the
  // count after joining it.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT GetGUID(GUID*) override { return E_NOTIMPL; }
  HRESULT GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetDescription(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetHelpFile(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetHelpContext(DWORD*) override { return E_NOTIMPL; }
};

CComPtr<IErrorInfo> makeError(const char16_t* source, const char16_t* description) {
  CComPtr<ICreateErrorInfo> create;
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetGUID(kInterface);
  // The setters take a non-const LPOLESTR, hence the casts.
  create->SetSource(const_cast<LPOLESTR>(source));
  create->SetDescription(const_cast<LPOLESTR>(description));
  CComQIPtr<IErrorInfo> info(create);
  return info;
}

// CComBSTR frees the string that GetSource hands over. A source that was never set or was cleared
// comes back as empty text.
std::u16string sourceOf(IErrorInfo* info) {
  CComBSTR source;
  info->GetSource(&source);
  return std::u16string(source.view());
}

// Each test starts and ends with no pending error on its thread.
class ErrorInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { SetErrorInfo(0, nullptr); }
  void TearDown() override { SetErrorInfo(0, nullptr); }
};

TEST_F(ErrorInfoTest, ANewObjectIsEmpty) {
  CComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  CComQIPtr<IErrorInfo> info(create);
  ASSERT_TRUE(info);
  // Starts with a value other than the expected one, as the help context does with 7, so the
  // getter has to write its output.
  GUID guid = kInterface;
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, GUID_NULL);
  CComBSTR source, description, helpFile;
  EXPECT_EQ(info->GetSource(&source), S_OK);
  EXPECT_EQ(info->GetDescription(&description), S_OK);
  EXPECT_EQ(info->GetHelpFile(&helpFile), S_OK);
  // An unset text is a null BSTR, not an allocated empty one.
  EXPECT_EQ(source.m_str, nullptr);
  EXPECT_EQ(description.m_str, nullptr);
  EXPECT_EQ(helpFile.m_str, nullptr);
  DWORD context = 7;
  EXPECT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 0u);
}

TEST_F(ErrorInfoTest, FieldsReadBackAsWritten) {
  CComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  EXPECT_EQ(create->SetGUID(kInterface), S_OK);
  EXPECT_EQ(create->SetSource(const_cast<LPOLESTR>(u"QrnSEServer.Workspace.1")), S_OK);
  EXPECT_EQ(create->SetDescription(const_cast<LPOLESTR>(u"The value provided is not valid.")), S_OK);
  EXPECT_EQ(create->SetHelpFile(const_cast<LPOLESTR>(u"help.chm")), S_OK);
  EXPECT_EQ(create->SetHelpContext(42), S_OK);
  CComQIPtr<IErrorInfo> info(create);
  GUID guid{};
  info->GetGUID(&guid);
  EXPECT_EQ(guid, kInterface);
  EXPECT_EQ(sourceOf(info), u"QrnSEServer.Workspace.1");
  CComBSTR description, helpFile;
  info->GetDescription(&description);
  info->GetHelpFile(&helpFile);
  EXPECT_EQ(description.view(), u"The value provided is not valid.");
  EXPECT_EQ(helpFile.view(), u"help.chm");
  DWORD context = 0;
  info->GetHelpContext(&context);
  EXPECT_EQ(context, 42u);
  // A null source clears the field. The change shows through info, obtained earlier, because both
  // pointers lead to the same object.
  EXPECT_EQ(create->SetSource(nullptr), S_OK);
  EXPECT_EQ(sourceOf(info), u"");
}

TEST_F(ErrorInfoTest, OneObjectAnswersBothInterfaces) {
  CComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  CComQIPtr<IErrorInfo> info(create);
  EXPECT_TRUE(create.IsEqualObject(info));
  // Asking for an interface the object does not have leaves the smart pointer null.
  CComQIPtr<ISupportErrorInfo> other(create);
  EXPECT_FALSE(other);
  EXPECT_EQ(CreateErrorInfo(nullptr), E_INVALIDARG);
}

TEST_F(ErrorInfoTest, SetThenGetHandsTheObjectOverOnce) {
  CComPtr<IErrorInfo> set = makeError(u"Source", u"Described");
  ASSERT_EQ(SetErrorInfo(0, set), S_OK);
  CComPtr<IErrorInfo> got;
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  EXPECT_EQ(got.p, set.p);
  EXPECT_EQ(sourceOf(got), u"Source");
  // The first GetErrorInfo took the error off the thread, so a second one finds nothing.
  CComPtr<IErrorInfo> again;
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
  EXPECT_EQ(again.p, nullptr);
}

TEST_F(ErrorInfoTest, NothingPendingIsSFalse) {
  // Any non-null address will do. It is never used as an object and only shows that the call sets
  // the pointer to null.
  IErrorInfo* info = reinterpret_cast<IErrorInfo*>(this);
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
  EXPECT_EQ(info, nullptr);
}

TEST_F(ErrorInfoTest, ReferencesFollowTheHandOver) {
  CountingError error;
  ASSERT_EQ(SetErrorInfo(0, &error), S_OK);
  // Setting takes the count from 0 to 1. Getting passes that reference on without adding another,
  // so a single Release brings it back to 0.
  EXPECT_EQ(error.references, 1u);
  IErrorInfo* got = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  EXPECT_EQ(error.references, 1u);  // the caller now owns the thread's reference
  got->Release();
  ASSERT_EQ(SetErrorInfo(0, &error), S_OK);
  CountingError replacement;
  // Setting a new error releases the one still pending, and setting null does the same without
  // putting another in its place.
  ASSERT_EQ(SetErrorInfo(0, &replacement), S_OK);
  EXPECT_EQ(error.references, 0u);
  ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
  EXPECT_EQ(replacement.references, 0u);
}

TEST_F(ErrorInfoTest, ReservedArgumentMustBeZero) {
  CountingError error;
  EXPECT_EQ(SetErrorInfo(1, &error), E_INVALIDARG);
  // The refused call must not have taken a reference, as nobody would release it.
  EXPECT_EQ(error.references, 0u);
  IErrorInfo* got = nullptr;
  EXPECT_EQ(GetErrorInfo(1, &got), E_INVALIDARG);
  EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
}

TEST_F(ErrorInfoTest, EachThreadHasItsOwnError) {
  CComPtr<IErrorInfo> mine = makeError(u"main", u"");
  SetErrorInfo(0, mine);
  // Starts as S_OK so that S_FALSE can only come from the other thread's call.
  HRESULT seenByOther = S_OK;
  std::u16string otherSource;
  std::thread other([&] {
    IErrorInfo* got = nullptr;
    seenByOther = GetErrorInfo(0, &got);
    CComPtr<IErrorInfo> own = makeError(u"other", u"");
    SetErrorInfo(0, own);
    // Reading its own error back on the same thread shows that the main thread's pending error did
    // not get in the way.
    CComPtr<IErrorInfo> back;
    GetErrorInfo(0, &back);
    otherSource = sourceOf(back);
  });
  other.join();
  EXPECT_EQ(seenByOther, S_FALSE);
  EXPECT_EQ(otherSource, u"other");
  CComPtr<IErrorInfo> got;
  // The main thread's error is still pending although the other thread has set and fetched one in
  // the meantime.
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  EXPECT_EQ(sourceOf(got), u"main");
}

TEST_F(ErrorInfoTest, AThreadsPendingErrorIsReleasedWhenItEnds) {
  CountingError error;
  // The thread ends without fetching its error, so the release has to come from the clean-up at
  // thread exit. The error is declared outside the thread and is still alive then.
  std::thread worker([&] { SetErrorInfo(0, &error); });
  worker.join();
  EXPECT_EQ(error.references, 0u);
}
}  // namespace
