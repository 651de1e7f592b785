// The four module classes as the registered server makes them: by name
// through IDispatch, and safe with nothing behind them.

#include <gtest/gtest.h>

#include "platform/ComBSTR.h"
#include "platform/ComRuntime.h"
#include "platform/Dispatch.h"
#include "platform/Global.h"
#include "platform/Locale.h"
#include "platform/Variant.h"
#include "testing/builders/FlashReleases.h"
#include "testing/modules/ModulesFixture.h"

namespace modules_test {
namespace {

// Creates the server's classes from their ProgIDs, as an outside client would, and checks what
// they answer in three states: loaded, empty, and after a failed load. created() goes from ProgID
// to class id to instance, and getByName() from property name to dispatch id to value. Together
// they exercise the registration and the type information as well as the methods.
class RegisteredClassesTest : public RegisteredComponents {};

// Failures are recorded but do not end the test, and the pointer then comes back null, so callers
// assert it before use. The new object's reference goes straight into the smart pointer, which
// releases it.
template <class I>
CComPtr<I> created(const char16_t* progId) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
  CComPtr<I> object;
  EXPECT_EQ(
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), reinterpret_cast<void**>(&object)),
      S_OK);
  return object;
}

// On a failed name lookup the result is left untouched, so read it only after success. VariantInit
// overwrites without freeing: a string or object from an earlier call must be cleared by the
// caller first, while VT_BOOL and VT_I4 hold nothing to free.
HRESULT getByName(IDispatch* object, const char16_t* property, VARIANT& result) {
  LPOLESTR name = const_cast<LPOLESTR>(property);
  DISPID dispid = 0;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispid);
  if (FAILED(hr)) return hr;
  DISPPARAMS none{};
  VariantInit(&result);
  return object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                        nullptr);
}

TEST_F(RegisteredClassesTest, FlexAnswersByNameThroughItsDispatchInterface) {
  CComPtr<IDispatch> flex = created<IDispatch>(u"QrnSEServer.Flex.1");
  ASSERT_TRUE(flex);
  VARIANT result;
  ASSERT_EQ(getByName(flex, u"ValidUpdate", result), S_OK);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);

  FlexUnderTest loaded = flexOver(fixture::flashReleaseWithLogo());
  CComPtr<IDispatch> loadedDispatch;
  ASSERT_EQ(loaded.flex.QueryInterface(&loadedDispatch), S_OK);
  ASSERT_EQ(getByName(loadedDispatch, u"SizeRemaining", result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, sizeRemaining(loaded.flex));
  ASSERT_EQ(getByName(loadedDispatch, u"OptionalModuleList", result), S_OK);
  ASSERT_EQ(result.vt, VT_DISPATCH);
  // The query takes a reference of its own, so the list stays valid when the variant's reference
  // is released below.
  CComQIPtr<IFlexModuleList> list(result.pdispVal);
  ASSERT_TRUE(list);
  VariantClear(&result);
  CComPtr<IFlexModule> first;
  ASSERT_EQ(list->GetFirst(&first), S_OK);
  CComPtr<IDispatch> firstDispatch;
  ASSERT_EQ(first.QueryInterface(&firstDispatch), S_OK);
  ASSERT_EQ(getByName(firstDispatch, u"ShortDescription", result), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::u16string_view(result.bstrVal, SysStringLen(result.bstrVal)), u"Boot Logo");
  VariantClear(&result);
}

// An empty list is a valid state, with a count of 0 and a null first module under S_OK, while
// looking up a handle in it fails. The module and logo wrappers have no such neutral answer and
// return E_FAIL, even for removing a picture, which succeeds on a loaded module that has none.
TEST_F(RegisteredClassesTest, ObjectsWithNothingBehindThemFailInsteadOfCrashing) {
  CComPtr<IFlexModule> module = created<IFlexModule>(u"QrnSEServer.FlexModuleVelto.1");
  CComPtr<IFlexModuleList> list = created<IFlexModuleList>(u"QrnSEServer.FlexModuleList.1");
  CComPtr<IFlexLogoModule> logo = created<IFlexLogoModule>(u"QrnSEServer.FlexLogoModule.1");
  ASSERT_TRUE(module && list && logo);

  VARIANT_BOOL flag = 0;
  CComBSTR text;
  GUID handle{};
  EXPECT_EQ(module->get_InUpdate(&flag), E_FAIL);
  EXPECT_EQ(module->put_InUpdate(VARIANT_TRUE), E_FAIL);
  EXPECT_EQ(module->get_Required(&flag), E_FAIL);
  EXPECT_EQ(module->get_ShortDescription(&text), E_FAIL);
  EXPECT_EQ(module->get_Handle(&handle), E_FAIL);

  LONG count = -1;
  CComPtr<IFlexModule> found;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list->GetFirst(&found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(list->GetModule(&handle, &found), E_FAIL);
  EXPECT_FALSE(found);

  LONG x = 0;
  CComBSTR none(u"");
  CComPtr<IStream> picture;
  EXPECT_EQ(logo->get_BadgeLocX(&x), E_FAIL);
  EXPECT_EQ(logo->put_BadgeLocX(0), E_FAIL);
  EXPECT_EQ(logo->put_DisplayBadge(VARIANT_TRUE), E_FAIL);
  EXPECT_EQ(logo->SetImage(none, 0, 0), E_FAIL);
  EXPECT_EQ(logo->GetImage(&picture), E_FAIL);
  // The argument is checked before the object's state: null gives E_POINTER, a valid pointer
  // E_FAIL.
  EXPECT_EQ(CComQIPtr<IFlexModule>(logo.p)->get_Type(nullptr), E_POINTER);
  MODULE_TYPE type{};
  EXPECT_EQ(CComQIPtr<IFlexModule>(logo.p)->get_Type(&type), E_FAIL);
}

TEST_F(RegisteredClassesTest, LoadingForeignBytesFailsAndLeavesNoList) {
  CComPtr<IFlex> flex = created<IFlex>(u"QrnSEServer.Flex.1");
  CComQIPtr<IPersistStreamInit> persist(flex.p);
  ASSERT_TRUE(persist);
  CComPtr<IStream> foreign;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &foreign), S_OK);
  // The 24 bytes are the 23 characters and the terminating zero.
  ASSERT_EQ(foreign->Write("QRNFSTAT but not really", 24, nullptr), S_OK);
  LARGE_INTEGER zero{};
  // Writing leaves the stream at its end; without the rewind Load would be handed no bytes, and
  // the test would not be about foreign content.
  ASSERT_EQ(foreign->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_TRUE(FAILED(persist->Load(foreign)));
  CComPtr<IFlexModuleList> list;
  // S_OK with a null list is the answer when nothing is loaded, so callers must test the pointer
  // as well as the result.
  EXPECT_EQ(flex->get_OptionalModuleList(&list), S_OK);
  EXPECT_FALSE(list);
  EXPECT_EQ(persist->Load(nullptr), E_POINTER);
}

}  // namespace
}  // namespace modules_test
